/*
 * Opens track source pages in a test window and checks their layout, their placeholder drawings in
 * both themes and the way a homepage link reaches the desktop. Each test builds a source, opens
 * its page through the fixture and reads the page's child components back, pumping the message
 * loop where a result arrives later. The placeholder tests change the default look and feel, which
 * is shared by the whole process, so they set the dark theme before each page and restore it at
 * the end. The screen test also needs a running X server and the import program.
 */
#include "oc_TrackSourceFixture.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/general/oc_UiTestImages.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace oc::test
{
namespace
{

// Adds station building and placeholder inspection to the shared fixture. The helpers return
// references and raw pointers into the open page, so their results are of use only while that page
// and its drawing live.
class TrackSourcePagesTest : public TrackSourceFixture
{
protected:
    // The fixed genre, format and bitrate give each station the same lower text lines, so a test
    // varies only the homepage and the description. Either may be empty, which is how the layout
    // test removes a line.
    ReferenceCountedObjectPtr<Radio> station(const std::string& homepage, const std::string& description)
    {
        auto radio = Radio::New();
        radio->setName("Page FM");
        radio->Homepage(homepage);
        radio->Description(description);
        radio->setGenres("Jazz");
        radio->Format(FeedFormat::AAC);
        radio->Bitrate(64);
        return radio;
    }

    InternetRadioPanel& openStation(const ReferenceCountedObjectPtr<Radio>& radio)
    {
        // The cast is to a reference, so a source that opens another kind of page throws
        // std::bad_cast here instead of handing back a null panel.
        return dynamic_cast<InternetRadioPanel&>(openPage(radio));
    }

    // Whether the drawing has a pixel close to the colour.
    static bool drawsIn(const juce::Drawable& drawing, juce::Colour colour)
    {
        // The image starts fully transparent, so areas the drawing leaves untouched have alpha 0
        // and cannot match any colour below.
        juce::Image image(juce::Image::ARGB, 160, 90, true);
        {
            // The graphics context ends with this block, so that the drawing is complete before
            // the pixels are read.
            juce::Graphics g(image);
            drawing.drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                // Nearly opaque pixels count, and each channel may differ by at most 7. With red
                // 100 wanted, 107 matches and 108 does not, which leaves room for rounding but not
                // for strongly blended edges.
                if (pixel.getAlpha() > 200 && std::abs(pixel.getRed() - colour.getRed()) < 8 &&
                    std::abs(pixel.getGreen() - colour.getGreen()) < 8 && std::abs(pixel.getBlue() - colour.getBlue()) < 8)
                    return true;
            }
        return false;
    }

    // Pumps until the logo holds a placeholder that is not the one passed as other. Passing the
    // drawing of the previous theme therefore waits for its replacement. After 20 seconds it
    // returns whatever it saw last, which can be null or still other.
    const juce::Drawable* waitForPlaceholder(TrackSourcePanel& page, const juce::Drawable* other = nullptr)
    {
        auto* logo = child<HttpImageComponent>(page, "Logo Image");
        EXPECT_NE(logo, nullptr);
        const juce::Drawable* found = nullptr;
        pumpUntil(
            [&]
            {
                found = logo->getPlaceholder().get();
                return found != nullptr && found != other;
            },
            std::chrono::seconds(20));
        return found;
    }
};

TEST_F(TrackSourcePagesTest, StationTextsStackUnderTheTitleAndAnEmptyHomepageGetsNoBounds)
{
    InternetRadioPanel& bare = openStation(station("", ""));
    // The title has no accessor used here, so it is found by its type among the direct children.
    // If there is none, the empty rectangle makes the position checks below compare against zero.
    const juce::Rectangle<int> titleBounds = [&]
    {
        for (auto* c : bare.getChildren())
            if (dynamic_cast<PrimaryTitleLabel*>(c) != nullptr)
                return c->getBounds();
        return juce::Rectangle<int>();
    }();
    EXPECT_TRUE(bare.getHomepageLink().getBounds().isEmpty());
    EXPECT_EQ(bare.getGenres().getText(), "Jazz");
    EXPECT_EQ(bare.getFormat().getText(), "AAC 64 kbps");
    // With neither homepage nor description, the genres start 10 pixels below the title itself:
    // the two empty texts take up no height.
    EXPECT_EQ(bare.getGenres().getY(), titleBounds.getBottom() + 10);
    EXPECT_EQ(bare.getGenres().getX(), titleBounds.getX());
    EXPECT_EQ(bare.getFormat().getY(), bare.getGenres().getBottom());

    InternetRadioPanel& full = openStation(station("http://radio.example/", "Late night jazz"));
    const juce::Rectangle<int> fullTitle = [&]
    {
        for (auto* c : full.getChildren())
            if (dynamic_cast<PrimaryTitleLabel*>(c) != nullptr)
                return c->getBounds();
        return juce::Rectangle<int>();
    }();
    EXPECT_EQ(full.getHomepageLink().getY(), fullTitle.getBottom());
    EXPECT_FALSE(full.getHomepageLink().getBounds().isEmpty());
    EXPECT_EQ(full.getDescription().getY(), full.getHomepageLink().getBottom());
    // The same gap of 10 now follows the description, so it belongs to the genres line and not to
    // the title.
    EXPECT_EQ(full.getGenres().getY(), full.getDescription().getBottom() + 10);
    const auto& logo = *child<HttpImageComponent>(full, "Logo Image");
    // For a page 900 wide, half of the remaining width is 861 / 2 = 430, so the cap of 320
    // applies. The height is 2895 / 16 = 180 in integer division, which puts the logo's bottom at
    // 195.
    const int logoWidth = std::min(320, (900 - 40 + 1) / 2);
    EXPECT_EQ(logo.getBounds(), juce::Rectangle<int>(10, 15, logoWidth, (logoWidth * 9 + 15) / 16));
    EXPECT_EQ(fullTitle.getX(), logoWidth + 30);
    auto& play = button(full, "Play Button");
    EXPECT_EQ(play.getBottom(), logo.getBottom());
    // With the logo's bottom at 195, the table starts at y 215 and is 870 wide and 345 high, which
    // ends it at the page's lower edge of 560.
    EXPECT_EQ(full.getTrackTable()->getBounds(), juce::Rectangle<int>(7, logo.getBottom() + 20, 900 - 30, 560 - logo.getBottom() - 20));
}

// The window as the X server shows it (ImageMagick's import), in the snapshot folder and read back.
juce::Image screenOf(juce::Component& window, const juce::String& name)
{
    // Gives the window 300 ms of message loop to be mapped and painted, since import copies what
    // is on screen at that moment.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
    const juce::File file = test::snapshotFolder().getChildFile(name);
    // A picture left by an earlier run must go first, or it could be loaded as if it were the new
    // one.
    file.deleteFile();
    juce::ChildProcess import;
    // On X11 the native handle is the window's id, which import accepts in hexadecimal with the 0x
    // prefix.
    const juce::String id = "0x" + juce::String::toHexString(reinterpret_cast<juce::pointer_sized_int>(peer->getNativeHandle()));
    // A program that does not start, takes longer than 20 seconds or exits with an error gives an
    // invalid image, which the caller asserts on.
    if (!import.start(juce::StringArray { "import", "-window", id, "png:" + file.getFullPathName() }) ||
        !import.waitForProcessToFinish(20000) || import.getExitCode() != 0)
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

// A station without a logo, named in Japanese, and a playlist named in Arabic: on screen the placeholder shows
// its drawing on a shade off the background and the titles show their script, in both themes.
TEST_F(TrackSourcePagesTest, PagesWithoutPicturesShowThePlaceholderAndTitlesInTheirScriptOnScreen)
{
    OVLookAndFeelLight light;
    auto japanese = station("", "");
    japanese->setName("東京のラジオ放送");
    const struct
    {
        const char* name;
        SourcePtr source;
    } pages[] = { { "station", SourcePtr(japanese.get()) },
                  { "playlist", storedPlaylist("إذاعة القاهرة") } };
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.name);
        // The round before ends with the light theme as default, so the playlist page would
        // otherwise open light and its first drawing would not be the dark one.
        juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
        TrackSourcePanel& page = openPage(p.source);
        const juce::Drawable* dark = waitForPlaceholder(page);
        ASSERT_NE(dark, nullptr);
        // The dark theme has to come first: its drawing is the one the light round waits to see
        // replaced.
        for (OVLookAndFeelBase* shown : { theme.get(), static_cast<OVLookAndFeelBase*>(&light) })
        {
            if (shown == &light)
            {
                juce::LookAndFeel::setDefaultLookAndFeel(&light);
                ASSERT_NE(waitForPlaceholder(page, dark), nullptr);
            }
            host.repaint();
            const juce::String name = juce::String("trackpage-") + p.name + (shown == &light ? "-light.png" : "-dark.png");
            const juce::Image screen = screenOf(host, name);
            ASSERT_TRUE(screen.isValid()) << name;
            // These bounds are relative to the logo's parent, so they fit the screenshot as long
            // as that parent begins at the window's top left corner and one logical pixel is one
            // screen pixel.
            const auto logoArea = child<HttpImageComponent>(page, "Logo Image")->getBounds();
            const juce::Image logo = screen.getClippedImage(logoArea);
            EXPECT_TRUE(test::hasPixelNear(logo, shown->getPlaceholderBackgroundColor(), 6)) << name;
            EXPECT_TRUE(test::hasPixelNear(logo, shown->getPlaceholderStrokeColor(), 6)) << name;
        }
        closePage();
    }
    // The light theme ends with this test, so the default goes back to the fixture's theme.
    juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
}

TEST_F(TrackSourcePagesTest, PlaceholdersFollowTheSourceAndTheTheme)
{
    OVLookAndFeelLight light;
    const OVIcons icons;
    struct Case
    {
        const char* what;
        SourcePtr source;
        // A pointer to the member function of OVIcons that makes the expected drawing. It is
        // called below with the fill first and the stroke second.
        OVIcons::IconFunction placeholder;
    };
    const std::vector<Case> cases = {
        { "station without logo", SourcePtr(station("", "").get()), &OVIcons::createStationPlaceholder },
        { "personal radio", storedPersonalRadio("Mine"), &OVIcons::createStationListPlaceholder },
        { "playlist", storedPlaylist("Evening"), &OVIcons::createPlaylistPlaceholder },
        { "all tracks", SourcePtr(AllTracksTrackSource::New().get()), &OVIcons::createPlaylistPlaceholder },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
        TrackSourcePanel& page = openPage(c.source);
        const juce::Drawable* dark = waitForPlaceholder(page);
        ASSERT_NE(dark, nullptr);
        const juce::Colour darkStroke = theme->getPlaceholderStrokeColor();
        const juce::Colour lightStroke = light.getPlaceholderStrokeColor();
        // If both themes had the same stroke, the later check that the dark stroke has gone could
        // not tell a recoloured drawing from the old one.
        ASSERT_NE(darkStroke, lightStroke);
        // The drawing is the expected one: it matches a fresh one pixel for pixel in the same colours, the
        // drawing on a shade just off the background (not one solid box).
        const juce::Colour darkFill = theme->getPlaceholderBackgroundColor();
        ASSERT_NE(darkFill, darkStroke);
        std::unique_ptr<juce::Drawable> expected((icons.*c.placeholder)(darkFill, darkStroke));
        // Both images are 64 by 36, the logo's 16 to 9 shape, and both drawings go through the
        // same placement, so any differing pixel comes from the drawing itself.
        juce::Image drawn(juce::Image::ARGB, 64, 36, true), reference(juce::Image::ARGB, 64, 36, true);
        {
            juce::Graphics g(drawn), h(reference);
            dark->drawWithin(g, drawn.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
            expected->drawWithin(h, reference.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        bool same = true;
        // The flag is part of both loop conditions, so the comparison ends at the first
        // difference.
        for (int y = 0; y < 36 && same; ++y)
            for (int x = 0; x < 64 && same; ++x)
                same = drawn.getPixelAt(x, y) == reference.getPixelAt(x, y);
        EXPECT_TRUE(same);
        EXPECT_TRUE(drawsIn(*dark, darkStroke));
        EXPECT_TRUE(drawsIn(*dark, darkFill));

        juce::LookAndFeel::setDefaultLookAndFeel(&light);
        const juce::Drawable* recoloured = waitForPlaceholder(page, dark);
        ASSERT_NE(recoloured, nullptr);
        EXPECT_TRUE(drawsIn(*recoloured, lightStroke));
        EXPECT_TRUE(drawsIn(*recoloured, light.getPlaceholderBackgroundColor()));
        // Finding the new colours alone would also pass for a drawing that was recoloured in part,
        // so the old stroke must be absent too.
        EXPECT_FALSE(drawsIn(*recoloured, darkStroke));
        closePage();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
}

TEST_F(TrackSourcePagesTest, TheAllTracksPageIsAPlaylistPageWithAFixedTitleNoRecordAndNoDelete)
{
    const auto made = ShellScreens::get().createPlaylistPanel(*coreView, AllTracksTrackSource::New(), nullptr);
    ASSERT_NE(dynamic_cast<PlaylistPanel*>(made.get()), nullptr);
    // This panel was made directly and not through openPage, so the test has to announce the
    // closing itself before the panel is destroyed.
    made->aboutToClose();

    TrackSourcePanel& page = openPage(SourcePtr(AllTracksTrackSource::New().get()));
    EXPECT_FALSE(button(page, "Record Button").isVisible());
    for (auto* c : page.getChildren())
        if (auto* title = dynamic_cast<PrimaryTitleLabel*>(c))
            EXPECT_FALSE(title->isEditable());
    const auto ids = idsOf(page.getActionHandler().createMoreMenu());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), static_cast<int>(TrackSourceActionHandler::deleteSource)), ids.end());
    // An empty menu would pass the check for the absent delete entry, so the menu must have other
    // entries.
    EXPECT_FALSE(ids.empty());
}

TEST_F(TrackSourcePagesTest, TheHomepageLinkHandsOnlyWebAddressesToTheDesktopAsOneArgument)
{
    const std::filesystem::path bin = home.home() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path received = home.home() / "received.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << received.string() << ".tmp'\nmv '" << received.string()
               << ".tmp' '" << received.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The script's folder comes first, so it is found before an installed xdg-open. The rest of
    // the path stays because the script itself needs mv.
    ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    for (const char* refused : { "file:///etc/passwd", "javascript:x" })
    {
        InternetRadioPanel& page = openStation(station(refused, ""));
        page.getHomepageLink().triggerClick();
        // Lets the message loop run after each click, so that a launch would have time to happen
        // before the next address is tried.
        pumpBriefly();
    }
    // A shell would split this address at the blank and end the command at the semicolon. The
    // expected count of 1 with the whole text shows that it travels as a single argument.
    InternetRadioPanel& page = openStation(station("http://radio.example/a b;c", ""));
    page.getHomepageLink().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(received); }, std::chrono::seconds(20)));
    std::ifstream in(received);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\nhttp://radio.example/a b;c\n");
}

} // namespace
} // namespace oc::test
