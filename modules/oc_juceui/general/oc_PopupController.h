#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class OVTrayIconComponent;

// The popup window of the menu-bar icon: borderless, always on top, taking the keyboard focus.
class OVTrayPopup : public juce::TopLevelWindow
{
public:
    explicit OVTrayPopup(std::function<void()> onFocusLost);
    void activeWindowStatusChanged() override;
    void userTriedToCloseWindow() override;
    // No title bar, no task-bar entry.
    int getDesktopWindowStyleFlags() const override { return 0; }

private:
    std::function<void()> onFocusLost;
    bool hadFocus = false;
};

// Opens the popup under the icon with a fade and closes it again. Message thread only.
class PopupController
{
public:
    static constexpr int width = 320;
    static constexpr int height = 480;
    static constexpr int fadeInMs = 150;
    static constexpr int fadeOutMs = 200;
    static constexpr int hideDelayMs = 400;

    // The icon's screen bounds place the popup; the icon outlives the controller.
    PopupController(OVTrayIconComponent& trayComponent, juce::Rectangle<int> statusBarRect);
    ~PopupController();

    bool hasActivePopup() const { return active; }
    // Shown now, or until the focus left it at most `ms` ago: a click on the icon takes the focus from the
    // popup, which may close for that before the click itself arrives.
    bool wasShownWithin(uint32_t ms) const;
    // Opens (true) or closes (false) the popup; the current value changes nothing.
    void setHasActivePopup(bool value);
    void setStatusBarRect(juce::Rectangle<int> rect) { statusBarRect = rect; }

    OVTrayPopup& getWindow() { return *window; }
    // Where the popup goes for the icon: top edge at the icon's bottom, centred under it, inside the user area.
    static juce::Rectangle<int> popupBounds(juce::Rectangle<int> icon, juce::Rectangle<int> userArea);

private:
    OVTrayIconComponent& trayComponent;
    juce::Rectangle<int> statusBarRect;
    bool active = false;
    bool opening = false;
    bool closedByFocusLoss = false;
    uint32_t focusLossCloseMs = 0;
    std::unique_ptr<OVTrayPopup> window;

    void openPopup();
    void closePopup();
    void windowDidResignKey();
};

} // namespace oc
