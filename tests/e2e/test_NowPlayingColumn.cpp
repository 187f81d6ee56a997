#include "oc_OrvaneSession.h"
#include "oc_SeededLibrary.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

// The now-playing column of a user whose last station streams from icecast, worked from the keyboard, the
// Controls menu and the column's search as a new user tries them. The checks read the window's picture
// ("e2e-column-<step>.png"), the virtual output's capture, "Orvane.db" and the storage folder's "medias".

namespace oc::test
{
namespace
{

// Places in the main window at its first size of 1280 x 800, in the window's coordinates.
// The transport bar's record button, and its play/pause button.
const juce::Rectangle<int> columnRecordButton { 983, 300, 24, 24 };
// The Controls menu of the menu bar; its items, the first of them play/pause.
constexpr int controlsMenuX = 147, controlsMenuY = 12;
constexpr int controlsFirstItemX = 160, controlsFirstItemY = 36;
const juce::Rectangle<int> controlsFirstItemLabel { 120, 26, 140, 22 };
// The list header's search button; the list's rows, 82 pixels high, below the header and below the taller
// search bar.
constexpr int columnSearchButtonX = 1250, columnSearchButtonY = 395, columnSearchFieldX = 1060;
constexpr int columnListTop = 412, columnListTopUnderSearch = 469, columnRowHeight = 82;

double columnLevel(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The green of a playing row.
bool columnIsHighlight(juce::Colour colour)
{
    return colour.getGreen() > colour.getRed() + 60 && colour.getGreen() > colour.getBlue() + 20;
}

// The row's title and artist lines.
juce::Rectangle<int> columnRowText(int listTop, int row)
{
    return { 1010, listTop + row * columnRowHeight + 15, 230, 36 };
}

// The row has the playing row's green.
bool columnRowPlaying(const juce::Image& picture, int listTop, int row)
{
    return columnIsHighlight(picture.getPixelAt(1250, listTop + row * columnRowHeight + 60));
}

// A row is drawn in the slot: its picture or text is dark, or it has the playing row's green.
bool columnRowShown(const juce::Image& picture, int listTop, int row)
{
    const int top = listTop + row * columnRowHeight;
    return areaHasInk(picture, { 935, top + 10, 300, 62 }) || columnRowPlaying(picture, listTop, row);
}

int columnRowsShown(const juce::Image& picture, int listTop)
{
    int rows = 0;
    while (listTop + (rows + 1) * columnRowHeight <= picture.getHeight() && columnRowShown(picture, listTop, rows))
        ++rows;
    return rows;
}

// Pixels of the area within a few steps of the colour, as the strokes of a button drawn in it show.
int columnPixelsOfColour(const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour p = picture.getPixelAt(x, y);
            if (std::abs(p.getRed() - colour.getRed()) < 14 && std::abs(p.getGreen() - colour.getGreen()) < 14 &&
                std::abs(p.getBlue() - colour.getBlue()) < 14)
                ++count;
        }
    return count;
}

// The width the dark text of the area spans, 0 when it has none.
int columnInkWidth(const juce::Image& picture, juce::Rectangle<int> area)
{
    int left = area.getRight(), right = area.getX() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt(x, y).getBrightness() < 0.5f)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right >= left ? right - left + 1 : 0;
}

class NowPlayingColumn : public ::testing::Test
{
protected:
    void SetUp() override { session.captureSound(); }

    // The last half second, all of it written after the frame, is the station's tone.
    bool audibleSince(size_t frame) const
    {
        return session.capturedFrames() >= frame + 22050 && columnLevel(session.capturedSound(0.5)) > 0.03;
    }

    // The half second written after the frame is silent, or nothing has been written for a second (an
    // output with nothing to play lets its device sleep). Called over and over by a wait.
    bool silentSince(size_t frame)
    {
        const size_t written = session.capturedFrames();
        const auto now = std::chrono::steady_clock::now();
        if (written != lastWrittenFrames)
        {
            lastWrittenFrames = written;
            lastWriting = now;
        }
        if (written > frame + 22050 && columnLevel(session.capturedSound(0.5)) < 0.001)
            return true;
        return written >= frame && now - lastWriting > std::chrono::seconds(1);
    }

    // The bytes of every file in "medias".
    std::uintmax_t mediaBytes() const
    {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(session.storageFolder() / "medias", error))
        {
            const std::uintmax_t size = entry.file_size(error);
            bytes += error ? 0 : size;
        }
        return bytes;
    }

    bool trackRecorded(const std::string& title) const
    {
        return queryFirstText(session.database(),
                              "SELECT COUNT(*) FROM TrackRef R JOIN Track T ON T.TrackID = R.TrackID "
                              "WHERE R.TrackListID = 2 AND T.Title = '" +
                                  title + "'") == "1";
    }

    // Opens the Controls menu from the menu bar; its picture once it shows.
    juce::Image openControlsMenu(unsigned long window, const std::string& step)
    {
        juce::Image shown;
        for (int attempt = 0; attempt < 3 && !shown.isValid(); ++attempt)
        {
            if (!OrvaneSession::click(window, controlsMenuX, controlsMenuY))
                return {};
            waitUntil(
                [&]
                {
                    const juce::Image picture = session.screenshot(window, step);
                    if (picture.isValid() && columnInkWidth(picture, controlsFirstItemLabel) > 0)
                        shown = picture;
                    return shown.isValid();
                },
                OrvaneSession::stepTimeoutMs / 3);
        }
        return shown;
    }

    OrvaneSession session;
    size_t lastWrittenFrames = 0;
    std::chrono::steady_clock::time_point lastWriting = std::chrono::steady_clock::now();
};

TEST_F(NowPlayingColumn, RecordPauseFromTheControlsMenuSearchTheRecordingsAndEndOnSigterm)
{
    const auto tone = session.home().home() / "column.mp3";
    ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=10", "-ac", "2", "-c:a", "libmp3lame",
             "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcecastServer icecast;
    icecast.startSource("/column", tone, { "Column Radio", "Test", "" });
    icecast.setTitle("/column", "Alpha Artist - Morning Song");
    // The user's station played last. Its recordings of a few seconds are kept, and so is the first, joined
    // in the middle of its song.
    session.presetSettings(
        []
        {
            Options::DidRunOnce(true);
            Options::RemoveShortMedias(false);
            Options::RemovePartialMedias(false);
            Options::setCurrentTrackSource(1, TrackSourceKind::radioStation, false, true, true);
        });
    seedStation(session, { "Column Radio", "http://column.example/", {} });
    seedStationStream(session, icecast.url("/column"));

    auto program = session.launch("column");
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "column-start"));
    const OVLookAndFeelLight theme;
    const juce::Colour recordingColour = theme.getRecordingNormalFillColour();
    // The station resumed, not recording: its record button is drawn in the buttons' grey.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            const juce::Image picture = session.screenshot(*window, "column-start");
            return columnPixelsOfColour(picture, columnRecordButton, theme.getTitlebarButtonNormalFillColour()) > 20 &&
                   columnPixelsOfColour(picture, columnRecordButton, recordingColour) == 0;
        },
        OrvaneSession::stepTimeoutMs));

    // Ctrl+R, in the window the user clicked last (the page title takes the click without acting).
    ASSERT_TRUE(OrvaneSession::click(*window, 60, 117));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t pressedAt = session.capturedFrames();
    ASSERT_TRUE(OrvaneSession::pressKeys("ctrl+r"));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return columnPixelsOfColour(session.screenshot(*window, "column-recording"), columnRecordButton,
                                        recordingColour) > 20;
        },
        OrvaneSession::stepTimeoutMs))
        << program->log();
    std::uintmax_t bytes = 0;
    ASSERT_TRUE(waitUntil([&] { return (bytes = mediaBytes()) > 0; }, OrvaneSession::stepTimeoutMs)) << program->log();
    // A second of the 128 kbit/s stream more.
    EXPECT_TRUE(waitUntil([&] { return mediaBytes() >= bytes + 16000; }, OrvaneSession::stepTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return audibleSince(pressedAt); }, OrvaneSession::stepTimeoutMs))
        << "level " << columnLevel(session.capturedSound(0.5)) << "\n"
        << program->log();

    // The Controls menu while it plays, its first item the play/pause command, then dismissed.
    const juce::Image playingMenu = openControlsMenu(*window, "column-controls-playing");
    ASSERT_TRUE(playingMenu.isValid());
    // A loaded machine may send the key before the menu's window has the focus: Escape again while it shows.
    bool menuClosed = false;
    for (int attempt = 0; attempt < 3 && !menuClosed; ++attempt)
    {
        ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
        menuClosed = waitUntil(
            [&]
            {
                return columnInkWidth(session.screenshot(*window, "column-controls-closed"), controlsFirstItemLabel) ==
                       0;
            },
            OrvaneSession::stepTimeoutMs / 3);
    }
    ASSERT_TRUE(menuClosed);

    // Space pauses.
    ASSERT_TRUE(OrvaneSession::click(*window, 60, 117));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pressedAt = session.capturedFrames();
    ASSERT_TRUE(OrvaneSession::pressKeys("space"));
    ASSERT_TRUE(waitUntil([&] { return silentSince(pressedAt); }, OrvaneSession::stepTimeoutMs))
        << "level " << columnLevel(session.capturedSound(0.5));

    // Paused, the menu's first item reads "Play", shorter than the "Pause" it read while playing; it resumes.
    const juce::Image pausedMenu = openControlsMenu(*window, "column-controls-paused");
    ASSERT_TRUE(pausedMenu.isValid());
    EXPECT_LT(columnInkWidth(pausedMenu, controlsFirstItemLabel), columnInkWidth(playingMenu, controlsFirstItemLabel));
    pressedAt = session.capturedFrames();
    ASSERT_TRUE(OrvaneSession::click(*window, controlsFirstItemX, controlsFirstItemY));
    EXPECT_TRUE(waitUntil([&] { return audibleSince(pressedAt); }, OrvaneSession::stepTimeoutMs))
        << "level " << columnLevel(session.capturedSound(0.5));

    // A second title: both are recorded, in the station's list and in the column's.
    ASSERT_TRUE(waitUntil([&] { return trackRecorded("Morning Song"); }, OrvaneSession::stepTimeoutMs))
        << program->log();
    icecast.setTitle("/column", "Beta Band - Evening Song");
    ASSERT_TRUE(waitUntil([&] { return trackRecorded("Evening Song"); }, OrvaneSession::stepTimeoutMs))
        << program->log();
    juce::Image bothRows;
    ASSERT_TRUE(waitUntil(
        [&]
        {
            bothRows = session.screenshot(*window, "column-two-titles");
            return columnRowsShown(bothRows, columnListTop) == 2 && columnRowPlaying(bothRows, columnListTop, 1) &&
                   !columnRowPlaying(bothRows, columnListTop, 0);
        },
        OrvaneSession::stepTimeoutMs));

    // Part of the second title in the column's search leaves its row alone, first in the list.
    ASSERT_TRUE(OrvaneSession::click(*window, columnSearchButtonX, columnSearchButtonY));
    ASSERT_TRUE(waitUntil(
        [&] { return columnRowsShown(session.screenshot(*window, "column-search"), columnListTopUnderSearch) == 2; },
        OrvaneSession::stepTimeoutMs));
    // The user types where the field is: the click that brings the window back may leave its focus elsewhere.
    ASSERT_TRUE(OrvaneSession::click(*window, columnSearchFieldX, columnSearchButtonY));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(OrvaneSession::type("Even"));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const juce::Image picture = session.screenshot(*window, "column-searched");
            return columnRowsShown(picture, columnListTopUnderSearch) == 1 &&
                   sameArea(picture, columnRowText(columnListTopUnderSearch, 0), bothRows,
                                  columnRowText(columnListTop, 1));
        },
        OrvaneSession::stepTimeoutMs));

    // SIGTERM ends the program as a quit does.
    ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
    ASSERT_TRUE(program->waitUntilEnded(OrvaneSession::stepTimeoutMs)) << program->log();
    EXPECT_EQ(program->exitStatus(), std::optional<int>(0)) << program->log();
    EXPECT_EQ(queryFirstText(session.database(), "PRAGMA integrity_check"), "ok");
    // Both recordings are finished: each row has its end and the size of its file, and each file its row.
    const juce::StringArray media = juce::StringArray::fromLines(juce::String(
        queryFirstText(session.database(),
                       "SELECT group_concat(T.Title || '|' || M.Filename || '|' || IFNULL(M.OutSample, 0) || '|' "
                       "|| IFNULL(M.FileSize, 0), char(10)) FROM TrackMedia M JOIN Track T ON T.TrackID = M.TrackID")));
    ASSERT_EQ(media.size(), 2) << media.joinIntoString("\n");
    std::set<std::filesystem::path> named;
    for (const juce::String& row : media)
    {
        SCOPED_TRACE(row.toStdString());
        const juce::StringArray columns = juce::StringArray::fromTokens(row, "|", "");
        ASSERT_EQ(columns.size(), 4);
        const std::filesystem::path file = session.storageFolder() / columns[1].toStdString();
        named.insert(file);
        EXPECT_GT(columns[2].getLargeIntValue(), 0);
        std::error_code error;
        EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(file, error)), columns[3].getLargeIntValue());
    }
    for (const auto& entry : std::filesystem::directory_iterator(session.storageFolder() / "medias"))
    {
        if (entry.path().extension() != ".mp3")
            continue;
        EXPECT_EQ(named.count(entry.path()), 1u) << entry.path();
    }
}

} // namespace
} // namespace oc::test
