/*
 * Drives the top bar inside a test shell: its two button strips, its layout by width, its
 * commands, and the dialogs and notices it handles. The menu, the sleep timer and the stream state
 * come from the fixture's engine and reach the bar through the message loop, so tests change the
 * engine and then pump until the bar or the log shows the effect. The bar must be opened before it
 * receives a menu and told that it is closing before it is destroyed. Tests that skip the opening
 * step check how it behaves without a menu.
 */
#include "oc_ShellFixture.h"
#include "oc_UiTestImages.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/general/oc_TopPanel.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace oc
{
namespace
{

using test::logHas;
using test::pumpUntil;

// The engine, log, theme, core view and temporary home used below come from the base fixture. The
// bar is added here.
class TopPanelTest : public test::ShellFixture
{
protected:
    TopPanelTest()
    {
        bar = std::make_unique<TopPanel>(*coreView);
        // Wide enough for the right strip to show its full set, which needs at least 1441, and one
        // row high.
        bar->setSize(1600, 64);
    }
    ~TopPanelTest() override
    {
        // Runs after each test, so the bar must exist at this point, and aboutToClose() must
        // tolerate a second call from tests that already made one.
        bar->aboutToClose();
        bar.reset();
    }

    // Brings the bar to the state most tests start from. An ASSERT in here ends just this helper,
    // so a test carries on even if the menu never arrived.
    void openWithDesktopMenu()
    {
        engine->loaded = true;
        bar->aboutToOpen();
        // Set after the bar has opened. The items appear once messages are processed, hence the
        // wait on the next line.
        engine->navigation->setMenu(2);
        ASSERT_TRUE(pumpUntil([this] { return bar->getItems().size() > 1; }));
    }

    // The kinds of the items in a strip, in their order, read back from the items' identifiers.
    std::vector<int32_t> kindsIn(juce::Component& strip, bool visibleOnly = false)
    {
        std::vector<int32_t> kinds;
        for (auto* child : strip.getChildren())
        {
            // Narrow widths hide items instead of removing them, so counting children alone would
            // miss the difference.
            if (visibleOnly && !child->isVisible())
                continue;
            const juce::String id = child->getComponentID();
            // A separator has no identifier. For other items it is the menu index in decimal,
            // which leads back to the entry and its kind.
            kinds.push_back(id.isEmpty() ? NodeKind::separator
                                         : engine->navigation->getMenuItem(id.getIntValue())->getData()->getKind());
        }
        return kinds;
    }

    // Held by pointer so that a test can destroy the bar early and put a new one in its place.
    std::unique_ptr<TopPanel> bar;
};

TEST_F(TopPanelTest, BuildsBothStripsFromTheDesktopMenuInOrder)
{
    EXPECT_TRUE(kindsIn(bar->getCentreStrip()).empty()); // no menu before the model reports one
    openWithDesktopMenu();
    using namespace NodeKind;
    EXPECT_EQ(kindsIn(bar->getCentreStrip()),
              (std::vector<int32_t> { browseFavorites, browseRecentlyPlayed, separator, browseRadioStations,
                                      browseStationLists, browsePlaylists, browseAllTracks, separator, recording,
                                      browseLog }));
    // The leading recording item is the streaming state button, a different control from the
    // recording entry in the centre strip.
    EXPECT_EQ(kindsIn(bar->getRightStrip()), (std::vector<int32_t> { recording, separator, suggestRadio, giveFeedback,
                                                                     separator, sleepTimer, settings, helpAndAbout }));
    ASSERT_NE(bar->getStreamingStateButton(), nullptr);
    EXPECT_EQ(bar->getStreamingStateButton()->getName(), "StreamingStateButton");
    EXPECT_EQ(bar->getStreamingStateButton()->getParentComponent(), &bar->getRightStrip());
    EXPECT_NE(bar->getSleepTimerButton(), nullptr);
    EXPECT_NE(bar->getAboutButton(), nullptr);

    // The centre strip's buttons show the entries' names.
    auto* first = dynamic_cast<juce::Button*>(bar->getCentreStrip().getChildComponent(0));
    ASSERT_NE(first, nullptr);
    // Strip position and menu index agree here because the first item is an entry and not a
    // separator.
    EXPECT_EQ(first->getButtonText().toStdString(), engine->navigation->getMenuItem(0)->getData()->getName());
}

TEST_F(TopPanelTest, AtNarrowWidthsTheRightStripKeepsOnlyStreamingStateSettingsAndHelp)
{
    openWithDesktopMenu();
    using namespace NodeKind;
    // 1440 is the widest size that still counts as narrow; the check at 1441 below fixes the other
    // side of the limit.
    for (int width : { 1440, 1200 })
    {
        SCOPED_TRACE(width);
        bar->setSize(width, TopPanel::getPreferedHeight(width));
        EXPECT_EQ(kindsIn(bar->getRightStrip(), true), (std::vector<int32_t> { recording, settings, helpAndAbout }));
    }
    bar->setSize(1441, 64);
    // All eight are back: six entries and two separators. Hiding must therefore be undone when the
    // bar grows.
    EXPECT_EQ(kindsIn(bar->getRightStrip(), true).size(), 8u);
}

TEST_F(TopPanelTest, IsTwoRowsHighBelow1100AndPlacesTheStripsByItsHeight)
{
    // The limit is exclusive: 1099 gives two rows, 1100 already gives one.
    EXPECT_EQ(TopPanel::getPreferedHeight(1099), 108);
    EXPECT_EQ(TopPanel::getPreferedHeight(1100), 64);
    EXPECT_EQ(TopPanel::getPreferedHeight(840), 108);
    openWithDesktopMenu();

    bar->setSize(1280, 64);
    // Centred vertically: a 28 pixel strip in a height of 64 leaves (64 - 28) / 2 = 18 above it.
    EXPECT_EQ(bar->getCentreStrip().getY(), 18);
    EXPECT_EQ(bar->getRightStrip().getY(), 18);
    EXPECT_EQ(bar->getCentreStrip().getX(), (1280 - bar->getCentreStrip().getWidth()) / 2);
    EXPECT_EQ(bar->getRightStrip().getRight(), 1280 - 17);
    EXPECT_EQ(bar->getRightButtonStripLeft(), bar->getRightStrip().getX());
    // Two pixels along the bottom edge, so it starts at 64 - 2 = 62 and spans the full width.
    EXPECT_EQ(bar->getLoadingBar().getBounds(), juce::Rectangle<int>(0, 62, 1280, 2));

    bar->setSize(1000, 108);
    // In two rows the centre strip fills 28 to 55, and the right strip starts at 64 on the row
    // below.
    EXPECT_EQ(bar->getCentreStrip().getY(), 28);
    EXPECT_EQ(bar->getRightStrip().getY(), 64);
    EXPECT_EQ(bar->getCentreStrip().getHeight(), 28);
}

TEST_F(TopPanelTest, AClickNavigatesToItsEntryAndADisabledEntryDoesNothing)
{
    openWithDesktopMenu();
    auto* favourites = dynamic_cast<juce::Button*>(bar->getCentreStrip().getChildComponent(0));
    ASSERT_NE(favourites, nullptr);
    // JUCE delivers a triggered click later through the message loop, so the log is polled instead
    // of read at once.
    favourites->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "navigateToMainMenuItem " + engine->navigation->getMenuItem(0)->getData()->getName()); }));

    // Position 5 is the playlists button, counting the separator at position 2 in the order
    // checked above.
    auto* playlists = dynamic_cast<juce::Button*>(bar->getCentreStrip().getChildComponent(5));
    ASSERT_NE(playlists, nullptr);
    // Uses the identifier, not the strip position, because that is what links a button to its menu
    // entry.
    auto entry = engine->navigation->getMenuItem(playlists->getComponentID().getIntValue());
    // The entry is disabled after its button was built, so a bar that had fixed the button's
    // action at that time would fail.
    dynamic_cast<OVNode&>(*entry).getOVNodeData()->setIsDisabled(true);
    playlists->triggerClick();
    // There is no event to wait for when nothing should happen, so the loop gets a short while in
    // which a wrong navigation could appear.
    test::pumpBriefly();
    EXPECT_FALSE(logHas(log, "navigateToMainMenuItem " + entry->getData()->getName()));
}

// How many of the drawing's pixels have (nearly) the colour, its alpha included.
int pixelsOfColour(const juce::Drawable& drawable, juce::Colour colour)
{
    int count = 0;
    test::forEachPixel(test::renderDrawable(drawable, 112, 112),
                       [&](int, int, juce::Colour c)
                       {
                           // Alpha must reach nine tenths of the target's, 229 for an opaque
                           // colour, and each channel may be off by at most 11. This leaves out
                           // the faint pixels at smoothed edges.
                           if (c.getAlpha() >= colour.getAlpha() * 9 / 10 && std::abs(c.getRed() - colour.getRed()) < 12 &&
                               std::abs(c.getGreen() - colour.getGreen()) < 12 &&
                               std::abs(c.getBlue() - colour.getBlue()) < 12)
                               ++count;
                       });
    return count;
}

TEST_F(TopPanelTest, TheSleepTimerRecoloursItsButtonOnceWhileItRunsAndZeroRestoresIt)
{
    openWithDesktopMenu();
    TitlebarButton* button = bar->getSleepTimerButton();
    ASSERT_NE(button, nullptr);
    // Kept to compare addresses later: a different pointer means the button was given another
    // image.
    juce::Drawable* initial = button->getNormalImage();
    const juce::Colour highlight = theme.getHighlightBackgroundColour();
    // The baseline must hold no highlight pixels, or finding some later would prove nothing.
    ASSERT_EQ(pixelsOfColour(*initial, highlight), 0);

    // Time is driven by hand: 600 seconds are set, the clock moves on by one, and the callback is
    // invoked directly, so the bar is told 599.
    engine->sleepTimer->setSleepTimer(engine->clock.now(), 600);
    engine->clock.advanceSeconds(1.0);
    engine->sleepTimer->timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return bar->getLastSleepTimerValue() == 599; }));
    juce::Drawable* running = button->getNormalImage();
    EXPECT_NE(running, initial);
    EXPECT_GT(pixelsOfColour(*running, highlight), 0);

    engine->clock.advanceSeconds(1.0);
    engine->sleepTimer->timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return bar->getLastSleepTimerValue() == 598; }));
    // The value went from 599 to 598 but the image object is the same, so a tick does not rebuild
    // the drawing.
    EXPECT_EQ(button->getNormalImage(), running); // not drawn again

    // Zero switches the timer off, and the bar hears of it without another callback.
    engine->sleepTimer->setSleepTimer(engine->clock.now(), 0);
    ASSERT_TRUE(pumpUntil([&] { return bar->getLastSleepTimerValue() == 0; }));
    EXPECT_NE(button->getNormalImage(), running);
    EXPECT_EQ(pixelsOfColour(*button->getNormalImage(), highlight), 0);
    // Checks that the normal colour is really there, since an empty image would also contain no
    // highlight pixels.
    EXPECT_GT(pixelsOfColour(*button->getNormalImage(), theme.getTitlebarButtonNormalFillColour()), 0);
}

// Counts broadcasts, so the test can tell that one arrived after the dialog closed.
class OptionsRecorder : public Options::Listener
{
public:
    void onOptionsChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(TopPanelTest, ClosingTheSettingsWithEscapeSavesAndBroadcastsThem)
{
    openWithDesktopMenu();
    OptionsRecorder recorder;
    Options::addListener(&recorder, coreView.get());
    ASSERT_TRUE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(ShellCommands::settings)));
    // The dialog opens after perform() returns; its content being logged shows that it can now be
    // looked up.
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "settings made"); }));
    auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Settings");

    // Called through Component, where keyPressed() is public. It is virtual, so the dialog's own
    // handling still runs.
    static_cast<juce::Component*>(dialog)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return recorder.changes > 0; }));
    EXPECT_TRUE(logHas(log, "updateOptions"));
    // The recorder is a local object, so it has to be unregistered before it goes out of scope.
    Options::removeListener(&recorder);
}

// Its content is the core view's; left open, its end would reach a bar that is gone.
TEST_F(TopPanelTest, ADialogStillOpenWhenTheBarGoesGoesWithIt)
{
    openWithDesktopMenu();
    ASSERT_TRUE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(ShellCommands::settings)));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "settings made"); }));
    auto* modal = juce::ModalComponentManager::getInstance();
    // Establishes that a dialog really is open, without which the checks after the bar's end would
    // pass for no reason.
    ASSERT_EQ(modal->getNumModalComponents(), 1);

    bar->aboutToClose();
    bar.reset();
    // The window must be gone as soon as the bar is, whereas the modal manager drops its entry
    // later, so that check is pumped.
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_TRUE(pumpUntil([modal] { return modal->getNumModalComponents() == 0; }));
    // Lets late callbacks run while no bar exists, which is when one that still pointed at it
    // would do harm.
    test::pumpBriefly();
    // The fixture's destructor uses the bar, so there has to be one again.
    bar = std::make_unique<TopPanel>(*coreView);
}

TEST_F(TopPanelTest, HelpHandsTheManualsAddressToTheOpenerAsItsOneArgument)
{
    const std::filesystem::path bin = home.home() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path received = home.home() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // Prints the argument count, then each argument on its own line. Writing to a temporary
        // name and renaming it means that the awaited file is complete once it exists.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << received.string() << ".tmp'\nmv '"
               << received.string() << ".tmp' '" << received.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The script's folder goes first so that it is found before a real opener. The old path stays
    // because the script itself needs mv.
    test::ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    ASSERT_TRUE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(ShellCommands::help)));
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(received); }));
    std::ifstream in(received);
    std::stringstream text;
    text << in.rdbuf();
    const std::string expected = DeploymentSettings::InternationalOrigin() + "/en/orvane-for-mac/manual";
    // The leading 1 is the argument count: an address split by a shell, or one sent with extra
    // options, would give another number.
    EXPECT_EQ(text.str(), "1\n" + expected + "\n");
    // The language goes into the path and also affects the origin: German uses a different one
    // from the English address above.
    EXPECT_EQ(TopPanel::manualAddress("de"), DeploymentSettings::ServiceOrigin() + "/de/orvane-for-mac/manual");
}

TEST_F(TopPanelTest, DeclaresItsSixCommandsInTheGeneralCategory)
{
    juce::Array<juce::CommandID> ids;
    bar->getAllCommands(ids);
    // The comparison includes the order in which the bar lists its commands.
    EXPECT_EQ(ids, juce::Array<juce::CommandID>({ 0x201000, 0x201010, 0x201040, 0x201020, 0x201030, 0x203070 }));
    for (auto id : ids)
    {
        juce::ApplicationCommandInfo info(id);
        bar->getCommandInfo(id, info);
        EXPECT_EQ(info.categoryName, "General");
        EXPECT_EQ(info.flags, 32);
        // Settings alone has a default key, which is checked below to be Ctrl and comma.
        EXPECT_EQ(info.defaultKeypresses.size(), id == ShellCommands::settings ? 1 : 0);
    }
    juce::ApplicationCommandInfo about(ShellCommands::about);
    bar->getCommandInfo(ShellCommands::about, about);
    EXPECT_EQ(about.shortName, "About Orvane");
    juce::ApplicationCommandInfo settings(ShellCommands::settings);
    bar->getCommandInfo(ShellCommands::settings, settings);
    EXPECT_EQ(settings.defaultKeypresses[0], juce::KeyPress(',', juce::ModifierKeys::ctrlModifier, 0));
    // An id that is not the bar's own is refused by returning false.
    EXPECT_FALSE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(0x202000)));
    // The bar registers itself with the core view, which needs no call to aboutToOpen().
    EXPECT_EQ(coreView->topPanelCommandTarget, bar.get());
}

TEST_F(TopPanelTest, AboutWithoutAnAboutButtonPointsAtTheBar)
{
    // No menu has been opened in this test, so there is no about button for the call-out to point
    // at.
    ASSERT_EQ(bar->getAboutButton(), nullptr);
    ASSERT_TRUE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(ShellCommands::about)));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "about made"); }));
    auto* box = dynamic_cast<juce::CallOutBox*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getNumChildComponents(), 1);
    EXPECT_EQ(box->getChildComponent(0)->getName(), "about");
    EXPECT_EQ(box->getChildComponent(0)->getWidth(), 500);
}

TEST_F(TopPanelTest, StreamManagerAndNavigationNoticesReachTheirControls)
{
    openWithDesktopMenu();
    auto radio = Radio::New();
    IStreamManager::StreamManagerState state;
    IStreamManager::ActiveTrackSource entry;
    // The state is keyed by a raw pointer, so the local radio has to stay alive while the state is
    // in use.
    entry.trackSource = radio.get();
    entry.state = IStreamManager::NoNetwork;
    state.activeTrackSources[radio.get()] = entry;
    engine->streamManager->postState(state);
    ASSERT_TRUE(pumpUntil([this] { return bar->getStreamingStateButton()->getShownState() == IStreamManager::NoNetwork; }));
    EXPECT_TRUE(bar->getStreamingStateButton()->isShowingRecording());
    engine->navigation->reportStarted();
    ASSERT_TRUE(pumpUntil([this] { return bar->getLoadingBar().getStartedCount() == 1; }));

    // After this the bar must ignore the engine: the second start is reported, yet the count stays
    // at 1.
    bar->aboutToClose();
    engine->navigation->reportStarted();
    test::pumpBriefly();
    EXPECT_EQ(bar->getLoadingBar().getStartedCount(), 1);
}

} // namespace
} // namespace oc
