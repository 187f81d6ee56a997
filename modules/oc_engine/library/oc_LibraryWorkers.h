/*
 * Puts narrow interfaces between the library and its two background searches, so the library does
 * not depend on the concrete workers. The real workers add no logic: each owns one provider and
 * forwards every call to it. The thread pool is passed in from outside and is not owned by them.
 */
#pragma once

#include "oc_services/providers/oc_AlbumArtProvider.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzProvider.h"

#include <memory>

namespace oc
{

// A forward declaration is enough, since the pool is only passed on by reference.
class ThreadPool;

// The metadata search worker as the library uses it; MusicBrainzSearchWorker is the real one.
class IMetadataSearchWorker
{
public:
    // Virtual, so deleting a worker through the interface also destroys the provider inside it.
    virtual ~IMetadataSearchWorker() = default;
    // The listener type is the provider's own, so results arrive through the same callbacks
    // whichever worker is behind the interface.
    virtual void addListener(MusicBrainzProvider::Listener* listener, CallQueue* queue) = 0;
    virtual void removeListener(MusicBrainzProvider::Listener* listener) = 0;
    virtual void start() = 0;
    // Stops and waits for the worker to end.
    virtual void stop() = 0;
    virtual void appendWork(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media) = 0;
    virtual bool hasWork() const = 0;
};

// The album-art worker as the library uses it; AlbumArtSearchWorker is the real one.
class IAlbumArtWorker
{
public:
    virtual ~IAlbumArtWorker() = default;
    virtual void addListener(AlbumArtProvider::Listener* listener, CallQueue* queue) = 0;
    virtual void removeListener(AlbumArtProvider::Listener* listener) = 0;
    virtual void start() = 0;
    // Stops and waits for the worker to end.
    virtual void stop() = 0;
    // One work object per call, where the metadata worker takes a track and a media.
    virtual void appendWork(AlbumArtProvider::WorkPtr work) = 0;
    virtual bool hasWork() const = 0;
};

class MusicBrainzSearchWorker : public IMetadataSearchWorker
{
public:
    explicit MusicBrainzSearchWorker(ThreadPool& pool) : provider(pool) {}
    void addListener(MusicBrainzProvider::Listener* listener, CallQueue* queue) override
    {
        provider.addListener(listener, queue);
    }
    void removeListener(MusicBrainzProvider::Listener* listener) override { provider.removeListener(listener); }
    void start() override { provider.start(); }
    void stop() override { provider.stop(); }
    void appendWork(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media) override
    {
        provider.appendWork(track, media);
    }
    bool hasWork() const override { return provider.hasWork(); }

private:
    // Held by value, so it is built with the wrapper and destroyed with it.
    MusicBrainzProvider provider;
};

class AlbumArtSearchWorker : public IAlbumArtWorker
{
public:
    // Explicit, so a ThreadPool is never converted to a worker by accident.
    explicit AlbumArtSearchWorker(ThreadPool& pool) : provider(pool) {}
    void addListener(AlbumArtProvider::Listener* listener, CallQueue* queue) override
    {
        provider.addListener(listener, queue);
    }
    void removeListener(AlbumArtProvider::Listener* listener) override { provider.removeListener(listener); }
    void start() override { provider.start(); }
    void stop() override { provider.stop(); }
    void appendWork(AlbumArtProvider::WorkPtr work) override { provider.appendWork(work); }
    bool hasWork() const override { return provider.hasWork(); }

private:
    AlbumArtProvider provider;
};

} // namespace oc
