/*
 * Draws the control gallery in a real desktop window under the dark and the light theme and
 * compares each picture with a kept reference; a further test checks that focusable controls
 * really take the focus. The default theme is global to JUCE, so each run installs one, lets the
 * gallery live and die in an inner scope, and takes the theme out before it is destroyed.
 */
#include "oc_ControlGallery.h"
#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc
{
namespace
{

// The gallery in a real window under each theme, saved for the developer and kept against a reference.
template <typename Theme> juce::Image galleryShot()
{
    Theme theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    juce::Typeface::clearTypefaceCache();
    juce::Image shot;
    {
        test::ControlGallery gallery;
        gallery.addToDesktop(0);
        gallery.setVisible(true);
        shot = gallery.snapshot();
        gallery.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
    return shot;
}

TEST(ControlGallery, DarkThemeMatchesItsReference)
{
    const juce::Image shot = galleryShot<OVLookAndFeel>();
    // Saved before the comparison, so the picture is there to look at when the check fails.
    test::savePng(shot, "gallery-dark.png");
    test::expectMatchesReference(shot, "gallery-dark.png");
}

TEST(ControlGallery, LightThemeMatchesItsReference)
{
    const juce::Image shot = galleryShot<OVLookAndFeelLight>();
    test::savePng(shot, "gallery-light.png");
    test::expectMatchesReference(shot, "gallery-light.png");
}

TEST(ControlGallery, TheFocusedColumnHoldsTheFocusWhileItIsDrawn)
{
    OVLookAndFeelLight theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    {
        test::ControlGallery gallery;
        gallery.addToDesktop(0);
        gallery.setVisible(true);
        int focusable = 0, focusTaken = 0;
        for (auto* child : gallery.getChildren())
            if (child->getWantsKeyboardFocus())
            {
                ++focusable;
                child->grabKeyboardFocus();
                // Checked right after the grab, since the next child takes the focus away; the
                // true also accepts focus held by a part inside the child.
                focusTaken += child->hasKeyboardFocus(true) ? 1 : 0;
            }
        // Keeps the equality below from passing with 0 of 0.
        EXPECT_GT(focusable, 15);
        EXPECT_EQ(focusTaken, focusable);
        gallery.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace
} // namespace oc
