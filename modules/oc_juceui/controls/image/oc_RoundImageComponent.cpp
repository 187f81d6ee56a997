/*
 * Paints a picture, or a placeholder when there is no valid picture, clipped to rounded corners;
 * with neither it paints nothing.
 */
#include "oc_juceui/controls/image/oc_RoundImageComponent.h"

namespace oc
{

RoundImageComponent::RoundImageComponent(const juce::String& name, bool roundTopCornersOnly)
    : juce::Component(name), roundTopCornersOnly(roundTopCornersOnly)
{
}

void RoundImageComponent::setImage(const juce::Image& newImage, std::shared_ptr<juce::Drawable> newPlaceholder,
                                   float newCornerSize)
{
    if (newImage == image && newPlaceholder == placeholder && newCornerSize == cornerSize)
        return;
    image = newImage;
    placeholder = std::move(newPlaceholder);
    cornerSize = newCornerSize;
    repaint();
}

void RoundImageComponent::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    // The top corners are curved in both modes, the bottom ones only without roundTopCornersOnly.
    // The clip follows the component's bounds, not the picture: a 200x100 image in a 50x50
    // component is drawn 50x25 in the middle, clear of 4 pixel corners.
    juce::Path clip;
    clip.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                             cornerSize, true, true, !roundTopCornersOnly, !roundTopCornersOnly);
    g.reduceClipRegion(clip);
    if (image.isValid())
        g.drawImageWithin(image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
    else if (placeholder != nullptr)
        placeholder->drawWithin(g, bounds, juce::RectanglePlacement::centred, 1.0f);
}

} // namespace oc
