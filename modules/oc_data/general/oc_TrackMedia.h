#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <mutex>
#include <string>

namespace oc
{

class ITrackMediaBuffer;

// The abstract base of the track media implementation, through which tracks hold their media.
class TrackMedia : public ITrackMedia
{
public:
    ~TrackMedia() override = default;

    // A new media; an empty filename makes the transient media of a live stream. A relative filename
    // names a file in the storage folder.
    static ReferenceCountedObjectPtr<TrackMedia> New(int64_t trackMediaID,
                                                     ReferenceCountedObjectPtr<OVTrackSource> feed,
                                                     const std::string& feedName, const std::string& feedHomepage,
                                                     const std::string& filename, const std::string& contentType);

    // The name, relative to the storage folder, of a new media file in its "medias" folder. The empty file
    // is created at once, so that no later call can hand out the same name. Throws OrvaException when the
    // storage folder is missing (an unmounted disk) or the file cannot be created.
    static std::string createUniqueFilename(const std::string& name, FeedFormat::FeedFormatType format);

    int64_t getFeedID() const override;

    // Told by a dying buffer, so that the media's weak link to it reads empty.
    virtual void bufferDestroyed(ITrackMediaBuffer* buffer) {}

    // Drops a reader's or writer's hold on its buffer. The media takes a new hold on a buffer it only knows
    // weakly under the same lock, so a buffer is never handed out while it is being destroyed.
    template <typename T> void releaseBuffer(ReferenceCountedObjectPtr<T>& hold)
    {
        // The buffer may hold the last reference to this media: the lock must not die while held.
        ReferenceCountedObjectPtr<TrackMedia> keepAlive(this);
        std::lock_guard<RecursiveMutex> guard(bufferLink);
        hold = nullptr;
    }

protected:
    TrackMedia() = default;

    // Guards the weak link to the buffer and every release of a hold on it.
    RecursiveMutex bufferLink;
};

} // namespace oc
