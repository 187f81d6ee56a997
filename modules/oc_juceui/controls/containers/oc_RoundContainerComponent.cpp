/*
 * Paints a themed rounded background and, when layout() is called, scales and places the children
 * and then fits its own width to them.
 */
#include "oc_juceui/controls/containers/oc_RoundContainerComponent.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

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
    g.setColour(OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::roundContainerFill));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void RoundContainerComponent::layout(int, int height)
{
    const int childHeight = height - 2 * inset;
    int x = inset;
    for (auto* child : getChildren())
    {
        // Guards the division below; a child without height has no aspect ratio.
        if (!child->isVisible() || child->getHeight() == 0)
            continue;
        // Rounded up: a 30 x 20 child in a row 24 high becomes 36 wide.
        const int width =
            static_cast<int>(std::ceil(static_cast<double>(child->getWidth()) / child->getHeight() * childHeight));
        child->setBounds(x, inset, width, childHeight);
        x += width + inset;
    }
    // Here x already includes the right margin.
    setSize(x, height);
}

} // namespace oc
