#pragma once

#include "oc_engine/waveform/oc_IEnvelopeDataSource.h"

#include <string>

namespace oc
{

class File;
class WaveFormThumbnail;

class EnvelopeDataSource : public IEnvelopeDataSource
{
public:
    // Registers the new source with the owner's time-slice thread; it leaves the thread when it is destroyed.
    static ReferenceCountedObjectPtr<EnvelopeDataSource> New(WaveFormThumbnail& owner, const File& file,
                                                             const std::string& contentType);
};

} // namespace oc
