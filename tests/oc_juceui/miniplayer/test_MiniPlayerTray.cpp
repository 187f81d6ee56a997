/*
 * Opens the mini player the way a user does, by a click on the main window's tray icon, and checks
 * its theme and content, the handling of a transport notice that reaches two listeners, and its
 * teardown. The fixture sets the options, builds the main window and waits for its transport bar;
 * openPopup then sends the click and finds the panel among the popup's children. The panel belongs
 * to the popup, so a test's pointer to it is good only as long as the tray icon exists.
 */
#include "../general/oc_TrayOwner.h"
#include "oc_MiniPlayerFixture.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_OVTrayIconComponent.h"
#include "oc_juceui/general/oc_PopupController.h"
#include "oc_juceui/nowplaying/oc_TransportPanel.h"
#include "support/oc_ModalAnswerer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oc::test
{
namespace
{

// A hand-made event for a single click without a drag: current position and press position are the
// same point, and so are the two times. The modifiers tell a press from a release.
juce::MouseEvent trayMouseEvent(juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> at { 5.0f, 5.0f };
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, at, now, 1, false);
}

// The popup opened from the tray icon of the main window, on the real library and transport.
class MiniPlayerTrayTest : public MiniPlayerFixture
{
protected:
    MiniPlayerTrayTest()
    {
        // Set before the window is built, so that it starts with the icon and the dark theme. A
        // later change is passed on with onOptionsChanged, as the last test does.
        Options::ShowTrayIcon(true);
        Options::ShowIconInDock(true);
        Options::Appearance(Options::AppearanceDark);
        window = std::make_unique<MainAppWindow>(&commands, coreView.get());
        window->setVisible(true);
        // The transport bar opens on the library the engine root announces.
        pumpUntil([&] { return coreView->transportPanelCommandTarget != nullptr; }, std::chrono::seconds(20));
    }
    ~MiniPlayerTrayTest() override
    {
        // The start pages' alert about the unreachable directory may still be open.
        auto* modal = juce::ModalComponentManager::getInstance();
        // Counts down, so that an ended component dropping out of the list does not shift the
        // indices still to be visited.
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* component = modal->getModalComponent(i))
                component->exitModalState(0);
        pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, std::chrono::seconds(10));
        // The window is told to close before it is destroyed, and the core view, which it was
        // given as a raw pointer, is flushed once it is gone.
        if (window != nullptr)
            window->aboutToClose();
        window.reset();
        coreView->flush();
    }

    // A left click on the icon, as the tray passes it on.
    MiniPlayerPanel* openPopup()
    {
        OVTrayIconComponent* icon = window->getTrayIcon();
        // EXPECT with a return by hand, because gtest's ASSERT macros work only in functions that
        // return void. Callers get null on failure and assert on it themselves.
        EXPECT_NE(icon, nullptr);
        if (icon == nullptr)
            return nullptr;
        const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
        icon->mouseDown(trayMouseEvent(*icon, left));
        // The release carries no mouse button any more, as in a real click.
        icon->mouseUp(trayMouseEvent(*icon, left.withoutMouseButtons()));
        auto* controller = icon->getPopupController();
        EXPECT_NE(controller, nullptr);
        if (controller == nullptr)
            return nullptr;
        OVTrayPopup& popup = controller->getWindow();
        MiniPlayerPanel* found = nullptr;
        // Stays null if the popup has no such child; the caller's assertion reports it.
        for (auto* child : popup.getChildren())
            if (auto* mini = dynamic_cast<MiniPlayerPanel*>(child))
                found = mini;
        // The popup fades in, so the panel is returned after the fade or the wait's time limit.
        pumpUntil([&] { return popup.getAlpha() == 1.0f; });
        return found;
    }

    // Members are built before the constructor's body runs, so this exists before the window
    // creates its icon.
    TrayOwner tray;
    std::unique_ptr<MainAppWindow> window;
};

TEST_F(MiniPlayerTrayTest, ALeftClickOpensTheMiniPlayerInTheDarkPopupTheme)
{
    ASSERT_TRUE(tray.owns());
    auto* mini = openPopup();
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->getBounds(), juce::Rectangle<int>(0, 0, 320, 480));
    // The theme follows the appearance option that the fixture set to dark.
    EXPECT_NE(dynamic_cast<MiniPlayerLookAndFeelDark*>(&mini->getLookAndFeel()), nullptr);
    EXPECT_EQ(mini->caption.getButtonText(), "Orvane");
    EXPECT_TRUE(mini->noTrack.isVisible());
    EXPECT_TRUE(mini->selection.isVisible());
    EXPECT_FALSE(mini->transport.isVisible());
    // The track view is not there as soon as the popup opens, so it is waited for.
    EXPECT_TRUE(pumpUntil([&] { return mini->getTrackView() != nullptr; }));
    // The label must carry the popup theme's own colour. The cast to a reference throws if the
    // look-and-feel is of another kind, which fails the test.
    EXPECT_EQ(mini->noTrack.showButton.label.findColour(juce::Label::textColourId),
              dynamic_cast<OVLookAndFeelBase&>(mini->getLookAndFeel()).getPrimaryButtonTextColour());
}

// The main window's transport bar and the popup's controls both receive the same notice. One of
// them has to show it and the other has to keep quiet.
TEST_F(MiniPlayerTrayTest, ATransportNoticeGetsOneAlertWithTheMainWindowAndThePopupOpen)
{
    auto* mini = openPopup();
    ASSERT_NE(mini, nullptr);
    auto* bar = dynamic_cast<TransportPanel*>(coreView->transportPanelCommandTarget);
    ASSERT_NE(bar, nullptr);
    // The transport sends the notice to each of its listeners, through the GUI queue. The main window's
    // start pages may show an alert of their own about the unreachable directory; it is answered too.
    ModalAnswerer answerer;
    // More answers than the one alert expected, so that a second alert, or one from the start
    // pages, is also closed and recorded instead of staying open.
    for (int i = 0; i < 4; ++i)
        answerer.answerNext(0);
    auto& controls = mini->transport.getComponent();
    bool barDone = false, miniDone = false;
    // The flag is set after the notice method returns, so the wait below ends when both listeners
    // have dealt with the notice, in whichever order.
    juce::MessageManager::callAsync([bar, &barDone] {
        bar->onTransportShowInfo("Stream", "The stream is gone");
        barDone = true;
    });
    juce::MessageManager::callAsync([&controls, &miniDone] {
        controls.onTransportShowInfo("Stream", "The stream is gone");
        miniDone = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return barDone && miniDone; }));
    // Leaves time for a late second alert, which would otherwise escape the count.
    pumpBriefly();
    const auto shown = answerer.shown();
    // Filters by kind and title, so that the start pages' own alerts do not count.
    const auto notices = std::count_if(shown.begin(), shown.end(), [](const ModalAnswerer::Shown& s) {
        return s.kind == "alert" && s.title == "Stream";
    });
    // None would mean that both listeners held back, two that both showed it.
    EXPECT_EQ(notices, 1);
}

TEST_F(MiniPlayerTrayTest, AfterTheIconClosesAndGoesNoNoticeReachesThePopup)
{
    const auto playlist = makePlaylist("After Close", 1);
    auto* mini = openPopup();
    ASSERT_NE(mini, nullptr);
    // Becomes null when the panel is deleted, which a plain pointer cannot show.
    const juce::Component::SafePointer<MiniPlayerPanel> alive(mini);
    // Closing unbinds the panel but does not delete it yet, so it can still be asked for its state
    // until the icon goes.
    window->getTrayIcon()->aboutToClose();
    EXPECT_FALSE(mini->isCoreBound());
    EXPECT_FALSE(mini->isLibraryBound());
    transport().setCurrentTrackSource(playlist, nullptr, -1, false);
    // The transport must have taken the source before the unchanged caption means anything.
    ASSERT_TRUE(pumpUntil([&] { return transport().getCurrentTrackSource() == playlist; }));
    pumpBriefly();
    EXPECT_EQ(mini->caption.getButtonText(), "Orvane");
    Options::ShowTrayIcon(false);
    // The window drops its icon here, and the popup and panel go with it. From this line on mini
    // dangles and only the safe pointer may be used.
    window->onOptionsChanged();
    EXPECT_EQ(window->getTrayIcon(), nullptr);
    EXPECT_EQ(alive.getComponent(), nullptr);
    pumpBriefly();
}

} // namespace
} // namespace oc::test
