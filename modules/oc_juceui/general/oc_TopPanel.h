#pragma once

#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStrip.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/general/oc_LaunchedDialogs.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace oc
{

class CoreView;
class StreamingStateButton;
class TitlebarButton;

// The bar across the top of the main window: the navigation model's main menu as a centred strip of text
// buttons and a right strip of icon buttons, separators and the streaming-state button, with a loading bar
// along its bottom edge. It is also the command target of six dialog commands. Message thread only.
class TopPanel : public juce::Component,
                 public juce::ApplicationCommandTarget,
                 public juce::Button::Listener,
                 public SleepTimerProvider::Listener,
                 public IStreamManager::Listener,
                 public INavigation::Listener
{
public:
    static constexpr int stripSpacing = 16;
    static constexpr int narrowWidth = 1440;

    explicit TopPanel(CoreView& coreView);
    ~TopPanel() override;

    // Registers with the sleep timer, the stream manager and the navigation model; the bar may be opened and
    // closed more than once.
    void aboutToOpen();
    void aboutToClose();

    // 108 below 1100 pixels (two rows), else 64.
    static int getPreferedHeight(int width);
    static int getButtonStripHeight() { return 28; }
    static int getPadding() { return 10; }
    int getRightButtonStripLeft();
    int getAvailableWidth(int width);

    void refreshMenu();

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void buttonClicked(juce::Button* button) override;
    void onSleepTimerChanged(float seconds) override;
    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override;
    void onNavigationStarted() override;
    void onNavigationFinished() override;
    void onNavigationMenuChanged() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // The Settings dialog's end: saves the settings and tells every listener, whatever the result.
    static void settingsDialogCallback(int result, TopPanel* panel);

    // The online manual's address for the language.
    static std::string manualAddress(const std::string& language);

    ButtonStrip& getCentreStrip() { return centreStrip; }
    ButtonStrip& getRightStrip() { return rightStrip; }
    LoadingBar& getLoadingBar() { return loadingBar; }
    const std::vector<std::unique_ptr<juce::Component>>& getItems() const { return items; }
    juce::Component* getAboutButton() const { return aboutButton; }
    TitlebarButton* getSleepTimerButton() const { return sleepTimerButton; }
    StreamingStateButton* getStreamingStateButton() const { return streamingStateButton; }
    int32_t getLastSleepTimerValue() const { return lastSleepTimerValue; }

private:
    void clearMenu();
    void addMenuItem(int index, const ReferenceCountedObjectPtr<IOVNode>& item);
    void showAbout();
    void launchDialog(std::unique_ptr<juce::Component> content, const char* titleKey, int width, int height,
                      std::function<void(int)> onClose = {});
    void showSettings();
    void openManual();
    void performSettingsDialogCallback();
    void setSleepTimerImages(juce::Colour normal, juce::Colour over, juce::Colour down);
    INavigation* navigation() const;

    CoreView& coreView;
    LaunchedDialogs launchedDialogs;
    ButtonStrip rightStrip { stripSpacing };
    ButtonStrip centreStrip { stripSpacing };
    std::vector<std::unique_ptr<juce::Component>> items;
    juce::Component* aboutButton = nullptr;
    TitlebarButton* sleepTimerButton = nullptr;
    StreamingStateButton* streamingStateButton = nullptr;
    LoadingBar loadingBar;
    bool listeningToNavigation = false;
    bool listeningToSleepTimer = false;
    bool listeningToStreamManager = false;
    int32_t lastSleepTimerValue = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TopPanel)
    JUCE_DECLARE_NON_COPYABLE(TopPanel)
};

} // namespace oc
