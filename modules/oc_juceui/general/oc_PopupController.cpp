/*
 * Shows a tray icon's popup window under the icon with a fade in, and fades it out before hiding
 * it. Open and close requests, and the window's own loss of focus, go through setHasActivePopup,
 * which acts only on a change of the active flag. Closing hides the window later through a delayed
 * call, so the flag can already be false while the window is still visible.
 */
#include "oc_juceui/general/oc_PopupController.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_juceui/general/oc_OVTrayIconComponent.h"

namespace oc
{

OVTrayPopup::OVTrayPopup(std::function<void()> onFocusLost)
    : juce::TopLevelWindow("Orvane", false), onFocusLost(std::move(onFocusLost))
{
    setOpaque(false);
    setDropShadowEnabled(false);
    setAlwaysOnTop(true);
}

// Only a focus the window had can be lost; the notices before it first gets the focus are not a loss.
void OVTrayPopup::activeWindowStatusChanged()
{
    const bool active = isActiveWindow();
    const bool lost = hadFocus && !active;
    hadFocus = active;
    // hadFocus is already updated here, so a further notice raised while the callback closes the
    // popup does not report the same loss twice.
    if (lost && onFocusLost)
        onFocusLost();
}

void OVTrayPopup::userTriedToCloseWindow()
{
    setVisible(false);
}

PopupController::PopupController(OVTrayIconComponent& trayComponent, juce::Rectangle<int> statusBarRect)
    : trayComponent(trayComponent), statusBarRect(statusBarRect),
      window(std::make_unique<OVTrayPopup>([this] { windowDidResignKey(); }))
{
    OC_ASSERT_MESSAGE_THREAD();
    window->setBounds(popupBounds(statusBarRect, {}));
}

PopupController::~PopupController()
{
    // The animator belongs to the desktop and outlives this controller, so a running fade is
    // stopped before the window goes.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(window.get(), false);
    window->setVisible(false);
}

juce::Rectangle<int> PopupController::popupBounds(juce::Rectangle<int> icon, juce::Rectangle<int> userArea)
{
    // An icon at x 1000, 22 wide, gives 1000 + 11 - 160 = 851; a user area ending at 1100 then
    // shifts the popup left to 780.
    juce::Rectangle<int> bounds(icon.getX() + icon.getWidth() / 2 - width / 2, icon.getBottom(), width, height);
    if (!userArea.isEmpty())
        bounds = bounds.constrainedWithin(userArea);
    return bounds;
}

void PopupController::setHasActivePopup(bool value)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (value == active)
        return;
    // Set before opening or closing, so that a focus loss arriving meanwhile sees the new state.
    active = value;
    closedByFocusLoss = false;
    if (active)
        openPopup();
    else
        closePopup();
}

void PopupController::openPopup()
{
    juce::Rectangle<int> userArea;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(statusBarRect))
        userArea = display->userArea;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation(window.get(), false);
    window->setBounds(popupBounds(statusBarRect, userArea));
    if (!window->isOnDesktop())
        window->addToDesktop(window->getDesktopWindowStyleFlags());
    window->setAlpha(0.0f);
    const juce::ScopedValueSetter<bool> ordering(opening, true);
    window->setVisible(true);
    window->toFront(true);
    if (!juce::Process::isForegroundProcess())
        juce::Process::makeForegroundProcess();
    animator.animateComponent(window.get(), window->getBounds(), 1.0f, fadeInMs, false, 1.0, 1.0);
}

// The window stays until its fade has run; a hide due after the controller went finds no window.
void PopupController::closePopup()
{
    trayComponent.closingPanel();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.animateComponent(window.get(), window->getBounds(), 0.0f, fadeOutMs, false, 1.0, 1.0);
    juce::Component::SafePointer<OVTrayPopup> weak(window.get());
    // The 400 ms delay outlasts the 200 ms fade, and a popup reopened by then has active set and
    // stays visible.
    juce::Timer::callAfterDelay(hideDelayMs,
                                [weak, this]
                                {
                                    if (weak != nullptr && !active)
                                        weak->setVisible(false);
                                });
}

// Losing the focus closes the popup, but a dialog opened from the mini player does not; nor do the focus
// changes while the window is being brought to the front.
void PopupController::windowDidResignKey()
{
    if (!opening && window->isVisible() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
    {
        // Read first and stored after the call, because setHasActivePopup clears closedByFocusLoss
        // when it closes.
        const bool wasActive = active;
        setHasActivePopup(false);
        closedByFocusLoss = wasActive;
        focusLossCloseMs = juce::Time::getMillisecondCounter();
    }
}

bool PopupController::wasShownWithin(uint32_t ms) const
{
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    return active || (closedByFocusLoss && juce::Time::getMillisecondCounter() - focusLossCloseMs <= ms);
}

} // namespace oc
