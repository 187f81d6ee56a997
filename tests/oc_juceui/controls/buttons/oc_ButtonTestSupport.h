#pragma once

#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace oc::test
{

inline juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

inline juce::Image renderComponent(juce::Component& component)
{
    juce::Image image = blankImage(component.getWidth(), component.getHeight());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

inline int countPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

inline bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Installs a theme as JUCE's default for one test.
class DefaultTheme
{
public:
    explicit DefaultTheme(juce::LookAndFeel& theme)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        juce::Typeface::clearTypefaceCache();
    }
    ~DefaultTheme()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

// A component on the desktop, so that its children can take the keyboard focus.
class ShownWindow
{
public:
    ShownWindow(juce::Component& child, int width, int height)
    {
        content.setBounds(0, 0, width, height);
        content.addAndMakeVisible(child);
        content.addToDesktop(0);
        content.setVisible(true);
    }
    ~ShownWindow() { content.removeFromDesktop(); }

    juce::Component content;
};

} // namespace oc::test
