/*
 * Two inert line components that keep a copy of the theme's separator colour. It is fetched in the
 * constructor and again when the look-and-feel changes, so paint() uses the stored value and does
 * no lookup.
 */
#include "oc_juceui/controls/containers/oc_Separators.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{
juce::Colour separatorColourOf(juce::Component& component)
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel());
    // Under any other look-and-feel the line is invisible.
    return theme != nullptr ? theme->getSeparatorColour() : juce::Colours::transparentBlack;
}

void makeInert(juce::Component& component)
{
    // Neither the line nor its children take clicks, so they reach what lies behind.
    component.setInterceptsMouseClicks(false, false);
    component.setWantsKeyboardFocus(false);
}
} // namespace

HorizontalSeparator::HorizontalSeparator() : colour(separatorColourOf(*this))
{
    makeInert(*this);
}

void HorizontalSeparator::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.drawHorizontalLine(getHeight() / 2, 0.0f, static_cast<float>(getWidth()));
}

void HorizontalSeparator::lookAndFeelChanged()
{
    colour = separatorColourOf(*this);
    repaint();
}

VerticalLineSeparator::VerticalLineSeparator() : colour(separatorColourOf(*this))
{
    makeInert(*this);
}

void VerticalLineSeparator::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.drawVerticalLine(getWidth() / 2, 0.0f, static_cast<float>(getHeight()));
}

void VerticalLineSeparator::lookAndFeelChanged()
{
    colour = separatorColourOf(*this);
    repaint();
}

} // namespace oc
