#include "oc_juceui/general/oc_OVTrayIconComponent.h"

#include "appkit/oc_StatusBar.h"
#include "appkit/oc_TrayIconWindow.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_PopupController.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"

#include <algorithm>
#include <cstdlib>

namespace oc
{

namespace
{

constexpr int logoSize = 20;
constexpr int iconSize = 22; // the least that trays show whole

// The logo from the resources; without the file a plain disc of the logo's colour stands in.
juce::Image loadLogo(const char* name)
{
    const juce::File file = Resources::JuceResourcePathFromName(juce::String(name));
    juce::Image image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
    if (image.isValid())
        return image;
    image = juce::Image(juce::Image::ARGB, logoSize, logoSize, true);
    juce::Graphics g(image);
    g.setColour(juce::String(name) == OVTrayIconComponent::whiteLogo ? juce::Colours::white : juce::Colours::grey);
    g.fillEllipse(2.0f, 2.0f, logoSize - 4.0f, logoSize - 4.0f);
    return image;
}

class OVTrayIconComponentImpl : public OVTrayIconComponent,
                                public IEnvironmentTracker::Listener,
                                private juce::MultiTimer
{
public:
    OVTrayIconComponentImpl(juce::DocumentWindow& mainWindow, CoreView& coreView)
        : mainWindow(mainWindow), coreView(coreView)
    {
        if (auto* tracker = environmentTracker())
        {
            tracker->addListener(this, &coreView);
            listening = true;
        }
        setSize(iconSize, iconSize);
        buildLookAndFeel();
        setDefaultIcon();
    }

    ~OVTrayIconComponentImpl() override
    {
        stopTimer(fitTimer);
        stopTimer(trayWatch);
        stopListening();
        miniPlayer.reset();
        controller.reset();
        lookAndFeel.reset();
    }

    void closingPanel() override
    {
        setDefaultIcon();
        setHighlighted(false);
    }

    void aboutToClose() override
    {
        stopListening();
        if (miniPlayer != nullptr)
            miniPlayer->aboutToClose();
    }

    void onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle) override { setDefaultIcon(); }

    PopupController* getPopupController() const override { return controller.get(); }
    juce::String getImageName() const override { return imageName; }
    bool isMiniPlayerDark() const override { return dark; }

    void mouseDown(const juce::MouseEvent& event) override
    {
        leftPressed = event.mods.isLeftButtonDown();
        rightOrControl = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
        popupShownAtPress = controller != nullptr && controller->wasShownWithin(focusLossGraceMs);
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        if (!leftPressed)
        {
            if (rightOrControl)
                closingPanel();
        }
        else if (event.mods.isCommandDown() || rightOrControl)
            closingPanel();
        else if (popupShownAtPress && controller != nullptr)
            controller->setHasActivePopup(false);
        else
            togglePopup(event.eventComponent != nullptr ? event.eventComponent->getScreenBounds() : getScreenBounds());
        leftPressed = false;
        rightOrControl = false;
    }

private:
    juce::DocumentWindow& mainWindow;
    CoreView& coreView;
    bool listening = false;
    bool leftPressed = false;
    bool rightOrControl = false;
    // A click on the icon closes a shown popup, whichever of its focus loss and the click comes first.
    bool popupShownAtPress = false;
    static constexpr uint32_t focusLossGraceMs = 300;
    bool dark = false;
    juce::String imageName;
    juce::Image shownImage;
    bool docked = false;
    bool redocked = false;
    int fitAttempts = 0;
    static constexpr int fitTimer = 1;
    static constexpr int trayWatch = 2;
    static constexpr int fitIntervalMs = 100;
    static constexpr int maximumFitAttempts = 100;
    static constexpr int trayWatchIntervalMs = 1000;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<PopupController> controller;
    std::unique_ptr<ShellScreens::MiniPlayer> miniPlayer;

    IEnvironmentTracker* environmentTracker() const
    {
        return coreView.core != nullptr ? coreView.core->getIEnvironmentTracker() : nullptr;
    }

    bool systemIsDark() const
    {
        auto* tracker = environmentTracker();
        return tracker != nullptr && tracker->getInterfaceStyle() == IEnvironmentTracker::InterfaceStyleDark;
    }

    void stopListening()
    {
        if (!listening)
            return;
        if (auto* tracker = environmentTracker())
            tracker->removeListener(this);
        listening = false;
    }

    // Chosen once, when the icon is built.
    void buildLookAndFeel()
    {
        const Options::AppearanceMode mode = Options::Appearance();
        dark = mode == Options::AppearanceDark || (mode == Options::AppearanceSystem && systemIsDark());
        if (dark)
            lookAndFeel = std::make_unique<MiniPlayerLookAndFeelDark>();
        else
            lookAndFeel = std::make_unique<MiniPlayerLookAndFeelLight>();
    }

    // JUCE docks a new icon window into the tray on every setIconImage: that is done once per tray, later images
    // are only painted. The window is override-redirect, so that a window manager never takes it for a window of
    // its own in the moment between the dock request and the tray's embedding it.
    void showImage(const char* name)
    {
        imageName = name;
        shownImage = loadLogo(name);
        if (!docked)
        {
            addToDesktop(juce::ComponentPeer::windowIsTemporary);
            dock(iconSize);
            startTimer(trayWatch, trayWatchIntervalMs);
        }
        repaint();
    }

    // The dock request to the tray that owns the selection now, then fitted once the tray embedded the window.
    void dock(int side)
    {
        platform::TrayIconWindow::prepareForDocking(*this, side);
        setIconImage(shownImage, {});
        platform::TrayIconWindow::holdSquare(*this, side);
        docked = true;
        fitAttempts = 0;
        startTimer(fitTimer, fitIntervalMs);
    }

    void timerCallback(int timerID) override
    {
        if (timerID == fitTimer)
            fitToTray();
        else if (timerID == trayWatch)
            followTray();
    }

    // Square at the tray's height, once the tray has embedded the window (it does so in its own time).
    void fitToTray()
    {
        const int side = platform::TrayIconWindow::fitToTray(*this);
        if (side < 0 && !redocked)
        {
            // Once: taken out of the tray and docked again, unmapped, so that the tray sizes the new slot.
            redocked = true;
            setVisible(false);
            dock(-side);
            return;
        }
        if (side != 0)
        {
            setSize(std::abs(side), std::abs(side));
            platform::TrayIconWindow::holdSquare(*this, std::abs(side));
            stopTimer(fitTimer);
        }
        else if (++fitAttempts >= maximumFitAttempts)
            stopTimer(fitTimer);
    }

    // A tray that ended leaves the window on the screen's root: it is hidden until a tray is there again, which
    // gets the dock request anew. (A new tray may own the selection with the window id of the one before.)
    void followTray()
    {
        if (platform::TrayIconWindow::isEmbedded(*this) || isTimerRunning(fitTimer))
            return;
        if (StatusBar::owner() == 0)
        {
            if (isVisible())
                setVisible(false);
            return;
        }
        setVisible(false);
        redocked = false;
        dock(iconSize);
    }

    // A tray that changes its height gives the icon a new slot: it is fitted again. A square keeps its hints.
    void resized() override
    {
        if (!docked)
            return;
        if (getWidth() == getHeight())
            platform::TrayIconWindow::holdSquare(*this, getWidth());
        else if (!isTimerRunning(fitTimer))
        {
            fitAttempts = 0;
            startTimer(fitTimer, fitIntervalMs);
        }
    }

    void paint(juce::Graphics& g) override
    {
        if (!shownImage.isValid())
            return;
        const int side = std::min(getWidth(), getHeight());
        const int logo = std::min(side - 2, std::max(shownImage.getWidth(), shownImage.getHeight()));
        g.drawImage(shownImage, getLocalBounds().toFloat().withSizeKeepingCentre(static_cast<float>(logo),
                                                                                   static_cast<float>(logo)),
                    juce::RectanglePlacement::centred);
    }

    void setDefaultIcon()
    {
        showImage(systemIsDark() || SystemInfo::getDeviceOSMajorVersion() > 10 ? whiteLogo : grayLogo);
    }

    void togglePopup(juce::Rectangle<int> iconBounds)
    {
        showImage(whiteLogo);
        if (controller == nullptr)
        {
            controller = std::make_unique<PopupController>(*this, iconBounds);
            miniPlayer = ShellScreens::get().createMiniPlayerPanel(coreView, *this);
            if (miniPlayer != nullptr)
            {
                miniPlayer->setBounds(0, 0, PopupController::width, PopupController::height);
                miniPlayer->setVisible(true);
                controller->getWindow().addAndMakeVisible(*miniPlayer);
            }
        }
        controller->setStatusBarRect(iconBounds);
        if (controller->hasActivePopup())
        {
            controller->setHasActivePopup(false);
            return;
        }
        controller->setHasActivePopup(true);
        if (miniPlayer != nullptr)
        {
            miniPlayer->showCurrent();
            miniPlayer->setLookAndFeel(lookAndFeel.get());
        }
    }
};

} // namespace

std::unique_ptr<OVTrayIconComponent> OVTrayIconComponent::New(juce::DocumentWindow& mainWindow, CoreView& coreView)
{
    return std::make_unique<OVTrayIconComponentImpl>(mainWindow, coreView);
}

} // namespace oc
