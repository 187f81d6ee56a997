#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace oc
{

class AudioDeviceManager;
class CoreView;

// The output-routing pop-up of the volume control: one row per output device of the mixer's current device
// type, with a toggle, and a gain slider on the device in use. A toggle switches the mixer's device manager;
// the rows are then rebuilt from what the manager really has. Message thread only.
class RoutingPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Button::Listener,
                     public juce::Slider::Listener
{
public:
    struct Output
    {
        std::string name;
        std::string deviceName;
        std::string transportTypeName;
        bool selected = false;
        float volume = 0.0f;
    };

    explicit RoutingPanel(CoreView& coreView);
    ~RoutingPanel() override;

    void refreshUI();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void buttonStateChanged(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    int getNumRows() override;
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;

    const std::vector<Output>& getOutputs() const { return outputs; }
    juce::ListBox& getList() { return list; }

private:
    AudioDeviceManager* getDeviceManager() const;
    void buildOutputs();
    void switchTo(const Output& target);

    CoreView& coreView;
    juce::ListBox list;
    std::vector<Output> outputs;
    juce::DropShadowEffect glow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RoutingPanel)
};

} // namespace oc
