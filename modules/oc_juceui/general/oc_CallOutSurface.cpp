/*
 * Draws a call-out's background in one of two ways, chosen anew at each draw: an opaque, framed
 * rectangle without compositing, or the bubble's shadow, fill and outline with it.
 */
#include "oc_juceui/general/oc_CallOutSurface.h"

namespace oc
{

namespace
{
std::optional<bool> compositingOverride;
}

bool CallOutSurface::desktopComposites()
{
    return compositingOverride.value_or(juce::Desktop::canUseSemiTransparentWindows());
}

void CallOutSurface::overrideCompositing(std::optional<bool> composites)
{
    compositingOverride = composites;
}

void CallOutSurface::draw(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& bubble, juce::Image& cachedShadow,
                          juce::Colour composedFill, juce::Colour opaqueFill, juce::Colour edge, juce::Colour outline)
{
    if (!desktopComposites())
    {
        g.fillAll(opaqueFill.withAlpha(1.0f));
        g.setColour(edge);
        g.drawRect(box.getLocalBounds(), 1);
        return;
    }
    // Made once and kept in the caller's image, which must be cleared when the box's size or the
    // bubble changes.
    if (cachedShadow.isNull())
    {
        cachedShadow = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadow(cachedShadow);
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 8, { 0, 2 }).drawForPath(shadow, bubble);
    }
    g.drawImageAt(cachedShadow, 0, 0);
    // A transparent fill leaves out the outline too, so just the shadow is drawn.
    if (composedFill.isTransparent())
        return;
    g.setColour(composedFill);
    g.fillPath(bubble);
    g.setColour(outline);
    g.strokePath(bubble, juce::PathStrokeType(1.0f));
}

} // namespace oc
