#pragma once

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

// The dark theme: the base reading the dark palette. It also owns the program's one icon catalogue, and gives the
// palette's fixed colours and font, the same whatever theme is active, as static functions.
class OVLookAndFeel : public OVLookAndFeelBase
{
public:
    OVLookAndFeel();

    // Translucent white text and lines on near-black, the accent a translucent green.
    static ThemePalette palette();

    // Created on first use, from any thread; every icon of the program comes from it.
    static const OVIcons& getIcons();

    // The fixed roles and font of the palette, for callers without a component; screens ask their theme.
    static juce::Colour getHeaderButtonLightBorderColor();
    static juce::Colour getHeaderButtonLightGradientStartColor();
    static juce::Colour getHeaderButtonLightGradientStopColor();
    static juce::Font getBigTextFont();
    static juce::Colour getLightPrimaryTextColor();
    static juce::Colour getLightThemePrimaryTextColor();
    static juce::Colour getLightThemeSecondaryTextColor();
    static juce::Colour getLightThemeSeparatorColor2();
    static juce::Colour getLightThemeBackgroundColor3();
    static juce::Colour getLightThemePrimaryHeaderColor();
    static juce::Colour getLightThemeButtonBackgroundColor();
};

} // namespace oc
