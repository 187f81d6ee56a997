// A manual check (--gtest_also_run_disabled_tests) of the whole engine, headless, recording a station that
// announces a bit rate of 2000000000 and sends a new title in every 8 KB metadata block, for a minute in real
// time, with the user's default settings: what the storage folder holds is measured as the recording goes on.
#include "oc_EngineRootFixture.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace oc::test
{
namespace
{

// Receives the library's notices on the GUI queue. The test waits for the flag before it adds the
// station, and for the node before it plays it.
class HostileStationNotices : public ILibrary::Listener
{
public:
    void onLibraryLoaded() override { loaded = true; }
    void onLibraryDataAdded(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>,
                            ReferenceCountedObjectPtr<IOVNode> newNode) override
    {
        added = newNode;
    }
    bool loaded = false;
    // Counted, so the node and the station it leads to outlast the notice.
    ReferenceCountedObjectPtr<IOVNode> added;
};

struct HostileFolderUse
{
    int64_t bytes = 0;
    size_t files = 0;
};

// Walks the folder and its subfolders and adds up regular files; directories themselves count for
// nothing.
HostileFolderUse hostileFolderUse(const std::filesystem::path& folder)
{
    HostileFolderUse use;
    // Errors go into this code instead of being thrown, because the recording changes the folder
    // during the walk. A folder that does not exist gives zero bytes in zero files.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_regular_file(error))
        {
            use.bytes += static_cast<int64_t>(entry->file_size(error));
            ++use.files;
        }
    return use;
}

TEST(EngineHostileStationDisk, DISABLED_AMinuteOfATitleInEveryBlockAtAnAbsurdRate)
{
    TempHome home;
    HttpTestEnvironment environment;
    OCGuiCallQueue gui;
    LoopbackServer server;
    // Set before the engine is made, so that whatever reads these addresses later finds the
    // loopback server.
    for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                              "ORVANE_APPLE_MUSIC_ORIGIN" })
        environment.set(name, server.origin());
    environment.set("ORVANE_ANALYTICS_APP_URL", server.url("/"));

    const std::filesystem::path tone = home.home() / "tone.mp3";
    // Ninety seconds of tone, longer than the minute measured, as bare MP3 frames without a Xing
    // header or an ID3 tag.
    ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=44100:d=90", "-c:a",
             "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcyStream stream;
    stream.audio = readFileBytes(tone);
    // The announced rate is at odds with the true one: the bytes really come at 16000 a second,
    // which is 128 kbit/s.
    stream.headers = { { "icy-name", "Hostile FM" }, { "icy-br", "2000000000" } };
    stream.titles = { "A - One", "B - Two" };
    stream.bytesPerSecond = 16000;
    // A block of 8192 bytes lasts 8192 / 16000 = 0.512 s. With one block to a title and two
    // different titles, the title changes about 117 times in the minute.
    stream.metaInt = 8192;
    stream.blocksPerTitle = 1;
    server.icyStream("/radio", stream);

    IOVCore::GlobalInit();
    Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
    const std::filesystem::path storage = home.home() / "storage";
    Options::StorageDirectory(File(storage.string()));
    // The folder whose use is measured below is made before the engine starts.
    std::filesystem::create_directories(storage / "medias");
    Options::MinimumRemainingStorage(0);
    Options::WifiRecordingOnly(false);
    const std::filesystem::path mainDatabase = Options::DatabaseFile().getFullPathName();
    // The virtual sound device is reset but not set to capture, since this test measures files and
    // not sound.
    VirtualAudio::reset();
    {
        ReferenceCountedObjectPtr<BufferPoolHolder> pool(new BufferPoolHolder());
        ReferenceCountedObjectPtr<LogProvider> logProvider(new LogProvider());
        ReferenceCountedObjectPtr<VoteProvider> voteProvider(new VoteProvider(
            "org.orvane.Orvane", "3.2", "direct", "0123456789abcdef", Time(1600000000000LL), Time(1650000000000LL), 3));
        ReferenceCountedObjectPtr<IAudioMixer> mixer = AudioMixer::New(gui, *pool);
        // Shared with the lambda below, which keeps its own copy and so keeps the source alive.
        auto status = std::make_shared<platform::SettableReachabilityStatusSource>(1);
        ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability(new NetworkReachabilityProvider(
            [status] { return platform::Reachability::reachabilityWithStatusSource(status); }));
        ReferenceCountedObjectPtr<OVCoreImp> root(
            new OVCoreImp(gui, pool, logProvider, voteProvider, mixer,
                          ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get())));

        root->openLibrary(mainDatabase.string());
        ReferenceCountedObjectPtr<ILibrary> library = root->getLibrary();
        ASSERT_NE(library, nullptr);
        HostileStationNotices notices;
        // The listener is a local object, so it has to be removed before the scope ends; the
        // teardown below does that.
        library->addListener(&notices, gui);
        ASSERT_TRUE(pumpGuiUntil(gui, [&] { return notices.loaded; }, std::chrono::seconds(60)));

        auto radio = Radio::New();
        radio->setName("Hostile FM");
        radio->ProvidesMetadata(true);
        std::vector<RadioStream> streams(1);
        streams[0].Url(server.url("/radio"));
        radio->Streams(streams);
        library->addRadioStation(nullptr, nullptr, false, radio, false, false);
        ASSERT_TRUE(pumpGuiUntil(gui, [&] { return notices.added != nullptr; }, std::chrono::seconds(60)));
        // Null if the node holds anything but a track source; the assertion stops the test before
        // it is used.
        auto* station = dynamic_cast<OVTrackSource*>(notices.added->getData().get());
        ASSERT_NE(station, nullptr);

        ITransport* transport = root->getTransport();
        transport->setCurrentTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(station), nullptr, -1, true);
        ASSERT_TRUE(pumpGuiUntil(gui, [&] { return transport->getCurrentTrackSource().get() == station; },
                                 std::chrono::seconds(60)));
        transport->toggleRecording();
        ASSERT_TRUE(pumpGuiUntil(gui, [&] { return transport->getIsRecording(); }, std::chrono::seconds(60)));

        // The clock starts once recording is reported, so time spent connecting does not count.
        const auto started = std::chrono::steady_clock::now();
        HostileFolderUse most;
        for (int seconds = 10; seconds <= 60; seconds += 10)
        {
            // Each step waits for the total time since the start, so delays in measuring do not
            // add up. Steps are ten seconds apart, and the limit of 20 s leaves slack. The queue
            // is pumped meanwhile, so the engine goes on working.
            pumpGuiUntil(
                gui, [&] { return std::chrono::steady_clock::now() - started >= std::chrono::seconds(seconds); },
                std::chrono::seconds(20));
            const HostileFolderUse now = hostileFolderUse(storage / "medias");
            // The peak is kept because files may also be removed during the recording: a small
            // folder at the end would not show how large it had been.
            most.bytes = std::max(most.bytes, now.bytes);
            // The last figure sets the folder against the bytes sent: 320000 bytes held after 10
            // s, when 160000 were sent, print as 2.00x.
            std::printf("after %2d s: %lld bytes in %zu files, %lld bytes sent (%.2fx)\n", seconds,
                        static_cast<long long>(now.bytes), now.files, static_cast<long long>(seconds * 16000LL),
                        static_cast<double>(now.bytes) / (seconds * 16000.0));
        }
        // Playback stops first, then the library is released, the root shut down and dropped, and
        // the mixer after it. The flush runs what is still queued before the providers stop.
        transport->stop();
        library->removeListener(&notices);
        library = nullptr;
        root->shutdown();
        root = nullptr;
        mixer = nullptr;
        gui.flush();
        logProvider->stop();
        voteProvider->Stop();
        reachability->Close();
        // Measured when the engine has been shut down; this figure is printed for comparison and
        // does not enter the expectation.
        const HostileFolderUse after = hostileFolderUse(storage / "medias");
        std::printf("after the stop: %lld bytes in %zu files\n", static_cast<long long>(after.bytes), after.files);
        // The limit is twice what a minute of the stream carries: 2 * 60 * 16000 = 1920000 bytes.
        // It is held against the peak of the six measurements.
        EXPECT_LE(most.bytes, 2 * 60 * 16000LL);
    }
    // After the scope, so the options and globals outlast the engine's objects that work with
    // them.
    Options::Close();
    LocalisedStrings::setCurrentMappings(nullptr);
    IOVCore::GlobalShutdown();
    VirtualAudio::reset();
}

} // namespace
} // namespace oc::test
