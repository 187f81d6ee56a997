// The recorder over real transfers from the loopback server, its library writing the rows into a real
// "Orvane.db": registration and labels of the media, title changes, the cut in the silence between two
// tones, refused streams, the station's script and a recording process that is killed.
#include "oc_FakeFeed.h"
#include "oc_DatabaseLibrary.h"
#include "oc_data/general/oc_LibraryTest.h"

#include "oc_basics/database/oc_SqlProbe.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioOutScanner2.h"
#include "oc_core/audio/oc_AudioStream2Impl.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorder.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_engine/recording/oc_RecordingContinuity.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HostilePlaylists.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_SmallFileSystem.h"
#include "support/oc_TestTrackRef.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace oc
{

namespace
{
// 128 kbit/s: 16000 bytes of MP3 per second.
const int64_t kBytesPerSecond = 16000;
const int kMetaint = 8000;

class EventLog : public IShoutcastStreamer::Listener
{
public:
    void onShoutcastStreamerNewMedia(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string&,
                                     ReferenceCountedObjectPtr<TrackMedia>, const std::string& artist,
                                     const std::string& title) override
    {
        events.push_back("new " + artist + " - " + title);
    }
    void onShoutcastStreamerMediaChanged(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string&,
                                         ReferenceCountedObjectPtr<TrackMedia>, const std::string& artist,
                                         const std::string& title) override
    {
        events.push_back("changed " + artist + " - " + title);
    }
    void onShoutcastStreamerMediaFinished(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string&,
                                          ReferenceCountedObjectPtr<TrackMedia>) override
    {
        events.push_back("finished");
    }
    void onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string&,
                                    const std::string& text) override
    {
        events.push_back("message " + text);
    }
    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    std::vector<std::string> events;
};

// An ICY body: the audio with a metadata block after every `metaint` bytes; the block after period k
// carries titles[k] when there is one, else it is empty.
std::string icyBody(const std::string& audio, const std::map<int, std::string>& titles, size_t metaint = kMetaint)
{
    std::string body;
    int period = 0;
    for (size_t at = 0; at < audio.size(); at += metaint, ++period)
    {
        body += audio.substr(at, metaint);
        if (at + metaint > audio.size())
            break;
        const auto title = titles.find(period);
        body += title != titles.end() ? test::icyMetadataBlock(title->second) : std::string(1, '\0');
    }
    return body;
}

// A media's row with its track's labels, as the library stored it.
struct MediaRow
{
    std::string artist;
    std::string title;
    std::string filename;
    int64_t streamInOffset = 0;
    int64_t inOffset = 0;
    int64_t outOffset = 0;
    int64_t inSample = 0;
    int64_t outSample = 0;
    int64_t fileSize = 0;

    // Stream positions of the in and out points.
    int64_t streamIn() const { return streamInOffset + inOffset; }
    int64_t streamOut() const { return streamInOffset + outOffset; }
};

// A silence from `from` to `to` seconds.
struct Silence
{
    double from;
    double to;
};

class OCHttpShoutcastRecorderTest : public test::LibraryTest
{
protected:
    OCHttpShoutcastRecorderTest()
    {
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        TracerScriptingBridge::Register();
        OCHttpShoutcastRecorderScriptingBridge::Register();
        feed->addListener(&log, queue);
        stream.SearchWindowLength(4000);
    }
    ~OCHttpShoutcastRecorderTest() override
    {
        feed->removeListener(&log);
        EXPECT_TRUE(library->waitUntilIdle());
        EXPECT_EQ(library->failures(), std::vector<std::string>());
        // References hold their list: the cycle is broken as the library breaks it when it closes.
        feed->list->clear();
    }

    // Tones of 440 Hz and 880 Hz (switching every 4 s) with the silences; commas are escaped for the
    // filter graph.
    std::string tonesWithSilences(int seconds, const std::vector<Silence>& silences)
    {
        std::string expression = "sin(2*PI*(440+440*mod(floor(t/4)\\,2))*t)*0.5";
        for (const Silence& silence : silences)
            expression = "if(between(t\\," + std::to_string(silence.from) + "\\," + std::to_string(silence.to) +
                         ")\\,0\\," + expression + ")";
        const std::filesystem::path file = home.home() / "tones.mp3";
        test::ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=" + expression + ":s=44100:d=" + std::to_string(seconds), "-c:a",
                       "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        return test::readFileBytes(file);
    }

    // Songs as tones one after the other: each segment its seconds of a tone, or of silence at 0 Hz.
    struct Segment
    {
        double seconds;
        double hz;
    };
    std::string songs(const std::vector<Segment>& segments)
    {
        std::vector<double> ends;
        double seconds = 0.0;
        for (const Segment& segment : segments)
            ends.push_back(seconds += segment.seconds);
        // Each segment up to its end, the earlier ones asked first; commas escaped for the filter graph.
        std::string expression = "0";
        for (size_t i = segments.size(); i-- > 0;)
            expression = "if(lt(t\\," + std::to_string(ends[i]) + ")\\," +
                         (segments[i].hz > 0.0 ? "sin(2*PI*" + std::to_string(segments[i].hz) + "*t)*0.5" : "0") +
                         "\\," + expression + ")";
        const std::filesystem::path file = home.home() / "songs.mp3";
        test::ffmpeg({ "-y", "-f", "lavfi", "-i", "aevalsrc=" + expression + ":s=44100:d=" + std::to_string(seconds),
                       "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0",
                       file.string() });
        return test::readFileBytes(file);
    }

    // Serves the body as a station stream; with hold the connection then stays open, silent, until the
    // client goes.
    void serve(const std::string& body, const std::string& contentType = "audio/mpeg", bool hold = false,
               int metaint = kMetaint)
    {
        server.route("/radio",
                     [body, contentType, hold, metaint](const test::ServerRequest&, test::ServerReply& out)
                     {
                         out.sendStatusLine("ICY 200 OK");
                         if (!contentType.empty())
                             out.sendHeader("Content-Type", contentType);
                         out.sendHeader("icy-metaint", std::to_string(metaint));
                         out.sendHeader("icy-br", "128");
                         out.sendHeader("icy-name", "Loopback Radio");
                         out.endHeaders();
                         for (size_t at = 0; at < body.size(); at += 4000)
                             if (!out.write(body.substr(at, 4000)))
                                 return;
                         while (hold && out.pause(20))
                         {
                         }
                     });
    }

    ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> newRecorder(ReferenceCountedObjectPtr<ILibrary> target,
                                                                   bool split, bool dumpSearchWindows = false)
    {
        ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> recorder = new OCHttpShoutcastRecorder(
            feed.get(), feed->listeners, target, File::nonexistent, split, false, dumpSearchWindows);
        recorder->setRecordingParameters(stream);
        recorder->setUrl(server.url("/radio"));
        return recorder;
    }

    ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> record(const std::string& body, bool split,
                                                              const std::string& contentType = "audio/mpeg",
                                                              bool dumpSearchWindows = false)
    {
        serve(body, contentType);
        return recordServed(split, dumpSearchWindows);
    }

    // Records what the server's "/radio" sends now, to its end: a recording of its own, or with resumes the
    // next connection of the one before.
    ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> recordServed(bool split, bool dumpSearchWindows = false,
                                                                    bool resumes = false)
    {
        if (!resumes)
            RecordingContinuity::forget(feed.get());
        ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> recorder =
            newRecorder(library.get(), split, dumpSearchWindows);
        recorder->execute();
        queue.synchronize();
        EXPECT_TRUE(library->waitUntilIdle());
        return recorder;
    }

    // Every media row in the order of registration.
    std::vector<MediaRow> mediaRows()
    {
        std::vector<MediaRow> rows;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(probe->handle(),
                           "SELECT A.Name, T.Title, TM.Filename, TM.StreamInOffset, TM.InOffset, TM.OutOffset, "
                           "TM.InSample, TM.OutSample, TM.FileSize "
                           "FROM TrackMedia TM JOIN Track T ON T.TrackID = TM.TrackID "
                           "JOIN Artist A ON A.ArtistID = T.ArtistID ORDER BY TM.TrackMediaID",
                           -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const auto text = [statement](int column)
            {
                const unsigned char* value = sqlite3_column_text(statement, column);
                return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            const auto number = [statement](int column) { return sqlite3_column_int64(statement, column); };
            rows.push_back(
                { text(0), text(1), text(2), number(3), number(4), number(5), number(6), number(7), number(8) });
        }
        sqlite3_finalize(statement);
        return rows;
    }

    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    ReferenceCountedObjectPtr<test::FakeFeed> feed = new test::FakeFeed(false, true);
    ReferenceCountedObjectPtr<test::DatabaseLibrary> library = new test::DatabaseLibrary(databasePath);
    RadioStream stream;
    ManualCallQueue queue { "listener" };
    EventLog log;
};
} // namespace

TEST(OCHttpShoutcastRecorderBytes, DurationsCountKilobitsOf1024Bits)
{
    EXPECT_EQ(OCHttpShoutcastRecorder::BytesForDuration(30000, 128), 491520);
    EXPECT_EQ(OCHttpShoutcastRecorder::BytesForDuration(15000, 128), 245760);
    EXPECT_EQ(OCHttpShoutcastRecorder::BytesForDuration(1000, 128), 16384);
    EXPECT_EQ(OCHttpShoutcastRecorder::BytesForDuration(-1000, 128), -16384);
}

TEST_F(OCHttpShoutcastRecorderTest, FirstMediaIsRegisteredWithStationAndTimeAndRelabelledByAnEarlyTitle)
{
    const std::string audio = tonesWithSilences(6, {});
    record(icyBody(audio, { { 2, "Artist One - Song One" } }), true);

    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].artist, "Test Radio");
    EXPECT_FALSE(added[0].title.empty());
    const std::string name = added[0].media->getFile().getFileName();
    EXPECT_EQ(name.rfind("Test Radio - ", 0), 0u) << name;
    EXPECT_TRUE(log.has("changed Artist One - Song One"));
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].media->getFile().getSize(), static_cast<int64_t>(audio.size()));

    // The relabelling is the stream manager's: the row keeps the station and the time.
    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].artist, "Test Radio");
    EXPECT_EQ(rows[0].title, added[0].title);
    EXPECT_EQ(rows[0].filename, "medias/" + name);
    EXPECT_EQ(rows[0].outOffset, static_cast<int64_t>(audio.size()));
}

TEST_F(OCHttpShoutcastRecorderTest, TitleChangeIsCutInTheSilenceAndBothMediaMeetAtOneStreamPosition)
{
    // Silence from 9 s to 10 s; the title changes at 9.5 s (period 18 ends at 152000 bytes).
    const std::string audio = tonesWithSilences(16, { { 9, 10 } });
    record(icyBody(audio, { { 0, "Artist One - Song One" }, { 18, "Artist Two - Song Two" } }), true);

    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].artist, "Artist Two");
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 2u);
    const ReferenceCountedObjectPtr<TrackMedia> oldMedia = finished[0].media;
    const ReferenceCountedObjectPtr<TrackMedia> newMedia = finished[1].media;
    EXPECT_EQ(oldMedia.get(), added[0].media.get());
    const int64_t cut = finished[0].outOffset;
    EXPECT_GE(cut, 9 * kBytesPerSecond - 418);
    EXPECT_LE(cut, 10 * kBytesPerSecond + 418);
    EXPECT_EQ(newMedia->getStreamInOffset() + newMedia->getInOffset(), oldMedia->getStreamInOffset() + cut);
    // Nothing received is lost: the old file holds the whole stream up to the cut search.
    EXPECT_EQ(newMedia->getStreamInOffset() + newMedia->getFile().getSize(), static_cast<int64_t>(audio.size()));

    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 2u);
    // The first title only relabels the first media (the stream manager stores that).
    EXPECT_EQ(rows[0].artist, "Test Radio");
    EXPECT_EQ(rows[1].artist + " - " + rows[1].title, "Artist Two - Song Two");
    EXPECT_EQ(rows[0].outOffset, cut);
    EXPECT_EQ(rows[1].streamIn(), rows[0].streamOut());
    EXPECT_EQ(count("Track"), "2");
}

TEST_F(OCHttpShoutcastRecorderTest, PlaylistBytesSentAsAacAreRecordedPlayedSearchedAndIndexedWithoutARequest)
{
    Decoder::InitDecoders();
    test::LoopbackServer canary;
    for (const test::HostilePlaylist& playlist : test::hostilePlaylists(canary.origin()))
    {
        SCOPED_TRACE(playlist.name);
        // Blank lines after it keep it one document: the first media holds the whole of it.
        std::string audio = playlist.bytes;
        audio.resize(24 * kMetaint, '\n');
        // The second title makes the recorder search a cut in the bytes around it.
        const size_t before = library->calls("finishTrackMedia").size();
        record(icyBody(audio, { { 0, "Artist One - Song One" }, { 12, "Artist Two - Song Two" } }), true,
               "audio/aacp");
        const auto finished = library->calls("finishTrackMedia");
        ASSERT_EQ(finished.size(), before + 2);
        for (size_t i = before; i < finished.size(); ++i)
        {
            const ReferenceCountedObjectPtr<ITrackMedia> media(finished[i].media.get());
            ASSERT_EQ(media->getContentType(), "audio/aacp");
            // Played: the stream primes its decoder and is asked for samples.
            OrvaAudioBlockPool pool;
            ReferenceCountedObjectPtr<IAudioStream2> stream =
                IAudioStream2::New(ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(media)), pool, false,
                                   0.0f, 1.0f);
            auto* impl = dynamic_cast<AudioStream2Impl*>(stream.get());
            ASSERT_NE(impl, nullptr);
            impl->PrepareToPlayImpl(44100.0f, 0.0f, nullptr, true);
            juce::AudioBuffer<float> buffer(2, 512);
            for (int block = 0; block < 20; ++block)
            {
                impl->FillBufferImpl(buffer, true, 512);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            impl->StopListeningToMediaChanges();
            stream = nullptr;
            // Indexed, as a finished media is.
            AudioOutScanner2 scanner;
            scanner.Start();
            scanner.Scan(media, AudioOutScanner2::defaultPriority);
            for (int wait = 0; wait < 500 && scanner.ScansRun() == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            scanner.Stop();
            EXPECT_EQ(scanner.ScansRun(), 1);
        }
    }
    EXPECT_EQ(canary.requests().size(), 0u);
}

TEST_F(OCHttpShoutcastRecorderTest, WithoutSplitOneMediaKeepsEverythingAndTheWarningIsSent)
{
    const std::string audio = tonesWithSilences(20, {});
    record(icyBody(audio, { { 0, "Artist One - Song One" }, { 5, "Artist Two - Song Two" } }), false);

    EXPECT_EQ(library->calls("addTrackMedia").size(), 1u);
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].media->getFile().getSize(), static_cast<int64_t>(audio.size()));
    EXPECT_TRUE(log.has("message Warning! No metadata in stream"));
}

TEST_F(OCHttpShoutcastRecorderTest, StreamsOfOtherFormatsAreRefusedAndAMissingTypeMeansMpeg)
{
    test::TraceCapture trace(CTracer::ERROR);
    const std::string audio = tonesWithSilences(2, {});
    record(icyBody(audio, {}), true, "audio/ogg");
    EXPECT_TRUE(library->calls().empty());
    EXPECT_NE(trace.text().find("Stream format audio/ogg is not supported"), std::string::npos);

    record(icyBody(audio, {}), true, "");
    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].media->getContentType(), "audio/mpeg");
    EXPECT_NE(trace.text().find("No content type but icy info available, assuming an audio/mpeg stream."),
              std::string::npos);
}

TEST_F(OCHttpShoutcastRecorderTest, AHostileTitleStaysInsideTheStorageFolder)
{
    const std::string audio = tonesWithSilences(6, {});
    record(icyBody(audio, { { 0, "a - b" }, { 2, "../../x - /etc/y" } }), true);
    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 2u);
    const std::filesystem::path file = added[1].media->getFile().getFullPathName();
    EXPECT_EQ(file.parent_path(), storage / "medias");
    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::filesystem::path(rows[1].filename).parent_path(), "medias");
}

TEST_F(OCHttpShoutcastRecorderTest, DirectionOverridesAndOtherInvisibleCharactersAreNotStoredInTitles)
{
    // "Evil" and an override that shows "Exe.gnp" as "png.exE"; a title of dots only.
    const std::string audio = tonesWithSilences(6, {});
    record(icyBody(audio, { { 0, "a - b" }, { 2, "Evil\xE2\x80\xAE - Exe.gnp\xE2\x80\x8B" }, { 6, "... - ..." } }),
           true);
    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].artist, "Evil");
    EXPECT_EQ(rows[1].title, "Exe.gnp");
    EXPECT_TRUE(log.has("new Evil - Exe.gnp"));
    for (const MediaRow& row : rows)
        EXPECT_NE(std::filesystem::path(row.filename).filename().string().front(), '.') << row.filename;
}

TEST_F(OCHttpShoutcastRecorderTest, ScriptMarksNewTrackForDeletionAndFailingScriptsAreSwitchedOff)
{
    test::TraceCapture trace(CTracer::ERROR);
    feed->radio->setRecorderScriptingPlugin(
        "recorder.on('NewTrack').subscribe(function () { recorder.markCurrentTrackForDeletion('advert'); });\n"
        "recorder.on('Metadata').subscribe(function () {\n"
        "  if (recorder.getMetadataTitle() === 'Loop') { while (true) {} }\n"
        "  if (recorder.getMetadataTitle() === 'Number') { recorder.setMetadataTitle(5); }\n"
        "});");
    const std::string audio = tonesWithSilences(8, {});
    record(icyBody(audio, { { 0, "A - Song" }, { 3, "B - Song" }, { 6, "C - Number" }, { 9, "D - Later" } }), true);

    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 4u);
    // The first media is registered before any title; the first title relabels and marks it.
    EXPECT_FALSE(added[0].deleted);
    EXPECT_TRUE(added[0].media->getDeleted());
    EXPECT_EQ(added[0].media->getShouldBeDeletedReason(), "advert");
    // A split media is registered already marked, without metadata look-up.
    EXPECT_EQ(added[1].artist, "B");
    EXPECT_TRUE(added[1].deleted);
    EXPECT_EQ(added[1].deletionReason, "advert");
    EXPECT_FALSE(added[1].lookUpMetadata);
    // The number raised a script error: traced, the script is off and recording goes on with the stream's titles.
    EXPECT_NE(trace.text().find("Couldn't broadcast Metadata event to recorder plugin"), std::string::npos);
    EXPECT_EQ(added[2].title, "Number");
    EXPECT_EQ(added[3].artist, "D");
    EXPECT_FALSE(added[3].deleted);
    EXPECT_TRUE(added[3].lookUpMetadata);
    EXPECT_EQ(library->calls("finishTrackMedia").size(), 4u);
}

TEST_F(OCHttpShoutcastRecorderTest, AScriptThatRunsForeverIsInterrupted)
{
    test::TraceCapture trace(CTracer::ERROR);
    feed->radio->setRecorderScriptingPlugin("recorder.on('Metadata').subscribe(function () { while (true) {} });");
    const std::string audio = tonesWithSilences(4, {});
    record(icyBody(audio, { { 0, "A - Song" } }), true);
    EXPECT_NE(trace.text().find("Couldn't broadcast Metadata event to recorder plugin"), std::string::npos);
    EXPECT_EQ(library->calls("finishTrackMedia").size(), 1u);
}

TEST_F(OCHttpShoutcastRecorderTest, AFirstTitleAfterTheWarningStartsANewMedia)
{
    // The warning comes at 256000 bytes (16 s at 128 kbit/s); the title follows at period 33.
    const std::string audio = tonesWithSilences(22, {});
    record(icyBody(audio, { { 33, "Artist One - Song One" } }), true);
    EXPECT_TRUE(log.has("message Warning! No metadata in stream"));
    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].title, "Song One");
    EXPECT_FALSE(log.has("changed Artist One - Song One"));
}

TEST_F(OCHttpShoutcastRecorderTest, PendingCutsEndWithTheConnectionOrAtTheNextTitle)
{
    // Changes 1 s apart are closer than half the 4 s window: the first cut is forced at the second change,
    // in a window no longer than the new file. The last change comes too late for its window: its cut is
    // searched in what the old file holds of it, and only the media that the end cut off is partial. The first
    // song is long enough for all of that to be written twice.
    const std::string audio = tonesWithSilences(18, {});
    record(icyBody(audio, { { 0, "A - One" }, { 22, "B - Two" }, { 24, "C - Three" }, { 34, "D - Four" } }), true);

    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 4u);
    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 4u);
    // The forced cut of A lies in the window [end of A - length of B's file, end of A].
    EXPECT_EQ(finished[0].media.get(), added[0].media.get());
    EXPECT_LE(finished[0].outOffset, 23 * kMetaint + 16000);
    EXPECT_GE(finished[0].outOffset, added[0].media->getInOffset());
    // C's cut was pending at the end: it lies in the part of its window that C's file holds, where D begins.
    // D keeps every byte it received.
    const ReferenceCountedObjectPtr<TrackMedia> c = finished[2].media;
    const ReferenceCountedObjectPtr<TrackMedia> d = finished[3].media;
    EXPECT_EQ(c.get(), added[2].media.get());
    EXPECT_EQ(d.get(), added[3].media.get());
    const int64_t cChange = 35 * kMetaint - c->getStreamInOffset();
    const int64_t halfWindow = OCHttpShoutcastRecorder::BytesForDuration(2000, 128);
    EXPECT_GE(finished[2].outOffset, std::max<int64_t>(c->getInOffset(), cChange - halfWindow));
    EXPECT_LE(finished[2].outOffset, c->getFile().getSize());
    EXPECT_FALSE(c->getPartial());
    EXPECT_EQ(d->getStreamInOffset() + d->getInOffset(), c->getStreamInOffset() + finished[2].outOffset);
    EXPECT_TRUE(d->getPartial());
    EXPECT_EQ(finished[3].outOffset, d->getFile().getSize());
    for (const auto& media : { c, d })
        EXPECT_EQ(media->getStreamInOffset() + media->getFile().getSize(), static_cast<int64_t>(audio.size()));
}

// A child whose files may not grow past a limit: the write error is traced, the transfer stops and the
// media are finished at what is on disk. A media that could not take its first byte never reached the library
// and leaves no file.
TEST_F(OCHttpShoutcastRecorderTest, AWriteErrorFinishesTheMediaAtTheSizeOnDisk)
{
    const std::string audio = tonesWithSilences(8, {});
    const std::filesystem::path body = home.home() / "body.icy";
    test::writeFileBytes(body, icyBody(audio, { { 0, "A - One" } }));
    const std::filesystem::path result = home.home() / "result.txt";
    const std::filesystem::path traceFile = home.home() / "child.log";
    struct Case
    {
        int64_t limit;
        std::string finished; // out offset and file size of each finished media
        int files;            // media files in the storage afterwards
    };
    for (const Case& each : { Case { 0, "", 0 }, Case { 50000, "50000 50000\n", 1 } })
    {
        SCOPED_TRACE(each.limit);
        ASSERT_TRUE(library->waitUntilIdle());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Only the calls are looked at: the library thread stayed in the parent.
            std::signal(SIGXFSZ, SIG_IGN);
            CTracer::Instance()->SetTraceFile(traceFile.string());
            CTracer::Instance()->SetTraceLevel(CTracer::ERROR);
            const rlimit size { static_cast<rlim_t>(each.limit), static_cast<rlim_t>(each.limit) };
            setrlimit(RLIMIT_FSIZE, &size);
            ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> recorder = new OCHttpShoutcastRecorder(
                feed.get(), feed->listeners, library.get(), File::nonexistent, true, false, false);
            recorder->Simulate(File(body.string()), "audio/mpeg", "", kMetaint, 128);
            std::string text;
            for (const auto& call : library->calls("finishTrackMedia"))
                text += std::to_string(call.outOffset) + " " + std::to_string(call.media->getFile().getSize()) + "\n";
            const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
            setrlimit(RLIMIT_FSIZE, &unlimited);
            test::writeFileBytes(result, text);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(test::readFileBytes(result), each.finished);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(storage / "medias"))
            files += entry.path().extension() == ".mp3" ? 1 : 0;
        EXPECT_EQ(files, each.files);
        // Under no room at all the trace file cannot grow either.
        if (each.limit > 0)
            EXPECT_NE(test::readFileBytes(traceFile).find("Writing " + (storage / "medias").string()),
                      std::string::npos);
    }
}

TEST_F(OCHttpShoutcastRecorderTest, ScriptThatRestoresTheCurrentLabelsKeepsOneTrack)
{
    feed->radio->setRecorderScriptingPlugin("recorder.on('Metadata').subscribe(function () {\n"
                                            "  recorder.setMetadataArtist(recorder.getCurrentTrackArtist());\n"
                                            "  recorder.setMetadataTitle(recorder.getCurrentTrackTitle());\n"
                                            "});");
    const std::string audio = tonesWithSilences(6, {});
    record(icyBody(audio, { { 0, "A - One" }, { 4, "B - Two" } }), true);
    EXPECT_EQ(library->calls("addTrackMedia").size(), 1u);
    EXPECT_EQ(library->calls("finishTrackMedia").size(), 1u);
    EXPECT_FALSE(log.has("changed A - One"));
}

TEST_F(OCHttpShoutcastRecorderTest, ScriptSeesThePreviousTrackInMetadataAndTheNewOneInNewTrack)
{
    EXPECT_EQ(OCHttpShoutcastRecorderScriptingBridge::Create()->id(), "recorder");
    feed->radio->setRecorderScriptingPlugin(
        "var seen = '';\n"
        "recorder.on('Metadata').subscribe(function () { seen = recorder.getCurrentTrackArtist(); });\n"
        "recorder.on('NewTrack').subscribe(function () {\n"
        "  recorder.markCurrentTrackForDeletion('new ' + recorder.getCurrentTrackArtist() + ', metadata ' + seen);\n"
        "});");
    const std::string audio = tonesWithSilences(6, {});
    record(icyBody(audio, { { 0, "A - One" }, { 4, "B - Two" } }), true);
    const auto added = library->calls("addTrackMedia");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].deletionReason, "new B, metadata A");
}

TEST_F(OCHttpShoutcastRecorderTest, NativeFunctionsWithoutTheirRecorderFail)
{
    test::TraceCapture trace(CTracer::ERROR);
    // Called on another object, the function finds no recorder: a script error, so the script is off.
    feed->radio->setRecorderScriptingPlugin("var getName = recorder.getFeedName; getName.call({});");
    const std::string audio = tonesWithSilences(2, {});
    record(icyBody(audio, {}), true);
    EXPECT_NE(trace.text().find("Loading recorder plugin failed"), std::string::npos);
    EXPECT_NE(trace.text().find("nativeInstance property not found."), std::string::npos);
    EXPECT_EQ(library->calls("finishTrackMedia").size(), 1u);
}

TEST_F(OCHttpShoutcastRecorderTest, SearchWindowsAreDumpedBesideTheOldFile)
{
    const std::string audio = tonesWithSilences(16, { { 9, 10 } });
    record(icyBody(audio, { { 0, "A - One" }, { 18, "B - Two" } }), true, "audio/mpeg", true);
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 2u);
    const std::filesystem::path old = finished[0].media->getFile().getFullPathName();
    // With the defaults the window starts at the pre-roll start: 2 s before the change.
    const int64_t change = 19 * kMetaint;
    const int64_t start = change - 32768;
    const std::filesystem::path side =
        old.parent_path() / (old.stem().string() + "_searchwindow_in_." + std::to_string(start) + "_out_" +
                             std::to_string(start + 65536) + ".mp3");
    ASSERT_TRUE(std::filesystem::exists(side)) << side;
    EXPECT_EQ(std::filesystem::file_size(side), 65536u);
}

TEST_F(OCHttpShoutcastRecorderTest, AMissingStorageFolderEndsTheConnectionWithoutWritingElsewhere)
{
    test::TraceCapture trace(CTracer::ERROR);
    const std::string audio = tonesWithSilences(2, {});
    const std::filesystem::path unmounted = home.home() / "unmounted";
    SystemInfo::setStorageDirectory(File(unmounted.string()));
    record(icyBody(audio, {}), true);
    EXPECT_TRUE(library->calls().empty());
    EXPECT_NE(trace.text().find(unmounted.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(unmounted));
    EXPECT_FALSE(std::filesystem::exists(storage / "medias"));
}

TEST_F(OCHttpShoutcastRecorderTest, ANegativeOffsetSearchesBeforeTheChangeAndThePreRollHoldsTheCut)
{
    // The change comes at 17.5 s (280000 bytes). An offset of -3 s puts the 4 s window at [12.38 s, 16.48 s],
    // where the silence from 14 s to 15 s lies, further back than the pre-padding and half a window reach: the
    // pre-roll starts with the window, and the two tracks meet at the cut.
    const std::string audio = tonesWithSilences(20, { { 14, 15 } });
    const int64_t change = 280000;
    const int64_t halfWindow = OCHttpShoutcastRecorder::BytesForDuration(2000, 128);
    struct Case
    {
        int offsetMs;
        int prePaddingMs;
        int64_t preRoll; // bytes of the new file before the change
    };
    for (const Case& each : { Case { -3000, 0, halfWindow + OCHttpShoutcastRecorder::BytesForDuration(3000, 128) },
                              Case { -3000, 1000, halfWindow + OCHttpShoutcastRecorder::BytesForDuration(3000, 128) },
                              Case { -3000, 4000, halfWindow + OCHttpShoutcastRecorder::BytesForDuration(4000, 128) } })
    {
        SCOPED_TRACE(each.prePaddingMs);
        const size_t earlier = mediaRows().size();
        stream.SearchWindowOffset(each.offsetMs);
        stream.PrePadding(each.prePaddingMs);
        record(icyBody(audio, { { 0, "A - One" }, { 34, "B - Two" } }), true);

        const auto rows = mediaRows();
        ASSERT_EQ(rows.size(), earlier + 2);
        const MediaRow& old = rows[earlier];
        const MediaRow& next = rows[earlier + 1];
        EXPECT_GE(old.outOffset, 14 * kBytesPerSecond - 418);
        EXPECT_LE(old.outOffset, 15 * kBytesPerSecond + 418);
        EXPECT_EQ(next.streamInOffset, change - each.preRoll);
        EXPECT_EQ(next.streamIn(), old.streamOut());
        EXPECT_GT(next.inOffset, 0);
    }
}

TEST_F(OCHttpShoutcastRecorderTest, AShortItemBetweenTwoTitlesKeepsItsOwnAudio)
{
    // B comes at 14 s and C at 16 s, before B's window is complete: A's cut is forced in [11.95 s, 16 s], in
    // the gap from 14.1 s to 15 s nearest B's title. B's own window [13.95 s, 18.05 s] holds that gap too,
    // but B's cut is searched after A's: in the gap from 15.6 s to 17 s. A's 14 s leave enough to write twice
    // for both splits.
    const std::string audio = tonesWithSilences(20, { { 14.1, 15 }, { 15.6, 17 } });
    record(icyBody(audio, { { 0, "A - One" }, { 27, "B - Two" }, { 31, "C - Three" } }), true);

    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_GE(rows[0].outOffset, 14.1 * kBytesPerSecond);
    EXPECT_LE(rows[0].outOffset, 15 * kBytesPerSecond);
    EXPECT_EQ(rows[1].streamIn(), rows[0].streamOut());
    EXPECT_GE(rows[1].streamOut(), rows[0].streamOut() + static_cast<int64_t>(0.6 * kBytesPerSecond));
    EXPECT_LE(rows[1].streamOut(), rows[0].streamOut() + static_cast<int64_t>(2.9 * kBytesPerSecond));
    EXPECT_EQ(rows[2].streamIn(), rows[1].streamOut());
}

namespace
{
// What the files under the folder hold.
struct DiskUse
{
    int64_t bytes = 0;
    size_t files = 0;
};

DiskUse diskUseUnder(const std::filesystem::path& folder)
{
    DiskUse use;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
        {
            use.bytes += static_cast<int64_t>(entry.file_size());
            ++use.files;
        }
    return use;
}

// A station of the test's own that sends the audio once as fast as it is read, with its rate announced as
// given and a new title in every metadata block.
test::IcyStream titleInEveryBlock(const std::string& audio, const std::string& announcedKbps)
{
    test::IcyStream station;
    station.audio = audio;
    station.totalBytes = audio.size();
    station.bytesPerSecond = 0;
    station.metaInt = kMetaint;
    station.blocksPerTitle = 1;
    station.titles = { "A - One", "B - Two" };
    station.headers.erase("icy-br");
    if (!announcedKbps.empty())
        station.headers["icy-br"] = announcedKbps;
    return station;
}
} // namespace

TEST_F(OCHttpShoutcastRecorderTest, AnyAnnouncedRateAndATitleInEveryBlockKeepDiskUseLinear)
{
    // 20 s of audio, 40 titles. Every stream byte stays in a track: each media begins where the one before
    // it ends, and the last ends with the stream.
    const std::string audio = tonesWithSilences(20, { { 5, 6 }, { 12, 12.5 } });
    for (const std::string announced : { "2000000000", "128", "" })
    {
        SCOPED_TRACE(announced);
        std::filesystem::remove_all(storage / "medias");
        const size_t earlier = library->calls("finishTrackMedia").size();
        server.icyStream("/radio", titleInEveryBlock(audio, announced));
        recordServed(true);

        const int64_t received = static_cast<int64_t>(audio.size());
        const int64_t used = diskUseUnder(storage / "medias").bytes;
        EXPECT_LE(used, 2 * received) << used << " bytes on disk for " << received;
        const auto finished = library->calls("finishTrackMedia");
        ASSERT_GE(finished.size(), earlier + 30);
        int64_t streamPosition = 0;
        for (size_t i = earlier; i < finished.size(); ++i)
        {
            const auto& call = finished[i];
            EXPECT_EQ(call.media->getStreamInOffset() + call.inOffset, streamPosition);
            streamPosition = call.media->getStreamInOffset() + call.outOffset;
        }
        EXPECT_EQ(streamPosition, received);
    }
}

// A manual check (--gtest_also_run_disabled_tests): a minute in real time at the default window, a title in
// every 8 KB block and a rate announced as 2000000000.
TEST_F(OCHttpShoutcastRecorderTest, DISABLED_AMinuteOfATitleInEveryBlockAtAnAbsurdRate)
{
    stream = RadioStream();
    const std::string audio = tonesWithSilences(60, { { 20, 21 }, { 40, 40.5 } });
    test::IcyStream station = titleInEveryBlock(audio, "2000000000");
    station.metaInt = 8192;
    station.bytesPerSecond = static_cast<int>(kBytesPerSecond);
    server.icyStream("/radio", station);
    recordServed(true);

    const int64_t received = static_cast<int64_t>(audio.size());
    const DiskUse used = diskUseUnder(storage / "medias");
    std::printf("%lld bytes in %zu files for %lld bytes received (%.2fx)\n", static_cast<long long>(used.bytes),
                used.files, static_cast<long long>(received),
                static_cast<double>(used.bytes) / static_cast<double>(received));
    EXPECT_LE(used.bytes, 2 * received);
}

TEST_F(OCHttpShoutcastRecorderTest, WindowsAreSizedByTheFramesWhereTheAnnouncedRateIsAbsurdOrFalse)
{
    // 128 kbit/s frames; the change at 17.5 s (280000 bytes) is cut in the silence from 17 s to 18 s. The
    // pre-roll is half the 4 s window at the rate the sizes follow: the announced one only within half of the
    // frames' own.
    const std::string audio = tonesWithSilences(24, { { 17, 18 } });
    const std::string body = icyBody(audio, { { 0, "A - One" }, { 34, "B - Two" } });
    struct Case
    {
        std::string announced;
        int sizingKbps;
    };
    for (const Case& each :
         { Case { "2000000000", 128 }, Case { "99999999999", 128 }, Case { "0", 128 }, Case { "-128", 128 },
           Case { "", 128 }, Case { "320", 128 }, Case { "8", 128 }, Case { "100", 100 }, Case { "192", 192 } })
    {
        SCOPED_TRACE(each.announced);
        const size_t earlier = mediaRows().size();
        server.route("/radio",
                     [body, each](const test::ServerRequest&, test::ServerReply& out)
                     {
                         out.sendStatusLine("ICY 200 OK");
                         out.sendHeader("Content-Type", "audio/mpeg");
                         out.sendHeader("icy-metaint", std::to_string(kMetaint));
                         if (!each.announced.empty())
                             out.sendHeader("icy-br", each.announced);
                         out.endHeaders();
                         out.write(body);
                     });
        recordServed(true);

        const auto rows = mediaRows();
        ASSERT_EQ(rows.size(), earlier + 2);
        EXPECT_EQ(rows[earlier + 1].streamInOffset,
                  280000 - OCHttpShoutcastRecorder::BytesForDuration(2000, each.sizingKbps));
        EXPECT_GE(rows[earlier].outOffset, 17 * kBytesPerSecond - 418);
        EXPECT_LE(rows[earlier].outOffset, 18 * kBytesPerSecond + 418);
        EXPECT_EQ(rows[earlier + 1].streamIn(), rows[earlier].streamOut());
    }
}

TEST_F(OCHttpShoutcastRecorderTest, AFalseLowRateGivesNeitherTheNoMetadataWarningNorAJunkTrack)
{
    // "icy-br: 8" on 128 kbit/s frames would put the warning at 16000 bytes; the first title comes at 40000.
    const std::string audio = tonesWithSilences(8, {});
    const std::string body = icyBody(audio, { { 4, "A - One" } });
    server.route("/radio",
                 [body](const test::ServerRequest&, test::ServerReply& out)
                 {
                     out.sendStatusLine("ICY 200 OK");
                     out.sendHeader("Content-Type", "audio/mpeg");
                     out.sendHeader("icy-metaint", std::to_string(kMetaint));
                     out.sendHeader("icy-br", "8");
                     out.endHeaders();
                     out.write(body);
                 });
    recordServed(true);
    EXPECT_FALSE(log.has("message Warning! No metadata in stream"));
    EXPECT_TRUE(log.has("changed A - One"));
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].media->getFile().getSize(), static_cast<int64_t>(audio.size()));
}

TEST(OCHttpShoutcastRecorderRate, TheAnnouncedRateCountsWithinHalfOfTheFramesOwn)
{
    struct Case
    {
        int announced;
        int frames;
        int sizing;
    };
    for (const Case& c :
         { Case { 128, 128, 128 }, Case { 8, 128, 128 }, Case { 320, 128, 128 }, Case { 64, 128, 64 },
           Case { 63, 128, 128 }, Case { 192, 128, 192 }, Case { 193, 128, 128 }, Case { 2000000000, 128, 128 },
           Case { 0, 96, 96 }, Case { 56, 0, 56 }, Case { 0, 0, 0 }, Case { 0, 900, 640 } })
        EXPECT_EQ(OCHttpShoutcastRecorder::SizingKbps(c.announced, c.frames), c.sizing)
            << c.announced << " announced, " << c.frames << " in the frames";
}

namespace
{
// Kills and reaps the child when the test ends early.
struct ChildGuard
{
    pid_t pid;
    ~ChildGuard()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Waits for the condition to hold or the child to end; false when neither happened in time.
template <typename Condition> bool waitForOrChildEnd(pid_t child, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (waitpid(child, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
} // namespace

// A recording child is killed after two title changes: the two finished tracks keep their files and rows,
// the track in progress has its row and a file that holds the stream up to the kill.
TEST_F(OCHttpShoutcastRecorderTest, NothingReceivedIsLostWhenTheRecordingProcessIsKilled)
{
    // B comes at 5.5 s and C at 10.5 s, each half a second into a silence; the stream stops in the middle
    // of a frame at 15.5 s and the connection stays open.
    const std::string audio = tonesWithSilences(16, { { 5, 6 }, { 10, 11 } });
    const std::string sent = audio.substr(0, 15 * kBytesPerSecond + kBytesPerSecond / 2 + 100);
    serve(icyBody(sent, { { 0, "A - One" }, { 10, "B - Two" }, { 20, "C - Three" } }), "audio/mpeg", true);
    ASSERT_TRUE(library->waitUntilIdle());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        ReferenceCountedObjectPtr<test::DatabaseLibrary> childLibrary = new test::DatabaseLibrary(databasePath);
        try
        {
            newRecorder(childLibrary.get(), true)->execute();
        }
        catch (...)
        {
        }
        _exit(3);
    }
    ChildGuard guard { child };

    // Ready once B's cut is stored with its cue sheet and C's file holds everything sent.
    const auto ready = [&]
    {
        try
        {
            const auto rows = mediaRows();
            return rows.size() == 3 && rows[1].outOffset > 0 &&
                   std::filesystem::exists((storage / rows[1].filename).replace_extension(".cue")) &&
                   rows[2].streamInOffset +
                           static_cast<int64_t>(std::filesystem::file_size(storage / rows[2].filename)) ==
                       static_cast<int64_t>(sent.size());
        }
        catch (const std::exception&)
        {
            return false; // the child is writing
        }
    };
    ASSERT_TRUE(waitForOrChildEnd(child, ready)) << "the child ended or never got that far";
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    guard.pid = 0;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const auto rows = mediaRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].artist, "Test Radio"); // A's title only relabelled it
    EXPECT_EQ(rows[1].artist + " - " + rows[1].title, "B - Two");
    EXPECT_EQ(rows[2].artist + " - " + rows[2].title, "C - Three");
    EXPECT_EQ(count("Track"), "3");
    // Each cut lies in its silence, and the tracks meet there.
    EXPECT_GE(rows[0].streamOut(), 5 * kBytesPerSecond - 418);
    EXPECT_LE(rows[0].streamOut(), 6 * kBytesPerSecond + 418);
    EXPECT_GE(rows[1].streamOut(), 10 * kBytesPerSecond - 418);
    EXPECT_LE(rows[1].streamOut(), 11 * kBytesPerSecond + 418);
    EXPECT_EQ(rows[1].streamIn(), rows[0].streamOut());
    EXPECT_EQ(rows[2].streamIn(), rows[1].streamOut());
    // Every file is the stream's bytes from its first position. The finished ones were stored with their
    // size on disk, their samples and their cue sheets.
    for (const MediaRow& row : rows)
    {
        const std::string bytes = test::readFileBytes(storage / row.filename);
        EXPECT_EQ(bytes, sent.substr(row.streamInOffset, bytes.size())) << row.filename;
    }
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(rows[i].fileSize, static_cast<int64_t>(std::filesystem::file_size(storage / rows[i].filename)));
        EXPECT_LE(rows[i].outOffset, rows[i].fileSize);
        EXPECT_LT(rows[i].inSample, rows[i].outSample);
        EXPECT_TRUE(std::filesystem::exists((storage / rows[i].filename).replace_extension(".cue")));
    }
    // The file in progress decodes up to its last whole frame (418 bytes, 1152 samples at 44.1 kHz).
    const std::filesystem::path decoded = home.home() / "decoded.raw";
    test::ffmpeg({ "-i", (storage / rows[2].filename).string(), "-f", "s16le", "-ac", "1", decoded.string() });
    const int64_t frames = static_cast<int64_t>(sent.size() - rows[2].streamInOffset) / 418;
    const int64_t samples = static_cast<int64_t>(std::filesystem::file_size(decoded) / 2);
    EXPECT_GE(samples, (frames - 2) * 1152);
    EXPECT_LE(samples, (frames + 1) * 1152);
}

namespace
{
// Bytes no station should send, the same on every run.
std::string garbageBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    for (char& byte : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Junk a title block may still carry in step: bytes with the high bit set.
std::string latinJunk(size_t count, uint32_t seed)
{
    std::string bytes = garbageBytes(count, seed);
    for (char& byte : bytes)
        byte = static_cast<char>(static_cast<unsigned char>(byte) | 0x80);
    return bytes;
}

// A raw metadata block: the length byte for the padded text, then the text padded with NULs.
std::string rawMetadataBlock(const std::string& text)
{
    const size_t units = std::min<size_t>((text.size() + 15) / 16, 255);
    std::string block(1, static_cast<char>(units));
    block += text.substr(0, units * 16);
    block.resize(1 + units * 16, '\0');
    return block;
}

// The audio with a broken MP3 frame in its fourth period, and the stream of it with a garbage metadata
// block in several periods; the audio is what a recorder must keep, all of it.
struct GarbageStream
{
    std::string audio;
    std::string body;
};

GarbageStream garbageStream(const std::string& tones)
{
    GarbageStream stream;
    // A frame header that promises 417 bytes, cut off by noise.
    const std::string brokenFrame = std::string("\xFF\xFB\x90\x64", 4) + garbageBytes(200, 7) + "\xFF\xFB" +
                                    garbageBytes(1000, 11);
    stream.audio = tones.substr(0, 3 * kMetaint + 100) + brokenFrame + tones.substr(3 * kMetaint + 100);
    const std::map<int, std::string> blocks {
        { 0, rawMetadataBlock("StreamTitle='Artist One - Song One';") },
        { 1, rawMetadataBlock("StreamTitle='" + latinJunk(255 * 16 - 13, 3)) },
        { 2, rawMetadataBlock("StreamTitle='no end \xC3\x28 - \xFF\xFE") },
        { 3, rawMetadataBlock(";;;StreamTitle=;StreamUrl=';StreamTitle=''-'';") },
        { 4, rawMetadataBlock(std::string("StreamTitle='\0 - \0';", 20)) },
        { 6, rawMetadataBlock("StreamTitle='Artist Two - Song Two';") },
    };
    int period = 0;
    for (size_t at = 0; at < stream.audio.size(); at += kMetaint, ++period)
    {
        stream.body += stream.audio.substr(at, kMetaint);
        if (at + kMetaint > stream.audio.size())
            break;
        const auto block = blocks.find(period);
        stream.body += block != blocks.end() ? block->second : std::string(1, '\0');
    }
    return stream;
}
} // namespace

TEST_F(OCHttpShoutcastRecorderTest, GarbageMetadataAndABrokenFrameLeaveTheRecordingWhole)
{
    const GarbageStream stream = garbageStream(tonesWithSilences(8, {}));
    record(stream.body, false);

    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(test::readFileBytes(finished[0].media->getFile().getFullPathName()), stream.audio);
}

TEST_F(OCHttpShoutcastRecorderTest, GarbageTitlesStillCutAndTheLastMediaEndsWithTheStream)
{
    const GarbageStream stream = garbageStream(tonesWithSilences(8, {}));
    record(stream.body, true);

    const auto finished = library->calls("finishTrackMedia");
    ASSERT_GE(finished.size(), 2u);
    const ReferenceCountedObjectPtr<TrackMedia> last = finished.back().media;
    EXPECT_EQ(last->getStreamInOffset() + last->getFile().getSize(), static_cast<int64_t>(stream.audio.size()));
    for (const auto& call : library->calls("addTrackMedia"))
        EXPECT_EQ(std::filesystem::path(call.media->getFile().getFullPathName()).parent_path(), storage / "medias");
    EXPECT_TRUE(log.has("new Artist Two - Song Two"));
}

namespace
{
// The media's file decoded to mono 16-bit samples at 44.1 kHz.
std::vector<int16_t> decodedSamples(const std::filesystem::path& file, const std::filesystem::path& scratch)
{
    test::ffmpeg({ "-y", "-i", file.string(), "-f", "s16le", "-ac", "1", "-ar", "44100", scratch.string() });
    const std::string bytes = test::readFileBytes(scratch);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The power of the tone in the samples [from, to) (Goertzel).
double tonePower(const std::vector<int16_t>& samples, int64_t from, int64_t to, double hz)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (int64_t i = std::max<int64_t>(0, from); i < std::min<int64_t>(to, static_cast<int64_t>(samples.size())); ++i)
    {
        const double next = samples[static_cast<size_t>(i)] / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The one of the tones that the track between its in and out points holds most of.
double dominantTone(const std::vector<int16_t>& samples, int64_t from, int64_t to, const std::vector<double>& tones)
{
    double best = 0.0;
    double bestPower = -1.0;
    for (double hz : tones)
        if (const double power = tonePower(samples, from, to, hz); power > bestPower)
        {
            best = hz;
            bestPower = power;
        }
    return best;
}

// A media with this title, finished; null when there is none.
ReferenceCountedObjectPtr<TrackMedia> finishedMedia(const std::vector<test::DatabaseLibrary::Call>& added,
                                                    const std::string& artist)
{
    for (const auto& call : added)
        if (call.artist == artist)
            return call.media;
    return nullptr;
}
} // namespace

// Songs under the program's default rules: partial and short media are removed. A session whose title never
// changes is the one media of its recording and stays; around a title change the songs cut off go.
TEST_F(OCHttpShoutcastRecorderTest, TheOnlyMediaOfAFixedTitleSessionIsKeptUnderTheDefaultRules)
{
    Options::RemovePartialMedias(true);
    Options::RemoveShortMedias(true);
    const std::string audio = songs({ { 100.0, 440.0 } });
    test::IcyStream station;
    station.audio = audio;
    station.totalBytes = audio.size();
    station.bytesPerSecond = 0;
    station.metaInt = kMetaint;
    station.titles = { "Radio X - Live" };
    server.icyStream("/radio", station);
    recordServed(true);

    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    const ReferenceCountedObjectPtr<TrackMedia> session = finished[0].media;
    EXPECT_GE(session->getLengthInSeconds(), 99.0);
    EXPECT_FALSE(session->shouldBeDeleted()) << session->getShouldBeDeletedReason();
    EXPECT_FALSE(session->markedForDeletion());
    EXPECT_EQ(session->getFile().getSize(), static_cast<int64_t>(audio.size()));
    Options::RemovePartialMedias(false);
    Options::RemoveShortMedias(false);
}

TEST_F(OCHttpShoutcastRecorderTest, AroundATitleChangeOnlyTheSongsCutOffArePartial)
{
    Options::RemovePartialMedias(true);
    const std::string audio = songs({ { 5.0, 440.0 }, { 0.5, 0.0 }, { 5.0, 880.0 }, { 0.5, 0.0 }, { 3.0, 660.0 } });
    // A at once, B at 5.5 s, C at 11 s.
    record(icyBody(audio, { { 0, "A - One" }, { 10, "B - Two" }, { 21, "C - Three" } }), true);
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_TRUE(finished[0].media->shouldBeDeleted());
    EXPECT_FALSE(finished[1].media->shouldBeDeleted()) << finished[1].media->getShouldBeDeletedReason();
    EXPECT_TRUE(finished[2].media->shouldBeDeleted());
    Options::RemovePartialMedias(false);
}

// The station is back after a drop: its first title on the new connection names the song then playing. The
// same title as before the drop goes on with the song cut off; another one is a new song, and one that began
// after the connection did is whole: it is not partial, and its track holds it from its start.
TEST_F(OCHttpShoutcastRecorderTest, AfterAReconnectASongThatBeganOnTheNewConnectionIsWholeAndKept)
{
    Options::RemovePartialMedias(true);
    // The new connection: the end of A, a silence, B (6 s), C; B's title in the block at 2 s, B beginning 1.5 s
    // or 1 s into the connection.
    struct Case
    {
        double aTail;
        double silence;
    };
    for (const Case& each : { Case { 1.0, 0.5 }, Case { 0.5, 0.5 } })
    {
        SCOPED_TRACE(each.aTail);
        RecordingContinuity::forget(feed.get());
        record(icyBody(songs({ { 4.0, 440.0 } }), { { 0, "A - One" } }), true);
        const size_t before = library->calls("addTrackMedia").size();
        const std::string audio =
            songs({ { each.aTail, 440.0 }, { each.silence, 0.0 }, { 6.0, 880.0 }, { 0.5, 0.0 }, { 3.0, 660.0 } });
        const int cChange = static_cast<int>((each.aTail + each.silence + 6.5) * kBytesPerSecond / kMetaint);
        serve(icyBody(audio, { { 3, "B - Two" }, { cChange, "C - Three" } }));
        recordServed(true, false, true);

        const auto added = library->calls("addTrackMedia");
        ASSERT_EQ(added.size(), before + 3);
        const std::vector<test::DatabaseLibrary::Call> connection(added.begin() + static_cast<long>(before),
                                                                  added.end());
        EXPECT_EQ(connection[0].artist, "Test Radio");
        const ReferenceCountedObjectPtr<TrackMedia> tail = connection[0].media;
        const ReferenceCountedObjectPtr<TrackMedia> b = finishedMedia(connection, "B");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(tail->getPartial());
        EXPECT_TRUE(tail->shouldBeDeleted());
        EXPECT_FALSE(b->getPartial());
        EXPECT_FALSE(b->shouldBeDeleted()) << b->getShouldBeDeletedReason();

        // B decoded from its in point to its out point: B's tone, all of B.
        const std::vector<int16_t> samples = decodedSamples(b->getFile().getFullPathName(), home.home() / "b.raw");
        const double seconds = static_cast<double>(b->getOutSample() - b->getInSample()) / 44100.0;
        EXPECT_GE(seconds, 6.0);
        EXPECT_LE(seconds, 7.2);
        EXPECT_EQ(dominantTone(samples, b->getInSample(), b->getOutSample(), { 440.0, 880.0, 660.0 }), 880.0);
        EXPECT_LT(tonePower(samples, b->getInSample(), b->getInSample() + 44100 / 2, 440.0),
                  tonePower(samples, b->getInSample(), b->getInSample() + 44100 / 2, 880.0) / 100.0)
            << "B's track begins with A";
    }
    Options::RemovePartialMedias(false);
}

TEST_F(OCHttpShoutcastRecorderTest, AfterAReconnectTheSameTitleGoesOnWithTheSongCutOff)
{
    record(icyBody(songs({ { 4.0, 440.0 } }), { { 0, "A - One" } }), true);
    const size_t before = library->calls("addTrackMedia").size();
    serve(icyBody(songs({ { 4.0, 440.0 } }), { { 3, "A - One" } }));
    recordServed(true, false, true);
    ASSERT_EQ(library->calls("addTrackMedia").size(), before + 1);
    EXPECT_TRUE(log.has("changed A - One"));
    EXPECT_TRUE(library->calls("addTrackMedia").back().media->getPartial());
}

// The station sends nothing for 2.5 s in the middle of B. A live server then goes on with what it plays now: B
// has a hole and is partial. A server that kept the audio sends it at once: B is whole.
namespace
{
// Streams at the stream's pace: the suite mostly waits.
class OCHttpShoutcastRecorderPauseTest : public OCHttpShoutcastRecorderTest
{
};
} // namespace

TEST_F(OCHttpShoutcastRecorderPauseTest, APauseThatLeavesAHoleMakesTheSongPartialOneMadeUpForDoesNot)
{
    const std::string audio = songs({ { 1.0, 440.0 }, { 0.3, 0.0 }, { 6.0, 880.0 }, { 0.3, 0.0 }, { 1.5, 660.0 } });
    // The pause comes after period 6 (3 s); a skip loses periods 6 to 10 (2.5 s).
    const int pauseAfter = 6;
    const int missed = 5;
    for (const bool skipped : { true, false })
    {
        SCOPED_TRACE(skipped ? "skipped" : "made up for");
        std::vector<std::string> periods;
        const std::map<int, std::string> titles { { 0, "A - One" }, { 2, "B - Two" }, { 15, "C - Three" } };
        for (int period = 0; static_cast<size_t>(period) * kMetaint < audio.size(); ++period)
        {
            if (skipped && period >= pauseAfter && period < pauseAfter + missed)
                continue;
            std::string piece = audio.substr(static_cast<size_t>(period) * kMetaint, kMetaint);
            if (piece.size() == static_cast<size_t>(kMetaint))
            {
                const auto title = titles.find(period);
                piece += title != titles.end() ? test::icyMetadataBlock(title->second) : std::string(1, '\0');
            }
            periods.push_back(piece);
        }
        server.route("/radio",
                     [periods, skipped](const test::ServerRequest&, test::ServerReply& out)
                     {
                         out.sendStatusLine("ICY 200 OK");
                         out.sendHeader("Content-Type", "audio/mpeg");
                         out.sendHeader("icy-metaint", std::to_string(kMetaint));
                         out.sendHeader("icy-br", "128");
                         out.endHeaders();
                         // Fast up to the pause, at the stream's pace for 2 s after it (once the kept audio is
                         // sent), then fast again.
                         const size_t paced = static_cast<size_t>(pauseAfter) + (skipped ? 0 : missed);
                         for (size_t i = 0; i < periods.size(); ++i)
                         {
                             if (i == static_cast<size_t>(pauseAfter) && !out.pause(2500))
                                 return;
                             if (i >= paced && i < paced + 4 && !out.pause(500))
                                 return;
                             if (!out.write(periods[i]))
                                 return;
                         }
                     });
        const size_t before = library->calls("addTrackMedia").size();
        recordServed(true);
        const auto all = library->calls("addTrackMedia");
        const std::vector<test::DatabaseLibrary::Call> added(all.begin() + static_cast<long>(before), all.end());
        const ReferenceCountedObjectPtr<TrackMedia> b = finishedMedia(added, "B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPartial(), skipped);
        if (skipped)
            continue;
        const std::vector<int16_t> samples = decodedSamples(b->getFile().getFullPathName(), home.home() / "b.raw");
        const double seconds = static_cast<double>(b->getOutSample() - b->getInSample()) / 44100.0;
        EXPECT_GE(seconds, 6.0);
        EXPECT_LE(seconds, 6.8);
        EXPECT_EQ(dominantTone(samples, b->getInSample(), b->getOutSample(), { 440.0, 880.0, 660.0 }), 880.0);
    }
}

// A tmpfs too small for the recording: the write fails with "disk full", which the user's log says with the
// folder, once for the connections that meet it in a row. The media keeps what reached the disk, and its frame
// index, which the full disk kept out, is written by the next connection once there is room again.
TEST_F(OCHttpShoutcastRecorderTest, AFullDiskIsSaidInTheUserLogAndTheIndexFollowsOnceThereIsRoom)
{
    const std::filesystem::path medias = storage / "medias";
    test::SmallFileSystem volume(medias, 512 * 1024);
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs: " << volume.failure();
    test::writeFileBytes(medias / "filler", std::string(400 * 1024, 'f'));

    const File previousDatabase = Options::DatabaseFile();
    Options::DatabaseFile(File(databasePath.string()));
    Options::setLanguageStrings("en");
    ReferenceCountedObjectPtr<LogProvider> eventLog = new LogProvider();
    eventLog->start();
    library->eventLog = eventLog;

    const std::string audio = tonesWithSilences(12, {});
    record(icyBody(audio, { { 0, "A - One" } }), true);
    const auto finished = library->calls("finishTrackMedia");
    ASSERT_EQ(finished.size(), 1u);
    const ReferenceCountedObjectPtr<TrackMedia> cutShort = finished[0].media;
    const std::filesystem::path file = cutShort->getFile().getFullPathName();
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_LT(std::filesystem::file_size(file), audio.size());
    EXPECT_EQ(test::readFileBytes(file), audio.substr(0, std::filesystem::file_size(file)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).replace_extension(".sei")));

    // The next connections meet the full disk too: the log has said it already.
    const std::string next = icyBody(tonesWithSilences(2, {}), { { 0, "A - One" } });
    serve(next);
    recordServed(true, false, true);
    recordServed(true, false, true);
    EXPECT_EQ(library->calls("reportRecordingWriteFailed").size(), 1u);

    volume.empty();
    recordServed(true, false, true);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file).replace_extension(".sei")));

    library->eventLog = nullptr;
    eventLog->stop();
    eventLog = nullptr;
    Options::DatabaseFile(previousDatabase);
    test::SqlProbe logRows(databasePath.parent_path() / "Log.db");
    EXPECT_EQ(logRows.row("SELECT COUNT(*) FROM Log WHERE Message = 'The recording can''t be written to \"" +
                          medias.string() + "\": disk full'"),
              "1");
}

} // namespace oc
