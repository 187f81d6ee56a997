/*
 * Draws several image components side by side under two themes, saves the picture as a PNG and
 * checks single pixels at the corners. One template carries the run: it installs the theme, writes
 * a picture to disk, has the sheet load it, pumps messages until it arrives and takes the
 * snapshot. The sheet gets the GUI queue and the thread pool by reference, so both are created
 * before it and outlive it.
 */
#include "../../general/oc_UiTestImages.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace oc
{
namespace
{

juce::Image cover()
{
    juce::Image image(juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setGradientFill(
        juce::ColourGradient(juce::Colours::orange, 0.0f, 0.0f, juce::Colours::purple, 64.0f, 48.0f, false));
    g.fillAll();
    g.setColour(juce::Colours::white);
    g.fillEllipse(20.0f, 12.0f, 24.0f, 24.0f);
    return image;
}

std::shared_ptr<juce::Drawable> placeholder()
{
    auto drawable = std::make_shared<juce::DrawablePath>();
    juce::Path note;
    note.addEllipse(4.0f, 24.0f, 12.0f, 10.0f);
    note.addRectangle(14.0f, 4.0f, 3.0f, 24.0f);
    drawable->setPath(note);
    drawable->setFill(juce::Colours::grey);
    return drawable;
}

// A cover, a top-rounded cover, a placeholder and a picture loaded from its cache file.
class Sheet : public juce::Component
{
public:
    Sheet(OCGuiCallQueue& gui, ThreadPool& pool) : loaded("loaded", false, gui, pool)
    {
        setSize(340, 100);
        plain.setBounds(10, 10, 80, 60);
        plain.setImage(cover(), nullptr, 8.0f);
        topOnly.setBounds(100, 10, 80, 60);
        topOnly.setImage(cover(), nullptr, 8.0f);
        empty.setBounds(190, 10, 60, 80);
        empty.setImage(juce::Image(), placeholder(), 4.0f);
        loaded.setBounds(260, 10, 70, 70);
        // The cast gives the braced list a single pointer type, which could not be deduced with
        // HttpImageComponent* among the others.
        for (auto* child : { &plain, &topOnly, &empty, static_cast<RoundImageComponent*>(&loaded) })
            addAndMakeVisible(*child);
    }

    void paint(juce::Graphics& g) override
    {
        if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
            g.fillAll(theme->getDialogBackgroundColour());
    }

    RoundImageComponent plain { "plain", false };
    RoundImageComponent topOnly { "top", true };
    RoundImageComponent empty { "empty", false };
    HttpImageComponent loaded;
};

template <typename Theme> void shoot(const char* name)
{
    Theme theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    {
        OCGuiCallQueue gui;
        ThreadPool pool(1);
        const juce::File cache = juce::File(juce::String(std::getenv("HOME"))).getChildFile("screenshot-cover.png");
        {
            // FileOutputStream appends to a file that exists, so an old one has to go first. The
            // enclosing block closes the stream before the sheet reads the file.
            cache.deleteFile();
            juce::FileOutputStream out(cache);
            juce::PNGImageFormat().writeImageToStream(cover(), out);
        }
        Sheet sheet(gui, pool);
        sheet.loaded.setImageWithUrl("", File(cache.getFullPathName().toStdString()), nullptr, false);
        // Waits in slices of 10 ms, about 20 seconds at most, and stops as soon as the picture is
        // there.
        for (int i = 0; i < 2000 && !sheet.loaded.getImage().isValid(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_TRUE(sheet.loaded.getImage().isValid());
        sheet.setTopLeftPosition(40, 40);
        sheet.addToDesktop(0);
        sheet.setVisible(true);
        const juce::Image shot = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
        test::savePng(shot, name);
        // The covers fill their boxes: the top-rounded one keeps its lower corners, the plain one loses them.
        const juce::Colour background = shot.getPixelAt(5, 5);
        // The plain cover spans x 10 to 89 and y 10 to 69, so (10, 69) is its lower left pixel.
        // The top-rounded one starts at x 100, so (100, 69) and (100, 10) are its lower and upper
        // left pixels.
        EXPECT_EQ(shot.getPixelAt(10, 69), background);
        EXPECT_NE(shot.getPixelAt(100, 69), background);
        EXPECT_EQ(shot.getPixelAt(100, 10), background);
        EXPECT_NE(shot.getPixelAt(14, 40), background);
        sheet.removeFromDesktop();
        cache.deleteFile();
    }
    // The default is a plain pointer to the local theme, so it is cleared after the sheet is gone
    // and before the theme is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(Screenshots, RoundAndDownloadedImagesInBothThemes)
{
    shoot<OVLookAndFeel>("images-dark.png");
    shoot<OVLookAndFeelLight>("images-light.png");
}

} // namespace
} // namespace oc
