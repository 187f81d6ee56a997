#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class CoreView;

// The one place where the shell makes what it shows of the browse, player, track-list and dialog screens.
// Each creator answers as the screen's own constructor or launcher does; until a screen exists its creator
// is a placeholder. Tests install screens of their own. Message thread only.
class ShellScreens
{
public:
    virtual ~ShellScreens() = default;

    // The audio-output chooser of the volume control; null while there is none.
    virtual std::unique_ptr<juce::Component> createRoutingPanel(CoreView& coreView);

    // True when the store edition's data waits to be moved and the question was not switched off.
    virtual bool askForAppStoreMigration();
    // Opens the migration dialog and returns its window, whose modal run ends with 3 when the data was moved
    // and 0 when the user cancelled; null when there is no dialog.
    virtual juce::Component* launchAppStoreMigrationPanel(juce::Colour background);

    static ShellScreens& get();
    // Screens owned by the caller take the place of the built-in ones until null is installed again.
    static void install(ShellScreens* screens);
};

} // namespace oc
