#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_LiveIcyStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

// A station of the directory recorded from its card goes away under the program and comes back: the
// Recording page says it is reconnecting meanwhile, and the recording goes on once the station is back.
// Each step saves a screenshot ("e2e-reconnect-<step>.png").

namespace oc::test
{
namespace
{

// The directory's one station as the first card of the main window at its first size; its Record button
// shows when the pointer rests on the logo.
constexpr int reconnectCardLogoX = 375, reconnectCardLogoY = 212;
constexpr int reconnectRecordX = 433, reconnectOverlayY = 175;
// "Recording" and "Log" in the top bar.
constexpr int reconnectRecordingPageX = 907, reconnectLogPageX = 969, reconnectRecordingPageY = 56;
// The status cell of the Recording page's one row: "Recording active", or "Reconnecting" while the station is away.
const juce::Rectangle<int> reconnectStatusCell { 705, 172, 200, 26 };

size_t mediaFiles(const std::filesystem::path& folder)
{
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

class RecordingReconnects : public ::testing::Test
{
protected:
    bool startRecording(unsigned long window)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            xdotool({ "mousemove", "--window", std::to_string(window), "5", "5" });
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            xdotool({ "mousemove", "--window", std::to_string(window), std::to_string(reconnectCardLogoX),
                      std::to_string(reconnectCardLogoY) });
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            OrvaneSession::click(window, reconnectRecordX, reconnectOverlayY);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            XWindows::pressKey("Down");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            XWindows::pressKey("Return");
            if (waitUntil([&] { return mediaFiles(session.storageFolder() / "medias") > 0; }, 15000))
                return true;
        }
        return false;
    }

    template <typename Condition> static bool waitUntil(Condition condition, int timeoutMs)
    {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < due)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return condition();
    }

    OrvaneSession session;
};
} // namespace

TEST_F(RecordingReconnects, AStationThatGoesAndComesBackShowsReconnectingAndIsRecordedOn)
{
    session.presetSettings([] { Options::RemoveShortMedias(false); });
    TempDir fixtures;
    LiveIcyOptions options;
    options.songs = makeLiveSongs(fixtures.path(), 4, 20.0);
    LiveIcyStation station(options);
    station.start();
    session.serveDirectory({ { 913, "Live Radio", station.url() } });
    auto program = session.launch("reconnect");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(waitUntil(
        [&] {
            return areaHasInk(session.screenshot(*window, "reconnect-directory"), { 330, 185, 90, 55 });
        },
        OrvaneSession::stepTimeoutMs));
    ASSERT_TRUE(startRecording(*window)) << program->log();
    ASSERT_TRUE(OrvaneSession::click(*window, reconnectRecordingPageX, reconnectRecordingPageY));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const juce::Image recording = session.screenshot(*window, "reconnect-recording");
    ASSERT_TRUE(areaHasInk(recording, reconnectStatusCell)) << "the Recording page shows no status";

    station.goDown(LiveIcyStation::Close::Reset);
    EXPECT_TRUE(waitUntil([&] { return session.eventLogHolds("Connection lost, reconnecting"); }, 15000));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return !sameArea(session.screenshot(*window, "reconnect-away"), reconnectStatusCell, recording,
                             reconnectStatusCell);
        },
        5000))
        << "the Recording page's status does not change while the station is away";
    const size_t connections = station.acceptTimes().size();
    station.comeBack();
    EXPECT_TRUE(waitUntil([&] { return station.acceptTimes().size() > connections; }, 5000))
        << "no try after the return";
    // The next song's title arrives with the new connection: a new media is recorded.
    const size_t files = mediaFiles(session.storageFolder() / "medias");
    EXPECT_TRUE(waitUntil([&] { return mediaFiles(session.storageFolder() / "medias") > files; }, 40000));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            return sameArea(session.screenshot(*window, "reconnect-back"), reconnectStatusCell, recording,
                            reconnectStatusCell);
        },
        10000))
        << "the Recording page does not say the recording is active again";
    EXPECT_TRUE(OrvaneSession::click(*window, reconnectLogPageX, reconnectRecordingPageY));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    session.screenshot(*window, "reconnect-log");
}

} // namespace oc::test
