#pragma once

// What the transport tests share: a listener that logs the transport's events as short texts, a transport
// that logs its own queued stops, named sources, track lists of real references and waits on the message loop.

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/core/oc_TransportImpl.h"
#include "support/oc_EventLog.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace oc::test
{

// A reference is named by its track's title, a source by its name.
inline std::string nameOf(const ReferenceCountedObjectPtr<ITrackRef>& ref)
{
    if (ref == nullptr)
        return "null";
    const auto track = ref->getITrack();
    return track != nullptr ? track->getTitle() : "untitled";
}

inline std::string nameOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    return source == nullptr ? "null" : source->getName();
}

class TransportEvents : public ITransport::TransportListener
{
public:
    void onTransportCurrentTrackSourceChanged(ITransport::SourcePtr s, ITransport::RefPtr r) override
    {
        log.add("source " + textOf(s) + " " + textOf(r));
    }
    void onTransportCurrentTrackRefChanged(ITransport::SourcePtr s, ITransport::RefPtr r) override
    {
        log.add("ref " + textOf(s) + " " + textOf(r));
    }
    void onTransportNextTrackRefChanged(ITransport::SourcePtr s, ITransport::RefPtr r, ITransport::RefPtr n) override
    {
        log.add("next " + textOf(s) + " " + textOf(r) + " " + textOf(n));
    }
    void onTransportStreamingStateChanged() override { log.add("streaming"); }
    void onTransportPlayChanged(bool playing) override { log.add(std::string("play ") + (playing ? "true" : "false")); }
    void onTransportPlayPosChanged(ITransport::RefPtr r, int64_t frame) override
    {
        log.add("pos " + textOf(r) + " " + std::to_string(frame));
    }
    void onTransportTrackRefPrepared(ITransport::RefPtr r, int64_t in, int64_t out, int64_t length, long rate) override
    {
        log.add("prepared " + textOf(r) + " " + std::to_string(in) + " " + std::to_string(out) + " " +
                std::to_string(length) + " " + std::to_string(rate));
    }
    void onTransportBufferingChanged(bool value) override
    {
        log.add(std::string("buffering ") + (value ? "true" : "false"));
    }
    void onTransportShowInfo(std::string title, std::string description) override
    {
        log.add("info " + title + " | " + description);
    }

    std::vector<std::string> events() const { return log.snapshot(); }
    // The events that start with the prefix, in order.
    std::vector<std::string> eventsStartingWith(const std::string& prefix) const { return eventsAfter(0, prefix); }
    // The same, among the events logged after the first `mark` ones (a mark is events().size() at some moment).
    std::vector<std::string> eventsAfter(size_t mark, const std::string& prefix) const
    {
        std::vector<std::string> found;
        const auto all = log.snapshot();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].rfind(prefix, 0) == 0)
                found.push_back(all[i]);
        return found;
    }

protected:
    // How a source and a reference read in the log: by name unless a test says otherwise.
    virtual std::string textOf(const ITransport::SourcePtr& source) const { return nameOf(source); }
    virtual std::string textOf(const ITransport::RefPtr& ref) const { return nameOf(ref); }

private:
    EventLog log;
};

// Logs every stop, queued or called, then stops as the transport does.
class StopLoggingTransport : public TransportImpl
{
public:
    using TransportImpl::TransportImpl;

    void stop() override
    {
        stops.add("stop");
        TransportImpl::stop();
    }
    size_t stopCount() const { return stops.snapshot().size(); }

private:
    EventLog stops;
};

// A media of the storage folder with the given extent; writing has finished unless growing.
inline ReferenceCountedObjectPtr<TrackMedia> mediaWith(const ReferenceCountedObjectPtr<OVTrackSource>& owner,
                                                      int64_t inSample, int64_t outSample, bool growing)
{
    auto media = TrackMedia::New(0, owner, nameOf(owner), "", "medias/none.mp3", "audio/mpeg");
    media->setBegin(0, 0, inSample, 2, 44100);
    media->setOutSample(outSample);
    media->setWritingHasFinished(!growing);
    return media;
}

inline TrackList::TrackRefPtr addTitled(const ReferenceCountedObjectPtr<TrackList>& list, const std::string& title,
                                        const ReferenceCountedObjectPtr<TrackMedia>& media)
{
    ReferenceCountedObjectPtr<Track> track(new Track());
    track->setTitle(title);
    return list->addTrack(track, media);
}

// Every list made for a test lets go of its references at the end: a list and its references hold each other.
class TrackListKeeper
{
public:
    ~TrackListKeeper()
    {
        for (const auto& list : lists)
        {
            list->setCurrentTrackRef(nullptr);
            list->clear();
        }
    }
    ReferenceCountedObjectPtr<TrackList> make(const ReferenceCountedObjectPtr<OVTrackSource>& owner)
    {
        lists.push_back(TrackList::New(owner));
        return lists.back();
    }

private:
    std::vector<ReferenceCountedObjectPtr<TrackList>> lists;
};

inline ReferenceCountedObjectPtr<OVTrackSource> namedRadio(const std::string& name)
{
    auto radio = Radio::New();
    radio->setName(name);
    return ReferenceCountedObjectPtr<OVTrackSource>(radio.get());
}

inline ReferenceCountedObjectPtr<OVTrackSource> namedPlaylist(const std::string& name)
{
    auto list = OVPlaylist::New();
    list->setName(name);
    return ReferenceCountedObjectPtr<OVTrackSource>(list.get());
}

// Pumps the message loop, which drains the GUI queue and runs the timers, until the condition holds.
inline bool pumpMessagesUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

// Drains the GUI queue (the transport's thread) until the condition holds, generously.
inline bool pumpGuiUntil(OCGuiCallQueue& gui, const std::function<bool()>& holds,
                         std::chrono::seconds timeout = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        gui.flush();
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
}

} // namespace oc::test
