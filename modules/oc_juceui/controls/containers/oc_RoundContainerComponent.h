#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A faint rounded backing that lines its visible children up left to right, each scaled to the row height.
class RoundContainerComponent : public juce::Component
{
public:
    explicit RoundContainerComponent(const juce::String& name);

    void paint(juce::Graphics& g) override;
    // Children keep their aspect ratio, so they need a non-zero height first. The width is not used:
    // the container takes the width its children need.
    void layout(int width, int height);
};

} // namespace oc
