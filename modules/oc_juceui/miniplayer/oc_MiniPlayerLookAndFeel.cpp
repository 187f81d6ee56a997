#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"

namespace oc
{

namespace
{
constexpr float miniPlayerTextSize = 13.5f;

void drawMiniCallOutShadow(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadow(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 8, { 0, 2 }).drawForPath(shadow, path);
    }
    g.setColour(juce::Colours::black);
    g.drawImageAt(cachedImage, 0, 0);
}

juce::Font miniCaptionFont(float size) { return juce::Font(size).withPointHeight(size); }
} // namespace

void MiniPlayerLookAndFeelDark::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                         const juce::Path& path, juce::Image& cachedImage)
{
    drawMiniCallOutShadow(box, g, path, cachedImage);
}

juce::Font MiniPlayerLookAndFeelDark::getDialogCaptionFont() const { return miniCaptionFont(getTextFontSize()); }

float MiniPlayerLookAndFeelDark::getTextFontSize() const { return miniPlayerTextSize; }

void MiniPlayerLookAndFeelLight::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                          const juce::Path& path, juce::Image& cachedImage)
{
    drawMiniCallOutShadow(box, g, path, cachedImage);
}

juce::Font MiniPlayerLookAndFeelLight::getDialogCaptionFont() const { return miniCaptionFont(getTextFontSize()); }

float MiniPlayerLookAndFeelLight::getTextFontSize() const { return miniPlayerTextSize; }

} // namespace oc
