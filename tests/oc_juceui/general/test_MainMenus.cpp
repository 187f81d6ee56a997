/*
 * Checks the application's command table and the menus built from a
 * juce::ApplicationCommandManager. Targets declare command ids to the manager, MainMenus turns
 * what is registered into popup menus, and itemsOf flattens such a menu into a list of ints that a
 * test compares with the expected order. Nothing is performed or shown on screen: the tests read
 * menus and command infos as plain data. Registration has to come before a menu is created,
 * because a command unknown to the manager gets no item.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommandTable.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainMenus.h"
#include "oc_juceui/general/oc_ShellCommands.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{
namespace
{

// Declares a list of commands with a name each, as a command target of the shell would.
class DeclaringTarget : public juce::ApplicationCommandTarget
{
public:
    explicit DeclaringTarget(std::vector<juce::CommandID> ids) : ids(std::move(ids)) {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        for (auto id : ids)
            commands.add(id);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // Ids outside the application's table, such as those of the top bar and the transport, get
        // a made-up name, because JUCE expects a registered command to have one.
        if (!AppCommands::fillCommandInfo(id, info))
            info.setInfo("command " + juce::String::toHexString(id), "", "General", 32);
    }
    bool perform(const InvocationInfo&) override { return false; }

private:
    std::vector<juce::CommandID> ids;
};

// The command ids of a menu's items in order, 0 for a separator, -1 for a sub-menu.
std::vector<int> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    // The iterator stays on the top level, so a sub-menu shows up as a single -1 and its own items
    // need a second call, as the File menu test makes.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        ids.push_back(item.isSeparator ? 0 : item.subMenu != nullptr ? -1 : item.itemID);
    }
    return ids;
}

std::vector<int> appCommandIds()
{
    // Copied from juce::Array into a std::vector so that the EXPECT macros can compare it with the
    // expected list and print both when they differ.
    juce::Array<juce::CommandID> ids;
    AppCommands::addAllCommands(ids);
    return std::vector<int>(ids.begin(), ids.end());
}

std::vector<int> transportIds()
{
    using namespace ShellCommands;
    // The order differs from the controls menu on purpose of the comparison: stop is third here
    // but sixth there, so a menu that merely followed the declared order would fail.
    return { playPause, record, stop, nextTrack, previousTrack, showCurrentTrack, volumeUp, volumeDown,
             jumpToLive, shortJumpForward, shortJumpBackward, mediumJumpForward, mediumJumpBackward, bigJumpForward,
             bigJumpBackward };
}

std::vector<int> topBarIds()
{
    using namespace ShellCommands;
    return { about, settings, sleepTimer, giveFeedback, suggestRadio, help };
}

class MainMenusTest : public ::testing::Test
{
protected:
    // The manager asks the target for its ids and copies their infos. It keeps no pointer to the
    // target, so a target local to one test may be destroyed before the manager.
    void registerAll(DeclaringTarget& target) { commands.registerAllCommandsForTarget(&target); }

    juce::ApplicationCommandManager commands;
    // Filled from the table itself, so a command added to AppCommands is registered here without a
    // change to the fixture.
    DeclaringTarget application { [] {
        auto ids = appCommandIds();
        return std::vector<juce::CommandID>(ids.begin(), ids.end());
    }() };
    DeclaringTarget topBar { [] {
        auto ids = topBarIds();
        return std::vector<juce::CommandID>(ids.begin(), ids.end());
    }() };
};

TEST(AppCommandTable, ListsTheApplicationsCommandsInOrderWithTheirKeys)
{
    EXPECT_EQ(appCommandIds(), (std::vector<int> { 0x203030, 0x203000, 0x203010, 0x203040, 0x203020, 0x204000, 0x202500,
                                                   0x202550 }));
    for (int id : appCommandIds())
    {
        juce::ApplicationCommandInfo info(id);
        // Fatal on failure, as the checks below would otherwise read an info that was not filled.
        ASSERT_TRUE(AppCommands::fillCommandInfo(id, info));
        EXPECT_EQ(info.categoryName, "General");
        EXPECT_EQ(info.flags, 32);
        EXPECT_FALSE(info.shortName.isEmpty());
    }
    juce::ApplicationCommandInfo minimise(AppCommands::minimise);
    AppCommands::fillCommandInfo(AppCommands::minimise, minimise);
    ASSERT_EQ(minimise.defaultKeypresses.size(), 1);
    // A KeyPress whose text character is 0 matches one with any text character, so this compares
    // the key code and the modifiers.
    EXPECT_EQ(minimise.defaultKeypresses[0], juce::KeyPress('M', juce::ModifierKeys::ctrlModifier, 0));
    juce::ApplicationCommandInfo fullScreen(AppCommands::fullScreen);
    AppCommands::fillCommandInfo(AppCommands::fullScreen, fullScreen);
    ASSERT_EQ(fullScreen.defaultKeypresses.size(), 1);
    // Cmd+Ctrl on Linux is Ctrl alone.
    EXPECT_EQ(fullScreen.defaultKeypresses[0], juce::KeyPress('F', juce::ModifierKeys::ctrlModifier, 0));
    juce::ApplicationCommandInfo playlist(AppCommands::newPlaylist);
    AppCommands::fillCommandInfo(AppCommands::newPlaylist, playlist);
    EXPECT_TRUE(playlist.defaultKeypresses.isEmpty());

    juce::ApplicationCommandInfo quit(juce::StandardApplicationCommandIDs::quit);
    // The table answers false for an id it does not list, the result on which DeclaringTarget
    // falls back to its made-up name.
    EXPECT_FALSE(AppCommands::fillCommandInfo(juce::StandardApplicationCommandIDs::quit, quit));
}

TEST_F(MainMenusTest, FileNewHoldsTheThreeCreationCommands)
{
    registerAll(application);
    // Kept in a variable because the iterator and the sub-menu pointer below refer into this menu.
    const juce::PopupMenu file = MainMenus::createFileMenu(commands);
    ASSERT_EQ(itemsOf(file), std::vector<int> { -1 });
    juce::PopupMenu::MenuItemIterator it(file);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, Resources::JuceTranslate("New"));
    EXPECT_TRUE(it.getItem().isEnabled);
    EXPECT_EQ(itemsOf(*it.getItem().subMenu), (std::vector<int> { 0x203030, 0x203000, 0x203010 }));
}

TEST_F(MainMenusTest, TheControlsMenuIsEmptyUntilTheTransportCommandsAreRegistered)
{
    registerAll(application);
    registerAll(topBar);
    // No separators may be left over either: JUCE adds none to a menu that has no item yet.
    EXPECT_TRUE(itemsOf(MainMenus::createControlsMenu(commands)).empty());

    DeclaringTarget transport { [] {
        auto ids = transportIds();
        return std::vector<juce::CommandID>(ids.begin(), ids.end());
    }() };
    registerAll(transport);
    using namespace ShellCommands;
    // jumpToLive is registered but has no entry here, so fifteen declared commands give fourteen
    // items and two separators.
    EXPECT_EQ(itemsOf(MainMenus::createControlsMenu(commands)),
              (std::vector<int> { playPause, record, nextTrack, previousTrack, showCurrentTrack, stop, 0, shortJumpForward,
                                  shortJumpBackward, mediumJumpForward, mediumJumpBackward, bigJumpForward,
                                  bigJumpBackward, 0, volumeUp, volumeDown }));
}

// Declares play/pause and record with the keys the transport bar gives them.
class KeyedTransportTarget : public DeclaringTarget
{
public:
    // Two commands are enough: the menu leaves out the ids that are not registered, so exactly two
    // shortcuts remain to compare.
    KeyedTransportTarget() : DeclaringTarget({ ShellCommands::playPause, ShellCommands::record }) {}
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo(id == ShellCommands::playPause ? "Play" : "Record", "", "General", 32);
        if (id == ShellCommands::playPause)
        {
            info.addDefaultKeypress(juce::KeyPress::spaceKey, 0);
            info.addDefaultKeypress(juce::KeyPress::playKey, 0);
        }
        else
            info.addDefaultKeypress('r', juce::ModifierKeys::commandModifier);
    }
};

TEST_F(MainMenusTest, AnItemsShortcutNamesOnlyTheKeysThatHaveANameHere)
{
    KeyedTransportTarget transport;
    registerAll(transport);
    const juce::PopupMenu controls = MainMenus::createControlsMenu(commands);
    std::vector<juce::String> shortcuts;
    for (juce::PopupMenu::MenuItemIterator it(controls); it.next();)
        if (!it.getItem().isSeparator)
            shortcuts.push_back(it.getItem().shortcutKeyDescription);
    // The media key has no name: no comma follows the space bar's.
    EXPECT_EQ(shortcuts, (std::vector<juce::String> { juce::KeyPress(juce::KeyPress::spaceKey).getTextDescription(),
                                                      "ctrl + R" }));
}

TEST_F(MainMenusTest, WindowHelpAndApplicationMenusHoldTheirCommandsInOrder)
{
    registerAll(application);
    registerAll(topBar);
    using namespace ShellCommands;
    // The first three commands come from topBar, minimise and fullScreen from application, so both
    // targets must be registered for the whole list to appear.
    EXPECT_EQ(itemsOf(MainMenus::createWindowMenu(commands)),
              (std::vector<int> { sleepTimer, 0, suggestRadio, giveFeedback, 0, AppCommands::minimise, 0,
                                  AppCommands::fullScreen }));
    EXPECT_EQ(itemsOf(MainMenus::createHelpMenu(commands)), std::vector<int> { help });
    // The trailing separator parts the extra items from quit.
    EXPECT_EQ(itemsOf(MainMenus::createAppleMenu(commands)),
              (std::vector<int> { about, 0, settings, 0, sleepTimer, 0, giveFeedback, suggestRadio, 0 }));
}

TEST_F(MainMenusTest, ANameOfNoMenuLeavesTheMenuEmpty)
{
    // With both targets registered, an empty result comes from the unknown name and not from a
    // lack of commands.
    registerAll(application);
    registerAll(topBar);
    juce::PopupMenu other;
    MainMenus::createMenu(commands, other, "Edit");
    EXPECT_TRUE(itemsOf(other).empty());
}

} // namespace
} // namespace oc
