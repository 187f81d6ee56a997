/*
 * Overrides the text size, the dialog caption font and the call-out background on top of whichever
 * theme is the template's base.
 */
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"

#include "oc_juceui/general/oc_CallOutSurface.h"

namespace oc
{

namespace
{
constexpr float miniPlayerTextSize = 13.5f;
} // namespace

// The content paints the bubble itself; only the shadow (or, without compositing, the whole window) is here.
template <typename Theme>
void MiniPlayerTheme<Theme>::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                      juce::Image& cachedImage)
{
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    const juce::Colour background = this->getDialogBackgroundColour();
    CallOutSurface::draw(box, g, path, cachedImage, juce::Colours::transparentBlack, background,
                         background.contrasting(0.4f), this->getDialogStrokeColour());
}

template <typename Theme> juce::Font MiniPlayerTheme<Theme>::getDialogCaptionFont() const
{
    const float size = getTextFontSize();
    // The size ends up as a point height, replacing the plain height given to the constructor.
    return juce::Font(size).withPointHeight(size);
}

template <typename Theme> float MiniPlayerTheme<Theme>::getTextFontSize() const
{
    return miniPlayerTextSize;
}

// The method bodies are visible only here, so another base theme needs its own instantiation or it
// will not link.
template class MiniPlayerTheme<OVLookAndFeel>;
template class MiniPlayerTheme<OVLookAndFeelLight>;

} // namespace oc
