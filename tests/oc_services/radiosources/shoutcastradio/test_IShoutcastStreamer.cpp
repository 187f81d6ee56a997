// The feed interface compiles on its own against the forward-declared data model, and its events travel
// through a listener list with their arguments intact.
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_CallQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace oc
{

namespace
{
// A feed that only raises events. The data model is only declared here, so its accessors cannot answer.
class EventOnlyStreamer : public IShoutcastStreamer
{
public:
    void start() override {}
    void signalStop() override {}
    void stop() override {}
    // Throwing means no pointer to the merely declared type has to be produced; a test that strays
    // into one of these three getters fails with an exception instead of getting a null.
    ReferenceCountedObjectPtr<OVTrackSource> getTrackSource() override { throw noDataModel(); }
    ReferenceCountedObjectPtr<TrackList> getTrackList() override { throw noDataModel(); }
    ReferenceCountedObjectPtr<Radio> getFeed() override { throw noDataModel(); }
    bool getLive() override { return false; }
    bool getSplit() override { return true; }
    void addListener(Listener* listener, CallQueue& queue) override { listeners.add(listener, queue); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    // Public so that the test can raise events itself through queue(); addListener and
    // removeListener work on this same list.
    Listeners<Listener> listeners;

private:
    // Returns the exception rather than throwing it, so the throw stands in each getter and none
    // of them needs a return value.
    static std::logic_error noDataModel() { return std::logic_error("no data model in this test"); }
};

// Each override appends one entry to both vectors, so events[i] and from[i] describe the same
// call.
class RecordingListener : public IShoutcastStreamer::Listener
{
public:
    void onShoutcastStreamerStarted(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                    const std::string& url) override
    {
        events.push_back("started " + url);
        // The raw pointer serves only for comparing identity and doesn't keep the streamer alive.
        from.push_back(streamer.get());
    }
    void onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer, const std::string& url,
                                      const std::string& icyName, const std::string& icyUrl,
                                      const std::string& icyGenre, int bitRate, int metaint) override
    {
        // Joining every argument in parameter order makes a swapped or altered one change the
        // string: bitRate 128 and metaint 16000 end it as "128 16000".
        events.push_back("connected " + url + " " + icyName + " " + icyUrl + " " + icyGenre + " " +
                         std::to_string(bitRate) + " " + std::to_string(metaint));
        from.push_back(streamer.get());
    }
    void onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer, const std::string& url,
                                    const std::string& text) override
    {
        // The url is left out here, so the expectations below don't check it for messages.
        events.push_back("message " + text);
        from.push_back(streamer.get());
    }

    std::vector<std::string> events;
    std::vector<IShoutcastStreamer*> from;
};
} // namespace

TEST(IShoutcastStreamerTest, EventsArriveOnTheListenersQueueInTheOrderRaised)
{
    ReferenceCountedObjectPtr<EventOnlyStreamer> streamer = new EventOnlyStreamer();
    ManualCallQueue queue("listener");
    RecordingListener listener;
    streamer->addListener(&listener, queue);

    const std::string url = "http://127.0.0.1:1/radio";
    // Typed as the interface because the callbacks take that pointer type.
    ReferenceCountedObjectPtr<IShoutcastStreamer> self = streamer.get();
    streamer->listeners.queue(&IShoutcastStreamer::Listener::onShoutcastStreamerStarted, self, url);
    streamer->listeners.queue(&IShoutcastStreamer::Listener::onShoutcastStreamerConnected, self, url,
                              std::string("Radio"), std::string("http://radio.example/"), std::string("Jazz"), 128,
                              16000);
    // Events with nothing to say keep their empty default bodies.
    streamer->listeners.queue(&IShoutcastStreamer::Listener::onShoutcastStreamerStationUnavailable, self);
    streamer->listeners.queue(&IShoutcastStreamer::Listener::onShoutcastStreamerMessage, self, url,
                              std::string("Connecting"));
    EXPECT_TRUE(listener.events.empty()) << "called before its queue ran";

    queue.synchronize();
    // Four events were raised but three are expected, since the recorder doesn't override the
    // station-unavailable one. The extra parentheses keep the macro from splitting the braced list
    // at its commas.
    EXPECT_EQ(listener.events, (std::vector<std::string> { "started " + url,
                                                           "connected " + url +
                                                               " Radio http://radio.example/ Jazz "
                                                               "128 16000",
                                                           "message Connecting" }));
    // Parentheses, not braces, pick the constructor that makes three copies of the pointer.
    EXPECT_EQ(listener.from, (std::vector<IShoutcastStreamer*>(3, streamer.get())));
    // Locals are destroyed in reverse order, so the listener and queue go before the streamer;
    // removing the listener first keeps the list from holding a dangling pointer.
    streamer->removeListener(&listener);
}

} // namespace oc
