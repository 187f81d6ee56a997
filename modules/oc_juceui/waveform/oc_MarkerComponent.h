#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// One handle of the begin/end overlay: a 4 px wide translucent strip the user drags sideways, never out
// of its parent.
class MarkerComponent : public juce::Component
{
public:
    MarkerComponent();

    static constexpr int handleWidth = 4;

    bool isHovered() const { return hover; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool hover = false;
};

} // namespace oc
