#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// What the mini player shows while no source is on view: a note and the button that shows the main window.
class MiniNoTrackComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit MiniNoTrackComponent(CoreView& view);
    ~MiniNoTrackComponent() override;

    void resized() override;
    void lookAndFeelChanged() override;
    // The button acts through its command.
    void buttonClicked(juce::Button*) override {}

    juce::Label note;
    OVTextButton showButton { "Show Orvane" };

private:
    void style();

    CoreView& view;
};

} // namespace oc
