#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"

#include "oc_juceui/general/oc_CallOutSurface.h"

namespace oc
{

namespace
{
constexpr float miniPlayerTextSize = 13.5f;

// The content paints the bubble itself; only the shadow (or, without compositing, the whole window) is here.
void drawMiniCallOutShadow(OVLookAndFeelBase& theme, juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                           juce::Image& cachedImage)
{
    const juce::Colour background = theme.getDialogBackgroundColour();
    CallOutSurface::draw(box, g, path, cachedImage, juce::Colours::transparentBlack, background,
                         background.contrasting(0.4f));
}

juce::Font miniCaptionFont(float size) { return juce::Font(size).withPointHeight(size); }
} // namespace

void MiniPlayerLookAndFeelDark::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                         const juce::Path& path, juce::Image& cachedImage)
{
    drawMiniCallOutShadow(*this, box, g, path, cachedImage);
}

juce::Font MiniPlayerLookAndFeelDark::getDialogCaptionFont() const { return miniCaptionFont(getTextFontSize()); }

float MiniPlayerLookAndFeelDark::getTextFontSize() const { return miniPlayerTextSize; }

void MiniPlayerLookAndFeelLight::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                          const juce::Path& path, juce::Image& cachedImage)
{
    drawMiniCallOutShadow(*this, box, g, path, cachedImage);
}

juce::Font MiniPlayerLookAndFeelLight::getDialogCaptionFont() const { return miniCaptionFont(getTextFontSize()); }

float MiniPlayerLookAndFeelLight::getTextFontSize() const { return miniPlayerTextSize; }

} // namespace oc
