#pragma once

// A transport that posts its notices to the listeners it was given and records what is asked of it, a
// mixer that records its seeks, and an engine root that hands both out.
#include "oc_basics/events/oc_Listeners.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_FakeTransport.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

class PostingTransport : public FakeTransport
{
public:
    void addTransportListener(TransportListener* listener, CallQueue& queue) override
    {
        FakeTransport::addTransportListener(listener, queue);
        listeners.add(listener, queue);
    }
    void removeTransportListener(TransportListener* listener) override
    {
        FakeTransport::removeTransportListener(listener);
        listeners.remove(listener);
    }
    void setCurrentTrackRef(RefPtr ref, float fadeIn, float fadeOut, bool play, int64_t frame, bool atEnd) override
    {
        trackRefCalls.push_back({ ref, fadeIn, fadeOut, play, frame, atEnd });
    }
    RefPtr getCurrentTrackRef() override { return currentRef; }
    ReferenceCountedObjectPtr<TrackList> getCurrentTrackList() override { return currentList; }

    void reportCurrentTrackRef(RefPtr ref)
    {
        currentRef = ref;
        listeners.queue(&TransportListener::onTransportCurrentTrackRefChanged, SourcePtr(), ref);
    }
    void reportPrepared(RefPtr ref, int64_t in, int64_t out, int64_t length, long rate)
    {
        listeners.queue(&TransportListener::onTransportTrackRefPrepared, ref, in, out, length, rate);
    }
    void reportPosition(RefPtr ref, int64_t frame)
    {
        listeners.queue(&TransportListener::onTransportPlayPosChanged, ref, frame);
    }

    struct TrackRefCall
    {
        RefPtr ref;
        float fadeIn, fadeOut;
        bool play;
        int64_t frame;
        bool atEnd;
    };
    std::vector<TrackRefCall> trackRefCalls;
    RefPtr currentRef;
    ReferenceCountedObjectPtr<TrackList> currentList;

private:
    Listeners<TransportListener> listeners;
};

class SeekingMixer : public FakeAudioMixer
{
public:
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position) override
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        seeks.emplace_back(ref, position);
    }
    std::vector<std::pair<ReferenceCountedObjectPtr<ITrackRef>, int64_t>> getSeeks()
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        return seeks;
    }
    void clearSeeks()
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        seeks.clear();
    }

private:
    std::mutex seekMutex;
    std::vector<std::pair<ReferenceCountedObjectPtr<ITrackRef>, int64_t>> seeks;
};

class PlaybackCore : public FakeOVCore
{
public:
    ITransport* getTransport() override { return transport.get(); }
    ReferenceCountedObjectPtr<ITransport> getTransportPtr() override
    {
        ++transportHandOuts;
        return ReferenceCountedObjectPtr<ITransport>(transport.get());
    }
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override
    {
        return ReferenceCountedObjectPtr<IAudioMixer>(mixer.get());
    }

    ReferenceCountedObjectPtr<PostingTransport> transport { new PostingTransport() };
    ReferenceCountedObjectPtr<SeekingMixer> mixer { new SeekingMixer() };
    int transportHandOuts = 0;
};

} // namespace oc::test
