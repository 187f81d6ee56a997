/*
 * Joins library, stream manager, transport and mixer into one playback chain whose output a test
 * renders on request and reads back as samples. A test stores sources, fetches the library's own
 * objects for them, pumps the GUI queue until the awaited state holds, then renders buffers and
 * measures them. The transport's notices to its listener go through the GUI queue, so a test sees
 * them only after a flush or a pump. Manager and library need each other: the manager is built
 * first and gets the library and transport by setters before it starts, and the destructor undoes
 * these ties in steps.
 */
#pragma once

// The transport among real parts: the library on a temporary "Orvane.db", the stream manager fed by the
// loopback ICY server, the mixer on the virtual output device in manual mode, which renders the seconds at once,
// and reachability through its settable source.
#include "oc_LibraryOwnSource.h"
#include "oc_TransportTestSupport.h"

#include "oc_engine/library/oc_LibraryFixture.h"
#include "oc_engine/library/oc_StoredSources.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_AudioSourceImpl.h"
#include "oc_core/audio/oc_AudioStream2Impl.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_StreamManagerImpl.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"

#include "coreaudio/oc_VirtualAudio.h"
#include "systemconfiguration/oc_Reachability.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace oc::test
{

// addTone() generates its sound at this same rate, so the rate written into the media agrees with
// the file.
inline constexpr int deviceRate = 44100;

// The stream manager's last notice, as another listener on the GUI queue sees it.
class StreamRecords : public IStreamManager::Listener
{
public:
    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override { last = state; }
    // Matches by object, so ask with the library's own object from own(), not with another copy of
    // the same stored source. False until a first notice has arrived.
    bool has(const ReferenceCountedObjectPtr<OVTrackSource>& source) const
    {
        return last.activeTrackSources.count(source.get()) > 0;
    }

private:
    IStreamManager::StreamManagerState last;
};

class TransportRealPartsFixture : public LibraryFixture
{
protected:
    // Runs once, before the first test of the suite builds its fixture.
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    TransportRealPartsFixture()
    {
        Options::StorageDirectory(File((home.home() / "storage").string()));
        // addTone() has ffmpeg write into this folder, and ffmpeg does not create missing folders.
        std::filesystem::create_directories(home.home() / "storage" / "medias");
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(false);
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        OCHttpShoutcastRecorderScriptingBridge::Register();
        // Without titles: their notices would come at any time.
        IcyStream plain;
        plain.metaInt = 0;
        server.icyStream("/radio", plain);

        // The virtual device is shared through static calls, so it is reset first, and it is in
        // manual mode before the mixer is made.
        VirtualAudio::reset();
        device = VirtualAudio::outputDevice();
        VirtualAudio::setManualMode(device, true);
        // The assignment takes its own reference before the temporary returned by New() is gone,
        // so the raw pointer in between is never left without an owner.
        mixer = dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        // The decode is heard unchanged, apart from the fades asked for.
        mixer->updateReplayGain(false, 0.0f);
        mixer->SetVolume(1.0f, false);
        mixer->waitForManagerThread();

        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        reachability->Start();
        environment = new EnvironmentTracker();
        manager = new StreamManagerImpl(gui, *mixer, *logProvider, *reachability, *environment, clock);
        library = Library::New(databasePath(), *logProvider, *voteProvider, *manager,
                               std::make_unique<FakeMetadataWorker>(workerCalls),
                               std::make_unique<FakeAlbumArtWorker>(workerCalls));
        // Library events arrive on their own thread and not on the GUI queue, so waiting on events
        // works without pumping.
        library->addListener(&events, listenerThread);
        transport = new StopLoggingTransport(gui, *library, *mixer, *manager, *environment, *pool);
        // Both are set before start(), so the manager has its library and transport from its first
        // step.
        manager->setLibrary(library.get());
        manager->setTransport(transport.get());
        manager->start(false);
        transport->addTransportListener(&seen, gui);
    }

    ~TransportRealPartsFixture() override
    {
        // A test may already have released the transport itself.
        if (transport != nullptr)
        {
            transport->removeTransportListener(&seen);
            transport->close();
            gui.flush();
        }
        // The manager stops while library and transport are still attached, and the flush then
        // runs what it had queued; only after that are they detached.
        manager->stop();
        gui.flush();
        releaseLibrary();
        manager->setLibrary(nullptr);
        manager->setTransport(nullptr);
        manager = nullptr;
        transport = nullptr;
        // Breaks the hold that lists and their references have on each other.
        for (const auto& list : heldLists)
        {
            list->setCurrentTrackRef(nullptr);
            list->clear();
        }
        mixer = nullptr;
        gui.flush();
        reachability->Close();
        VirtualAudio::reset();
        // Gives messages still waiting in the JUCE loop a moment to run before the members are
        // destroyed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // False means that the time ran out, so the result has to be asserted; the condition is
    // checked at least once.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return pumpGuiUntil(gui, holds, timeout);
    }

    // Every call queued on the library so far has run and its events have reached the transport.
    void settle()
    {
        // The order matters: the fence lets the library finish and queue its events, and the flush
        // then delivers them. Flushing first would miss those events.
        ASSERT_TRUE(fence());
        gui.flush();
    }

    // The library's own object of a stored source; its track list goes to listOut when asked.
    ReferenceCountedObjectPtr<OVTrackSource> own(const ReferenceCountedObjectPtr<OVTrackSource>& stored,
                                                 ReferenceCountedObjectPtr<TrackList>* listOut = nullptr)
    {
        // Lists put into heldLists stay alive for the test and are cleared by the destructor.
        return libraryOwnSource(*library, events, stored, heldLists, listOut);
    }

    ReferenceCountedObjectPtr<Radio> storedStation(const std::string& name, int64_t serverID)
    {
        ReferenceCountedObjectPtr<Radio> station;
        {
            // The inner block ends the access to the database before the station is handed to the
            // caller.
            StoredSources stored(databasePath());
            station = stored.station(name, serverID, true);
        }
        return station;
    }

    // Points a station of the library at the loopback server.
    void streamFromServer(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        // Null for a source that is not a radio, such as a playlist; the assertion then leaves
        // this method only.
        auto* station = dynamic_cast<Radio*>(source.get());
        ASSERT_NE(station, nullptr);
        std::vector<RadioStream> streams(1);
        streams[0].Url(server.url("/radio"));
        station->Streams(streams);
    }

    // A steady 440 Hz tone at half scale, stored as a finished media of the list.
    void addTone(const ReferenceCountedObjectPtr<OVTrackSource>& feed, const ReferenceCountedObjectPtr<TrackList>& list,
                 const std::string& title)
    {
        const std::string name = "medias/" + title + ".mp3";
        const std::filesystem::path file = home.home() / "storage" / name;
        // The two expressions parted by "|" give two equal channels. Six seconds at 44100 make
        // 264600 frames, and 128 kbit/s make about 96000 bytes. Without Xing and ID3v2 headers the
        // sound begins at byte 0, so the file size can serve as the out offset.
        ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=44100:d=6", "-c:a",
                 "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        auto media = TrackMedia::New(0, feed, feed->getName(), "", name, "audio/mpeg");
        // Throws when ffmpeg has left no file, so a failed encode ends the test here.
        const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
        media->setBegin(0, 0, 0, 2, deviceRate);
        media->setOutOffset(size);
        media->setFileSize(size);
        media->setWritingHasFinished(true);
        // Counted before the call, so the event cannot slip past between adding and waiting.
        const size_t before = events.count("onLibraryAddTrackRef");
        library->addTrackMedia(media, list, "Tone", title, true, false);
        ASSERT_TRUE(events.waitForCount("onLibraryAddTrackRef", before + 1));
    }

    TrackList::TrackRefPtr refTitled(const ReferenceCountedObjectPtr<TrackList>& list, const std::string& title)
    {
        // Read access is held for the whole scan. The returned pointer keeps its reference alive
        // afterwards; with equal titles the first one wins, and null means none was found.
        TrackList::SharedState::ReadAccess s(list->getState());
        for (TrackRef& ref : s->trackRefs)
            if (nameOf(ReferenceCountedObjectPtr<ITrackRef>(&ref)) == title)
                return TrackList::TrackRefPtr(&ref);
        return nullptr;
    }

    // The stream manager has told the transport of the source's record.
    bool recordArrived(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        return pumpUntil([&] { return transport->getStreamingState(source).trackSource != nullptr; });
    }

    // A failed assertion in renderInto() does not end this loop, so the result may be shorter than
    // the buffers asked for.
    std::vector<float> renderLeft(int buffers)
    {
        std::vector<float> left;
        for (int i = 0; i < buffers; ++i)
            renderInto(left);
        return left;
    }

    void renderInto(std::vector<float>& left)
    {
        // Clearing first makes the buffer at index 0 the one rendered next.
        VirtualAudio::clearCapture(device);
        ASSERT_EQ(VirtualAudio::render(device, 1), 1);
        const std::vector<float> interleaved = VirtualAudio::captured(device).at(0);
        // Keeps every second sample: L0 R0 L1 R1 gives L0 L1. Writing i + 1 < size also holds for
        // an empty buffer, where size - 1 would wrap around.
        for (size_t i = 0; i + 1 < interleaved.size(); i += 2)
            left.push_back(interleaved[i]);
    }

    static double rms(const std::vector<float>& samples, size_t from, size_t count)
    {
        double sum = 0;
        for (size_t i = from; i < from + count && i < samples.size(); ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        // Divides by count even when the samples run out, so missing ones weigh as silence: 25
        // samples of 0.5 with a count of 100 give 0.25, not 0.5. The full tone of addTone() gives
        // about 0.354, which is 0.5 / √2. The count must be above 0.
        return std::sqrt(sum / static_cast<double>(count));
    }

    size_t infoCount() const { return seen.eventsStartingWith("info ").size(); }
    // Builds the same text that TransportEvents logs for an info, with both parts translated, so a
    // test can compare it with the logged event.
    static std::string info(const std::string& title, const std::string& description)
    {
        return "info " + Resources::Translate(title) + " | " + Resources::Translate(description);
    }

    HttpTestEnvironment environmentVariables;
    LoopbackServer server;
    ManualClock clock;
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    AudioObjectID device = 0;
    ReferenceCountedObjectPtr<AudioMixerImpl> mixer;
    // Shared with the lambda given to the reachability provider, so a test changes the network by
    // setting the status here.
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<EnvironmentTracker> environment;
    ReferenceCountedObjectPtr<StreamManagerImpl> manager;
    ReferenceCountedObjectPtr<StopLoggingTransport> transport;
    TransportEvents seen;
    // The constructor does not register this one, unlike seen; a test that wants it adds it to the
    // manager itself.
    StreamRecords records;
    std::vector<ReferenceCountedObjectPtr<TrackList>> heldLists;
};

} // namespace oc::test
