/*
 * Writes to the media's file and holds the buffer until destruction, when the hold is dropped
 * under the media's lock.
 */
#include "oc_data/general/oc_TrackMediaFileBufferWriter.h"

#include "oc_data/general/oc_TrackMediaFileBufferImpl.h"

namespace oc
{

TrackMediaFileBufferWriter::TrackMediaFileBufferWriter(ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer)
    : FileWriter(buffer->getTrackMedia().getFile()), buffer(buffer)
{
}

TrackMediaFileBufferWriter::~TrackMediaFileBufferWriter()
{
    buffer->getTrackMedia().releaseBuffer(buffer);
}

} // namespace oc
