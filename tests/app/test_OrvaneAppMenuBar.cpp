/*
 * Starts the application with test doubles and checks the menu bar its main window carries, then
 * runs one menu command through to its dialog. The fixture sets the creation hook, builds the
 * application and initialises it, so the tests find a window, a menu model and a command manager
 * in place. Menus read from the model are compared with those the static builders fill. Teardown
 * runs in a fixed order: modal components, shutdown, application, library, then the global state.
 */
#include "oc_AppTestDoubles.h"

#include "app/oc_OrvaneApp.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_MainMenus.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace oc::test
{
namespace
{

// Runs the message loop in slices of 10 ms until the condition holds or the time is up. The
// condition is called again for the result, so it must bear repeated calls, and one that turns
// true in the last slice still counts.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return condition();
}

// Ends modal components from the highest index down, so that one leaving the list does not shift
// those still to be visited. With two open, it takes index 1 and then 0.
void closeModals()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = modal->getNumModalComponents(); --i >= 0;)
        if (auto* component = modal->getModalComponent(i))
            component->exitModalState(0);
    pumpUntil([modal] { return modal->getNumModalComponents() == 0; });
}

// The started program on the fake engine root: its window carries the menu bar.
class OrvaneAppMenuBarTest : public ::testing::Test
{
protected:
    OrvaneAppMenuBarTest()
    {
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
        app = std::make_unique<TestApp>(events, library);
        app->initialise("");
    }
    ~OrvaneAppMenuBarTest() override
    {
        // Modal components are ended while the application still exists, and the application is
        // destroyed before the fixture gives up its library reference.
        closeModals();
        if (!shutDown)
            app->shutdown();
        app.reset();
        library = nullptr;
        LocalisedStrings::setCurrentMappings(nullptr);
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    TempHome home;
    EventLog events;
    ReferenceCountedObjectPtr<ResumingLibrary> library { new ResumingLibrary(events) };
    std::unique_ptr<TestApp> app;
    // Set by a test that has called shutdown itself, so that the destructor does not call it a
    // second time.
    bool shutDown = false;
};

TEST_F(OrvaneAppMenuBarTest, TheWindowCarriesTheMenuBarWithTheApplicationMenuFirst)
{
    ASSERT_NE(app->getMainWindow(), nullptr);
    ASSERT_NE(app->getMainMenuModel(), nullptr);
    EXPECT_NE(app->getMainWindow()->getMenuBarComponent(), nullptr);
    auto* model = app->getMainMenuModel();
    EXPECT_NE(dynamic_cast<OrvaneApp::MainMenuModel*>(model), nullptr);
    const juce::StringArray names = model->getMenuBarNames();
    // The application name comes first, so every other menu sits one place later than in
    // getMenuNames: File moves from 0 to 1 and Help from 3 to 4.
    juce::StringArray expected(app->getApplicationName());
    expected.addArray(OrvaneApp::getMenuNames());
    EXPECT_EQ(names, expected);
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names[1], "File");
    // The application menu's extra items, then quit; the other menus as the application fills them.
    std::vector<int> applicationItems, expectedItems;
    const juce::PopupMenu applicationMenu = model->getMenuForIndex(0, names[0]), extraItems = OrvaneApp::createAppleMenu();
    // The iterator stays on the top level, and a separator counts as an item with id 0, so
    // separators have to match too.
    for (juce::PopupMenu::MenuItemIterator it(applicationMenu); it.next();)
        applicationItems.push_back(it.getItem().itemID);
    for (juce::PopupMenu::MenuItemIterator it(extraItems); it.next();)
        expectedItems.push_back(it.getItem().itemID);
    expectedItems.push_back(juce::StandardApplicationCommandIDs::quit);
    EXPECT_EQ(applicationItems, expectedItems);
    std::vector<int> helpItems, expectedHelp;
    const juce::PopupMenu helpMenu = model->getMenuForIndex(4, names[4]);
    for (juce::PopupMenu::MenuItemIterator it(helpMenu); it.next();)
        helpItems.push_back(it.getItem().itemID);
    juce::PopupMenu help;
    OrvaneApp::createMenu(help, names[4]);
    for (juce::PopupMenu::MenuItemIterator it(help); it.next();)
        expectedHelp.push_back(it.getItem().itemID);
    // Without this, two empty menus would pass as equal.
    EXPECT_FALSE(helpItems.empty());
    EXPECT_EQ(helpItems, expectedHelp);

    app->shutdown();
    shutDown = true;
    EXPECT_EQ(app->getMainMenuModel(), nullptr);
}

TEST_F(OrvaneAppMenuBarTest, RadioStationInFileNewOpensTheAddStationDialogThroughTheWindow)
{
    juce::PopupMenu file;
    OrvaneApp::createMenu(file, OrvaneApp::getMenuNames()[0]);
    juce::PopupMenu::MenuItemIterator it(file);
    ASSERT_TRUE(it.next());
    ASSERT_NE(it.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator creation(*it.getItem().subMenu);
    ASSERT_TRUE(creation.next());
    EXPECT_EQ(creation.getItem().itemID, AppCommands::newRadioStation);
    EXPECT_TRUE(creation.getItem().isEnabled);

    // The false asks for a synchronous call, so the panel can be looked up at once without running
    // the message loop.
    ASSERT_TRUE(OrvaneApp::getCommandManager()->invokeDirectly(creation.getItem().itemID, false));
    ASSERT_NE(app->getMainWindow()->getAddRadioStationPanel(), nullptr);
    EXPECT_NE(app->getMainWindow()->getAddRadioStationPanel()->findParentComponentOfClass<juce::DialogWindow>(), nullptr);
}

} // namespace
} // namespace oc::test
