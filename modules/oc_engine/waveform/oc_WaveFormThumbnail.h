#pragma once

#include "oc_engine/waveform/oc_IWaveFormThumbnail.h"

#include <string>

namespace oc
{

class File;
class ITrackRef;

class WaveFormThumbnail : public IWaveFormThumbnail
{
public:
    // The file and content type of the reference's media; without a media the thumbnail stays empty.
    static ReferenceCountedObjectPtr<WaveFormThumbnail> New(ReferenceCountedObjectPtr<ITrackRef> trackRef,
                                                            TimeSliceThread& thread, bool eq,
                                                            int samplesPerThumbnailSample, int loResTargetCount);
    static ReferenceCountedObjectPtr<WaveFormThumbnail> New(const File& file, const std::string& contentType,
                                                            TimeSliceThread& thread, bool eq,
                                                            int samplesPerThumbnailSample, int loResTargetCount);
};

} // namespace oc
