#pragma once

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_engine/library/oc_LibraryWorkers.h"
#include "support/oc_EventLog.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace oc::test
{

// Holds the worker's calls of one kind while closed: a test closes it, waits until a call is held, looks
// at the state in between and opens it again.
class CallGate
{
public:
    void close()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = true;
    }
    // Notifies under the lock: the held thread may go on to destroy the gate as soon as it can lock.
    void open()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = false;
        changed.notify_all();
    }
    // Called by the worker; returns once the gate is open.
    void pass() const
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!closed)
            return;
        ++held;
        changed.notify_all();
        changed.wait(guard, [this] { return !closed; });
    }
    // Waits (generously) until a call is held.
    bool waitHeld() const
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), [this] { return held > 0; });
    }

private:
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool closed = false;
    mutable int held = 0;
};

// A metadata worker that searches nothing: it records its calls into the log ("metadata.start",
// "metadata.addListener", "metadata.appendWork", "metadata.removeListener", "metadata.stop") and keeps the
// requests; finish() answers one on the listener's queue, as the real worker does.
class FakeMetadataWorker : public IMetadataSearchWorker
{
public:
    explicit FakeMetadataWorker(EventLog& log) : log(log) {}

    void addListener(MusicBrainzProvider::Listener* newListener, CallQueue* newQueue) override
    {
        log.add("metadata.addListener");
        std::lock_guard<std::mutex> guard(lock);
        listener = newListener;
        queue = newQueue;
    }
    void removeListener(MusicBrainzProvider::Listener*) override
    {
        removeListenerGate.pass();
        log.add("metadata.removeListener");
        std::lock_guard<std::mutex> guard(lock);
        listener = nullptr;
    }
    // Waits while the start is held, so that a test can queue calls before the library has loaded.
    void start() override
    {
        log.add("metadata.start");
        std::unique_lock<std::mutex> guard(lock);
        released.wait(guard, [this] { return !startHeld; });
    }
    void stop() override { log.add("metadata.stop"); }

    void holdStart()
    {
        std::lock_guard<std::mutex> guard(lock);
        startHeld = true;
    }
    void releaseStart()
    {
        std::lock_guard<std::mutex> guard(lock);
        startHeld = false;
        released.notify_all();
    }
    void appendWork(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media) override
    {
        log.add("metadata.appendWork");
        std::lock_guard<std::mutex> guard(lock);
        work.push_back({ track, media });
    }
    bool hasWork() const override
    {
        hasWorkGate.pass();
        std::lock_guard<std::mutex> guard(lock);
        return !work.empty();
    }

    // Hold the library's calls of hasWork and removeListener (the first call of its thread end).
    CallGate hasWorkGate;
    CallGate removeListenerGate;

    std::vector<MusicBrainzProvider::Work> requests() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return work;
    }

    // Takes the request off the queue and posts its result to the listener.
    void finish(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media,
                const MusicBrainzMetadata& metadata)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto i = work.begin(); i != work.end(); ++i)
            if (i->track == track)
            {
                work.erase(i);
                break;
            }
        if (listener != nullptr && queue != nullptr)
            queue->queue(&MusicBrainzProvider::Listener::onMusicBrainzSearchFinished, listener, track, media, metadata);
    }

private:
    EventLog& log;
    mutable std::mutex lock;
    std::condition_variable released;
    bool startHeld = false;
    MusicBrainzProvider::Listener* listener = nullptr;
    CallQueue* queue = nullptr;
    std::vector<MusicBrainzProvider::Work> work;
};

// The album-art counterpart, logging "albumArt.…".
class FakeAlbumArtWorker : public IAlbumArtWorker
{
public:
    explicit FakeAlbumArtWorker(EventLog& log) : log(log) {}

    void addListener(AlbumArtProvider::Listener* newListener, CallQueue* newQueue) override
    {
        log.add("albumArt.addListener");
        std::lock_guard<std::mutex> guard(lock);
        listener = newListener;
        queue = newQueue;
    }
    void removeListener(AlbumArtProvider::Listener*) override
    {
        log.add("albumArt.removeListener");
        std::lock_guard<std::mutex> guard(lock);
        listener = nullptr;
    }
    void start() override { log.add("albumArt.start"); }
    void stop() override { log.add("albumArt.stop"); }
    void appendWork(AlbumArtProvider::WorkPtr request) override
    {
        log.add("albumArt.appendWork");
        std::lock_guard<std::mutex> guard(lock);
        work.push_back(request);
    }
    bool hasWork() const override
    {
        std::lock_guard<std::mutex> guard(lock);
        return !work.empty();
    }

    std::vector<AlbumArtProvider::WorkPtr> requests() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return work;
    }

    void finish(AlbumArtProvider::WorkPtr request)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto i = work.begin(); i != work.end(); ++i)
            if (*i == request)
            {
                work.erase(i);
                break;
            }
        if (listener != nullptr && queue != nullptr)
            queue->queue(&AlbumArtProvider::Listener::onAlbumArtSearchFinished, listener, request);
    }

private:
    EventLog& log;
    mutable std::mutex lock;
    AlbumArtProvider::Listener* listener = nullptr;
    CallQueue* queue = nullptr;
    std::vector<AlbumArtProvider::WorkPtr> work;
};

} // namespace oc::test
