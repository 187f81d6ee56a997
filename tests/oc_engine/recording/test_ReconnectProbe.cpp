// Figures of a recording riding out a failing station, with streamripper recording the same live loopback
// station at the same time: how soon each writes again after the station is back, which songs each keeps
// whole, what each writes after a shifted metadata interval, a stall, a full disk and a false bit rate.
// Measurements, not checks: skipped unless OC_RECONNECT_PROBE=1; each case prints its "[ figures  ]" rows.
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_RecorderStorage.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "oc_engine/core/oc_StreamManagerFixture.h"

#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LiveIcyStation.h"
#include "support/oc_SmallFileSystem.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

// Its own namespace: the recording tests are compiled in one batch.
namespace oc::test::reconnect
{

namespace
{
namespace fs = std::filesystem;
using Close = test::LiveIcyStation::Close;
using Seconds = std::chrono::duration<double>;
using SteadyTime = std::chrono::steady_clock::time_point;

// 128 kbit/s divided by eight. Stream positions, file offsets and seconds are converted with this
// one figure throughout, so the songs have to be made at that rate.
constexpr double kBytesPerSecond = 16000.0;
constexpr double kSongSeconds = 10.0;
// 10 s at 16000 bytes a second is 160000 bytes. The cases count song n of the endless stream as
// beginning at n times this, so they rely on songs of exactly this length.
constexpr uint64_t kSongBytes = static_cast<uint64_t>(kSongSeconds * kBytesPerSecond);
constexpr int kSongCount = 6;
// A song is whole when a track holds it from no more than this after its start to no more than this before
// its end (and no more than this of its neighbours).
constexpr double kWholeTolerance = 1.5;
// Head and tail probes of a file that is not one piece of the programme: half a second is unique in the songs.
constexpr size_t kProbeBytes = 8000;

// Why the probe does not run here, empty when it does: it is a measurement, and it needs streamripper.
std::string probeSkipReason()
{
    // Exactly "1" enables the probe; any other value counts as unset.
    const char* value = std::getenv("OC_RECONNECT_PROBE");
    if (value == nullptr || std::string(value) != "1")
        return "a measurement: OC_RECONNECT_PROBE=1 runs it";
    if (test::findProgram("streamripper").empty())
        return "streamripper is not installed";
    return {};
}

SteadyTime now()
{
    return std::chrono::steady_clock::now();
}

std::string figure(double value)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << value;
    return out.str();
}

// The bytes of the regular files below a folder, without one sub-folder and the disk's filler.
uintmax_t bytesBelow(const fs::path& folder, const fs::path& leaveOut)
{
    // An error of the walk itself, such as a folder that vanishes while its recorder renames it,
    // ends the loop, and the total so far is returned instead of an exception.
    std::error_code error;
    uintmax_t bytes = 0;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        if (!leaveOut.empty() && it->path() == leaveOut)
        {
            // Without this the walk would still descend into the left-out folder and count the
            // files in it. The full-disk case needs it, because there streamripper writes below
            // Orvane's own folder.
            it.disable_recursion_pending();
            continue;
        }
        // An error code of its own for each file: one deleted between being listed and being sized
        // is passed over, while the loop's error would end the whole walk.
        std::error_code sizeError;
        // The filler takes up the disk until it is emptied. Counted, it would raise the total from
        // before the room came back and hide the recording's growth afterwards.
        if (it->is_regular_file(sizeError) && it->path().filename() != "filler")
        {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError)
                bytes += size;
        }
    }
    return bytes;
}

// Both recordings' sizes every 20 ms, so that when each wrote again can be read afterwards.
class WriteWatch
{
public:
    // The thread starts in the body, once each member has been initialised, because run() reads
    // the folders, the flag, the lock and the samples from its first turn.
    WriteWatch(fs::path orvaneFolder, fs::path rippersFolder, fs::path ripperFolder)
        : orvane(std::move(orvaneFolder)), rippers(std::move(rippersFolder)), ripper(std::move(ripperFolder))
    {
        thread = std::thread([this] { run(); });
    }
    // A thread still joinable when it is destroyed ends the process, so the destructor joins it if
    // nobody called stop() before.
    ~WriteWatch() { stop(); }

    void stop()
    {
        // The flag is cleared before the join, or run() would loop on and the join would not
        // return. A second call finds the thread no longer joinable and does nothing, which lets
        // both end() and the destructor call this.
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Seconds from the time until the recording held more than it did then; negative when it never did.
    double writingAgainAfter(SteadyTime from, bool ofRipper) const
    {
        std::lock_guard<std::mutex> guard(lock);
        // Stays zero when no sample is as old as the time asked about; the first non-empty sample
        // then counts as writing.
        uintmax_t then = 0;
        for (const Sample& sample : samples)
        {
            const uintmax_t bytes = ofRipper ? sample.ripper : sample.orvane;
            // Samples are in time order, so the last one at or before the time sets the baseline,
            // and the first larger one after it is the answer. With 100 bytes at -0.01 s, 100 at
            // 0.01 s and 150 at 0.03 s the result is 0.03. It cannot be finer than the 20 ms
            // between samples plus the time the walks take.
            if (sample.at <= from)
                then = bytes;
            else if (bytes > then)
                return Seconds(sample.at - from).count();
        }
        return -1.0;
    }

private:
    struct Sample
    {
        SteadyTime at;
        uintmax_t orvane;
        uintmax_t ripper;
    };

    void run()
    {
        while (running)
        {
            // Braced initialisers are evaluated from left to right, so the time is taken before
            // either folder is walked. Both totals therefore belong to a moment slightly after it.
            const Sample sample { now(), bytesBelow(orvane, rippers), bytesBelow(ripper, {}) };
            {
                // Held just for the append. The walks above run without it, so a reader does not
                // wait for the file system.
                std::lock_guard<std::mutex> guard(lock);
                samples.push_back(sample);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path orvane;
    fs::path rippers;
    fs::path ripper;
    // Cleared by the stopping thread while the sampling thread reads it, hence atomic.
    std::atomic<bool> running { true };
    // Mutable because writingAgainAfter() is const and still has to lock.
    mutable std::mutex lock;
    std::vector<Sample> samples;
    std::thread thread;
};

// A recorded file as the station played it.
struct Piece
{
    std::string title;
    // Orvane: partial and removed by the partial rule; streamripper: left in its incomplete folder.
    bool partial = false;
    bool removed = false;
    // True by default, as streamripper writes no index and its pieces should not be described as
    // lacking one. orvanePieces() sets the real answer.
    bool indexed = true;
    // The length of the audio that was placed. For Orvane that is the part between the in and out
    // offsets, which can be shorter than the file.
    uint64_t size = 0;
    // Title blocks left in the file's bytes, where they do not belong: a recorder that lost step
    // with the metadata interval writes them as if they were audio.
    int metadataBlocks = 0;
    // One piece of the programme from `at`; or a head and a tail found apart, with the hole between.
    bool whole = false;
    bool holed = false;
    // A byte offset within one pass of the programme, so the same song has the same value on each
    // pass.
    uint64_t at = 0;
    double holeSeconds = 0.0;
    // The audio held, without the hole; songHeld() adds the hole separately to find where the
    // piece ends.
    double seconds() const { return static_cast<double>(size) / kBytesPerSecond; }
};

int countOf(const std::string& text, const std::string& what)
{
    int count = 0;
    // The search goes on behind each match, so matches do not overlap. The text looked for must
    // not be empty, since its length is the step that moves the search on.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Places the audio in the looped programme, whole or as a head and a tail with a hole between.
void place(Piece& piece, const std::string& audio, const std::string& programme)
{
    // The station plays the programme in a loop, so a piece may start near its end and run on into
    // its beginning. Two copies in a row make such a piece one stretch of bytes. A piece longer
    // than two passes cannot match whole.
    const std::string twice = programme + programme;
    piece.size = audio.size();
    if (audio.empty())
        return;
    const size_t at = twice.find(audio);
    if (at != std::string::npos)
    {
        piece.whole = true;
        piece.at = at % programme.size();
        return;
    }
    // Below 16000 bytes the head and tail probes would overlap and say nothing about a hole, so
    // the piece stays unplaced.
    if (audio.size() < 2 * kProbeBytes)
        return;
    const size_t head = twice.find(audio.substr(0, kProbeBytes));
    const size_t tail = twice.find(audio.substr(audio.size() - kProbeBytes));
    if (head == std::string::npos || tail == std::string::npos)
        return;
    piece.holed = true;
    piece.at = head % programme.size();
    // Where the tail probe would lie if nothing were missing. With the head at 100000 and 200000
    // bytes of audio that is 100000 + 200000 - 8000 = 292000.
    const uint64_t expected = (head + audio.size() - kProbeBytes) % programme.size();
    // A tail found at 340000 instead of 292000 gives a gap of 48000 bytes, a hole of 3 s. Adding
    // the programme's size before subtracting keeps the unsigned value from wrapping when the tail
    // lies on the next pass. The gap is known only modulo one pass, so a longer hole shows as its
    // remainder.
    const uint64_t gap = (tail % programme.size() + programme.size() - expected) % programme.size();
    piece.holeSeconds = static_cast<double>(gap) / kBytesPerSecond;
}

std::string describe(const std::vector<Piece>& pieces)
{
    // Whole is tested before holed, and a piece that is neither is printed as unplaced. place()
    // sets at most one of the two.
    std::string text;
    for (const Piece& p : pieces)
        text += "    '" + p.title + "' " + figure(p.seconds()) + " s (" + std::to_string(p.size) + " bytes)" +
                (p.whole ? " at " + figure(static_cast<double>(p.at) / kBytesPerSecond) + " s"
                         : p.holed ? " at " + figure(static_cast<double>(p.at) / kBytesPerSecond) + " s with a hole of " +
                                         figure(p.holeSeconds) + " s"
                                   : " unplaced") +
                (p.partial ? " partial" : "") + (p.removed ? " removed" : "") + (p.indexed ? "" : " no index") +
                (p.metadataBlocks > 0 ? " " + std::to_string(p.metadataBlocks) + " title blocks inside" : "") + "\n";
    return text;
}

// streamripper's title from its file name: "Artist - Title.mp3", maybe with " (1)" for a second one.
std::string rippedTitle(const fs::path& file)
{
    std::string stem = file.stem().string();
    if (stem.size() > 4 && stem.back() == ')')
    {
        // "Artist - Title (1)" becomes "Artist - Title". The brackets may hold anything, not just
        // a number, so the songs' own titles must not end in brackets or they would no longer
        // match.
        const size_t open = stem.rfind(" (");
        if (open != std::string::npos)
            stem = stem.substr(0, open);
    }
    return stem;
}

std::vector<Piece> rippedPieces(const fs::path& folder, const std::string& programme)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".mp3")
            files.push_back(it->path());
    // Directory order is unspecified, so the files are put in the order they were last written.
    // The callers read them after end(), when streamripper has been stopped and the times no
    // longer move.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return fs::last_write_time(a) < fs::last_write_time(b); });
    std::vector<Piece> pieces;
    for (const fs::path& file : files)
    {
        Piece piece;
        piece.title = rippedTitle(file);
        // Judged by the folder alone: streamripper keeps unfinished tracks in "incomplete" and
        // moves them out when they are done.
        piece.partial = file.parent_path().filename() == "incomplete";
        const std::string bytes = test::readFileBytes(file);
        piece.metadataBlocks = countOf(bytes, "StreamTitle=");
        place(piece, bytes, programme);
        pieces.push_back(piece);
    }
    return pieces;
}

// How one recording held a song: by the track with its title nearest to it.
struct SongHeld
{
    // False when no placed piece has the song's title; the other fields then mean nothing and the
    // pointer is null.
    bool found = false;
    bool whole = false;
    // Seconds by which the piece starts after the song does; negative when it starts early and
    // holds some of the song before it.
    double startError = 0.0;
    // Seconds by which the piece ends after the song does; negative when the song's end is
    // missing.
    double endError = 0.0;
    // Points into the vector given to songHeld(), not to a copy, so it is valid for as long as
    // that vector is.
    const Piece* piece = nullptr;
};

SongHeld songHeld(const std::vector<Piece>& pieces, const test::LiveIcyStation& live, size_t song,
                  const std::string& title, size_t songs)
{
    const double programmeSeconds = static_cast<double>(live.audio().size()) / kBytesPerSecond;
    const double start = static_cast<double>(live.songStart(song)) / kBytesPerSecond;
    // The last song has no next one to end it, so it ends with the programme.
    const double end =
        song + 1 < songs ? static_cast<double>(live.songStart(song + 1)) / kBytesPerSecond : programmeSeconds;
    SongHeld best;
    for (const Piece& piece : pieces)
    {
        // Unplaced pieces are passed over, because without a position no start or end error can be
        // worked out.
        if (piece.title != title || !(piece.whole || piece.holed))
            continue;
        double startError = static_cast<double>(piece.at) / kBytesPerSecond - start;
        // Positions wrap at the end of the programme, so the error is brought to within half a
        // pass either way. In a 60 s programme a piece at 59.5 s for the song at 0 s has an error
        // of 59.5 s, which becomes -0.5 s: it starts half a second early.
        if (startError > programmeSeconds / 2)
            startError -= programmeSeconds;
        if (startError < -programmeSeconds / 2)
            startError += programmeSeconds;
        // Start, audio and hole together give where the piece ends. For the song from 0 to 10 s, a
        // start error of -0.5 s and 10.7 s of audio without a hole give an end error of 0.2 s.
        const double endError = start + startError + piece.seconds() + piece.holeSeconds - end;
        // The nearest start wins and a tie keeps the earlier piece. Being whole plays no part in
        // the choice, so a partial track that starts nearer is taken before a whole one further
        // off.
        if (best.found && std::abs(startError) >= std::abs(best.startError))
            continue;
        best.found = true;
        best.piece = &piece;
        best.startError = startError;
        best.endError = endError;
        best.whole = piece.whole && !piece.partial && !piece.removed && std::abs(startError) <= kWholeTolerance &&
                     std::abs(endError) <= kWholeTolerance;
    }
    return best;
}

// A feed log that also notes when the connection came and went.
class TimedFeedLog : public test::FeedLog
{
public:
    void onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, const std::string& url,
                                      const std::string& name, const std::string& genre, const std::string& address,
                                      int rate, int metaint) override
    {
        // The time is noted before the base class logs the event. isOrvanes() pairs these times
        // with the station's accept times, so work done ahead of this line would widen the gap
        // between them.
        connectedAt.push_back(now());
        FeedLog::onShoutcastStreamerConnected(feed, url, name, genre, address, rate, metaint);
    }
    void onShoutcastStreamerReconnecting(ReferenceCountedObjectPtr<IShoutcastStreamer> feed, int delayMs) override
    {
        reconnectingAt.push_back(now());
        FeedLog::onShoutcastStreamerReconnecting(feed, delayMs);
    }
    std::vector<SteadyTime> connectedAt;
    std::vector<SteadyTime> reconnectingAt;
};

// The feed's library, which says a failed write in the event log as the program's library does.
class LoggingLibrary : public test::FeedTestLibrary
{
public:
    void reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                    ReferenceCountedObjectPtr<OVTrackSource> station, const std::string& folder,
                                    int error) override
    {
        test::FeedTestLibrary::reportRecordingWriteFailed(source, station, folder, error);
        // Null outside a running case: SetUp() of the fixture sets it and TearDown() clears it,
        // while the library itself lives as long as the fixture.
        if (eventLog != nullptr)
            eventLog->logRecordingWriteFailed(source, station, folder, error);
    }
    ReferenceCountedObjectPtr<LogProvider> eventLog;
};

std::vector<std::string> logMessagesIn(const fs::path& database)
{
    // Stays empty when the database cannot be opened or has no such table, so a case prints no
    // rows instead of failing.
    std::vector<std::string> messages;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Message FROM Log ORDER BY rowid", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                // SQLite returns null for an SQL NULL, and its text is valid just until the next
                // step, so it is copied into the vector at once.
                const unsigned char* text = sqlite3_column_text(statement, 0);
                messages.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(statement);
    }
    // Closed on the failure path too, since SQLite may hand out a handle even when opening fails.
    sqlite3_close(db);
    return messages;
}

// As a user runs it, without ID3 tags so that its files are pieces of the stream; exact also cuts where the
// title changes instead of at the quietest moment around it.
std::vector<std::string> ripperArguments(const std::string& url, const fs::path& folder, bool exact = false)
{
    // The -i matters to place(): tags around the audio would keep a file from being found in the
    // programme. With -s the files lie in the given folder and not in one named after the station;
    // rippedPieces() also looks below it for the incomplete ones.
    std::vector<std::string> argv { "streamripper", url, "-d", folder.string(), "-s", "-i", "-o", "always" };
    if (exact)
        argv.push_back("--xs-none");
    return argv;
}

class ReconnectProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips before anything is set up. GoogleTest calls TearDown() after a skip as well, which
        // is why that and end() test their pointers first.
        if (const std::string reason = probeSkipReason(); !reason.empty())
            GTEST_SKIP() << reason;
        storage.emplace();
        // The default rules, but for the short one: songs here are 10 s.
        Options::RemovePartialMedias(true);
        Options::RemoveShortMedias(false);
        Options::setLanguageStrings("en");
        // The options are shared by the whole test program, so TearDown() puts this path back.
        previousDatabase = Options::DatabaseFile();
        // The full-disk case reads the event log from Log.db in this same temporary folder.
        Options::DatabaseFile(File((fixtures / "Orvane.db").string()));
        eventLog = new LogProvider(Clock::system());
        eventLog->start();
        library->eventLog = eventLog;
        station->setName("Live Radio");
    }

    void TearDown() override
    {
        // A failed ASSERT leaves the test body before its own end(), and this call stops the
        // recorders then. After a normal run it is the second call, so stopping twice has to be
        // harmless.
        end();
        if (eventLog != nullptr)
        {
            eventLog->stop();
            library->eventLog = nullptr;
            eventLog = nullptr;
            LocalisedStrings::setCurrentMappings(nullptr);
            Options::DatabaseFile(previousDatabase);
        }
        // Comes after end(), so that the recorder no longer works in the storage when it goes.
        storage.reset();
    }

    const std::vector<test::LiveSong>& songs()
    {
        // Made on first use and kept, because startAll() and the reports have to speak of the same
        // songs.
        if (madeSongs.empty())
            madeSongs = test::makeLiveSongs(fixtures / "songs", kSongCount, kSongSeconds);
        return madeSongs;
    }

    // The station, the recording and streamripper, started together.
    void startAll(test::LiveIcyOptions options, const fs::path& rippersFolder = {})
    {
        options.songs = songs();
        live = std::make_unique<test::LiveIcyStation>(options);
        live->start();
        speed = options.speed;
        // Taken together with the position on the next line: positionAt() reckons the stream's
        // position at any time from this pair.
        startedAt = now();
        startedPosition = live->livePosition();
        RadioStream stream;
        stream.Url(live->url());
        station->Streams({ stream });
        // By default the rippers write outside Orvane's storage. The full-disk case passes a
        // folder inside it, so that both share the small volume.
        rippers = rippersFolder.empty() ? fixtures / "rippers" : rippersFolder;
        ripped = rippers / "default";
        rippedExact = rippers / "exact";
        fs::create_directories(ripped);
        fs::create_directories(rippedExact);
        // Watches just the plain streamripper's folder, not the exact one's, so the "writing
        // again" figures are about the plain one. It starts ahead of the recorders, so a baseline
        // exists before they write.
        watch = std::make_unique<WriteWatch>(storage->folder(), rippers, ripped);
        list = TrackList::New(station.get());
        feed = ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>("Live Radio"), library.get(), station.get(),
                                      list, station, "", true, false, false, Clock::system());
        // The listener is added before the start, or the first connected event, which the wait
        // below and isOrvanes() count on, could be missed.
        feed->addListener(&log, notices);
        feed->start();
        ripper = std::make_unique<test::ChildProcess>(ripperArguments(live->url(), ripped), fixtures / "ripper.log");
        exactRipper = std::make_unique<test::ChildProcess>(ripperArguments(live->url(), rippedExact, true),
                                                           fixtures / "exact-ripper.log");
        // Three accepts are Orvane's and those of the two streamrippers, so no case begins its
        // disturbance with a recorder still on its way.
        ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 1 && live->acceptTimes().size() >= 3; }))
            << ripper->log();
    }

    template <typename Condition> bool waitUntil(Condition condition, double seconds = 30)
    {
        return notices.waitUntil(condition, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }
    void waitFor(double seconds)
    {
        // The condition does not hold at any time, so the wait lasts the full time. It goes
        // through the notice queue, which is also the one the feed's listener was added with.
        waitUntil([] { return false; }, seconds);
    }
    // The limit is in real seconds while the position moves at the station's speed: at 2x, 20 s of
    // the stream pass in 10 s.
    bool waitForPosition(uint64_t position, double seconds = 120)
    {
        return waitUntil([&] { return live->livePosition() >= position; }, seconds);
    }

    // The station's stream position at a time.
    uint64_t positionAt(SteadyTime at) const
    {
        // At 2x, 5 s after the start is 10 s of the stream, so 160000 bytes past the first
        // position. The position is reckoned straight through an outage. A time before the start
        // counts as the start, since a negative value must not be cast to an unsigned one.
        const double elapsed = Seconds(at - startedAt).count() * speed;
        return startedPosition + static_cast<uint64_t>(std::max(0.0, elapsed) * kBytesPerSecond);
    }

    void end()
    {
        // Each pointer may be null, after a skip or when startAll() did not get that far. The
        // watch stops last, so it samples until the recorders have ended, and the cases read the
        // files after this returns.
        if (ripper != nullptr)
            ripper->stop();
        if (exactRipper != nullptr)
            exactRipper->stop();
        test::stopFeed(feed, log, notices);
        if (watch != nullptr)
            watch->stop();
    }

    std::vector<Piece> orvanePieces() const
    {
        std::vector<Piece> pieces;
        // Taken from the library's recorded calls and not from the folder, so tracks marked for
        // removal are reported too.
        for (const auto& call : library->calls("finishTrackMedia"))
        {
            const std::string file = test::readFileBytes(call.media->getFile().getFullPathName());
            const int64_t in = call.media->getInOffset();
            // The out offset may lie beyond what reached the disk, so it is cut to the file's
            // size. If nothing is left between the offsets, the piece has no audio and stays
            // unplaced.
            const int64_t out = std::min<int64_t>(call.media->getOutOffset(), static_cast<int64_t>(file.size()));
            Piece piece;
            piece.title = log.titleOf(call.media.get());
            piece.partial = call.media->getPartial();
            piece.removed = call.media->markedForDeletion();
            piece.indexed = call.media->getFile().withFileExtension(".sei").existsAsFile();
            // Counted over the whole file, also outside the in and out offsets.
            piece.metadataBlocks = countOf(file, "StreamTitle=");
            place(piece,
                  out > in ? file.substr(static_cast<size_t>(in), static_cast<size_t>(out - in)) : std::string(),
                  live->audio());
            pieces.push_back(piece);
        }
        return pieces;
    }

    std::vector<Piece> ripperPieces(bool exact = false) const
    {
        return rippedPieces(exact ? rippedExact : ripped, live->audio());
    }
    std::string ripperTail(bool exact = false) const
    {
        const auto& child = exact ? exactRipper : ripper;
        const std::string text = child != nullptr ? child->log() : std::string();
        // The last 400 characters. The size is compared first because the subtraction is unsigned
        // and would wrap for a shorter log.
        return text.substr(text.size() > 400 ? text.size() - 400 : 0);
    }
    std::string ripperFiles() const
    {
        return "  streamripper's files:\n" + describe(ripperPieces()) + "  streamripper --xs-none's files:\n" +
               describe(ripperPieces(true));
    }

    // How each recording held the songs that began at or after one position and ended before another.
    void reportSongs(const std::string& label, uint64_t from, uint64_t to)
    {
        // Kept in named vectors because each SongHeld below points into one of them until
        // heldText() has read it.
        const auto orvane = orvanePieces();
        const auto ripperOnes = ripperPieces();
        const auto exactOnes = ripperPieces(true);
        int songsIn = 0, orvaneWhole = 0, ripperWhole = 0, exactWhole = 0;
        std::string lines;
        // The first song is rounded up to one that begins at or after the start: from 350000 it is
        // (350000 + 159999) / 160000 = 3, which begins at 480000. The loop ends at the last song
        // that is over by the end: up to 830000 that is song 4, ending at 800000, while song 5
        // would end at 960000.
        for (uint64_t song = (from + kSongBytes - 1) / kSongBytes; (song + 1) * kSongBytes <= to; ++song)
        {
            // Song numbers run on through the loops of the programme; with six songs, song 7 is
            // the one at index 1 on its second pass.
            const size_t index = static_cast<size_t>(song % songs().size());
            const std::string title = songs()[index].streamTitle();
            const SongHeld a = songHeld(orvane, *live, index, title, songs().size());
            const SongHeld b = songHeld(ripperOnes, *live, index, title, songs().size());
            const SongHeld c = songHeld(exactOnes, *live, index, title, songs().size());
            ++songsIn;
            orvaneWhole += a.whole ? 1 : 0;
            ripperWhole += b.whole ? 1 : 0;
            exactWhole += c.whole ? 1 : 0;
            lines += "    song " + std::to_string(song) + " '" + title + "': Orvane " + heldText(a) + "; streamripper " +
                     heldText(b) + "; --xs-none " + heldText(c) + "\n";
        }
        std::cout << "[ figures  ] " << label << ": songs begun after " << figure(from / kBytesPerSecond)
                  << " s of the stream and ended by " << figure(to / kBytesPerSecond) << " s: Orvane whole and kept "
                  << orvaneWhole << "/" << songsIn << ", streamripper whole in its complete folder " << ripperWhole
                  << "/" << songsIn << " (--xs-none " << exactWhole << "/" << songsIn << ")\n"
                  << lines << "  Orvane's tracks:\n"
                  << describe(orvane) << ripperFiles();
    }

    static std::string heldText(const SongHeld& held)
    {
        // Must come first: without a track the piece pointer is null, and the text below reads
        // through it.
        if (!held.found)
            return "no track with its title";
        return std::string(held.whole ? "whole" : "NOT whole") + " (start " + figure(held.startError) + " s, end " +
               figure(held.endError) + " s" + (held.piece->partial ? ", partial" : "") +
               (held.piece->removed ? ", removed" : "") + (held.piece->holed ? ", holed" : "") + ")";
    }

    static int metadataBlocks(const std::vector<Piece>& pieces)
    {
        int blocks = 0;
        for (const Piece& piece : pieces)
            blocks += piece.metadataBlocks;
        return blocks;
    }

    // Accepts from a time on, as seconds after it, Orvane's marked: its connected event follows at once.
    std::string acceptsAfter(SteadyTime from) const
    {
        std::string text;
        for (const SteadyTime at : live->acceptTimes())
            if (at >= from)
                text += (text.empty() ? "" : ", ") + figure(Seconds(at - from).count()) + (isOrvanes(at) ? " (O)" : " (s)");
        return text.empty() ? "none" : text;
    }
    // The last accept before each of Orvane's connected events is its own.
    bool isOrvanes(SteadyTime accepted) const
    {
        // The accept times must be ascending for the search below, which finds the first accept
        // later than the event; the one before it is taken as Orvane's. The comparison is exact,
        // so the time passed in has to be one of the station's own accept times.
        const auto accepts = live->acceptTimes();
        for (const SteadyTime connected : log.connectedAt)
        {
            const auto after = std::upper_bound(accepts.begin(), accepts.end(), connected);
            // When the event precedes every accept there is no earlier one to step back to.
            if (after != accepts.begin() && *std::prev(after) == accepted)
                return true;
        }
        return false;
    }
    // Seconds from a time to the first connection of streamripper's accepted after it; negative for none.
    double ripperConnectedAfter(SteadyTime from) const
    {
        // Both streamripper processes count here, whichever connects first, as an accept does not
        // tell them apart.
        for (const SteadyTime at : live->acceptTimes())
            if (at >= from && !isOrvanes(at))
                return Seconds(at - from).count();
        return -1.0;
    }

    // Optional so that the storage is made only when the probe really runs, and can be taken down
    // at a chosen point in TearDown().
    std::optional<test::RecorderStorage> storage;
    File previousDatabase;
    test::HttpTestEnvironment environment;
    // Declared ahead of the station, the watch and the child processes: members are destroyed in
    // reverse order, so the folder outlives those that use files in it.
    test::TempDir fixtures;
    std::vector<test::LiveSong> madeSongs;
    std::unique_ptr<test::LiveIcyStation> live;
    // Kept from the options for positionAt(), which turns real time into the station's.
    double speed = 1.0;
    SteadyTime startedAt;
    uint64_t startedPosition = 0;
    fs::path rippers;
    fs::path ripped;
    fs::path rippedExact;
    std::unique_ptr<WriteWatch> watch;
    test::NoticeQueue notices;
    TimedFeedLog log;
    ReferenceCountedObjectPtr<LogProvider> eventLog;
    ReferenceCountedObjectPtr<LoggingLibrary> library = new LoggingLibrary();
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    ReferenceCountedObjectPtr<TrackList> list;
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed;
    std::unique_ptr<test::ChildProcess> ripper;
    std::unique_ptr<test::ChildProcess> exactRipper;
};

struct OutageCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Real seconds: at double speed a 2 s outage passes over 4 s of the programme.
    int seconds;
    Close how;
};

class OutageProbe : public ReconnectProbe, public ::testing::WithParamInterface<OutageCase>
{
};

} // namespace

// The station goes away a second of its time before a song ends and comes back; every song that begins
// after its return should be one whole track.
TEST_P(OutageProbe, WritingAgainAfterTheReturnAndTheSongsKeptWhole)
{
    const OutageCase outage = GetParam();
    test::LiveIcyOptions options;
    options.speed = 2.0;
    startAll(options);
    // 320000 - 16000 = 304000 bytes, 19 s into the stream and one second before song 1 ends.
    ASSERT_TRUE(waitForPosition(2 * kSongBytes - static_cast<uint64_t>(kBytesPerSecond)));
    const auto down = now();
    live->outage(std::chrono::seconds(outage.seconds), outage.how);
    // Comparing with the time noted just before the outage makes sure it is this return that is
    // seen. The limit is the outage itself and 10 s to spare.
    ASSERT_TRUE(waitUntil([&] { return live->backAt() > down; }, outage.seconds + 10));
    const SteadyTime back = live->backAt();
    const uint64_t backPosition = positionAt(back);
    // Three songs and 3 s more leave at least two complete songs after the return, wherever in a
    // song it falls. After the 2 s outage the station is back near 23 s, so songs 3 and 4 lie
    // within the reported span.
    ASSERT_TRUE(waitForPosition(backPosition + 3 * kSongBytes + static_cast<uint64_t>(3 * kBytesPerSecond)));
    waitFor(1.0);
    // Read before end(), so that bytes written while the recorders are being stopped cannot pass
    // for writing again.
    const double orvaneAgain = watch->writingAgainAfter(back, false);
    const double ripperWroteAgain = watch->writingAgainAfter(back, true);
    const double ripperAgain = ripperConnectedAfter(back);
    double connectedAgain = -1.0;
    for (const SteadyTime at : log.connectedAt)
        if (at > back)
        {
            connectedAgain = Seconds(at - back).count();
            break;
        }
    // Also taken before stopping, so that the song cut short by the stop is not expected to be
    // whole.
    const uint64_t stopPosition = live->livePosition();
    const std::string accepts = acceptsAfter(back);
    end();
    std::cout << "[ figures  ] outage " << outage.name << ": after the station was back: connected again Orvane "
              << figure(connectedAgain) << " s, streamripper " << figure(ripperAgain) << " s; first bytes on disk Orvane "
              << figure(orvaneAgain) << " s, streamripper " << figure(ripperWroteAgain)
              << " s; connections accepted after the return at " << accepts << " s; reconnecting events "
              << log.count("reconnecting") << "\n";
    reportSongs(std::string("outage ") + outage.name, backPosition, stopPosition);
}

INSTANTIATE_TEST_SUITE_P(Outages, OutageProbe,
                         ::testing::Values(OutageCase { "Fin2s", 2, Close::Fin }, OutageCase { "Reset2s", 2, Close::Reset },
                                           OutageCase { "Fin30s", 30, Close::Fin }),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2 s outage timed so that the next song begins a moment after the first byte of Orvane's new connection
// (its burst reaches back 2 s): that song began after the connection did and should be whole and kept.
class SongStartAfterReconnectProbe : public ReconnectProbe, public ::testing::WithParamInterface<double>
{
};

TEST_P(SongStartAfterReconnectProbe, TheSongIsWholeAndKept)
{
    // Measured above: Orvane connects again about 1.1 s after a 2 s outage ends.
    constexpr double reconnectSeconds = 3.1;
    const double lead = GetParam();
    test::LiveIcyOptions options;
    options.speed = 2.0;
    startAll(options);
    const double songStart = 3 * kSongSeconds;
    // The connection is expected 3.1 s after the outage begins, 6.2 s of the stream at 2x, and its
    // burst starts 2 s earlier, so the first byte lies 4.2 s after the outage's start. For a lead
    // of 0.1 s that gives 30 - 0.1 - 4.2 = 25.7 s.
    const double downAt = songStart - lead - (reconnectSeconds * options.speed - options.burstSeconds);
    ASSERT_TRUE(waitForPosition(static_cast<uint64_t>(downAt * kBytesPerSecond)));
    const auto down = now();
    live->outage(std::chrono::seconds(2), Close::Fin);
    // The first connected event is the one from startAll(); the second is the reconnection.
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 2; }, 20));
    SteadyTime accepted;
    for (const SteadyTime at : live->acceptTimes())
        if (at > down && isOrvanes(at))
            accepted = at;
    // Worked out from when the connection was really accepted, as the reconnection delay varies.
    // The printed figure can therefore differ from the lead asked for.
    const double firstByte =
        static_cast<double>(positionAt(accepted)) / kBytesPerSecond - options.burstSeconds;
    // 51 s of the stream: song 3 ends at 40 s, so a whole song more is played and the recorder has
    // seen the next title change before it is stopped.
    ASSERT_TRUE(waitForPosition(5 * kSongBytes + static_cast<uint64_t>(kBytesPerSecond)));
    end();
    const SongHeld held = songHeld(orvanePieces(), *live, 3, songs()[3].streamTitle(), songs().size());
    const SongHeld ripperHeld = songHeld(ripperPieces(), *live, 3, songs()[3].streamTitle(), songs().size());
    const SongHeld exactHeld = songHeld(ripperPieces(true), *live, 3, songs()[3].streamTitle(), songs().size());
    std::cout << "[ figures  ] song 3 begins " << figure(songStart - firstByte)
              << " s after the first byte of Orvane's new connection: Orvane " << heldText(held) << "; streamripper "
              << heldText(ripperHeld) << "; --xs-none " << heldText(exactHeld) << "\n  Orvane's tracks:\n"
              << describe(orvanePieces());
}

// Seconds of the stream. They move the start of the outage from 25.7 s down to 23.3 s, within song
// 2 each time.
INSTANTIATE_TEST_SUITE_P(Leads, SongStartAfterReconnectProbe, ::testing::Values(0.1, 0.3, 0.6, 1.0, 1.5, 2.5));

// One title for 13 minutes of the station's time, played ten times as fast.
TEST_F(ReconnectProbe, AFixedTitleSession)
{
    test::LiveIcyOptions options;
    options.speed = 10.0;
    options.fixedTitle = "Radio X - Live";
    startAll(options);
    // 780 s of the stream take about 78 s at this speed, hence a limit of 200 s in place of the
    // default 120.
    ASSERT_TRUE(waitForPosition(static_cast<uint64_t>(13 * 60 * kBytesPerSecond), 200));
    end();
    const auto orvane = orvanePieces();
    const auto ripperOnes = ripperPieces();
    std::cout << "[ figures  ] fixed title, 13 min at 10x: Orvane " << orvane.size() << " tracks, streamripper "
              << ripperOnes.size() << " files\n  Orvane's tracks:\n"
              << describe(orvane) << ripperFiles();
}

// Every connection's blocks come 700 bytes late from half a second on.
TEST_F(ReconnectProbe, AShiftedMetadataInterval)
{
    test::LiveIcyOptions options;
    options.speed = 3.0;
    startAll(options);
    waitFor(0.5);
    // Counted before the shift, so that the three first connections are not taken for reactions to
    // it.
    const size_t acceptsBefore = live->acceptTimes().size();
    live->shiftMetaint(700);
    const uint64_t shiftedAt = live->livePosition();
    // Not asserted, because not reconnecting is a result too. After 20 s the case goes on from
    // wherever the stream is then.
    waitUntil([&] { return log.count("connected") >= 2; }, 20);
    const uint64_t reconnectedAt = live->livePosition();
    ASSERT_TRUE(waitForPosition(reconnectedAt + 4 * kSongBytes));
    const size_t acceptsAfterShift = live->acceptTimes().size() - acceptsBefore;
    const uint64_t stopPosition = live->livePosition();
    // Asked before end(), which stops the process and would make the answer meaningless.
    const bool ripperRunning = ripper->running();
    end();
    std::cout << "[ figures  ] shifted interval at " << figure(shiftedAt / kBytesPerSecond) << " s: Orvane connected "
              << log.count("connected") << " times; connections accepted after the shift " << acceptsAfterShift
              << "; title blocks in the audio: Orvane " << metadataBlocks(orvanePieces()) << ", streamripper "
              << metadataBlocks(ripperPieces()) << " (--xs-none " << metadataBlocks(ripperPieces(true))
              << "); streamripper " << (ripperRunning ? "still running" : "ended") << ", its output (tail):\n"
              << ripperTail() << "\n";
    reportSongs("shifted interval", reconnectedAt, stopPosition);
}

// A 3 s stall two seconds into the second song, a 10 s one two seconds into the fourth: the audio the station
// plays meanwhile is missed, so the tracks that hold the hole are not whole.
TEST_F(ReconnectProbe, StallsOfThreeAndTenSeconds)
{
    startAll({});
    // 160000 + 32000 = 192000 bytes, 12 s into the stream.
    ASSERT_TRUE(waitForPosition(kSongBytes + static_cast<uint64_t>(2 * kBytesPerSecond)));
    const size_t accepts = live->acceptTimes().size();
    live->stall(std::chrono::seconds(3));
    // The stall and 2 s more, to catch connections opened just after it.
    waitFor(5.0);
    const size_t acceptsAfterShort = live->acceptTimes().size() - accepts;
    const size_t closesAfterShort = live->clientCloseTimes().size();
    // 480000 + 32000 = 512000 bytes, 32 s into the stream, which leaves the third song between the
    // two stalls undisturbed.
    ASSERT_TRUE(waitForPosition(3 * kSongBytes + static_cast<uint64_t>(2 * kBytesPerSecond)));
    const auto longStall = now();
    live->stall(std::chrono::seconds(10));
    // The 10 s stall and 4 s for what follows it. Closes and accepts are both given in seconds
    // from its beginning, so the two lists can be read side by side.
    waitFor(14.0);
    std::string closes;
    for (const SteadyTime at : live->clientCloseTimes())
        if (at > longStall)
            closes += (closes.empty() ? "" : ", ") + figure(Seconds(at - longStall).count());
    const std::string acceptsLong = acceptsAfter(longStall);
    // One second past the end of the sixth song, so the song after the long stall is played out as
    // well.
    ASSERT_TRUE(waitForPosition(6 * kSongBytes + static_cast<uint64_t>(1 * kBytesPerSecond)));
    end();
    std::cout << "[ figures  ] 3 s stall at 12 s of the stream: connections accepted during and after it "
              << acceptsAfterShort << ", connections closed " << closesAfterShort << "\n"
              << "[ figures  ] 10 s stall at 32 s of the stream: clients closed at " << closes << " s, accepted at "
              << acceptsLong << " s after it began\n  Orvane's tracks:\n"
              << describe(orvanePieces()) << ripperFiles();
}

// The media folder's volume fills 0.5 s into the recording and has room again 3 s after Orvane said so.
TEST_F(ReconnectProbe, AFullDisk)
{
    // Mounted over the storage folder before anything is recorded, so that Orvane's files and
    // those of both streamrippers land on the 8 MiB volume.
    test::SmallFileSystem disk(storage->folder(), 8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << ")";
    test::LiveIcyOptions options;
    options.speed = 2.0;
    startAll(options, storage->folder() / "rippers");
    waitFor(0.5);
    const auto filled = now();
    ASSERT_TRUE(disk.fill());
    // Kept as a result and not asserted: if no report comes within 20 s the figures say "never".
    const bool said = waitUntil([&] { return library->count("reportRecordingWriteFailed") >= 1; }, 20);
    const double saidAfter = Seconds(now() - filled).count();
    waitFor(3.0);
    // Counted while the disk is still full, to show how often the failure is reported when nothing
    // has changed.
    const size_t reports = library->count("reportRecordingWriteFailed");
    disk.empty();
    // Noted after the room is back, so the delays below do not include the time it took to free
    // it.
    const auto room = now();
    waitFor(15.0);
    const double orvaneAgain = watch->writingAgainAfter(room, false);
    const double ripperAgain = watch->writingAgainAfter(room, true);
    end();
    // Stopped ahead of reading its database. TearDown() stops it again, so a second stop has to be
    // harmless.
    eventLog->stop();
    std::string messages;
    for (const std::string& message : logMessagesIn(fixtures / "Log.db"))
        messages += "    " + message + "\n";
    const auto orvane = orvanePieces();
    int unindexed = 0;
    for (const Piece& piece : orvane)
        unindexed += piece.indexed ? 0 : 1;
    std::cout << "[ figures  ] full disk: Orvane said it " << (said ? "after " + figure(saidAfter) + " s" : "never")
              << " (" << reports << " reports before the room came back); writing again after the room came back: "
              << "Orvane " << figure(orvaneAgain) << " s, streamripper " << figure(ripperAgain) << " s; "
              << "Orvane's finished tracks without an index " << unindexed << "/" << orvane.size()
              << "\n  the event log:\n"
              << messages << "  Orvane's tracks:\n"
              << describe(orvane) << ripperFiles() << "  streamripper's output (tail):\n"
              << ripperTail() << "\n  streamripper --xs-none's output (tail):\n"
              << ripperTail(true) << "\n";
}

// The station says icy-br 8 on its 128 kbit/s stream.
TEST_F(ReconnectProbe, AFalseAnnouncedBitRate)
{
    // Capturing begins before the recorder starts, as the warnings looked for may come as soon as
    // it connects.
    test::TraceCapture trace(CTracer::WARNING);
    test::LiveIcyOptions options;
    options.speed = 2.0;
    // A sixteenth of the real rate, so anything sized in seconds by the announced figure holds a
    // sixteenth of the bytes it should.
    options.announcedBitRate = 8;
    startAll(options);
    // 53 s of the stream. Reporting from the second song on takes in songs 1 to 4; song 0 is left
    // out because the recorders join during it.
    ASSERT_TRUE(waitForPosition(5 * kSongBytes + static_cast<uint64_t>(3 * kBytesPerSecond)));
    const uint64_t stopPosition = live->livePosition();
    end();
    std::string sizing;
    std::istringstream lines(trace.text());
    for (std::string line; std::getline(lines, line);)
        if (line.find("Announced bit rate") != std::string::npos || line.find("No metadata") != std::string::npos)
            sizing += "    " + line + "\n";
    std::cout << "[ figures  ] icy-br 8: the trace says\n" << sizing;
    reportSongs("icy-br 8 on 128 kbit/s", kSongBytes, stopPosition);
}

namespace
{
// The stream manager of the program with its event log, on the real clock: a station that never comes back.
class NeverReturningProbe : public test::StreamManagerTest
{
protected:
    void SetUp() override
    {
        if (const std::string reason = probeSkipReason(); !reason.empty())
            GTEST_SKIP() << reason;
        // The fixture's manager sleeps on a manual clock; this one waits as the program does.
        manager->stop();
        manager->removeListener(&recorder);
        notices.synchronize();
        manager = new StreamManagerImpl(gui, mixer, *logProvider, *reachability, *environment, Clock::system());
        manager->setLibrary(library.get());
        manager->setTransport(transport.get());
        // Added before the start, so that the recorder hears of the new manager's events from the
        // first.
        manager->addListener(&recorder, notices);
        manager->start(false);
        barrier();
    }
};
} // namespace

TEST_F(NeverReturningProbe, LogRowsOfAStationThatNeverComesBack)
{
    test::TempDir folder;
    test::LiveIcyOptions options;
    // Two songs are enough here, as nothing is placed in the programme; the case counts log rows
    // and output.
    options.songs = test::makeLiveSongs(folder / "songs", 2, kSongSeconds);
    test::LiveIcyStation live(options);
    live.start();
    const auto radio = station("Live Radio");
    std::vector<RadioStream> streams(1);
    streams[0].Url(live.url());
    radio->Streams(streams);
    add(radio);
    test::ChildProcess ripper(ripperArguments(live.url(), folder / "ripped"), folder / "ripper.log");
    // One accept is the manager's and one streamripper's; there is no exact streamripper in this
    // case.
    ASSERT_TRUE(notices.waitUntil([&] { return live.acceptTimes().size() >= 2; }, std::chrono::seconds(30)));
    // Lets the rows and output of the first connection arrive, so that they are counted before the
    // outage and not in it.
    notices.waitUntil([] { return false; }, std::chrono::seconds(3));
    const size_t rowsBefore = logMessages().size();
    const size_t ripperBefore = ripper.log().size();
    live.goDown(Close::Reset);
    // When each row came: a linear scale of a short run would count the outage's first rows every time.
    const char* wanted = std::getenv("OC_RECONNECT_PROBE_SECONDS");
    // A value that is not a number reads as 0 and is raised to 10 s; without the variable the
    // outage is watched for 150 s.
    const int seconds = wanted != nullptr ? std::max(10, std::atoi(wanted)) : 150;
    std::string arrivals;
    size_t seen = rowsBefore;
    for (int elapsed = 5; elapsed <= seconds; elapsed += 5)
    {
        notices.waitUntil([] { return false; }, std::chrono::seconds(5));
        const size_t rowsNow = logMessages().size();
        // Adds just the steps that brought new rows, as in "3 by 5 s, 1 by 45 s", so the gaps show
        // whether the rows thin out as the outage goes on.
        if (rowsNow != seen)
            arrivals += (arrivals.empty() ? "" : ", ") + std::to_string(rowsNow - seen) + " by " +
                        std::to_string(elapsed) + " s";
        seen = rowsNow;
    }
    // The rows, the station's state and streamripper's state are all read before the two are
    // stopped, since stopping could change each of them.
    const std::vector<std::string> messages = logMessages();
    const Entry entry = lastEntryOf(radio.get());
    const std::string ripperLog = ripper.log();
    const bool ripperRunning = ripper.running();
    ripper.stop();
    manager->stop();

    std::string rows;
    for (size_t i = rowsBefore; i < messages.size(); ++i)
        rows += "    " + messages[i] + "\n";
    // Cut to the log's size because substr() throws when it is asked to start beyond the end.
    const std::string ripperOutage = ripperLog.substr(std::min(ripperBefore, ripperLog.size()));
    int ripperLines = 0;
    // Carriage returns count as well, because a progress line redrawn in place ends in one and not
    // in a newline.
    for (const char c : ripperOutage)
        ripperLines += c == '\n' || c == '\r' ? 1 : 0;
    const size_t rowsInOutage = messages.size() - rowsBefore;
    // Multiplied before dividing, to lose less to whole numbers: 5 rows in 150 s are 5 * 3600 /
    // 150 = 120 an hour.
    std::cout << "[ figures  ] never back: " << rowsInOutage << " log rows in " << seconds << " s ("
              << rowsInOutage * 3600 / seconds << " an hour at that rate; they came " << arrivals << "); shown "
              << (entry.reconnecting ? "reconnecting" : "not reconnecting") << " with '" << entry.streamingTitle
              << "'; streamripper " << (ripperRunning ? "still running" : "ended") << ", " << ripperLines
              << " output lines in the outage\n"
              << rows << "  streamripper's output in the outage (tail):\n"
              << ripperOutage.substr(ripperOutage.size() > 600 ? ripperOutage.size() - 600 : 0) << "\n";
}

} // namespace oc::test::reconnect
