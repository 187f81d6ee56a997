#pragma once

#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackMediaFileBuffer.h"

namespace oc
{

class TrackMediaFileBufferImpl : public TrackMediaFileBuffer
{
public:
    explicit TrackMediaFileBufferImpl(TrackMedia& media);
    ~TrackMediaFileBufferImpl() override;

    ReferenceCountedObjectPtr<IFileReader> createReader() override;
    ReferenceCountedObjectPtr<IFileWriter> createWriter() override;
    TrackMedia& getTrackMedia() const { return *media; }

private:
    // Counted, so that a reader that outlives every other holder still reports to a live media.
    ReferenceCountedObjectPtr<TrackMedia> media;
};

} // namespace oc
