#pragma once

#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

namespace oc
{

// The menu-bar popup's changes to a theme: a smaller text size and a call-out box drawn as its shadow alone.
template <typename Theme> class MiniPlayerTheme : public Theme
{
public:
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    juce::Font getDialogCaptionFont() const override;
    float getTextFontSize() const override;
};

extern template class MiniPlayerTheme<OVLookAndFeel>;
extern template class MiniPlayerTheme<OVLookAndFeelLight>;

// The themes of the menu-bar popup: the program's dark or light theme, changed as above.
class MiniPlayerLookAndFeelDark : public MiniPlayerTheme<OVLookAndFeel>
{
};

class MiniPlayerLookAndFeelLight : public MiniPlayerTheme<OVLookAndFeelLight>
{
};

} // namespace oc
