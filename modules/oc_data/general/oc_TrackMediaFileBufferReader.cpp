/*
 * Follows a media file while it grows, applying the media's queued notices on the reading thread
 * before it reads.
 */
#include "oc_data/general/oc_TrackMediaFileBufferReader.h"

#include "oc_data/general/oc_TrackMediaFileBufferImpl.h"

namespace oc
{

TrackMediaFileBufferReader::TrackMediaFileBufferReader(ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer)
    : VirtualFileReader2(&buffer->getTrackMedia(), buffer->getTrackMedia().getFile(),
                         buffer->getTrackMedia().getWritingHasFinished()),
      buffer(buffer)
{
    this->buffer->getTrackMedia().addListener(this, notices);
}

TrackMediaFileBufferReader::~TrackMediaFileBufferReader()
{
    TrackMedia& media = buffer->getTrackMedia();
    // Unregistering comes first: releaseBuffer may drop the last reference to the media and leave
    // this reference dangling.
    media.removeListener(this);
    media.releaseBuffer(buffer);
}

unsigned long TrackMediaFileBufferReader::Read(unsigned char* bytes, unsigned long size)
{
    notices.synchronize();
    return VirtualFileReader2::Read(bytes, size);
}

} // namespace oc
