/*
 * Paints a strip that changes colour under the pointer and lets it be dragged. The press hands the
 * strip to the dragger, and each drag event then moves it within the limits that resized gave the
 * constrainer.
 */
#include "oc_juceui/waveform/oc_MarkerComponent.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

MarkerComponent::MarkerComponent()
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void MarkerComponent::paint(juce::Graphics& g)
{
    g.fillAll(
        OVLookAndFeelBase::of(*this).getThemeColour(hover ? ThemeColour::trimHandleOver : ThemeColour::trimHandle));
}

void MarkerComponent::resized()
{
    // The whole handle stays inside the overlay.
    constrainer.setMinimumOnscreenAmounts(getHeight(), getWidth(), getHeight(), getWidth());
}

void MarkerComponent::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    repaint();
}

void MarkerComponent::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void MarkerComponent::mouseDown(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    // Must run before the first dragComponent call, as it records where the pointer gripped the
    // strip; that offset keeps the strip from jumping to the pointer.
    dragger.startDraggingComponent(this, e);
}

void MarkerComponent::mouseDrag(const juce::MouseEvent& e)
{
    dragger.dragComponent(this, e, &constrainer);
}

void MarkerComponent::mouseUp(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

} // namespace oc
