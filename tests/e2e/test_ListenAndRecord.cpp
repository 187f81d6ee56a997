#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>

// A station of the directory heard and recorded through the hover buttons of its card, as a new user works
// it: the sound is read from the virtual output's capture, the recordings from the library file and the
// storage folder. Each step saves a screenshot ("e2e-<step>.png").

namespace oc::test
{
namespace
{

using ListenClock = std::chrono::steady_clock;

constexpr double listenToneHz = 880.0;
// -30 dBFS, and what counts as silence.
constexpr double listenAudibleLevel = 0.0316;
constexpr double listenSilentLevel = 0.001;

// The songs' loop: 19 s of tone, then 1 s of silence, where a cut between two songs belongs.
constexpr double listenSongLoopSeconds = 20.0;
constexpr double listenSongSilenceSeconds = 1.0;

double listenLevel(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// A steady tone's frequency from its upward zero crossings, at the virtual output's usual rate.
double listenToneFrequency(const std::vector<float>& samples)
{
    // From the periods between upward zero crossings near their median: a loaded machine's output may drop
    // out for a moment, and a gap counted into a plain crossing rate would read as a lower tone.
    std::vector<size_t> periods;
    size_t last = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            if (last != 0)
                periods.push_back(i - last);
            last = i;
        }
    if (periods.empty())
        return 0.0;
    std::vector<size_t> sorted = periods;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = static_cast<double>(sorted[sorted.size() / 2]);
    // The mean of the periods near the median keeps the fraction of a sample that the median alone rounds off.
    double sum = 0.0;
    int count = 0;
    for (const size_t period : periods)
        if (std::abs(static_cast<double>(period) - median) <= 0.25 * median)
        {
            sum += static_cast<double>(period);
            ++count;
        }
    return 44100.0 * count / sum;
}

// Every row of the query, its columns joined by '|'.
std::vector<std::string> listenRows(const std::filesystem::path& file, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                {
                    const auto* text = sqlite3_column_text(statement, c);
                    row += (c > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(row);
            }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// A recorded track as the library file holds it.
struct ListenRecordedTrack
{
    std::string artist;
    std::string title;
    std::string filename;
    long long inSample = 0;
    long long outSample = 0;
    long long lengthInFrames = 0;
    int sampleRate = 0;
    bool partial = false;

    double seconds() const { return sampleRate > 0 ? static_cast<double>(outSample - inSample) / sampleRate : 0.0; }
    std::string row() const
    {
        return artist + " - " + title + " " + filename + " in " + std::to_string(inSample) + " out "
               + std::to_string(outSample) + " of " + std::to_string(lengthInFrames) + " at " + std::to_string(sampleRate)
               + (partial ? " partial" : "");
    }
};

std::vector<ListenRecordedTrack> listenRecordedTracks(const std::filesystem::path& database)
{
    std::vector<ListenRecordedTrack> tracks;
    for (const auto& row : listenRows(database, "SELECT IFNULL(A.Name, ''), T.Title, TM.Filename, IFNULL(TM.InSample, 0), "
                                                "IFNULL(TM.OutSample, 0), IFNULL(TM.LengthInFrames, 0), "
                                                "IFNULL(TM.SampleRate, 0), IFNULL(TM.Partial, 0) FROM TrackMedia TM "
                                                "JOIN Track T ON T.TrackID = TM.TrackID "
                                                "LEFT JOIN Artist A ON A.ArtistID = T.ArtistID ORDER BY TM.TrackMediaID"))
    {
        const juce::StringArray columns = juce::StringArray::fromTokens(juce::String(row), "|", "");
        if (columns.size() != 8)
            continue;
        ListenRecordedTrack track;
        track.artist = columns[0].toStdString();
        track.title = columns[1].toStdString();
        track.filename = columns[2].toStdString();
        track.inSample = columns[3].getLargeIntValue();
        track.outSample = columns[4].getLargeIntValue();
        track.lengthInFrames = columns[5].getLargeIntValue();
        track.sampleRate = columns[6].getIntValue();
        track.partial = columns[7].getIntValue() != 0;
        tracks.push_back(track);
    }
    return tracks;
}

const ListenRecordedTrack* listenTrackTitled(const std::vector<ListenRecordedTrack>& tracks, const std::string& title)
{
    for (const auto& track : tracks)
        if (track.title == title)
            return &track;
    return nullptr;
}

size_t listenTracksTitled(const std::vector<ListenRecordedTrack>& tracks, const std::string& title)
{
    return static_cast<size_t>(
        std::count_if(tracks.begin(), tracks.end(), [&](const ListenRecordedTrack& t) { return t.title == title; }));
}

class ListenAndRecord : public ::testing::Test
{
protected:
    // The main window at its first size of 1280 x 800 shows the directory's one station as the first card;
    // hovering its logo lays Play, Record, Favorite and More over it, two by two.
    static constexpr int cardLogoX = 375, cardLogoY = 212;
    static constexpr int playX = 317, recordX = 433, overlayTopRowY = 175;

    void SetUp() override { session.captureSound(); }

    std::filesystem::path makeFixture(const std::string& name, const std::string& source)
    {
        const auto file = session.home().home() / name;
        ffmpeg({ "-f", "lavfi", "-i", source, "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                 "-id3v2_version", "0", file.string() });
        return file;
    }

    // The pointer rests on the card's logo until its buttons have faded in, then clicks one of them.
    static bool clickCardButton(unsigned long window, int x, int y)
    {
        // Off the card first, so that the pointer enters it anew and its buttons show again on a later try
        // (a closed menu leaves them hidden under a pointer that has not moved).
        if (!xdotool({ "mousemove", "--window", std::to_string(window), "5", "5" }))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!xdotool({ "mousemove", "--window", std::to_string(window), std::to_string(cardLogoX),
                       std::to_string(cardLogoY) }))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return OrvaneSession::click(window, x, y);
    }

    // The card's Play, and the tone heard. A click that a loaded machine did not take yet (the card laid out
    // anew under a pointer that has not moved) leaves the now-playing column away: only then it is repeated,
    // as Play on a playing station would stop it.
    bool playFromCard(unsigned long window, size_t since)
    {
        const juce::Rectangle<int> nowPlayingTitle { 940, 100, 300, 40 };
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!clickCardButton(window, playX, overlayTopRowY))
                return false;
            if (waitUntil([&] { return audibleToneSince(since); }, OrvaneSession::stepTimeoutMs / 3))
                return true;
            if (areaHasInk(session.screenshot(window, "card-play"), nowPlayingTitle))
                return waitUntil([&] { return audibleToneSince(since); }, OrvaneSession::stepTimeoutMs);
        }
        std::printf("[ card-play ] three clicks on Play and no now-playing column\n");
        return false;
    }

    // The card's record menu, then its item reached from the keyboard ("Down" once: the first item,
    // "Record and split"; "Up" once: the last, "Stop recording").
    bool chooseRecordItem(unsigned long window, const char* key, const std::string& step)
    {
        if (!clickCardButton(window, recordX, overlayTopRowY))
            return false;
        // Time for the menu to open on a loaded machine before its key arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        XWindows::pressKey(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.screenshot(window, step);
        XWindows::pressKey("Return");
        // A loaded machine may let the Return go by: it is pressed again while the menu still shows its row.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (!menuRowHighlighted(session.screenshot(window, step + "-after")))
                break;
            XWindows::pressKey("Return");
        }
        return true;
    }

    // The record menu (beside the card, x 377 to 664) shows a highlighted row in the theme's green.
    static bool menuRowHighlighted(const juce::Image& picture)
    {
        for (int y = 216; y < 350; ++y)
        {
            const juce::Colour pixel = picture.getPixelAt(640, y);
            if (pixel.getGreen() > pixel.getRed() + 60)
                return true;
        }
        return false;
    }

    // The last half second, all of it written after the given frame, is the fixture's tone.
    bool audibleToneSince(size_t frame)
    {
        if (session.capturedFrames() < frame + 22050)
            return false;
        const auto sound = session.capturedSound(0.5);
        const double frequency = listenToneFrequency(sound);
        return sound.size() > 20000 && listenLevel(sound) > listenAudibleLevel
               && std::abs(frequency - listenToneHz) < listenToneHz * 0.12;
    }

    // Silent: the half second written after the given frame is silence, or nothing has been written for a
    // second (an output with nothing to play lets its device sleep). Called over and over by a wait.
    bool silentSince(size_t frame)
    {
        const size_t written = session.capturedFrames();
        const auto now = ListenClock::now();
        if (written != lastWrittenFrames)
        {
            lastWrittenFrames = written;
            lastWriting = now;
        }
        if (written > frame + 22050 && listenLevel(session.capturedSound(0.5)) < listenSilentLevel)
            return true;
        return written >= frame && now - lastWriting > std::chrono::seconds(1);
    }

    void quitWithCtrlQ(ChildProcess& program, unsigned long window)
    {
        ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(program, window)) << program.log();
        EXPECT_EQ(program.exitStatus(), std::optional<int>(0)) << program.log();
    }

    // No row names a media file that is not there.
    void expectEveryMediaFileThere()
    {
        for (const auto& track : listenRecordedTracks(session.database()))
            EXPECT_TRUE(std::filesystem::exists(session.storageFolder() / track.filename)) << track.row();
        // A recording's file lies in the storage folder's "medias".
        for (const auto& track : listenRecordedTracks(session.database()))
            EXPECT_EQ(std::filesystem::path(track.filename).parent_path(), "medias")
                << track.row();
    }

    // The songs' mount, its source started now with the opening title; the times are those of the source.
    void startSongs(IcecastServer& icecast)
    {
        const auto songs = makeFixture("songs.mp3", "sine=frequency=880:sample_rate=44100:duration=19,apad=pad_dur=1");
        sourceStarted = ListenClock::now();
        icecast.startSource("/songs", songs, { "Song Radio", "Test", "" });
        icecast.setTitle("/songs", "Opening Act - Warm Up");
    }

    // The middle of the first of the songs' silences that is at least `ahead` from now.
    ListenClock::time_point nextSilenceAfter(std::chrono::milliseconds ahead) const
    {
        const auto at = [this](int loop)
        {
            return sourceStarted + std::chrono::milliseconds(static_cast<long long>(
                       ((loop + 1) * listenSongLoopSeconds - listenSongSilenceSeconds / 2) * 1000.0));
        };
        int loop = 0;
        while (at(loop) < ListenClock::now() + ahead)
            ++loop;
        return at(loop);
    }

    // "Record and split" from the card's menu, again while no recording has begun: once one has, the first
    // item is disabled and the same keys would choose another mode.
    bool startSplitRecording(unsigned long window)
    {
        const auto recordingBegan = [this]
        {
            std::error_code error;
            return std::filesystem::directory_iterator(session.storageFolder() / "medias", error)
                       != std::filesystem::directory_iterator()
                   || listenTrackTitled(listenRecordedTracks(session.database()), "Warm Up") != nullptr;
        };
        for (int attempt = 0; attempt < 3 && !recordingBegan(); ++attempt)
        {
            if (!chooseRecordItem(window, "Down", "record-menu"))
                return false;
            waitUntil(recordingBegan, OrvaneSession::stepTimeoutMs / 2);
        }
        return waitUntil([&] { return listenTrackTitled(listenRecordedTracks(session.database()), "Warm Up") != nullptr; },
                         OrvaneSession::stepTimeoutMs);
    }

    // The track's out point is stored once its song has been cut.
    bool trackFinished(const std::string& title)
    {
        const auto tracks = listenRecordedTracks(session.database());
        const ListenRecordedTrack* track = listenTrackTitled(tracks, title);
        return track != nullptr && track->outSample > 0;
    }

    void printTracks(const std::string& step)
    {
        for (const auto& track : listenRecordedTracks(session.database()))
            std::printf("[ %s ] %s\n", step.c_str(), track.row().c_str());
    }

    // A song recorded whole: named after its title, cut in the silences before and after it.
    void expectCompleteSong(const std::string& artist, const std::string& title)
    {
        SCOPED_TRACE(title);
        const auto tracks = listenRecordedTracks(session.database());
        ASSERT_EQ(listenTracksTitled(tracks, title), 1u);
        const ListenRecordedTrack& track = *listenTrackTitled(tracks, title);
        EXPECT_EQ(track.artist, artist);
        EXPECT_FALSE(track.partial) << track.row();
        EXPECT_GE(track.inSample, 0) << track.row();
        EXPECT_LT(track.inSample, track.outSample) << track.row();
        if (track.lengthInFrames > 0)
            EXPECT_LE(track.outSample, track.lengthInFrames) << track.row();
        EXPECT_NEAR(track.seconds(), listenSongLoopSeconds, 1.5) << track.row();
    }

    OrvaneSession session;
    ListenClock::time_point sourceStarted;
    size_t lastWrittenFrames = 0;
    ListenClock::time_point lastWriting = ListenClock::now();
};

TEST_F(ListenAndRecord, PlayOnAStationsCardIsHeardAndSpacePausesAndResumesIt)
{
    const auto tone = makeFixture("tone.mp3", "sine=frequency=880:sample_rate=44100:duration=10");
    IcecastServer icecast;
    icecast.startSource("/tone", tone, { "Tone Radio", "Test", "" });
    session.serveDirectory({ { 911, "Tone Radio", icecast.url("/tone") } });

    auto program = session.launch("listen");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "listen-directory"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));
    EXPECT_FALSE(audibleToneSince(0));

    const size_t clickedAt = session.capturedFrames();
    EXPECT_TRUE(playFromCard(*window, clickedAt))
        << "level " << listenLevel(session.capturedSound(0.5)) << ", " << listenToneFrequency(session.capturedSound(0.5))
        << " Hz\n"
        << program->log();
    session.screenshot(*window, "listen-playing");

    // The now-playing panel beside the page shows the title the mount sends, and the next one when it changes.
    const juce::Rectangle<int> shownTitle { 1030, 160, 240, 70 };
    icecast.setTitle("/tone", "Tone Artist - First Tone");
    juce::Image firstTitle;
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const juce::Image picture = session.screenshot(*window, "listen-title");
            if (!areaHasInk(picture, shownTitle))
                return false;
            firstTitle = picture.getClippedImage(shownTitle).createCopy();
            return true;
        },
        OrvaneSession::stepTimeoutMs));
    icecast.setTitle("/tone", "Tone Artist - Second Tone");
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const juce::Image now = session.screenshot(*window, "listen-title-changed").getClippedImage(shownTitle);
            if (!firstTitle.isValid() || !now.isValid() || !areaHasInk(now, now.getBounds()))
                return false;
            for (int y = 0; y < now.getHeight(); ++y)
                for (int x = 0; x < now.getWidth(); ++x)
                    if (now.getPixelAt(x, y) != firstTitle.getPixelAt(x, y))
                        return true;
            return false;
        },
        OrvaneSession::stepTimeoutMs));

    // Space pauses, in the window the user clicked last (the page title takes the click without acting).
    ASSERT_TRUE(OrvaneSession::click(*window, 60, 117));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t pressedAt = session.capturedFrames();
    ASSERT_TRUE(OrvaneSession::pressKeys("space"));
    EXPECT_TRUE(waitUntil([&] { return silentSince(pressedAt); }, OrvaneSession::stepTimeoutMs))
        << "level " << listenLevel(session.capturedSound(0.5));
    session.screenshot(*window, "listen-paused");

    // Space again resumes.
    pressedAt = session.capturedFrames();
    ASSERT_TRUE(OrvaneSession::pressKeys("space"));
    EXPECT_TRUE(waitUntil([&] { return audibleToneSince(pressedAt); },
                          OrvaneSession::stepTimeoutMs))
        << "level " << listenLevel(session.capturedSound(0.5));
    session.screenshot(*window, "listen-resumed");
    quitWithCtrlQ(*program, *window);
}

// With "Resume Playback On Startup" on, the station that played when the program was quit plays again after
// the restart without a click.
TEST_F(ListenAndRecord, TheStationPlayingAtQuitPlaysAgainAfterTheRestartWhenTheSettingsSaySo)
{
    const auto tone = makeFixture("tone.mp3", "sine=frequency=880:sample_rate=44100:duration=10");
    IcecastServer icecast;
    icecast.startSource("/tone", tone, { "Tone Radio", "Test", "" });
    session.serveDirectory({ { 914, "Tone Radio", icecast.url("/tone") } });
    session.presetSettings(
        []
        {
            Options::DidRunOnce(true);
            Options::ResumePlaybackOnStartup(true);
        });

    auto program = session.launch("resume-first");
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    // A window not painted yet is all black, which would pass for the card's dark logo.
    ASSERT_TRUE(session.waitUntilPainted(*window, "resume-start"));
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "resume-directory"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));
    ASSERT_TRUE(playFromCard(*window, 0)) << program->log();
    quitWithCtrlQ(*program, *window);
    EXPECT_FALSE(queryFirstText(session.database(), "SELECT IntValue FROM Property WHERE KeyName = 'CurrentTrackSourceID'")
                     .empty());

    const size_t before = session.capturedFrames();
    auto again = session.launch("resume-again");
    const auto restarted = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(restarted.has_value()) << again->log();
    EXPECT_TRUE(waitUntil([&] { return audibleToneSince(before); },
                          OrvaneSession::startTimeoutMs))
        << again->log();
    session.screenshot(*restarted, "resume-playing");
    quitWithCtrlQ(*again, *restarted);
}

TEST_F(ListenAndRecord, RecordAndSplitCutsTheSongsAtTheirTitlesAndStopsFromTheCard)
{
    // Songs of 20 s are shorter than the length a new library keeps: the user lowers it first.
    session.presetSettings([] { Options::RemoveShortMedias(false); });
    IcecastServer icecast;
    session.serveDirectory({ { 912, "Song Radio", icecast.url("/songs") } });
    auto program = session.launch("record");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    startSongs(icecast);
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "record-directory"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));

    ASSERT_TRUE(startSplitRecording(*window)) << program->log();
    session.screenshot(*window, "record-started");
    // The titles change in the songs' silences, where the recording must cut them.
    const auto firstChange = nextSilenceAfter(std::chrono::seconds(3));
    std::this_thread::sleep_until(firstChange);
    icecast.setTitle("/songs", "Artist A - Song A");
    std::this_thread::sleep_until(firstChange + std::chrono::milliseconds(static_cast<int>(listenSongLoopSeconds * 1000)));
    icecast.setTitle("/songs", "Artist B - Song B");
    EXPECT_TRUE(waitUntil([&] { return trackFinished("Song A"); }, OrvaneSession::startTimeoutMs)) << program->log();
    session.screenshot(*window, "record-split");
    printTracks("record-split");

    ASSERT_TRUE(chooseRecordItem(*window, "Up", "record-stop-menu"));
    // The song cut off by the stop is finished, kept or removed as the partial rule says.
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const auto tracks = listenRecordedTracks(session.database());
            const ListenRecordedTrack* last = listenTrackTitled(tracks, "Song B");
            return last == nullptr || last->outSample > 0;
        },
        OrvaneSession::stepTimeoutMs))
        << program->log();
    session.screenshot(*window, "record-stopped");
    printTracks("record-stopped");

    expectCompleteSong("Artist A", "Song A");
    for (const auto& track : listenRecordedTracks(session.database()))
        if (track.title != "Song A")
            EXPECT_TRUE(track.partial) << track.row();
    const auto stopped = listenRecordedTracks(session.database());
    ASSERT_NE(listenTrackTitled(stopped, "Song A"), nullptr);
    const std::string songAtStop = listenTrackTitled(stopped, "Song A")->row();
    quitWithCtrlQ(*program, *window);
    // The complete song stays as it was; the partial one may go once it no longer plays, as the rule says,
    // but its row and its file go together.
    const auto afterQuit = listenRecordedTracks(session.database());
    ASSERT_EQ(listenTracksTitled(afterQuit, "Song A"), 1u);
    EXPECT_EQ(listenTrackTitled(afterQuit, "Song A")->row(), songAtStop);
    for (const auto& track : afterQuit)
        if (track.title != "Song A")
            EXPECT_TRUE(track.partial) << track.row();
    expectEveryMediaFileThere();
}

// Killed in the middle of a song: after the restart the file is sound, the songs finished before the kill
// are as they were, the song being recorded is kept once as a partial one, and the song whose cut was still
// to come is cut in its silence.
TEST_F(ListenAndRecord, AKillWhileRecordingKeepsTheFinishedSongsAndTheInterruptedOneOnce)
{
    session.presetSettings(
        []
        {
            Options::DidRunOnce(true); // settings are stored when the program ends: a killed first run greets again
            Options::RemoveShortMedias(false);
            Options::RemovePartialMedias(false);
        });
    IcecastServer icecast;
    session.serveDirectory({ { 913, "Song Radio", icecast.url("/songs") } });
    auto program = session.launch("record-kill");
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "kill-start"));
    startSongs(icecast);
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "kill-directory"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));
    ASSERT_TRUE(startSplitRecording(*window)) << program->log();

    const auto firstChange = nextSilenceAfter(std::chrono::seconds(3));
    std::this_thread::sleep_until(firstChange);
    icecast.setTitle("/songs", "Artist A - Song A");
    const auto secondChange = firstChange + std::chrono::milliseconds(static_cast<int>(listenSongLoopSeconds * 1000));
    std::this_thread::sleep_until(secondChange);
    icecast.setTitle("/songs", "Artist B - Song B");
    EXPECT_TRUE(waitUntil([&] { return trackFinished("Warm Up"); }, OrvaneSession::stepTimeoutMs)) << program->log();
    ASSERT_TRUE(waitUntil([&] { return listenTrackTitled(listenRecordedTracks(session.database()), "Song B") != nullptr; },
                          OrvaneSession::stepTimeoutMs))
        << program->log();
    // Killed 8 s into the song, before the cut of the one before it was searched.
    std::this_thread::sleep_until(secondChange + std::chrono::seconds(8));
    session.screenshot(*window, "kill-recording");
    printTracks("before-kill");
    const auto before = listenRecordedTracks(session.database());
    const ListenRecordedTrack* warmUpBefore = listenTrackTitled(before, "Warm Up");
    ASSERT_NE(warmUpBefore, nullptr);
    const ListenRecordedTrack finishedBefore = *warmUpBefore;
    ASSERT_EQ(::kill(program->pid(), SIGKILL), 0);
    const auto killed = ListenClock::now();
    ASSERT_TRUE(program->waitUntilEnded(OrvaneSession::stepTimeoutMs));

    auto again = session.launch("record-after-kill");
    const auto restarted = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(restarted.has_value()) << again->log();
    EXPECT_TRUE(session.waitUntilPainted(*restarted, "kill-restarted"));
    EXPECT_TRUE(waitUntil([&] { return trackFinished("Song A") && trackFinished("Song B"); }, OrvaneSession::stepTimeoutMs))
        << again->log();
    printTracks("after-kill");
    EXPECT_EQ(queryFirstText(session.database(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryFirstText(session.eventLog(), "PRAGMA integrity_check"), "ok");

    const auto after = listenRecordedTracks(session.database());
    ASSERT_EQ(listenTracksTitled(after, "Warm Up"), 1u);
    EXPECT_EQ(listenTrackTitled(after, "Warm Up")->row(), finishedBefore.row());
    expectCompleteSong("Artist A", "Song A");
    ASSERT_EQ(listenTracksTitled(after, "Song B"), 1u);
    const ListenRecordedTrack& interrupted = *listenTrackTitled(after, "Song B");
    EXPECT_TRUE(interrupted.partial) << interrupted.row();
    EXPECT_EQ(interrupted.artist, "Artist B");
    // Everything up to 5 s before the kill is kept.
    const double recordedBeforeKill =
        std::chrono::duration<double>(killed - secondChange).count() - 5.0 - listenSongSilenceSeconds;
    EXPECT_GE(interrupted.seconds(), recordedBeforeKill) << interrupted.row();
    expectEveryMediaFileThere();
    session.screenshot(*restarted, "kill-after");
    quitWithCtrlQ(*again, *restarted);
}

// The mount's sound tells where in it one listens: second n of its minute is a tone of 300 + 20 n Hz.
int listenSecondOfMinute(const std::vector<float>& samples)
{
    return static_cast<int>(std::lround((listenToneFrequency(samples) - 300.0) / 20.0));
}

// Seconds from `from` to `to` within the mount's looped minute.
int listenSecondsBetween(int from, int to)
{
    return ((to - from) % 60 + 60) % 60;
}

// A station heard while "Record & split" records it: its track is still being written, and Alt+Left (the medium
// jump, 30 s) moves back that far in it, not to live.
TEST_F(ListenAndRecord, AltLeftOnATrackStillBeingRecordedGoesThirtySecondsBack)
{
    const auto minute = makeFixture("minute.mp3", "aevalsrc=exprs='0.5*sin(2*PI*(300+20*floor(t))*t)':s=44100:d=60");
    IcecastServer icecast;
    IcecastServer::SourceInfo info;
    info.name = "Minute Radio";
    info.readRate = 4.0;
    icecast.startSource("/minute", minute, info);
    session.serveDirectory({ { 913, "Minute Radio", icecast.url("/minute") } });
    auto program = session.launch("jump-back");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*window, "jump-directory"), { 330, 185, 90, 55 }); },
                          OrvaneSession::stepTimeoutMs));

    // "Record & split": the recording plays from its start while the mount sends four times as fast, so that
    // what is heard falls behind what is written; 35 s in, the track is still being written. How far in is read
    // off the tone itself: a loaded machine may start the sound late or pause it, which frames since the click
    // would count as heard.
    ASSERT_TRUE(chooseRecordItem(*window, "Down", "jump-record-menu"));
    ASSERT_TRUE(waitUntil([&] { return !listenRecordedTracks(session.database()).empty(); }, OrvaneSession::stepTimeoutMs))
        << program->log();
    ASSERT_TRUE(waitUntil([&] { return listenLevel(session.capturedSound(0.4)) > listenAudibleLevel; }, 60000))
        << program->log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int startHeard = listenSecondOfMinute(session.capturedSound(0.4));
    ASSERT_TRUE(waitUntil(
        [&]
        {
            const auto sound = session.capturedSound(0.4);
            // A reading far past 35 s is one that is off (it went round the minute), not time heard.
            const int heard = listenSecondsBetween(startHeard, listenSecondOfMinute(sound));
            return listenLevel(sound) > listenAudibleLevel && heard >= 35 && heard <= 50;
        },
        90000))
        << program->log();
    session.screenshot(*window, "jump-playing");

    const struct
    {
        const char* keys;
        int seconds;
    } jumps[] = { { "alt+Left", 30 } };
    for (const auto& jump : jumps)
    {
        SCOPED_TRACE(jump.keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const size_t before = session.capturedFrames();
        const int heardBefore = listenSecondOfMinute(session.capturedSound(0.4));
        ASSERT_TRUE(OrvaneSession::pressKeys(jump.keys));
        // The seek's fade-in is over, and a whole second of the new place heard.
        ASSERT_TRUE(waitUntil([&] { return session.capturedFrames() > before + 2 * 44100; }, OrvaneSession::stepTimeoutMs));
        const int heardAfter = listenSecondOfMinute(session.capturedSound(0.4));
        const int elapsed = static_cast<int>((session.capturedFrames() - before) / 44100);
        // Back by the jump, forward by what was heard since.
        const int moved = listenSecondsBetween(heardAfter, heardBefore + elapsed);
        RecordProperty(std::string("jump_") + std::to_string(jump.seconds) + "_moved_back", moved);
        std::printf("[ %s ] heard second %d, then %d %d s later: %d s back\n", jump.keys, heardBefore, heardAfter,
                    elapsed, moved);
        EXPECT_NEAR(moved, jump.seconds, 2) << program->log();
    }
    session.screenshot(*window, "jump-after");
    quitWithCtrlQ(*program, *window);
}

} // namespace
} // namespace oc::test
