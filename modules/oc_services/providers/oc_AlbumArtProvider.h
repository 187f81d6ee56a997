#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_Track.h"

#include <cstdint>
#include <deque>
#include <string>

namespace oc
{

class ThreadPool;

// Fetches album covers: the song is looked up in the Apple Music catalogue, its cover downloaded into
// "albums" of the storage folder and scaled there by a job on the given pool. One request at a time, on
// the "AlbumArtProvider Worker" thread.
class AlbumArtProvider : public ThreadWithCallQueue::EntryPoints
{
public:
    class Work : public ReferenceCountedObject
    {
    public:
        ReferenceCountedObjectPtr<Artist> artist;
        ReferenceCountedObjectPtr<Album> album;
        ReferenceCountedObjectPtr<Track> track;
        ReferenceCountedObjectPtr<ITrackMedia> media;
        std::string artistName;
        std::string title;
        bool searchFinished = false;
        // "RequestThrottled" when the catalogue asked to wait: the library repeats such a request.
        std::string errorCode;
        std::string errorMessage;
        int32_t retryCount = 0;
        std::string facebookId;
        std::string facebookLink;
        std::string artworkUrl;
        std::string albumShopUrl;
        std::string trackShopUrl;
    };
    using WorkPtr = ReferenceCountedObjectPtr<Work>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onAlbumArtSearchFinished(WorkPtr work) {}
    };

    explicit AlbumArtProvider(ThreadPool& pool);
    ~AlbumArtProvider() override;

    void start();
    void stop();
    // Any thread. The same request, or one for the same album and track, is not queued twice.
    void appendWork(WorkPtr work);
    bool hasWork() const;

    virtual void addListener(Listener* listener, CallQueue* queue);
    virtual void removeListener(Listener* listener);

private:
    void threadInit() override;
    void threadExit() override {}
    bool threadIdle() override;

    bool getAlbumArtImpl(const WorkPtr& work);
    bool downloadAlbumArtImpl(const std::string& address, const ReferenceCountedObjectPtr<Album>& album,
                              bool& written, Work& work);
    bool isInterrupted();
    void finishHead(const WorkPtr& head);

    ThreadPool& pool;
    ThreadWithCallQueue thread { "AlbumArtProvider Worker" };
    mutable RecursiveMutex lock;
    bool busy = false;
    std::deque<WorkPtr> queue;
    Listeners<Listener> listeners;
};

} // namespace oc
