#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The program's only document window. It stores its position and size in the settings when the program quits
// and decides what the close button does: hide to the menu bar or quit.
class MainAppWindow : public juce::DocumentWindow, public juce::ApplicationCommandTarget
{
public:
    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 700;
    static constexpr int maximumSize = 8192;
    // The desktop window layer's extra style: title hidden, title bar transparent, moved by its background.
    static constexpr int transparentTitleBarStyleFlag = 0x800;

    MainAppWindow(juce::ApplicationCommandManager* commandManager, CoreView* coreView);
    ~MainAppWindow() override;

    // When the program quits: stores the window state and detaches the window from the engine.
    void aboutToClose();

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

private:
    static juce::String applicationName();
    void restoreWindowPosition();
    void showWindow();

    CoreView* coreView;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
};

} // namespace oc
