#include "oc_OrvaneSession.h"

#include "oc_basics/settings/oc_Options.h"
#include "support/oc_ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

// The menu-bar icon in a real X tray (Debian's trayer, which embeds icons by XEmbed): a square slot at the
// tray's height, not the one-pixel-wide one a tray gives a window it found mapped already.

namespace oc::test
{
namespace
{

struct Slot
{
    int width = 0;
    int height = 0;
};

// The tray's slot (the socket window) that holds a window of the program; empty while there is none.
std::optional<Slot> programSlotInTray()
{
    std::istringstream lines(commandOutput("xwininfo -root -tree 2>/dev/null"));
    const std::regex geometry(R"(\s(\d+)x(\d+)[+-])");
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
            if (std::regex_search(beforePrevious, match, geometry))
                return Slot { std::stoi(match[1]), std::stoi(match[2]) };
            return std::nullopt;
        }
        beforePrevious = previous;
        previous = line;
    }
    return std::nullopt;
}

TEST(TrayIconRun, TheIconSitsInASquareSlotAtTheTraysHeight)
{
    OrvaneSession session;
    ChildProcess tray({ "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                        "--SetDockType", "true", "--transparent", "false" },
                      session.home().home() / "trayer.log");
    ASSERT_TRUE(waitUntil([] { return commandOutput("xwininfo -root -tree 2>/dev/null").find("\"panel\"")
                                      != std::string::npos; },
                          OrvaneSession::stepTimeoutMs))
        << tray.log();
    session.presetSettings([] { Options::ShowTrayIcon(true); });
    auto program = session.launch("program");
    std::optional<Slot> slot;
    // A new socket is 1x1 until the tray has laid it out.
    const auto laidOutSquare = [&] {
        slot = programSlotInTray();
        return slot && slot->width == slot->height && slot->height > 1;
    };
    EXPECT_TRUE(waitUntil(laidOutSquare, OrvaneSession::startTimeoutMs))
        << (slot ? std::to_string(slot->width) + "x" + std::to_string(slot->height) : "no slot") << "\n"
        << program->log();
    if (slot)
    {
        EXPECT_GE(slot->height, 16);
        EXPECT_LE(slot->height, 24);
    }
    program->stop();
    tray.stop();
}

} // namespace
} // namespace oc::test
