/*
 * Stands in for a stream so that requests can be tested without a connection. Starting and
 * stopping do nothing, and the feed sends no events by itself; a test reaches the registered
 * listeners through the public member. The live and split answers are fixed at construction.
 */
#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastStreamer.h"

namespace oc::test
{

// A feed that only owns its station and list: the requests read them and report to its listeners.
class FakeFeed : public IShoutcastStreamer
{
public:
    // The station is created in the initialiser list because the track list is built from it in
    // the body. getTrackSource and getFeed later hand out this same station.
    FakeFeed(bool live, bool split) : radio(Radio::New()), live(live), split(split)
    {
        radio->setName("Test Radio");
        list = TrackList::New(radio.get());
    }
    void start() override {}
    void signalStop() override {}
    void stop() override {}
    ReferenceCountedObjectPtr<OVTrackSource> getTrackSource() override { return radio.get(); }
    ReferenceCountedObjectPtr<TrackList> getTrackList() override { return list; }
    ReferenceCountedObjectPtr<Radio> getFeed() override { return radio; }
    bool getLive() override { return live; }
    bool getSplit() override { return split; }
    void addListener(Listener* listener, CallQueue& queue) override { listeners.add(listener, queue); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    ReferenceCountedObjectPtr<Radio> radio;
    ReferenceCountedObjectPtr<TrackList> list;
    Listeners<Listener> listeners;

private:
    const bool live;
    const bool split;
};

} // namespace oc::test
