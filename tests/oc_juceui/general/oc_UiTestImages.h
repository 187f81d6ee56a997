/*
 * Draws JUCE components and drawables into plain software images and lets tests question the
 * pixels. The render functions start from blankImage(); their pictures can then go to the counting
 * and colour checks, to savePng() for a person to look at, or to expectMatchesReference() for a
 * tolerant comparison with a kept file. DefaultTheme changes global JUCE state, so its object has
 * to cover the whole time in which components are drawn. Folders come from the environment
 * variables HOME and OC_SOURCE_DIR.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace oc::test
{

// A cleared software image, so that pixels read back exactly as drawn.
inline juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

inline juce::Image renderDrawable(const juce::Drawable& drawable, int width, int height)
{
    juce::Image image = blankImage(width, height);
    juce::Graphics g(image);
    drawable.drawWithin(g, juce::Rectangle<int>(0, 0, width, height).toFloat(), juce::RectanglePlacement::centred,
                        1.0f);
    return image;
}

inline juce::Image renderComponent(juce::Component& component)
{
    juce::Image image = blankImage(component.getWidth(), component.getHeight());
    juce::Graphics g(image);
    // The true leaves the component's own alpha level out of the picture; the alpha of its
    // children still counts.
    component.paintEntireComponent(g, true);
    return image;
}

inline void forEachPixel(const juce::Image& image, const std::function<void(int, int, juce::Colour)>& visit)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            visit(x, y, data.getPixelColour(x, y));
}

inline int countVisiblePixels(const juce::Image& image)
{
    int count = 0;
    forEachPixel(image, [&](int, int, juce::Colour c) { count += c.getAlpha() > 0 ? 1 : 0; });
    return count;
}

// Whether some opaque pixel lies within a few steps of the colour.
inline bool hasPixelNear(const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    bool found = false;
    forEachPixel(image,
                 [&](int, int, juce::Colour c)
                 {
                     found = found || (c.getAlpha() > 200 && std::abs(c.getRed() - colour.getRed()) < tolerance &&
                                       std::abs(c.getGreen() - colour.getGreen()) < tolerance &&
                                       std::abs(c.getBlue() - colour.getBlue()) < tolerance);
                 });
    return found;
}

inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Without this check a smaller first image could match the corner of a larger one, as the
    // loops run over the size of a alone.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The picture once two renders half a second apart agree: buttons fade in and notes fade out.
inline juce::Image steadyRender(juce::Component& component)
{
    juce::Image last = renderComponent(component);
    // At most 20 waits of 500 ms, about ten seconds; a component that never settles still yields
    // its last picture, not an error.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // The message loop has to run between two renders, since animations move on by timer
        // messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
        juce::Image now = renderComponent(component);
        if (samePixels(now, last))
            return now;
        last = now;
    }
    return last;
}

// Installs a theme as JUCE's default for one test.
class DefaultTheme
{
public:
    explicit DefaultTheme(juce::LookAndFeel& theme)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // JUCE caches typefaces, so those the former theme supplied would otherwise stay in use
        // under the new one.
        juce::Typeface::clearTypefaceCache();
    }
    ~DefaultTheme()
    {
        // Null brings back JUCE's built-in look. The theme is not owned and has to outlive this
        // object.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

// Pictures for the developer go below the build tree, next to the test home.
inline juce::File snapshotFolder()
{
    // With HOME=/build/home this is /build/ui-snapshots.
    const juce::File folder = juce::File(juce::String(std::getenv("HOME"))).getSiblingFile("ui-snapshots");
    folder.createDirectory();
    return folder;
}

inline juce::File savePng(const juce::Image& image, const juce::String& name)
{
    const juce::File file = snapshotFolder().getChildFile(name);
    // FileOutputStream opens an existing file at its end, so an old picture would stay in front of
    // the new one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

inline juce::File referenceFile(const juce::String& name)
{
    return juce::File(juce::String(std::getenv("OC_SOURCE_DIR")))
        .getChildFile("tests/oc_juceui/general/reference")
        .getChildFile(name);
}

// Compares with a kept reference picture; OC_UPDATE_REFERENCES=1 writes the reference instead.
inline void expectMatchesReference(const juce::Image& image, const juce::String& name)
{
    const juce::File reference = referenceFile(name);
    // The variable's presence decides, not its value, and nothing is compared in such a run.
    if (std::getenv("OC_UPDATE_REFERENCES") != nullptr)
    {
        reference.getParentDirectory().createDirectory();
        reference.deleteFile();
        juce::FileOutputStream out(reference);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return;
    }
    // The ASSERT macros return from this function alone; the calling test goes on, marked as
    // failed.
    ASSERT_TRUE(reference.existsAsFile()) << reference.getFullPathName();
    const juce::Image expected = juce::ImageFileFormat::loadFrom(reference);
    ASSERT_EQ(expected.getWidth(), image.getWidth());
    ASSERT_EQ(expected.getHeight(), image.getHeight());

    const juce::Image::BitmapData a(image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelColour(x, y);
            const juce::Colour q = b.getPixelColour(x, y);
            const int delta = std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                              std::abs(p.getBlue() - q.getBlue()) + std::abs(p.getAlpha() - q.getAlpha());
            // The four channel differences are summed: 12 in each gives 48 and still passes, 49
            // counts as a differing pixel.
            differing += delta > 48 ? 1 : 0;
        }
    // Half a percent may differ, rounded down: 800 x 600 pixels allow 2400.
    const int allowed = image.getWidth() * image.getHeight() / 200;
    EXPECT_LE(differing, allowed) << name << " differs from its reference in " << differing << " pixels";
}

} // namespace oc::test
