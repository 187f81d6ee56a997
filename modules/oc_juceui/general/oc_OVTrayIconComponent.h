#pragma once

#include "oc_basics/info/oc_IEnvironmentTracker.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace oc
{

class CoreView;
class PopupController;

// The menu-bar icon: a left click opens the popup with the mini player under it and a second one closes it.
// Message thread only.
class OVTrayIconComponent : public juce::SystemTrayIconComponent
{
public:
    static constexpr const char* whiteLogo = "logo-20x20-white.png";
    static constexpr const char* grayLogo = "logo-20x20-gray.png";

    static std::unique_ptr<OVTrayIconComponent> New(juce::DocumentWindow& mainWindow, CoreView& coreView);

    // The popup closes: the idle image again, no highlight.
    virtual void closingPanel() = 0;
    // Detaches the mini player from the engine; the main window calls it before it lets the icon go.
    virtual void aboutToClose() = 0;
    virtual void onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle style) = 0;

    // The popup's controller once the first left click made it, else null.
    virtual PopupController* getPopupController() const = 0;
    // The name of the image shown now.
    virtual juce::String getImageName() const = 0;
    // Whether the mini player is drawn in the dark theme.
    virtual bool isMiniPlayerDark() const = 0;
};

} // namespace oc
