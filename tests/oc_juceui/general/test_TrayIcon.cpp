/*
 * Drives the main window's tray icon and the popup it opens, with a TrayOwner holding the tray
 * selection inside the test. The fixture owns the selection from its construction, so a window
 * from makeWindow finds a tray unless the test releases it first. From there icon and openPopup
 * work through the live window, sending made-up mouse events straight to the icon. Options are set
 * before the window is made or told of a change, because it reads them at those moments. Fades,
 * focus changes and the delayed hide need the message loop, so the tests pump it before checking
 * their results.
 */
#include "oc_ShellFixture.h"
#include "oc_TrayOwner.h"
#include "oc_UiTestImages.h"

#include "appkit/oc_StatusBar.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_OVTrayIconComponent.h"
#include "oc_juceui/general/oc_PopupController.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

using test::pumpUntil;

// A mini player that notes when it is brought up to date and can open a modal dialog of its own.
class TestMiniPlayer : public ShellScreens::MiniPlayer
{
public:
    // Goes up only in showCurrent, so a test can tell one bringing up to date from several.
    int shown = 0;
    int closed = 0;
    // Owned here but a desktop window of its own, so a test must end its modal state before
    // resetting it.
    std::unique_ptr<juce::Component> dialog;

    void showCurrent() override { ++shown; }
    void aboutToClose() override { ++closed; }

    // Returns at once instead of running a modal loop, which lets the test move the focus while
    // the dialog is open. Being a separate desktop window, the dialog takes the focus away from
    // the popup that holds this player.
    void openModalDialog()
    {
        dialog = std::make_unique<juce::Component>("dialog");
        dialog->setBounds(400, 300, 200, 100);
        dialog->addToDesktop(0);
        dialog->setVisible(true);
        dialog->enterModalState(true);
    }
};

class MiniPlayerScreens : public test::RecordingShellScreens
{
public:
    using RecordingShellScreens::RecordingShellScreens;
    // Not owning: the player belongs to whoever asked for the panel, so this is valid only while
    // that owner keeps it. Null until a panel has been asked for.
    TestMiniPlayer* made = nullptr;

    std::unique_ptr<MiniPlayer> createMiniPlayerPanel(CoreView&, juce::Component&) override
    {
        auto player = std::make_unique<TestMiniPlayer>();
        made = player.get();
        return player;
    }
};

// Uses the same component as event target and originator, and the same time and place for the
// press as for the event, so it reads as a single click without a drag.
juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> at { 5.0f, 5.0f };
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, at, now, 1, false);
}

// Calls the handlers directly, so the click is handled before this returns and needs no real
// pointer over the icon. The release carries no button flags, only keys such as ctrl, so the
// button can be read from the press alone.
void click(juce::Component& component, juce::ModifierKeys mods)
{
    component.mouseDown(mouseEvent(component, mods));
    component.mouseUp(mouseEvent(component, mods.withoutMouseButtons()));
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

class TrayIconTest : public test::ShellFixture
{
protected:
    // Runs after the tray member has been made and before a window exists, so a window made by a
    // test starts with both options on.
    TrayIconTest()
    {
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(true);
    }
    ~TrayIconTest() override
    {
        // The window is told before it is destroyed, and modal components left by a test are
        // closed last. The pointer is null when a test ends before makeWindow.
        if (window != nullptr)
            window->aboutToClose();
        window.reset();
        test::closeModals();
    }

    // Meant to be called once in a test: a second call would destroy the first window without its
    // aboutToClose.
    MainAppWindow& makeWindow()
    {
        window = std::make_unique<MainAppWindow>(&commands, coreView.get());
        window->setVisible(true);
        return *window;
    }

    // Looks the icon up on each call, because a change of options or appearance can remove or
    // replace it; do not keep the reference across such a change.
    OVTrayIconComponent& icon()
    {
        auto* made = window->getTrayIcon();
        EXPECT_NE(made, nullptr);
        return *made;
    }

    // The controller is fetched after the click because an icon that has never opened a popup has
    // none, as the right-click test shows.
    PopupController& openPopup()
    {
        click(icon(), leftButton);
        auto* controller = icon().getPopupController();
        EXPECT_NE(controller, nullptr);
        return *controller;
    }

    // Declared before the window so that it is made first and destroyed last; the window never
    // outlives the tray it docked in unless a test releases it.
    test::TrayOwner tray;
    std::unique_ptr<MainAppWindow> window;
};

// A plain TEST, as the fixture's own TrayOwner would already hold the selection and the first
// check would fail.
TEST(StatusBarTest, ATrayIsPresentOnlyWhileAWindowOwnsTheSelection)
{
    EXPECT_FALSE(StatusBar::isAvailable());
    {
        test::TrayOwner tray;
        ASSERT_TRUE(tray.owns());
        EXPECT_TRUE(StatusBar::isAvailable());
        // Released while the owner object still exists, so the check that follows depends on the
        // selection and not on the object's lifetime.
        tray.release();
        EXPECT_FALSE(StatusBar::isAvailable());
    }
}

TEST_F(TrayIconTest, WithoutATrayThereIsNoIconAndTheCloseButtonKeepsTheWindow)
{
    // Has to come before makeWindow, so that the window finds no tray when it is built.
    tray.release();
    makeWindow();
    EXPECT_EQ(window->getTrayIcon(), nullptr);
    window->closeButtonPressed();
    // Minimised rather than hidden: nothing could bring a hidden window back.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isOnDesktop());
}

TEST_F(TrayIconTest, WithATrayTheCloseButtonHidesTheWindow)
{
    makeWindow();
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TrayIconTest, TheSettingCreatesAndRemovesTheIcon)
{
    Options::ShowTrayIcon(false);
    makeWindow();
    EXPECT_EQ(window->getTrayIcon(), nullptr);
    // Stored first and announced second: onOptionsChanged takes no argument, so the window has to
    // read the new value itself.
    Options::ShowTrayIcon(true);
    window->onOptionsChanged();
    ASSERT_NE(window->getTrayIcon(), nullptr);
    EXPECT_TRUE(window->getTrayIcon()->isOnDesktop());
    Options::ShowTrayIcon(false);
    window->onOptionsChanged();
    EXPECT_EQ(window->getTrayIcon(), nullptr);
}

// A dock request for every image would make the tray embed a new slot each time (and the window manager may
// take the window for its own meanwhile): the icon keeps one override-redirect window and only repaints.
TEST_F(TrayIconTest, TheIconDocksOneOverrideRedirectWindowWhateverItsImage)
{
    makeWindow();
    auto* trayIcon = window->getTrayIcon();
    ASSERT_NE(trayIcon, nullptr);
    auto* peer = trayIcon->getPeer();
    ASSERT_NE(peer, nullptr);
    // On X11, JUCE makes the window of a peer with this flag override-redirect, which keeps the
    // window manager from handling it.
    EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    // Compared again after the click has changed the image and closingPanel has run; a native
    // window made anew would have another handle.
    const void* docked = trayIcon->getWindowHandle();
    click(icon(), leftButton);
    EXPECT_EQ(icon().getImageName(), juce::String(OVTrayIconComponent::whiteLogo));
    trayIcon->closingPanel();
    EXPECT_EQ(trayIcon->getWindowHandle(), docked);
    EXPECT_EQ(trayIcon->getWidth(), trayIcon->getHeight());
}

TEST_F(TrayIconTest, AnAppearanceChangeRebuildsTheIcon)
{
    makeWindow();
    Options::Appearance(Options::AppearanceDark);
    const OVTrayIconComponent* before = window->getTrayIcon();
    ASSERT_NE(before, nullptr);
    window->onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyleDark);
    // Fetched again because the earlier pointer may no longer refer to a living icon after the
    // change.
    ASSERT_NE(window->getTrayIcon(), nullptr);
    EXPECT_TRUE(window->getTrayIcon()->isMiniPlayerDark());
}

TEST_F(TrayIconTest, ALeftClickOpensThePopupUnderTheIconAndFadesItIn)
{
    MiniPlayerScreens players { log };
    // Installed before the popup opens, so the popup gets its mini player from players and the
    // test can reach it through made.
    test::ScopedShellScreens installed { players };
    makeWindow();
    // Away from the left edge, since a popup 320 wide centred on an icon near x = 0 would be
    // pushed to the right and the two centres would differ.
    icon().setTopLeftPosition(500, 0);
    PopupController& controller = openPopup();

    EXPECT_TRUE(controller.hasActivePopup());
    OVTrayPopup& popup = controller.getWindow();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isAlwaysOnTop());
    EXPECT_EQ(popup.getWidth(), PopupController::width);
    EXPECT_EQ(popup.getHeight(), PopupController::height);
    const juce::Rectangle<int> iconBounds = icon().getScreenBounds();
    EXPECT_EQ(popup.getY(), iconBounds.getBottom());
    EXPECT_EQ(popup.getBounds().getCentreX(), iconBounds.getCentreX());
    EXPECT_EQ(icon().getImageName(), OVTrayIconComponent::whiteLogo);
    ASSERT_NE(players.made, nullptr);
    EXPECT_EQ(players.made->shown, 1);
    EXPECT_EQ(players.made->getParentComponent(), &popup);
    // Comparing floats exactly works here: JUCE keeps a component's alpha in 256 steps, and the
    // top one gives exactly 1.0f.
    EXPECT_TRUE(pumpUntil([&popup] { return popup.getAlpha() == 1.0f; }));
}

TEST_F(TrayIconTest, ASecondLeftClickFadesThePopupOutAndHidesItLater)
{
    makeWindow();
    PopupController& controller = openPopup();
    OVTrayPopup& popup = controller.getWindow();
    ASSERT_TRUE(pumpUntil([&popup] { return popup.getAlpha() == 1.0f; }));

    click(icon(), leftButton);
    // The controller counts the popup as closed from the click on, while its window stays visible
    // until the fade and the delay are over.
    EXPECT_FALSE(controller.hasActivePopup());
    EXPECT_TRUE(popup.isVisible()); // still fading
    EXPECT_TRUE(pumpUntil([&popup] { return !popup.isVisible(); }));
    EXPECT_EQ(popup.getAlpha(), 0.0f);
}

TEST_F(TrayIconTest, RightAndControlClicksNeverOpenThePopup)
{
    makeWindow();
    const juce::ModifierKeys cases[] = {
        juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
    };
    for (const auto& mods : cases)
    {
        click(icon(), mods);
        // A null controller shows that no popup was ever opened, which is stronger than none being
        // open now.
        EXPECT_EQ(icon().getPopupController(), nullptr);
        EXPECT_NE(icon().getImageName(), juce::String());
    }
}

TEST_F(TrayIconTest, TheIconGoingBeforeTheDelayedHideIsSafe)
{
    makeWindow();
    openPopup();
    click(icon(), leftButton);
    // The icon is removed between the click that starts the fade-out and the moment the delayed
    // hide is due.
    Options::ShowTrayIcon(false);
    window->onOptionsChanged();
    EXPECT_EQ(window->getTrayIcon(), nullptr);
    test::pumpBriefly();
    // The argument is a duration in milliseconds, not an end time. Twice the delay lets a pending
    // hide come due with the icon already gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(PopupController::hideDelayMs * 2);
}

TEST_F(TrayIconTest, AFocusChangeClosesThePopupButNotWhileADialogIsOpen)
{
    MiniPlayerScreens players { log };
    test::ScopedShellScreens installed { players };
    makeWindow();
    PopupController& controller = openPopup();
    OVTrayPopup& popup = controller.getWindow();
    // The popup must really have the focus first, otherwise there would be none to lose in the
    // steps below.
    ASSERT_TRUE(pumpUntil([&popup] { return popup.isActiveWindow(); }));

    ASSERT_NE(players.made, nullptr);
    players.made->openModalDialog();
    window->toFront(true);
    ASSERT_TRUE(pumpUntil([this] { return window->isActiveWindow(); }));
    // Nothing is expected to happen here, so pending focus messages are given time to arrive
    // before the popup is checked to be still open.
    test::pumpBriefly();
    EXPECT_TRUE(controller.hasActivePopup());

    players.made->dialog->exitModalState(0);
    players.made->dialog.reset();
    // Gives the popup the focus again so that it can lose it a second time, now with no dialog
    // open.
    popup.toFront(true);
    ASSERT_TRUE(pumpUntil([&popup] { return popup.isActiveWindow(); }));
    window->toFront(true);
    EXPECT_TRUE(pumpUntil([&controller] { return !controller.hasActivePopup(); }));
    EXPECT_TRUE(pumpUntil([&popup] { return !popup.isVisible(); }));
}

// A click on the icon takes the focus from the popup, and the focus may be lost before the click arrives: the
// popup closed for that stays closed; a click a while after a focus loss opens it again.
TEST_F(TrayIconTest, AClickOnTheIconThatTookTheFocusFromThePopupLeavesItClosed)
{
    makeWindow();
    PopupController& controller = openPopup();
    OVTrayPopup& popup = controller.getWindow();
    ASSERT_TRUE(pumpUntil([&popup] { return popup.isActiveWindow(); }));

    window->toFront(true);
    ASSERT_TRUE(pumpUntil([&controller] { return !controller.hasActivePopup(); }));
    // Comes right after the focus loss closed the popup, so it counts as the click that caused the
    // loss and does not reopen it.
    click(icon(), leftButton);
    EXPECT_FALSE(controller.hasActivePopup());

    // Once twice the hide delay has passed, the next click is taken as a new one and opens the
    // popup.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(PopupController::hideDelayMs * 2);
    click(icon(), leftButton);
    EXPECT_TRUE(controller.hasActivePopup());
}

TEST_F(TrayIconTest, AboutToCloseReachesTheMiniPlayer)
{
    MiniPlayerScreens players { log };
    test::ScopedShellScreens installed { players };
    makeWindow();
    openPopup();
    ASSERT_NE(players.made, nullptr);
    icon().aboutToClose();
    EXPECT_EQ(players.made->closed, 1);
}

TEST_F(TrayIconTest, ScreenshotOfTheOpenPopup)
{
    makeWindow();
    PopupController& controller = openPopup();
    OVTrayPopup& popup = controller.getWindow();
    ASSERT_TRUE(pumpUntil([&popup] { return popup.getAlpha() == 1.0f; }));
    // Taken at the default scale of one, so the image is exactly as wide in pixels as the popup.
    const juce::Image image = popup.createComponentSnapshot(popup.getLocalBounds());
    EXPECT_EQ(image.getWidth(), PopupController::width);
    EXPECT_GT(test::countVisiblePixels(image), 0);
    EXPECT_TRUE(test::savePng(image, "tray-popup.png").existsAsFile());
}

struct PlacementCase
{
    juce::Rectangle<int> icon;
    juce::Rectangle<int> expected;
};

TEST(PopupPlacement, TopEdgeAtTheIconsBottomCentredAndInsideTheUserArea)
{
    const juce::Rectangle<int> userArea { 0, 0, 1280, 1024 };
    // An icon at x 600 and 22 wide has its centre at 611, and 611 - 160 gives 451. At x 1270 the
    // popup would end at 1441, so it moves back to 1280 - 320 = 960; at x 0 it would start at -149
    // and is held at 0. Below the bottom icon it would end at 1502, so its top becomes 1024 - 480
    // = 544, which covers the icon.
    const PlacementCase cases[] = {
        { { 600, 0, 22, 22 }, { 451, 22, 320, 480 } },   // centred under the icon
        { { 1270, 0, 22, 22 }, { 960, 22, 320, 480 } },  // kept inside on the right
        { { 0, 0, 22, 22 }, { 0, 22, 320, 480 } },       // and on the left
        { { 600, 1000, 22, 22 }, { 451, 544, 320, 480 } }, // a tray at the bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupController::popupBounds(c.icon, userArea), c.expected) << c.icon.toString();
}

} // namespace
} // namespace oc
