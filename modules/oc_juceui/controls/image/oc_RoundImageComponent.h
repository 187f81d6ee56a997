#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

// An image, or else a placeholder drawing, fitted and centred inside a rounded clip.
class RoundImageComponent : public juce::Component
{
public:
    RoundImageComponent(const juce::String& name, bool roundTopCornersOnly);

    // Repaints only when something changed: images by their pixel data, placeholders by pointer.
    void setImage(const juce::Image& image, std::shared_ptr<juce::Drawable> placeholder, float cornerSize);
    const juce::Image& getImage() const { return image; }
    const std::shared_ptr<juce::Drawable>& getPlaceholder() const { return placeholder; }
    float getCornerSize() const { return cornerSize; }

    void paint(juce::Graphics& g) override;

private:
    juce::Image image;
    std::shared_ptr<juce::Drawable> placeholder;
    float cornerSize = 3.0f;
    const bool roundTopCornersOnly;
};

} // namespace oc
