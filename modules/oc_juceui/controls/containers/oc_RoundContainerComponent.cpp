#include "oc_juceui/controls/containers/oc_RoundContainerComponent.h"

#include <cmath>

namespace oc
{

namespace
{
constexpr int inset = 6;
}

RoundContainerComponent::RoundContainerComponent(const juce::String& name) : juce::Component(name) {}

void RoundContainerComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(20)));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void RoundContainerComponent::layout(int, int height)
{
    const int childHeight = height - 2 * inset;
    int x = inset;
    for (auto* child : getChildren())
    {
        if (!child->isVisible() || child->getHeight() == 0)
            continue;
        const int width =
            static_cast<int>(std::ceil(static_cast<double>(child->getWidth()) / child->getHeight() * childHeight));
        child->setBounds(x, inset, width, childHeight);
        x += width + inset;
    }
    setSize(x, height);
}

} // namespace oc
