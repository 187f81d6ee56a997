#include "oc_OrvaneSession.h"
#include "oc_SeededLibrary.h"

#include "app/oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ProgramOutput.h"

#include <gtest/gtest.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A user's own station with four finished recordings, worked from its page in the built program: the track
// table, playing and reordering, the track-information editor, removing, the trim editor and the export. The
// library is written before the start; every check reads "Orvane.db", the media and export folders and the
// window's picture ("e2e-library-<step>.png" in the build folder's "ui-snapshots").

namespace oc::test
{
namespace
{

const SeededStation libraryRunStation { "Seeded FM",
                                        "http://seeded.example/",
                                        { { "Ann Artist", "First Song", 30, 440, "Seeded Album", 2026, 3 },
                                          { "Ben Band", "Second Song", 30, 550 },
                                          { "Ann Artist", "Third Song", 30, 660 },
                                          { "Cat Choir", "Fourth Song", 30, 770 } } };

// Places in the main window at its size of 1280 x 800 (the virtual screen's), in the window's coordinates.
// The radio-stations screen's navigation column and its first result card: its name under its picture, a little
// higher while the now-playing column takes the right of the window. The name opens the station (the picture
// holds the card's own buttons under the pointer).
constexpr int myStationsX = 74, myStationsY = 223;
const juce::Rectangle<int> firstCardName { 268, 280, 60, 40 };
// The station page: its title, its buttons and the track table's rows, 30 pixels apart from y 348.
const juce::Rectangle<int> pageTitle { 350, 104, 200, 26 };
constexpr int moreButtonX = 607, buttonRowY = 269;
constexpr int exportAllTracksY = 320;
constexpr int tableFirstRowY = 348, tableRowHeight = 30;
// The now-playing column beside the page while something plays: its rows, 82 pixels apart from y 453.
constexpr int nowPlayingX = 1100, nowPlayingFirstRowY = 453, nowPlayingRowHeight = 82;
// The transport's elapsed time, left of its seek bar, whose line runs from x 972 to 1228 at y 268; its handle
// reaches above the line.
const juce::Rectangle<int> elapsedTime { 938, 262, 34, 14 };
constexpr int seekLineLeft = 972, seekLineWidth = 256, seekLineY = 268, seekHandleTopY = 263;
// The track call-out opens beside the row it was asked on; its items lie this far below the row.
constexpr int calloutItemX = 300, editTrackInfoBelowRow = 38, trimBelowRow = 68;
// The trim editor over the page: its whole-track view with the begin handle at its left, and Apply.
constexpr int trimOverviewY = 300, trimApplyX = 589, trimApplyY = 580;
const juce::Rectangle<int> trimTitle { 440, 228, 400, 22 };
// The export's closing summary over the page: its button row, below the table's four rows, and its OK.
const juce::Rectangle<int> exportSummaryButtons { 700, 468, 160, 24 };
constexpr int exportSummaryOkX = 890, exportSummaryOkY = 480;

int tableRowY(int row)
{
    return tableFirstRowY + row * tableRowHeight;
}

int nowPlayingRowY(int row)
{
    return nowPlayingFirstRowY + row * nowPlayingRowHeight;
}

// The text column of a table row (title, length and artist).
juce::Rectangle<int> tableRowText(int row)
{
    return { 10, tableRowY(row) - 8, 420, 16 };
}

// The highlight of a selected or playing row: the theme's green.
bool isHighlight(juce::Colour colour)
{
    return colour.getGreen() > colour.getRed() + 60 && colour.getGreen() > colour.getBlue() + 20;
}

// Where the seek bar's handle stands; empty when it is not drawn.
std::optional<int> seekHandleX(const juce::Image& picture)
{
    for (int x = seekLineLeft - 2; x < seekLineLeft + seekLineWidth + 2; ++x)
        if (picture.getPixelAt(x, seekHandleTopY).getBrightness() < 0.5f)
            return x;
    return std::nullopt;
}

// A table row shows a track: dark text, or light text on the highlight of a selected row.
bool tableRowShown(const juce::Image& picture, int row)
{
    return areaHasInk(picture, tableRowText(row)) || isHighlight(picture.getPixelAt(600, tableRowY(row) + 8));
}

bool libraryRunPause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
}

bool pointerTo(unsigned long window, int x, int y)
{
    return xdotool({ "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y) })
           && libraryRunPause(250);
}

bool rightClick(unsigned long window, int x, int y)
{
    return pointerTo(window, x, y) && xdotool({ "click", "3" });
}

bool doubleClick(unsigned long window, int x, int y)
{
    return pointerTo(window, x, y) && xdotool({ "click", "--repeat", "2", "--delay", "80", "1" });
}

// Presses at the start, moves there in small steps as a hand does, and lets go.
bool drag(unsigned long window, juce::Point<int> from, juce::Point<int> to)
{
    if (!pointerTo(window, from.x, from.y) || !xdotool({ "mousedown", "1" }))
        return false;
    constexpr int steps = 10;
    bool moved = true;
    for (int i = 1; i <= steps && moved; ++i)
    {
        libraryRunPause(60);
        const juce::Point<int> at = from + (to - from) * i / steps;
        moved = xdotool({ "mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y) });
    }
    libraryRunPause(300);
    return xdotool({ "mouseup", "1" }) && moved;
}

// The root mean square of the samples; -30 dBFS is 0.0316.
double libraryRunLevel(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// A steady tone's frequency from its upward zero crossings, at the virtual output's rate.
double libraryRunFrequency(const std::vector<float>& samples)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    return samples.empty() ? 0.0 : crossings * 44100.0 / static_cast<double>(samples.size());
}

std::string mediaTitle(const OrvaneSession& session, int media)
{
    return queryFirstText(session.database(), "SELECT T.Title || '|' || A.Name FROM TrackMedia M JOIN Track T ON "
                                              "T.TrackID = M.TrackID JOIN Artist A ON A.ArtistID = T.ArtistID "
                                              "WHERE M.TrackMediaID = "
                                                  + std::to_string(media));
}

// The station's media in the order of its list.
std::string stationOrder(const OrvaneSession& session)
{
    return queryFirstText(session.database(), "SELECT group_concat(TrackMediaID, ',') FROM (SELECT TrackMediaID FROM "
                                              "TrackRef WHERE TrackListID = 2 ORDER BY Pos)");
}

class LibraryRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.captureSound();
        session.presetSettings(
            [this]
            {
                Options::DidRunOnce(true);
                presetExportFolderChoice(session.exportFolder());
            });
        seedStation(session, libraryRunStation);
    }

    // Starts the program and waits for its painted main window.
    void start(const std::string& name)
    {
        program = session.launch(name);
        const auto shown = session.waitForWindow(OrvaneSession::mainWindowTitle);
        ASSERT_TRUE(shown.has_value()) << program->log();
        window = *shown;
        ASSERT_TRUE(session.waitUntilPainted(window, "library-" + name)) << program->log();
    }

    // Looks at the window until the condition holds for its picture; the last picture is kept as the step's.
    bool shows(const std::string& step, const std::function<bool(const juce::Image&)>& condition,
               int timeoutMs = OrvaneSession::stepTimeoutMs)
    {
        return waitUntil(
            [&]
            {
                const juce::Image picture = session.screenshot(window, "library-" + step);
                return picture.isValid() && condition(picture);
            },
            timeoutMs);
    }

    // Does the action until the window shows what it should; a loaded machine may paint before it takes input.
    bool actUntilShown(const std::string& step, const std::function<bool()>& action,
                       const std::function<bool(const juce::Image&)>& condition)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!action())
                return false;
            if (shows(step, condition, OrvaneSession::stepTimeoutMs / 3))
                return true;
        }
        std::printf("[ %s ] the window never showed it\n", step.c_str());
        return false;
    }

    // The middle of the first card's name, the topmost text under its picture; empty while none is shown.
    std::optional<juce::Point<int>> firstCardNameCentre()
    {
        const juce::Image picture = session.screenshot(window, "library-my-stations");
        for (int y = firstCardName.getY(); y < firstCardName.getBottom(); ++y)
            if (areaHasInk(picture, firstCardName.withY(y).withHeight(1)))
                return juce::Point<int>(firstCardName.getX() + 20, y + 7);
        return std::nullopt;
    }

    // From the radio-stations screen the program opens on: "My Radio Stations" in its navigation column, then
    // the station's card; its page lists that many recordings.
    void openStationPage(int rows = 4)
    {
        ASSERT_TRUE(actUntilShown(
            "my-stations", [&] { return OrvaneSession::click(window, myStationsX, myStationsY); },
            [](const juce::Image& picture) { return areaHasInk(picture, firstCardName); }))
            << program->log();
        ASSERT_TRUE(actUntilShown(
            "station-page", [&]
            {
                const auto name = firstCardNameCentre();
                return name.has_value() && OrvaneSession::click(window, name->x, name->y);
            },
            [rows](const juce::Image& picture)
            {
                for (int row = 0; row < rows; ++row)
                    if (!tableRowShown(picture, row))
                        return false;
                return areaHasInk(picture, pageTitle) && !tableRowShown(picture, rows);
            }))
            << program->log();
    }

    // Ctrl+Q, as the user presses it in the window: the program ends by itself with status 0 and starts again.
    void quitAndStartAgain(const std::string& name)
    {
        // A click below the table's rows gives the window the keyboard focus and starts nothing.
        ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(*program, window, 450, 700)) << program->log();
        EXPECT_EQ(program->exitStatus(), std::optional<int>(0)) << program->log();
        ASSERT_NO_FATAL_FAILURE(start(name));
    }

    // Double-click on the table row: it plays, and the now-playing column shows that row as the playing one.
    void playRow(int row)
    {
        ASSERT_TRUE(actUntilShown(
            "play", [&] { return doubleClick(window, 600, tableRowY(row)); },
            [&](const juce::Image& picture)
            {
                return isHighlight(picture.getPixelAt(nowPlayingX, nowPlayingRowY(row) + 30))
                       && isHighlight(picture.getPixelAt(600, tableRowY(row) + 8));
            }))
            << program->log();
    }

    // The output carries the tone of one of the seeded recordings (their frequencies), louder than -30 dBFS.
    bool audible(const std::vector<int>& frequencies)
    {
        return waitUntil(
            [&]
            {
                const auto sound = session.capturedSound(0.5);
                if (sound.size() < 20000 || libraryRunLevel(sound) < 0.0316)
                    return false;
                const double heard = libraryRunFrequency(sound);
                for (const int frequency : frequencies)
                    if (std::abs(heard - frequency) < frequency * 0.08)
                        return true;
                return false;
            },
            OrvaneSession::stepTimeoutMs);
    }

    // The main transport plays on: its elapsed time changes while the window is looked at.
    bool transportAdvances(const std::string& step)
    {
        juce::Image first;
        return waitUntil(
            [&]
            {
                const juce::Image picture = session.screenshot(window, "library-" + step);
                if (!picture.isValid())
                    return false;
                const juce::Image now = picture.getClippedImage(elapsedTime).createCopy();
                if (!first.isValid())
                {
                    first = now;
                    return false;
                }
                for (int y = 0; y < now.getHeight(); ++y)
                    for (int x = 0; x < now.getWidth(); ++x)
                        if (now.getPixelAt(x, y) != first.getPixelAt(x, y))
                            return true;
                return false;
            },
            OrvaneSession::stepTimeoutMs);
    }

    // The call-out of the row's track, asked for with a right-click, and one of its items clicked.
    bool chooseTrackAction(int row, int itemBelowRow, const std::function<bool()>& opened)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!rightClick(window, 100, tableRowY(row)))
                return false;
            libraryRunPause(1000);
            // The call-out over the page: on a desktop without compositing it is opaque, with its edge.
            session.screenshot(window, "library-track-callout");
            if (!OrvaneSession::click(window, calloutItemX, tableRowY(row) + itemBelowRow))
                return false;
            if (waitUntil(opened, OrvaneSession::stepTimeoutMs / 3))
                return true;
            // A call-out still open goes with Escape before the next try.
            XWindows::pressKey("Escape");
            libraryRunPause(500);
        }
        return false;
    }

    OrvaneSession session;
    std::unique_ptr<ChildProcess> program;
    unsigned long window = 0;
};

TEST_F(LibraryRun, TheStationsRecordingsArePlayedEditedRemovedAndReorderedFromItsPage)
{
    ASSERT_NO_FATAL_FAILURE(start("table"));
    ASSERT_NO_FATAL_FAILURE(openStationPage());
    const std::string before = stationOrder(session);
    ASSERT_EQ(before, "1,2,3,4");

    ASSERT_NO_FATAL_FAILURE(playRow(0));
    EXPECT_TRUE(transportAdvances("playing")) << program->log();
    EXPECT_TRUE(audible({ libraryRunStation.tracks[0].frequency }))
        << "level " << libraryRunLevel(session.capturedSound(0.5)) << ", " << libraryRunFrequency(session.capturedSound(0.5));

    // A click at three quarters of the seek bar: the playback jumps there, the handle with it.
    const int seekX = seekLineLeft + seekLineWidth * 3 / 4;
    // The first track's own bar: its length and handle are shown while it plays, not only once the next one
    // has taken over (the handle is not drawn in the moment one track gives way to the next).
    std::optional<int> handleBefore;
    ASSERT_TRUE(waitUntil(
        [&]
        {
            const juce::Image picture = session.screenshot(window, "library-before-seek");
            handleBefore = seekHandleX(picture);
            return handleBefore.has_value() && isHighlight(picture.getPixelAt(nowPlayingX, nowPlayingRowY(0) + 30));
        },
        OrvaneSession::stepTimeoutMs));
    EXPECT_LT(*handleBefore, seekX - 12);
    ASSERT_TRUE(actUntilShown(
        "seek", [&] { return OrvaneSession::click(window, seekX, seekLineY); },
        [&](const juce::Image& picture)
        {
            const auto handle = seekHandleX(picture);
            return handle.has_value() && *handle >= seekX - 12 && *handle <= seekX + 50;
        }))
        << program->log();

    // The third track's information, from its call-out: a new title, OK. Only that recording's title changes.
    const std::string editorTitle = "Third Song - Ann Artist";
    ASSERT_TRUE(chooseTrackAction(2, editTrackInfoBelowRow, [&] { return XWindows::find(editorTitle).has_value(); }))
        << program->log();
    const auto editor = session.waitForWindow(editorTitle);
    ASSERT_TRUE(editor.has_value());
    ASSERT_TRUE(session.waitUntilPainted(*editor, "library-edit"));
    const auto editorSize = XWindows::size(*editor);
    ASSERT_TRUE(editorSize.has_value());
    // The title field is the first row; OK sits in the bottom-right corner.
    ASSERT_TRUE(OrvaneSession::click(*editor, editorSize->first / 2, 59));
    libraryRunPause(300);
    ASSERT_TRUE(OrvaneSession::pressKeys("ctrl+a"));
    ASSERT_TRUE(OrvaneSession::type("Renamed Song"));
    session.screenshot(*editor, "library-edit-typed");
    ASSERT_TRUE(OrvaneSession::click(*editor, editorSize->first - 39, editorSize->second - 40));
    ASSERT_TRUE(session.windowGone(editorTitle)) << program->log();
    EXPECT_TRUE(waitUntil([&] { return mediaTitle(session, 3) == "Renamed Song|Ann Artist"; }, OrvaneSession::stepTimeoutMs))
        << mediaTitle(session, 3);
    EXPECT_EQ(mediaTitle(session, 1), "First Song|Ann Artist");
    EXPECT_EQ(mediaTitle(session, 2), "Second Song|Ben Band");
    EXPECT_EQ(mediaTitle(session, 4), "Fourth Song|Cat Choir");
    EXPECT_EQ(stationOrder(session), before);
    EXPECT_TRUE(shows("edited", [](const juce::Image& picture) { return tableRowShown(picture, 3) && !tableRowShown(picture, 4); }));

    // The second track: selected, Delete, "Yes" to the question. It leaves the table and the library, and its
    // recording, which no list holds any more, goes with its files.
    const auto question = [&]() -> std::optional<unsigned long>
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!OrvaneSession::click(window, 400, tableRowY(1)))
                return std::nullopt;
            libraryRunPause(300);
            XWindows::pressKey("Delete");
            if (auto shown = session.waitForWindow("Remove", OrvaneSession::stepTimeoutMs / 3))
                return shown;
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(question.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*question, "library-remove-question"));
    const auto questionSize = XWindows::size(*question);
    ASSERT_TRUE(questionSize.has_value());
    // "Yes" is the first of the two buttons centred at the bottom.
    ASSERT_TRUE(OrvaneSession::click(*question, questionSize->first / 2 - 31, questionSize->second - 20));
    ASSERT_TRUE(session.windowGone("Remove")) << program->log();
    EXPECT_TRUE(waitUntil([&] { return stationOrder(session) == "1,3,4"; }, OrvaneSession::stepTimeoutMs))
        << stationOrder(session);
    EXPECT_TRUE(shows("removed", [](const juce::Image& picture)
                      { return tableRowShown(picture, 2) && !tableRowShown(picture, 3); }));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return queryFirstText(session.database(), "SELECT COUNT(*) FROM TrackMedia WHERE TrackMediaID = 2") == "0"
                   && !std::filesystem::exists(seededMediaFile(session, 2));
        },
        OrvaneSession::stepTimeoutMs));
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM TrackRef WHERE TrackMediaID = 2"), "0");
    for (const int kept : { 1, 3, 4 })
        EXPECT_TRUE(std::filesystem::exists(seededMediaFile(session, kept))) << kept;

    // In the now-playing column the last row is dragged onto the first: it lands below it, in the station's
    // list too.
    const bool reordered = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!drag(window, { nowPlayingX, nowPlayingRowY(2) - 10 }, { nowPlayingX, nowPlayingRowY(0) - 8 }))
                return false;
            if (waitUntil([&] { return stationOrder(session) == "1,4,3"; }, OrvaneSession::stepTimeoutMs / 3))
                return true;
        }
        return false;
    }();
    EXPECT_TRUE(reordered) << stationOrder(session);
    session.screenshot(window, "library-reordered");

    // After a restart the page lists the same three recordings, in the new order, the edit kept.
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain("table-again"));
    ASSERT_NO_FATAL_FAILURE(openStationPage(3));
    EXPECT_EQ(stationOrder(session), "1,4,3");
    EXPECT_EQ(mediaTitle(session, 3), "Renamed Song|Ann Artist");
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM TrackMedia"), "3");
    EXPECT_TRUE(program->running());
}

TEST_F(LibraryRun, ARecordingIsTrimmedAndTheStationsTracksAreExportedFromItsPage)
{
    ASSERT_NO_FATAL_FAILURE(start("trim"));
    ASSERT_NO_FATAL_FAILURE(openStationPage());
    ASSERT_NO_FATAL_FAILURE(playRow(0));
    ASSERT_TRUE(transportAdvances("trim-playing")) << program->log();

    // "Trim" from the second track's call-out opens the editor over the page with that track's title.
    ASSERT_TRUE(chooseTrackAction(1, trimBelowRow,
                                  [&]
                                  {
                                      const juce::Image picture = session.screenshot(window, "library-trim");
                                      return picture.isValid() && areaHasInk(picture, trimTitle)
                                             && !isHighlight(picture.getPixelAt(600, tableRowY(1) + 8));
                                  }))
        << program->log();
    // The begin handle, at the whole-track view's left edge, is dragged a quarter of the way in.
    const std::string length = queryFirstText(session.database(), "SELECT LengthInFrames FROM TrackMedia WHERE TrackMediaID = 2");
    ASSERT_FALSE(length.empty());
    ASSERT_TRUE(drag(window, { 3, trimOverviewY }, { 320, trimOverviewY }));
    session.screenshot(window, "library-trim-moved");
    ASSERT_TRUE(OrvaneSession::click(window, trimApplyX, trimApplyY));
    const std::string trimmed = "SELECT InSample || '|' || OutSample || '|' || LengthInFrames FROM TrackMedia "
                                "WHERE TrackMediaID = 2 AND Trimmed = 1";
    ASSERT_TRUE(waitUntil([&] { return !queryFirstText(session.database(), trimmed).empty(); }, OrvaneSession::stepTimeoutMs))
        << program->log();
    const juce::StringArray points = juce::StringArray::fromTokens(juce::String(queryFirstText(session.database(), trimmed)), "|", "");
    ASSERT_EQ(points.size(), 3);
    const double frames = points[2].getDoubleValue();
    EXPECT_GT(points[0].getDoubleValue(), 0.2 * frames);
    EXPECT_LT(points[0].getDoubleValue(), 0.3 * frames);
    EXPECT_EQ(points[1], points[2]);
    for (const int untouched : { 1, 3, 4 })
        EXPECT_EQ(queryFirstText(session.database(), "SELECT InSample || '|' || Trimmed FROM TrackMedia WHERE TrackMediaID = "
                                                         + std::to_string(untouched)),
                  "0|0");
    // The editor is gone and the main transport plays on as before.
    EXPECT_TRUE(shows("trimmed", [](const juce::Image& picture) { return !areaHasInk(picture, trimTitle); }));
    EXPECT_TRUE(transportAdvances("trimmed-playing")) << program->log();
    std::vector<int> tones;
    for (const auto& track : libraryRunStation.tracks)
        tones.push_back(track.frequency);
    EXPECT_TRUE(audible(tones)) << "level " << libraryRunLevel(session.capturedSound(0.5));

    // "Export all tracks" from the page's More menu, "Export" in the settings dialog: four tagged files in the
    // folder chosen before, the trimmed one shorter, and the summary over the page.
    const auto settings = [&]() -> std::optional<unsigned long>
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!OrvaneSession::click(window, moreButtonX, buttonRowY))
                return std::nullopt;
            libraryRunPause(800);
            if (!OrvaneSession::click(window, moreButtonX + 40, exportAllTracksY))
                return std::nullopt;
            if (auto shown = session.waitForWindow("Export Tracks", OrvaneSession::stepTimeoutMs / 3))
                return shown;
            XWindows::pressKey("Escape");
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(settings.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*settings, "library-export-settings"));
    const auto settingsSize = XWindows::size(*settings);
    ASSERT_TRUE(settingsSize.has_value());
    // "Export" is the last button, in the bottom-right corner.
    ASSERT_TRUE(OrvaneSession::click(*settings, settingsSize->first - 51, settingsSize->second - 31));
    ASSERT_TRUE(session.windowGone("Export Tracks")) << program->log();

    std::vector<std::filesystem::path> expected;
    for (const auto& track : libraryRunStation.tracks)
        expected.push_back(session.exportFolder() / (track.artist + " - " + track.title + ".mp3"));
    EXPECT_TRUE(shows("export-summary", [](const juce::Image& picture) { return areaHasInk(picture, exportSummaryButtons); }))
        << program->log();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].string());
        ASSERT_TRUE(std::filesystem::exists(expected[i]));
        TagLib::MPEG::File file(expected[i].c_str(), true);
        ASSERT_TRUE(file.isValid());
        ASSERT_NE(file.tag(), nullptr);
        EXPECT_EQ(file.tag()->title().to8Bit(true), libraryRunStation.tracks[i].title);
        EXPECT_EQ(file.tag()->artist().to8Bit(true), libraryRunStation.tracks[i].artist);
        // Year and track number as the editor holds them (ID3v2 TDRC and TRCK), none where there are none.
        EXPECT_EQ(file.tag()->album().to8Bit(true), libraryRunStation.tracks[i].album);
        EXPECT_EQ(file.tag()->year(), static_cast<unsigned int>(libraryRunStation.tracks[i].year));
        EXPECT_EQ(file.tag()->track(), static_cast<unsigned int>(libraryRunStation.tracks[i].trackNumber));
        // Each export decodes to its end without an error.
        EXPECT_EQ(programOutput({ "ffmpeg", "-nostdin", "-v", "error", "-i", expected[i].string(), "-map", "0:a", "-f",
                                  "null", "-" },
                                true),
                  "");
        ASSERT_NE(file.audioProperties(), nullptr);
        const int ms = file.audioProperties()->lengthInMilliseconds();
        // The trimmed recording is exported from its new begin: three quarters of its length.
        const int seconds = libraryRunStation.tracks[i].seconds;
        EXPECT_NEAR(ms, (i == 1 ? 750 : 1000) * seconds, 1500);
    }
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Track WHERE AlreadyExported = 1"), "4");
    ASSERT_TRUE(OrvaneSession::click(window, exportSummaryOkX, exportSummaryOkY));
    EXPECT_TRUE(shows("export-done", [](const juce::Image& picture) { return !areaHasInk(picture, exportSummaryButtons); }));

    // After a restart the recording is still trimmed and every track still counts as exported.
    const std::string stored = queryFirstText(session.database(), trimmed);
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain("trim-again"));
    ASSERT_NO_FATAL_FAILURE(openStationPage());
    EXPECT_EQ(queryFirstText(session.database(), trimmed), stored);
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Track WHERE AlreadyExported = 1"), "4");
    EXPECT_TRUE(program->running());
}

// The now-playing column's title, the name of the list it shows.
const juce::Rectangle<int> nowPlayingTitle { 936, 104, 200, 26 };
// The "Tracks" entry of the top bar and the second row of the "Tracks" screen's table (sorted by title).
constexpr int tracksEntryX = 807, tracksEntryY = 56, tracksTableX = 600, tracksSecondRowY = 223;

// Pixels of the area that differ between the pictures by more than a little.
int differingPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (std::abs(a.getPixelAt(x, y).getBrightness() - b.getPixelAt(x, y).getBrightness()) > 0.2f)
                ++differing;
    return differing;
}

// A track played from the "Tracks" screen after one of the station's: after a restart the now-playing column
// shows the list it showed at quit (the all tracks), not the station's played before.
TEST_F(LibraryRun, AfterARestartTheNowPlayingColumnShowsTheListLeftAtQuit)
{
    ASSERT_NO_FATAL_FAILURE(start("resume-list"));
    ASSERT_NO_FATAL_FAILURE(openStationPage());
    ASSERT_NO_FATAL_FAILURE(playRow(0));
    const juce::Image stationList = session.screenshot(window, "library-resume-station-list");
    ASSERT_TRUE(OrvaneSession::click(window, tracksEntryX, tracksEntryY));
    ASSERT_TRUE(shows("resume-tracks-screen", [](const juce::Image& picture)
                      { return areaHasInk(picture, { 10, 105, 100, 26 }) && areaHasInk(picture, { 230, 215, 200, 16 }); }));
    juce::Image atQuit;
    ASSERT_TRUE(actUntilShown(
        "resume-tracks-playing", [&] { return doubleClick(window, tracksTableX, tracksSecondRowY); },
        [&](const juce::Image& picture)
        {
            atQuit = picture;
            return isHighlight(picture.getPixelAt(tracksTableX, tracksSecondRowY))
                   && differingPixels(picture, stationList, nowPlayingTitle) > 20;
        }))
        << program->log();
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain("resume-list-again"));
    EXPECT_TRUE(shows("resume-after-restart", [&](const juce::Image& picture)
                      { return areaHasInk(picture, nowPlayingTitle)
                               && differingPixels(picture, atQuit, nowPlayingTitle) < 20; }))
        << "the now-playing column shows another list than at quit";
}

} // namespace
} // namespace oc::test
