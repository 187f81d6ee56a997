/*
 * Checks the command list, the command details and the menu names of an application object that is
 * constructed but not initialised. The fixture sets the JUCE creation hook and then builds a fresh
 * object for each test, which queries it directly. Most expected command ids are plain numbers, so
 * a renumbered or reordered command fails here.
 */
#include "app/oc_OrvaneApp.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommands.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{
namespace
{

// JUCE counts an application object as legitimate only in a program that can make one.
struct StandaloneMark
{
    StandaloneMark()
    {
        // JUCE looks only at whether this pointer is set. The function may return null because the
        // fixture constructs the application itself.
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    }
    ~StandaloneMark() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

// The application object before start-up: its commands and menus need neither engine nor window.
class OrvaneAppCommandsTest : public ::testing::Test
{
protected:
    // Must stay ahead of app: members are built in this order and destroyed in reverse, so the
    // hook is set for the whole life of the application object.
    StandaloneMark mark;
    OrvaneApp app;
};

TEST_F(OrvaneAppCommandsTest, ListsQuitFirstAndThenItsOwnCommandsInOrder)
{
    juce::Array<juce::CommandID> ids;
    app.getAllCommands(ids);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()),
              (std::vector<int> { juce::StandardApplicationCommandIDs::quit, 0x203030, 0x203000, 0x203010, 0x203040,
                                  0x203020, 0x204000, 0x202500, 0x202550 }));
}

TEST_F(OrvaneAppCommandsTest, DescribesItsCommandsAndLeavesQuitToTheToolkit)
{
    juce::ApplicationCommandInfo minimise(AppCommands::minimise);
    app.getCommandInfo(AppCommands::minimise, minimise);
    EXPECT_EQ(minimise.categoryName, "General");
    EXPECT_EQ(minimise.flags, 32);
    EXPECT_EQ(minimise.shortName, Resources::JuceTranslate("Minimize"));
    ASSERT_EQ(minimise.defaultKeypresses.size(), 1);
    EXPECT_EQ(minimise.defaultKeypresses[0], juce::KeyPress('M', juce::ModifierKeys::ctrlModifier, 0));

    juce::ApplicationCommandInfo quit(juce::StandardApplicationCommandIDs::quit);
    app.getCommandInfo(juce::StandardApplicationCommandIDs::quit, quit);
    ASSERT_EQ(quit.defaultKeypresses.size(), 1);
    // commandModifier is the Command key on macOS and Ctrl elsewhere, while ctrlModifier in the
    // minimise shortcut means Ctrl on every platform.
    EXPECT_EQ(quit.defaultKeypresses[0], juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0));
}

TEST_F(OrvaneAppCommandsTest, NamesTheFourMenusAndBuildsNoneWithoutACommandManager)
{
    const juce::StringArray names = OrvaneApp::getMenuNames();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names[3], Resources::JuceTranslate("Help"));
    juce::PopupMenu menu;
    OrvaneApp::createMenu(menu, names[0]);
    EXPECT_EQ(menu.getNumItems(), 0);
    EXPECT_EQ(app.getMainMenuModel(), nullptr);
}

} // namespace
} // namespace oc
