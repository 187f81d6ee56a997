#include "oc_OrvaneSession.h"
#include "oc_SeededLibrary.h"

#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace oc::test
{
namespace
{

// Places in the 1280 x 800 main window: the top bar's screens at its text row, "My Radio Stations" in the
// radio-stations screen's navigation column, its first card's name, and the page title, a click on which
// starts nothing.
constexpr int tourTopBarY = 56;
// A page's title, where the screens differ; the radio-stations screen's results; the station page's title.
const juce::Rectangle<int> tourPageTitle { 0, 100, 300, 36 };
const juce::Rectangle<int> tourResults { 250, 95, 1000, 300 };
const juce::Rectangle<int> tourStationTitle { 330, 95, 400, 40 };
const std::pair<const char*, int> tourScreens[] = {
    { "favorites", 322 }, { "recently-played", 418 }, { "station-lists", 661 }, { "playlists", 743 },
    { "tracks", 806 },    { "recording", 907 },       { "log", 969 },           { "radio-stations", 560 },
};
constexpr int tourStationsX = 74, tourStationsY = 223;
constexpr int tourCardX = 288, tourCardY = 300;
constexpr int tourTitleX = 60, tourTitleY = 117;

const SeededStation tourStation { "Theme FM",
                                  "http://theme.example/",
                                  { { "Ann Artist", "First Song", 30, 440 }, { "Ben Band", "Second Song", 30, 550 } } };

bool tourSamePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData left(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right(b, juce::Image::BitmapData::readOnly);
    const size_t rowBytes = static_cast<size_t>(left.width * left.pixelStride);
    for (int y = 0; y < left.height; ++y)
        if (std::memcmp(left.getLinePointer(y), right.getLinePointer(y), rowBytes) != 0)
            return false;
    return true;
}

// Whether the area of the window changed between the two pictures.
bool tourAreaChanged(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return true;
    area = area.getIntersection(a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return true;
    return false;
}

bool tourHasLightAndDark(const juce::Image& image)
{
    bool light = false, dark = false;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const float brightness = image.getPixelAt(x, y).getPerceivedBrightness();
            light = light || brightness > 0.7f;
            dark = dark || brightness < 0.3f;
        }
    return light && dark;
}

void tourPause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The program's screens and dialogs in one theme, each shot once it has stopped changing, so that two builds
// can be compared picture by picture ("theme-<theme>-<screen>.png" in the snapshot folder).
class ThemeTour : public ::testing::TestWithParam<Options::AppearanceMode>
{
protected:
    std::string theme() const { return GetParam() == Options::AppearanceDark ? "dark" : "light"; }

    // The picture once three shots in a row are the same; a loaded machine may still be changing the page.
    juce::Image steadyShot(unsigned long window, const std::string& screen)
    {
        const std::string step = "theme-" + theme() + "-" + screen;
        tourPause(1000);
        juce::Image last = session.screenshot(window, step);
        int same = 0;
        for (int attempt = 0; attempt < 30 && same < 2; ++attempt)
        {
            tourPause(500);
            juce::Image now = session.screenshot(window, step);
            same = tourSamePixels(now, last) ? same + 1 : 0;
            last = now;
        }
        return last;
    }

    // A click that changes the area of the page; clicked again while a loaded machine has not yet taken it.
    bool clickUntilChanged(unsigned long window, int x, int y, juce::Rectangle<int> watched)
    {
        const juce::Image before = session.screenshot(window, "theme-" + theme() + "-before-click");
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!OrvaneSession::click(window, x, y))
                return false;
            for (int wait = 0; wait < 25; ++wait)
            {
                tourPause(200);
                if (tourAreaChanged(session.screenshot(window, "theme-" + theme() + "-after-click"), before, watched))
                    return true;
            }
        }
        return false;
    }

    OrvaneSession session;
};

TEST_P(ThemeTour, EveryScreenAndDialogPaintsInTheTheme)
{
    const Options::AppearanceMode mode = GetParam();
    session.presetSettings(
        [mode]
        {
            Options::DidRunOnce(true);
            Options::Appearance(mode);
        });
    seedStation(session, tourStation);
    auto program = session.launch("theme-" + theme());
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "theme-" + theme())) << program->log();

    EXPECT_TRUE(tourHasLightAndDark(steadyShot(*window, "home")));
    for (const auto& [screen, x] : tourScreens)
    {
        EXPECT_TRUE(clickUntilChanged(*window, x, tourTopBarY, tourPageTitle)) << screen;
        EXPECT_TRUE(tourHasLightAndDark(steadyShot(*window, screen))) << screen;
    }
    // The radio-stations screen may come back with "My Radio Stations" chosen already: then nothing changes.
    clickUntilChanged(*window, tourStationsX, tourStationsY, tourResults);
    EXPECT_TRUE(tourHasLightAndDark(steadyShot(*window, "my-stations")));
    ASSERT_TRUE(clickUntilChanged(*window, tourCardX, tourCardY, tourStationTitle));
    EXPECT_TRUE(tourHasLightAndDark(steadyShot(*window, "station-page")));

    ASSERT_TRUE(OrvaneSession::click(*window, tourTitleX, tourTitleY));
    tourPause(300);
    ASSERT_TRUE(OrvaneSession::pressKeys("ctrl+comma"));
    const auto settings = session.waitForWindow("Settings");
    ASSERT_TRUE(settings.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*settings, "theme-" + theme() + "-settings-open"));
    EXPECT_TRUE(tourHasLightAndDark(steadyShot(*settings, "settings")));
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone("Settings")) << program->log();

    const auto addStation = session.openAddStationDialog(*window);
    ASSERT_TRUE(addStation.has_value()) << program->log();
    EXPECT_TRUE(tourHasLightAndDark(steadyShot(*addStation, "add-station")));
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();

    ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(*program, *window, tourTitleX, tourTitleY)) << program->log();
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeTour, ::testing::Values(Options::AppearanceDark, Options::AppearanceLight),
                         [](const auto& info) { return info.param == Options::AppearanceDark ? "Dark" : "Light"; });

} // namespace
} // namespace oc::test
