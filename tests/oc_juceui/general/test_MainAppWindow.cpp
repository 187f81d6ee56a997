/*
 * Tests the main window without a core view: its size limits, its first placement, saving and
 * restoring its state, and how the close button and the show command work with the dock icon. The
 * fixture opens Options on a temporary home and installs the theme as JUCE's default before a
 * window is made, as both are global. Where options matter, tests set them first, then make the
 * window and read the results from the window, Options or DockIcon.
 */
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "support/oc_TempHome.h"

#include "appkit/oc_DockIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace oc
{
namespace
{

class MainAppWindowTest : public ::testing::Test
{
protected:
    MainAppWindowTest()
    {
        Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    ~MainAppWindowTest() override
    {
        // The default is taken out here because lookAndFeel is a member and dies right after this
        // body; the windows are locals of the tests and are already gone.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // The null is the core view, so the window has no engine behind it.
    std::unique_ptr<MainAppWindow> makeWindow() { return std::make_unique<MainAppWindow>(&commands, nullptr); }

    static juce::ApplicationCommandTarget::InvocationInfo invocation(juce::CommandID id)
    {
        return juce::ApplicationCommandTarget::InvocationInfo(id);
    }

    test::TempHome home;
    OVLookAndFeel lookAndFeel;
    juce::ApplicationCommandManager commands;
};

TEST_F(MainAppWindowTest, StartsHiddenOnTheDesktopWithItsLimitsAndTheDesktopsTitleBar)
{
    auto window = makeWindow();

    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->getName(), "Orvane");
    EXPECT_TRUE(window->isResizable());
    EXPECT_EQ(window->isUsingNativeTitleBar(), lookAndFeel.getUsingNativeTitleBar());
    auto* limits = window->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 840);
    EXPECT_EQ(limits->getMinimumHeight(), 700);
    EXPECT_EQ(limits->getMaximumWidth(), 8192);
    EXPECT_EQ(limits->getMaximumHeight(), 8192);
    // Not asked for on Linux, where the toolkit gives that bit another meaning.
    EXPECT_EQ(window->getDesktopWindowStyleFlags() & 0x800, 0);
    ASSERT_NE(window->getContentComponent(), nullptr);
}

TEST_F(MainAppWindowTest, WithoutASavedStateItFillsTheVisibleScreenArea)
{
    auto window = makeWindow();

    int x = 0, y = 0, width = 0, height = 0;
    SystemInfo::getVisibleWindowPosition(window.get(), x, y, width, height);
    ASSERT_GT(width, 0);
    // The minimum size wins over a small screen: a visible width of 800 still gives 840.
    EXPECT_EQ(window->getWidth(), std::max(width, 840));
    EXPECT_EQ(window->getHeight(), std::max(height, 700));
}

TEST_F(MainAppWindowTest, TheStateStoredAtQuitIsRestoredExactly)
{
    auto first = makeWindow();
    first->setVisible(true); // the toolkit keeps the position of a showing window
    first->setBounds(60, 40, 900, 720);
    first->aboutToClose();
    // The state is in Options by the time aboutToClose() returns; the first window then goes
    // before the second is made from it.
    const std::string stored = Options::WindowState();
    ASSERT_FALSE(stored.empty());
    first.reset();

    auto second = makeWindow();

    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(60, 40, 900, 720));
}

TEST_F(MainAppWindowTest, AStateTheToolkitCannotReadKeepsTheInitialBounds)
{
    Options::WindowState("not a window state");
    auto window = makeWindow();

    // The size of the screen is not known here, so the check is limited to the minimum that holds
    // on each one.
    EXPECT_GE(window->getWidth(), 840);
    EXPECT_GE(window->getHeight(), 700);
}

TEST_F(MainAppWindowTest, TheCloseButtonHidesToTheMenuBarWhenItsIconIsOn)
{
    struct Case
    {
        bool showIconInDock;
        bool dockIconAfter;
    };
    // The dock icon is made visible before each case, so in the first one its absence shows that
    // closing took it away; with showIconInDock true it has to stay.
    for (const Case c : { Case { false, false }, Case { true, true } })
    {
        SCOPED_TRACE(c.showIconInDock);
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(c.showIconInDock);
        DockIcon::setVisible(true);
        auto window = makeWindow();
        window->setVisible(true);

        window->closeButtonPressed();

        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(DockIcon::isVisible(), c.dockIconAfter);
    }
}

TEST_F(MainAppWindowTest, TheShowCommandBringsTheDockIconBackAndShowsTheWindow)
{
    Options::ShowIconInDock(false);
    DockIcon::setVisible(false);
    auto window = makeWindow();

    EXPECT_TRUE(window->perform(invocation(AppCommands::showWindow)));

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(DockIcon::isVisible());
    // A command the window does not handle returns false, which lets a caller try its next target.
    EXPECT_FALSE(window->perform(invocation(0x1001)));
    juce::Array<juce::CommandID> declared;
    window->getAllCommands(declared);
    // The window performs commands but declares none itself.
    EXPECT_TRUE(declared.isEmpty());
}

} // namespace
} // namespace oc
