#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

// The menu-bar icon in a real X tray (Debian's trayer, which embeds icons by XEmbed) under openbox: a square
// slot at the tray's height with the logo drawn in it, not the one-pixel-wide one a tray gives a window whose
// size hints name no minimum; a click opens the mini player; a tray that ends and starts again gets the icon back.

namespace oc::test
{
namespace
{

struct Slot
{
    int width = 0;
    int height = 0;
    // On the screen.
    int x = 0;
    int y = 0;
    // The program's window inside it.
    unsigned long icon = 0;
};

// The tray's slot (the socket window) that holds a window of the program; empty while there is none.
std::optional<Slot> programSlotInTray()
{
    std::istringstream lines(commandOutput("xwininfo -root -tree 2>/dev/null"));
    const std::regex geometry(R"(\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))");
    std::string line, previous, beforePrevious;
    bool inPanel = false;
    while (std::getline(lines, line))
    {
        if (line.find("(\"panel\" \"trayer\")") != std::string::npos)
            inPanel = true;
        else if (inPanel && line.find("(\"Orvane\" \"Orvane\")") != std::string::npos)
        {
            // The socket is listed two lines above its one child ("1 child:" between them).
            std::smatch match;
            if (!std::regex_search(beforePrevious, match, geometry))
                return std::nullopt;
            Slot slot { std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]) };
            slot.icon = std::stoul(line.substr(line.find("0x")), nullptr, 16);
            return slot;
        }
        beforePrevious = previous;
        previous = line;
    }
    return std::nullopt;
}

std::string describe(const std::optional<Slot>& slot)
{
    return slot ? std::to_string(slot->width) + "x" + std::to_string(slot->height) : "no slot";
}

// The mini player's popup: a shown window of the program 320 x 480.
bool miniPlayerShown(pid_t pid)
{
    std::istringstream lines(commandOutput("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            if (const auto size = XWindows::size(std::stoul(line)); size && size->first == 320 && size->second == 480)
                return true;
    return false;
}

class TrayIconRun : public ::testing::TestWithParam<int>
{
protected:
    std::unique_ptr<ChildProcess> startTray(const std::string& log)
    {
        const int height = GetParam();
        auto tray = std::make_unique<ChildProcess>(
            std::vector<std::string> { "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                       "--height", std::to_string(height), "--SetDockType", "true", "--transparent",
                                       "false" },
            session.home().home() / log);
        EXPECT_TRUE(waitUntil([] { return commandOutput("xwininfo -root -tree 2>/dev/null").find("\"panel\"")
                                          != std::string::npos; },
                              OrvaneSession::stepTimeoutMs))
            << tray->log();
        return tray;
    }

    // The icon laid out in a square slot (a new socket is 1x1 until the tray has laid it out) with the logo
    // drawn in it: light and dark pixels both, on the screen's picture.
    std::optional<Slot> waitForDrawnIcon(ChildProcess& program, const std::string& step)
    {
        std::optional<Slot> slot;
        const auto laidOutSquare = [&] {
            slot = programSlotInTray();
            return slot && slot->width == slot->height && slot->height > 1;
        };
        EXPECT_TRUE(waitUntil(laidOutSquare, OrvaneSession::startTimeoutMs)) << describe(slot) << "\n" << program.log();
        if (!slot || slot->width != slot->height)
            return std::nullopt;
        EXPECT_GE(slot->height, 16);
        EXPECT_LE(slot->height, GetParam());
        bool drawn = false;
        waitUntil(
            [&]
            {
                const auto file = session.home().home() / (step + ".png");
                commandOutput("import -window root '" + file.string() + "' 2>/dev/null");
                const juce::Image screen = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
                if (!screen.isValid())
                    return false;
                bool light = false, dark = false;
                for (int y = slot->y; y < slot->y + slot->height; ++y)
                    for (int x = slot->x; x < slot->x + slot->width; ++x)
                    {
                        const float brightness = screen.getPixelAt(x, y).getBrightness();
                        light = light || brightness > 0.8f;
                        dark = dark || brightness < 0.2f;
                    }
                drawn = light && dark;
                return drawn;
            },
            OrvaneSession::stepTimeoutMs);
        EXPECT_TRUE(drawn) << "the slot shows no logo at " << slot->x << "," << slot->y;
        session.screenshotOfScreen(step);
        return slot;
    }

    OrvaneSession session;
};

TEST_P(TrayIconRun, TheIconIsDrawnInASquareSlotOpensTheMiniPlayerAndComesBackWithANewTray)
{
    Openbox openbox(session.home().home() / "openbox.log");
    ASSERT_TRUE(openbox.isRunning());
    auto tray = startTray("trayer.log");
    session.presetSettings([] { Options::ShowTrayIcon(true); });
    auto program = session.launch("program");
    const std::string height = std::to_string(GetParam());
    const auto slot = waitForDrawnIcon(*program, "tray-icon-" + height);
    ASSERT_TRUE(slot.has_value());

    // The welcome dialog of a first start is modal: declined first, with its "No thanks".
    const auto welcome = session.waitForWindow(OrvaneSession::welcomeTitle);
    ASSERT_TRUE(welcome && session.waitUntilPainted(*welcome, "tray-welcome")) << program->log();
    const auto welcomeSize = XWindows::size(*welcome);
    ASSERT_TRUE(welcomeSize.has_value());
    ASSERT_TRUE(OrvaneSession::click(*welcome, welcomeSize->first / 2, welcomeSize->second - 36));
    ASSERT_TRUE(session.windowGone(OrvaneSession::welcomeTitle)) << program->log();

    ASSERT_TRUE(OrvaneSession::click(slot->icon, slot->width / 2, slot->height / 2));
    EXPECT_TRUE(waitUntil([&] { return miniPlayerShown(program->pid()); }, OrvaneSession::stepTimeoutMs))
        << program->log();
    session.screenshotOfScreen("tray-mini-player-" + height);
    ASSERT_TRUE(OrvaneSession::click(slot->icon, slot->width / 2, slot->height / 2));
    EXPECT_TRUE(waitUntil([&] { return !miniPlayerShown(program->pid()); }, OrvaneSession::stepTimeoutMs));

    // The tray ends and another starts: the icon docks there by itself.
    tray->stop();
    ASSERT_TRUE(waitUntil([] { return !programSlotInTray(); }, OrvaneSession::stepTimeoutMs));
    tray = startTray("trayer-again.log");
    EXPECT_TRUE(waitForDrawnIcon(*program, "tray-icon-again-" + height).has_value());
    EXPECT_TRUE(program->running());
    program->stop();
    tray->stop();
}

INSTANTIATE_TEST_SUITE_P(TrayHeights, TrayIconRun, ::testing::Values(24, 30),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace
} // namespace oc::test
