// The whole engine, headless, as the desktop program runs it: opened in a fresh home, a station added through
// the library streaming from the loopback ICY server, heard live on the virtual output device, then recorded
// into "Orvane.db" and "Log.db", and shut down without leaving a thread behind.
#include "oc_EngineRootFixture.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_Fixtures.h"

#include "coreaudio/oc_PropertyNotifier.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Each entry is spelled "Artist - Title" with the separator that the query in finishedRecordings
// joins by, so a database row is looked up here by plain string comparison. The log check splits
// an entry at its first " - ", so an artist's name here must not contain that separator.
const std::vector<std::string> titles { "Artist One - Song One", "Artist Two - Song Two",
                                        "Artist Three - Song Three" };
// Frames in one measured second. The capture is read as two samples to a frame, so a second is 2 *
// 44100 = 88200 samples.
constexpr int endToEndDeviceRate = 44100;
// -30 dBFS
const double audibleRms = std::pow(10.0, -30.0 / 20.0);

// The library's notices the test waits for, on the GUI queue.
class LibraryNotices : public ILibrary::Listener
{
public:
    void onLibraryLoaded() override { loaded = true; }
    void onLibraryDataAdded(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>,
                            ReferenceCountedObjectPtr<IOVNode> newNode) override
    {
        // Keeps the newest node; an earlier one is released. The counted pointer holds the node
        // alive after the notice has returned.
        added = newNode;
    }
    // A plain bool is enough: the notice is delivered through the GUI queue, which the waiting
    // test itself pumps.
    bool loaded = false;
    ReferenceCountedObjectPtr<IOVNode> added;
};

// Rows of one query, each row's columns joined by "|".
std::vector<std::string> rows(const std::filesystem::path& database, const std::string& sql)
{
    // Stays empty when the database cannot be opened or the query cannot be prepared, so a caller
    // that polls sees "no rows yet" and tries again.
    std::vector<std::string> result;
    sqlite3* db = nullptr;
    // Read-only, because the engine owns the file and may be writing it: the test neither creates
    // a missing database nor changes one.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        // SQLite can hand back a handle even when opening fails, and it has to be closed too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return result;
    }
    // The engine may hold a lock while the test reads. SQLite then retries for up to 5000 ms
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    // A failed prepare, as when a table does not exist yet, leaves the statement null, and
    // finalizing null below is harmless.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
            {
                // The text belongs to SQLite and lasts until the next step, so it is copied at
                // once. A NULL column gives a null pointer and becomes an empty field: a medium
                // numbered 7 without a track starts its row with "7||".
                const unsigned char* text = sqlite3_column_text(statement, column);
                row += (column > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
            result.push_back(row);
        }
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The titles ("Artist - Title") of the recordings that are complete: not partial, with their end written.
std::set<std::string> finishedRecordings(const std::filesystem::path& database)
{
    // The inner joins drop media that have no track or artist yet. OutSample may be 0 in a
    // finished recording, so it is tested with >= while the offset and the length must be above
    // zero.
    const auto found = rows(database, "SELECT A.Name || ' - ' || T.Title FROM TrackMedia M "
                                      "JOIN Track T ON M.TrackID = T.TrackID JOIN Artist A ON T.ArtistID = A.ArtistID "
                                      "WHERE M.Partial = 0 AND M.OutOffset > 0 AND M.OutSample >= 0 "
                                      "AND M.LengthInFrames > 0");
    // The set folds repeats: a title recorded twice counts once, so its size is the number of
    // different titles finished.
    return std::set<std::string>(found.begin(), found.end());
}

size_t logEntriesWith(const std::filesystem::path& database, const std::string& text)
{
    // Counts messages that contain the text anywhere, as a plain substring. The whole table is
    // read again at each call, so a poll sees entries written since the last one.
    size_t count = 0;
    for (const std::string& message : rows(database, "SELECT Message FROM Log"))
        if (message.find(text) != std::string::npos)
            ++count;
    return count;
}

class EngineEndToEndTest : public ::testing::Test
{
protected:
    // The server's own threads come and go with it, so it is made after the first look at the threads.
    LoopbackServer& startServer()
    {
        server.emplace();
        // Points the service addresses at the loopback server. This has to come before the engine
        // is made, so that whatever reads these variables later finds the local address.
        for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                  "ORVANE_APPLE_MUSIC_ORIGIN" })
            environment.set(name, server->origin());
        environment.set("ORVANE_ANALYTICS_APP_URL", server->url("/"));
        return *server;
    }

    // The timeout is an upper limit: the wait ends as soon as the condition holds. The condition
    // is evaluated repeatedly, so it has to bear being called many times.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return pumpGuiUntil(gui, holds, timeout);
    }

    // Listens to the device, a second at a time, until one second is audible.
    bool audibleSecond(AudioObjectID device)
    {
        // Lives outside the lambda so that a failure can report the level of the last second
        // measured.
        double last = 0.0;
        const bool heard = pumpUntil(
            [&]
            {
                // Each try starts from an empty capture, so sound from before the call, or from a
                // silent earlier try, cannot count.
                VirtualAudio::clearCapture(device);
                // The wait is cut into 20 short slices so that the GUI queue and the message loop
                // keep running in between. One long wait would hold up engine work that needs this
                // thread.
                for (int slice = 0; slice < 20; ++slice)
                {
                    gui.flush();
                    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
                    if (VirtualAudio::waitForCapturedFrames(device, endToEndDeviceRate, 50))
                        break;
                }
                // Fewer than 88200 samples is no full second. The try then fails and the next one
                // starts afresh.
                const auto captured = VirtualAudio::captured(device);
                if (captured.empty() || captured[0].size() < static_cast<size_t>(2 * endToEndDeviceRate))
                    return false;
                double sum = 0.0;
                for (size_t i = 0; i < static_cast<size_t>(2 * endToEndDeviceRate); ++i)
                    sum += static_cast<double>(captured[0][i]) * captured[0][i];
                // Root of the mean square over both channels. The test tone, a sine of amplitude
                // 0.5, has an RMS of 0.5 / sqrt(2) = 0.354, about -9 dBFS, while the threshold is
                // 0.0316. Full tone thus passes with some 21 dB to spare, and silence gives 0.
                last = std::sqrt(sum / (2.0 * endToEndDeviceRate));
                return last > audibleRms;
            });
        if (!heard)
            ADD_FAILURE() << "RMS of the last second " << last;
        return heard;
    }

    // The settings and the sound device as the program sets them up before its engine.
    std::filesystem::path initialiseProgram()
    {
        // The global state comes first, then the options, then the sound device; the engine is
        // built on all three. finishProgram has to be called after the engine is gone to take them
        // down again.
        IOVCore::GlobalInit();
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        Options::StorageDirectory(File((home.home() / "storage").string()));
        std::filesystem::create_directories(home.home() / "storage" / "medias");
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(false);
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        // Set before the root exists, because the mixer takes the stored volume when the root is
        // constructed. Full volume keeps the tone well above the audible threshold.
        Options::Volume(1.0f);
        VirtualAudio::reset();
        // Capturing is switched on after the reset, and audibleSecond depends on it: without it
        // there would be no samples to measure.
        VirtualAudio::setCapturing(VirtualAudio::outputDevice(), true);
        // The path of the main database; the first test expects the log database in the same
        // folder.
        return Options::DatabaseFile().getFullPathName();
    }

    void finishProgram()
    {
        // Runs once the Engine is out of scope, since the engine's objects work with these options
        // and globals.
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
        IOVCore::GlobalShutdown();
        VirtualAudio::reset();
    }

    // What the GUI root builds, with the library open and one station of the given stream added.
    struct Engine
    {
        // The pool and the providers are declared ahead of the root that is given them, and
        // members are destroyed in reverse order, so the root's pointer goes before theirs.
        ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
        ReferenceCountedObjectPtr<LogProvider> logProvider { new LogProvider() };
        ReferenceCountedObjectPtr<VoteProvider> voteProvider { new VoteProvider(
            "org.orvane.Orvane", "3.2", "direct", "0123456789abcdef", Time(1600000000000LL), Time(1650000000000LL), 3) };
        ReferenceCountedObjectPtr<IAudioMixer> mixer;
        std::shared_ptr<platform::SettableReachabilityStatusSource> status =
            std::make_shared<platform::SettableReachabilityStatusSource>(1);
        ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
        ReferenceCountedObjectPtr<OVCoreImp> root;
        CoreEvents core;
        ReferenceCountedObjectPtr<ILibrary> library;
        LibraryNotices notices;
        // Borrowed, not counted: the node kept in notices.added leads to this object, so the
        // pointer is for use while the notices live.
        OVTrackSource* station = nullptr;
    };

    // An ASSERT leaves just this helper, not the test that called it. Callers therefore check
    // HasFatalFailure() before they use the engine, whose library or station may still be null.
    void openEngine(Engine& engine, const std::filesystem::path& database, const std::string& streamUrl)
    {
        engine.mixer = AudioMixer::New(gui, *engine.pool);
        // The lambda copies this shared pointer, so the status source lives as long as the
        // callable does and no reference to the Engine is kept.
        auto status = engine.status;
        engine.reachability = new NetworkReachabilityProvider(
            [status] { return platform::Reachability::reachabilityWithStatusSource(status); });
        engine.root = new OVCoreImp(gui, engine.pool, engine.logProvider, engine.voteProvider, engine.mixer,
                                    ReferenceCountedObjectPtr<INetworkReachabilityProvider>(engine.reachability.get()));
        // Listening starts before the library is opened, so the core reports two events: "loaded
        // null" at once and "loaded" after the opening. The wait below counts on both.
        engine.root->addListener(&engine.core, gui);

        engine.root->openLibrary(database.string());
        engine.library = engine.root->getLibrary();
        ASSERT_NE(engine.library, nullptr);
        engine.library->addListener(&engine.notices, gui);
        ASSERT_TRUE(pumpUntil([&] { return engine.notices.loaded && engine.core.events().size() == 2; }));

        auto radio = Radio::New();
        radio->setName("Loopback FM");
        // As the directory describes a station with titles: its recordings are cut at title changes.
        radio->ProvidesMetadata(true);
        std::vector<RadioStream> streams(1);
        streams[0].Url(streamUrl);
        radio->Streams(streams);
        engine.library->addRadioStation(nullptr, nullptr, false, radio, false, false);
        ASSERT_TRUE(pumpUntil([&] { return engine.notices.added != nullptr; }));
        // The cast gives null if the new node holds something other than a track source, and the
        // assertion below catches that.
        engine.station = dynamic_cast<OVTrackSource*>(engine.notices.added->getData().get());
        ASSERT_NE(engine.station, nullptr);
    }

    void stopAndQuitAfterTheStall(const std::string& streamUrl, const std::atomic<bool>& stalled, bool audible);

    // The end, in the order of the program's quit.
    void quitEngine(Engine& engine)
    {
        // The listener is removed and the library released before the shutdown, so the test holds
        // no reference to the library while the root takes it down.
        engine.library->removeListener(&engine.notices);
        engine.library = nullptr;
        engine.root->shutdown();
        // Checked without pumping: the closing event has been delivered by the time shutdown
        // returns.
        EXPECT_EQ(engine.core.events().back(), "loaded null");
        engine.root->removeListener(&engine.core);
        // The root goes before the mixer it was given. The flush then runs calls still queued, and
        // the providers stop last, when the root can no longer use them.
        engine.root = nullptr;
        engine.mixer = nullptr;
        gui.flush();
        engine.logProvider->stop();
        engine.voteProvider->Stop();
        engine.reachability->Close();
    }

    // Declared first and so destroyed last: the server, the queue and the environment are gone
    // before the home folder is.
    TempHome home;
    HttpTestEnvironment environment;
    OCGuiCallQueue gui;
    std::optional<LoopbackServer> server;
};

TEST_F(EngineEndToEndTest, AStationPlaysLiveThenRecordsItsTitlesAndTheEngineEndsWithoutAThreadLeft)
{
    // The GUI queue's wake-up thread is the GUI root's; it names itself once it runs.
    ASSERT_TRUE(pumpUntil([] { return countOf(threadNames(), "OCGuiCallQueue") == 1; }));
    // The sound system's notice thread stands in for the platform's own and lives as long as the process:
    // the first property notice starts it.
    VirtualAudio::touchProperty(VirtualAudio::outputDevice(),
                                { kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal,
                                  kAudioObjectPropertyElementMaster });
    // Waits until the notice has been delivered, so the notifier's thread already exists when the
    // names are taken and is not later counted as left over.
    coreaudio::PropertyNotifier::instance().waitUntilDelivered();
    const std::vector<std::string> before = threadNames();
    LoopbackServer& server = startServer();
    const std::filesystem::path tone = home.home() / "tone.mp3";
    // A 440 Hz stereo sine of ten seconds. Leaving out the Xing header and the ID3 tag makes the
    // file bare MP3 frames, as a live stream carries them.
    ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=44100:d=10", "-c:a",
             "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcyStream stream;
    stream.audio = readFileBytes(tone);
    stream.titles = titles;
    // 128 kbit/s in real time, a new title every 5 seconds.
    stream.bytesPerSecond = 16000;
    // A block of 8000 bytes at 16000 bytes a second lasts half a second, and ten blocks make the
    // five seconds of a title.
    stream.metaInt = 8000;
    stream.blocksPerTitle = 10;
    server.icyStream("/radio", stream);

    const std::filesystem::path mainDatabase = initialiseProgram();
    const std::filesystem::path logDatabase = mainDatabase.parent_path() / "Log.db";
    EXPECT_EQ(mainDatabase.filename(), "Orvane.db");
    const AudioObjectID device = VirtualAudio::outputDevice();
    {
        // The scope ends the engine's objects before finishProgram closes the options and the
        // globals beneath them.
        Engine engine;
        openEngine(engine, mainDatabase, server.url("/radio"));
        if (HasFatalFailure())
            return;
        OVTrackSource* station = engine.station;
        ReferenceCountedObjectPtr<OVCoreImp>& root = engine.root;

        // Live.
        ITransport* transport = root->getTransport();
        ASSERT_NE(transport, nullptr);
        transport->setCurrentTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(station), nullptr, -1, true);
        // The selection takes effect while the queue is pumped, so the test waits for it before it
        // listens.
        ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource().get() == station; }));
        EXPECT_TRUE(audibleSecond(device)) << "the station is heard live";
        EXPECT_TRUE(transport->getIsLive());
        EXPECT_FALSE(transport->getIsRecording());

        // Recording: the titles that begin after the start are complete once the next one begins.
        transport->toggleRecording();
        ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording(); }));
        EXPECT_FALSE(transport->getIsLive());
        std::set<std::string> finished;
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                // The longest case is a recording that starts just after a title change: 5 s until
                // the next title, then two whole titles of 5 s, about 15 s together. The limit of
                // 120 s leaves room for slow machines.
                finished = finishedRecordings(mainDatabase);
                return finished.size() >= 2;
            },
            std::chrono::seconds(120)))
            << [&]
        {
            // Evaluated when the expectation fails. The LEFT JOIN also lists media without a
            // track, which finishedRecordings leaves out.
            std::string all;
            for (const std::string& row :
                 rows(mainDatabase, "SELECT M.TrackMediaID, T.Title, M.Partial, M.OutOffset, M.OutSample, "
                                    "M.LengthInFrames FROM TrackMedia M LEFT JOIN Track T ON M.TrackID = T.TrackID"))
                all += "\n" + row;
            return all;
        }();
        for (const std::string& title : finished)
        {
            SCOPED_TRACE(title);
            ASSERT_NE(std::find(titles.begin(), titles.end(), title), titles.end());
            // The log names a track by its title first.
            const size_t dash = title.find(" - ");
            // Swaps the halves: in "Artist One - Song One" the separator is at 10, so the title
            // starts at 13 and the result is "Song One - Artist One" in quotation marks.
            const std::string named = "\"" + title.substr(dash + 3) + " - " + title.substr(0, dash) + "\"";
            // The log may be written later than the media row, hence the wait; exactly one
            // finishing entry is expected for each title.
            EXPECT_TRUE(pumpUntil([&] { return logEntriesWith(logDatabase, named + " finished recording") == 1; }))
                << logEntriesWith(logDatabase, named);
            EXPECT_GE(logEntriesWith(logDatabase, named), 2u) << "it began and it finished";
        }
        ASSERT_NE(transport->getCurrentTrackRef(), nullptr) << "the recording plays";
        EXPECT_EQ(transport->getCurrentTrackSource().get(), station);
        EXPECT_TRUE(transport->getIsRecording());
        EXPECT_TRUE(audibleSecond(device)) << "the growing recording is heard";

        transport->stop();
        quitEngine(engine);
    }
    finishProgram();
    // The local reference named server hides the member, so this-> is needed. The server's threads
    // must end before the names are compared, as the first look was taken without them.
    this->server.reset();

    std::vector<std::string> after;
    EXPECT_TRUE(pumpUntil(
        [&]
        {
            // No engine thread is left; one that an earlier test left ending may be gone meanwhile.
            after = threadNames();
            // Compares how many threads bear each name. One "Pool" before and two after keeps the
            // wait going, while a name that has disappeared does not matter.
            return std::all_of(after.begin(), after.end(),
                               [&](const std::string& name) { return countOf(after, name) <= countOf(before, name); });
        }))
        << [&]
    {
        std::string left;
        for (const std::string& name : after)
            if (countOf(after, name) > countOf(before, name))
                left += " \"" + name + "\"";
        return "left:" + left;
    }();
}

// Plays the station until its bytes stop coming, then stops and quits as the user does: each within 2 s.
void EngineEndToEndTest::stopAndQuitAfterTheStall(const std::string& streamUrl, const std::atomic<bool>& stalled,
                                                  bool audible)
{
    // The caller has started the server and registered the route already, as streamUrl points to
    // it.
    const std::filesystem::path database = initialiseProgram();
    {
        Engine engine;
        openEngine(engine, database, streamUrl);
        if (HasFatalFailure())
            return;
        ITransport* transport = engine.root->getTransport();
        transport->setCurrentTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(engine.station), nullptr, -1, true);
        if (audible)
            EXPECT_TRUE(audibleSecond(VirtualAudio::outputDevice())) << "the station is heard live";
        // The flag is atomic because the server's handler sets it while this thread polls it.
        ASSERT_TRUE(pumpUntil([&] { return stalled.load(); }));
        // What was received has played out: the stream waits for bytes that do not come.
        pumpUntil([] { return false; }, std::chrono::seconds(2));

        auto started = std::chrono::steady_clock::now();
        transport->stop();
        EXPECT_TRUE(pumpUntil([&] { return transport->getIsStopped(); }, std::chrono::seconds(2)));
        // The clock also covers the call to stop() itself, which the limit on the wait above does
        // not: a call that blocks for three seconds fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "stop";

        // The clock starts again, so a slow stop is not charged to the quit.
        started = std::chrono::steady_clock::now();
        quitEngine(engine);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "quit";
    }
    finishProgram();
}

TEST_F(EngineEndToEndTest, AStationThatStallsWhilePlayingStopsAndQuitsAtOnce)
{
    LoopbackServer& server = startServer();
    const std::filesystem::path tone = home.home() / "tone.aac";
    ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=44100:d=6", "-c:a", "aac",
             "-b:a", "128k", "-f", "adts", tone.string() });
    const std::string audio = readFileBytes(tone);
    std::atomic<bool> stalled { false };
    // Four seconds of AAC in real time, then the connection stays open and nothing more comes.
    server.route("/radio",
                 [&audio, &stalled](const ServerRequest&, ServerReply& out)
                 {
                     out.sendStatusLine("ICY 200 OK");
                     out.sendHeader("Content-Type", "audio/aacp");
                     out.sendHeader("icy-br", "128");
                     out.sendHeader("icy-name", "Loopback Radio");
                     out.endHeaders();
                     // At most 64000 bytes are sent, in 16 pieces of 4000 with a pause of 250 ms
                     // after each: four seconds at 128 kbit/s. A shorter file would be sent whole.
                     const size_t sent = std::min<size_t>(audio.size(), 4 * 16000);
                     for (size_t at = 0; at < sent; at += 4000)
                         if (!out.write(audio.substr(at, std::min<size_t>(4000, sent - at))) || !out.pause(250))
                             return;
                     // Reached after the last piece and its pause. If a write or a pause fails
                     // earlier, the handler returns and the flag stays false.
                     stalled = true;
                     // Keeps the connection open without sending. The loop ends when pause()
                     // returns false.
                     while (out.pause(20))
                     {
                     }
                 });
    stopAndQuitAfterTheStall(server.url("/radio"), stalled, true);
    // The handler refers to the local audio and flag, so the server is ended here while both still
    // exist.
    this->server.reset();
}

} // namespace
} // namespace oc::test
