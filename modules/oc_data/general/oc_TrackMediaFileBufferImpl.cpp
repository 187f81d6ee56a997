/*
 * Ties the readers and writers of one media file to their media: each gets a counted hold on this
 * buffer, which in turn holds the media.
 */
#include "oc_data/general/oc_TrackMediaFileBufferImpl.h"

#include "oc_data/general/oc_TrackMediaFileBufferReader.h"
#include "oc_data/general/oc_TrackMediaFileBufferWriter.h"

namespace oc
{

ReferenceCountedObjectPtr<TrackMediaFileBuffer> TrackMediaFileBuffer::New(TrackMedia& media)
{
    return new TrackMediaFileBufferImpl(media);
}

TrackMediaFileBufferImpl::TrackMediaFileBufferImpl(TrackMedia& media) : media(&media) {}

TrackMediaFileBufferImpl::~TrackMediaFileBufferImpl()
{
    // Clears the media's uncounted link, which would otherwise dangle.
    media->bufferDestroyed(this);
}

ReferenceCountedObjectPtr<IFileReader> TrackMediaFileBufferImpl::createReader()
{
    return new TrackMediaFileBufferReader(this);
}

ReferenceCountedObjectPtr<IFileWriter> TrackMediaFileBufferImpl::createWriter()
{
    return new TrackMediaFileBufferWriter(this);
}

} // namespace oc
