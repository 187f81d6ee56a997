// Without network, against the real library on "Orvane.db" and the mixer on the virtual output device: the
// stream manager's record of the new source comes from its own worker, before or after the library's answer,
// and the transport's texts and stop must not depend on which comes first.
#include "oc_LibraryOwnSource.h"
#include "oc_TransportTestSupport.h"

#include "oc_engine/library/oc_LibraryFixture.h"
#include "oc_engine/library/oc_StoredSources.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace oc::test
{
namespace
{

// A stream manager whose network is down: every source it is given is kept with the no-network state,
// and each change is told to the listeners from its own worker.
class OfflineStreamManager : public IStreamManager
{
public:
    OfflineStreamManager() { worker.start(nullptr); }
    // Waits for the worker while the listeners and the state used by its queued calls still exist.
    ~OfflineStreamManager() override { worker.stop(true); }

    void addActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackList> list,
                              ReferenceCountedObjectPtr<ITrackRef> ref, bool live, bool splitStream, bool tracksOnly,
                              bool background) override
    {
        ActiveTrackSource record(source, list, live, splitStream, tracksOnly, background);
        // The record is complete from the start, so one notice carries both the new source and its
        // state. Adding a source again replaces its record.
        record.state = NoNetwork;
        change([&](StreamManagerState& s) { s.activeTrackSources[source.get()] = record; });
    }
    void removeActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, bool keepBackground) override
    {
        change(
            [&](StreamManagerState& s)
            {
                const auto found = s.activeTrackSources.find(source.get());
                // A background record survives when the caller wants it kept. The listeners are
                // told of the unchanged state in that case too, and also when the source is
                // unknown.
                if (found != s.activeTrackSources.end() && !(keepBackground && found->second.background))
                    s.activeTrackSources.erase(found);
            });
    }
    void addListener(Listener* listener, CallQueue& queue) override
    {
        // Under the lock no change can fall between joining and the first notice, so the new
        // listener starts from a state that includes each edit made so far.
        std::lock_guard<std::mutex> guard(lock);
        listeners.add(listener, queue);
        listeners.queue1(listener, &Listener::onStreamManagerStateChanged, state);
    }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    // While held, the notices wait; released, they go out in order.
    void hold()
    {
        std::lock_guard<std::mutex> guard(lock);
        holding = true;
    }
    void release()
    {
        // The lock is kept until the held states are posted; a change from another thread can
        // therefore not overtake them.
        std::lock_guard<std::mutex> guard(lock);
        holding = false;
        for (const auto& copy : held)
            post(copy);
        held.clear();
    }

private:
    void change(const std::function<void(StreamManagerState&)>& edit)
    {
        std::lock_guard<std::mutex> guard(lock);
        edit(state);
        // What is kept or posted is a copy of the whole state as it was right after this edit.
        // Three changes while holding give three notices on release, not one with the final state.
        if (holding)
            held.push_back(state);
        else
            post(state);
    }
    void post(const StreamManagerState& copy)
    {
        // Two hops: the worker runs the call, which then puts the notice on each listener's own
        // queue. Even a change made on the GUI thread is thus reported from another thread, which
        // is what lets it race with the library's answer.
        worker.queuef([this, copy] { listeners.queue(&Listener::onStreamManagerStateChanged, copy); });
    }

    std::mutex lock;
    bool holding = false;
    std::vector<StreamManagerState> held;
    StreamManagerState state;
    Listeners<Listener> listeners;
    ThreadWithCallQueue worker { "Offline StreamManager" };
};

// Puts a real library, mixer and transport around the offline stream manager. The library and the
// transport share that manager, so activating a source reaches the transport on two ways: as the
// library's answer and as the manager's notice.
class TransportOfflineTest : public LibraryFixture
{
protected:
    TransportOfflineTest()
    {
        Options::RecordingMode(0);
        VirtualAudio::reset();
        // Mixer and library have to exist before the transport, which is given both by reference.
        mixer = AudioMixer::New(gui, *pool);
        library = Library::New(databasePath(), *logProvider, *voteProvider, offline,
                               std::make_unique<FakeMetadataWorker>(workerCalls),
                               std::make_unique<FakeAlbumArtWorker>(workerCalls));
        library->addListener(&events, listenerThread);
        transport = new StopLoggingTransport(gui, *library, *mixer, offline, *environment, *pool);
        transport->addTransportListener(&seen, gui);
    }

    ~TransportOfflineTest() override
    {
        transport->removeTransportListener(&seen);
        transport->close();
        gui.flush();
        transport = nullptr;
        // The library belongs to the base class, whose members outlive those of this class. It was
        // given the stream manager declared here and has to go before that does; the transport,
        // which uses library and mixer, went before both.
        releaseLibrary();
        mixer = nullptr;
        // Runs what releasing the library and the mixer may still have queued, before the virtual
        // device is reset.
        gui.flush();
        VirtualAudio::reset();
    }

    bool pumpUntil(const std::function<bool()>& holds) { return pumpGuiUntil(gui, holds); }

    // The library's own object of a stored source.
    ReferenceCountedObjectPtr<OVTrackSource> own(const ReferenceCountedObjectPtr<OVTrackSource>& stored)
    {
        return libraryOwnSource(*library, events, stored, heldLists);
    }

    size_t infoCount() const { return seen.eventsStartingWith("info ").size(); }
    static std::string info(const std::string& title, const std::string& description)
    {
        // Title and description go through the same lookup as any translated text, so the
        // expectation does not depend on the wording of a language.
        return "info " + Resources::Translate(title) + " | " + Resources::Translate(description);
    }

    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    OfflineStreamManager offline;
    ReferenceCountedObjectPtr<EnvironmentTracker> environment { new EnvironmentTracker() };
    ReferenceCountedObjectPtr<StopLoggingTransport> transport;
    TransportEvents seen;
    std::vector<ReferenceCountedObjectPtr<TrackList>> heldLists;
};

TEST_F(TransportOfflineTest, AStationStopsAndAPersonalRadioStaysActiveWhateverTheOrderOfTheNotices)
{
    ReferenceCountedObjectPtr<Radio> storedStation;
    ReferenceCountedObjectPtr<OVPersonalRadio> storedPersonal;
    {
        // The block ends the direct use of the database before the test goes on with the library.
        StoredSources sources(databasePath());
        storedStation = sources.station("Offline FM", 34, true);
        storedPersonal = sources.personalRadio("Offline List");
    }
    ASSERT_TRUE(waitForLoaded());
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedStation.get()));
    const auto personal = own(ReferenceCountedObjectPtr<OVTrackSource>(storedPersonal.get()));
    ASSERT_NE(station, nullptr);
    ASSERT_NE(personal, nullptr);
    library->addFeed(ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(station.get())),
                     ReferenceCountedObjectPtr<OVPersonalRadio>(dynamic_cast<OVPersonalRadio*>(personal.get())));
    ASSERT_TRUE(fence());

    const std::string stationInfo = info("Start Radio Can't stream", "Start No Network Desc");
    const std::string personalInfo = info("Start Personal Radio Can't stream", "Start No Network Personal Radio Desc");
    // Twenty runs with two sources each, half of them with the order forced. The loop ends after
    // the first run with a failure, so the output is not flooded with repeats.
    for (int run = 0; run < 20 && !HasFailure(); ++run)
    {
        for (const bool ofStation : { true, false })
        {
            // Every other run the library's answer surely comes first; else the two race.
            const bool answerFirst = run % 2 == 1;
            SCOPED_TRACE("run " + std::to_string(run) + (ofStation ? ", station" : ", personal radio"));
            const auto source = ofStation ? station : personal;
            // The logs run through all the runs, so each check compares with the counts taken
            // before the source is set.
            const size_t infos = infoCount();
            const size_t stops = transport->stopCount();
            // Holding has to begin before the source is set; afterwards the notice could already
            // be on its way.
            if (answerFirst)
                offline.hold();
            if (ofStation)
                transport->setCurrentTrackSource(source, nullptr, -1, true);
            else
                transport->setCurrentTrackSource(source, nullptr, -1, true, false, false, true);
            if (answerFirst)
            {
                ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == source; }));
                EXPECT_EQ(infoCount(), infos) << "no record yet, no text yet";
                offline.release();
            }
            // The station stops after its text; the personal radio stays current.
            ASSERT_TRUE(pumpUntil([&] {
                return infoCount() > infos && (ofStation ? transport->stopCount() > stops
                                                         : transport->getCurrentTrackSource() == source);
            }));
            if (!ofStation)
            {
                // For the personal radio the text alone does not end the wait: the transport must
                // also have the manager's record of the source.
                ASSERT_TRUE(pumpUntil([&] { return transport->getStreamingState(source).trackSource != nullptr; }));
            }
            // Lets work still under way finish before counting. Without it a second text or a
            // wrong stop could arrive after the checks and go unnoticed.
            ASSERT_TRUE(fence());
            gui.flush();
            EXPECT_EQ(seen.eventsStartingWith("info ").back(), ofStation ? stationInfo : personalInfo);
            EXPECT_EQ(infoCount(), infos + 1) << "once";
            // The station adds exactly one stop per round and the personal radio none, so a stop
            // sent twice fails as well.
            EXPECT_EQ(transport->stopCount(), stops + (ofStation ? 1u : 0u));
            // The stream manager's report of the stop comes from its own thread, after the library's answer
            // or before it.
            const auto expectedState = ofStation ? IStreamManager::Stopped : IStreamManager::NoNetwork;
            // Waits for the state instead of comparing once, since the counts above can be right
            // while this report is still on its way.
            EXPECT_TRUE(pumpUntil([&] { return transport->getCurrentStreamingState() == expectedState; }))
                << "streaming state " << transport->getCurrentStreamingState();
        }
    }
}

} // namespace
} // namespace oc::test
