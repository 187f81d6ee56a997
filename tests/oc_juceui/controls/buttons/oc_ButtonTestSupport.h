/*
 * Gives the button tests pixel counting, a colour comparison with a tolerance, and a window that
 * puts a component on the desktop. A test renders a control to an image and hands countPixels a
 * predicate, often built on near, to check what was drawn without comparing whole images.
 */
#pragma once

#include "../../general/oc_RealPointer.h"
#include "../../general/oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace oc::test
{

inline int countPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

// The tolerance is inclusive and applies to each channel separately, alpha too: with 2, a red of
// 100 matches 102 but not 103.
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// A component on the desktop, so that its children can take the keyboard focus.
class ShownWindow
{
public:
    ShownWindow(juce::Component& child, int width, int height)
    {
        content.setBounds(0, 0, width, height);
        content.addAndMakeVisible(child);
        movePointerIntoTheCorner();
        content.addToDesktop(0);
        content.setVisible(true);
    }
    // The child is only referenced, so its owner must keep it alive while the window shows it.
    ~ShownWindow() { content.removeFromDesktop(); }

    juce::Component content;
};

} // namespace oc::test
