/*
 * Checks what the themes provide to the rest of the interface: typefaces, icons by name, cached
 * drawables, styled labels and editors, text measuring and state colours. Icons are compared by
 * rendering the one found by name and the one built directly at the same size, so both artwork and
 * colours must agree. Tests that measure text or follow a theme switch also install the theme as
 * JUCE's default look-and-feel. That default is global and not owned by JUCE, so it has to be
 * reset before the theme is destroyed.
 */
#include "oc_EmbeddedResources_fonts.h"
#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace oc
{
namespace
{

TEST(EmbeddedFonts, TheFourUsedFacesHaveTheirKnownSizes)
{
    // The byte counts stand in for the contents: a face that is swapped, cut short or updated
    // gives a different number, which then has to be changed here too.
    EXPECT_EQ(Fonts::opensansregular_ttf.size, 217360u);
    EXPECT_EQ(Fonts::opensansitalic_ttf.size, 212896u);
    EXPECT_EQ(Fonts::opensanssemibold_ttf.size, 221328u);
    EXPECT_EQ(Fonts::opensanssemibolditalic_ttf.size, 212820u);
    EXPECT_GT(Fonts::opensansbold_ttf.size, 0u);
    EXPECT_GT(Fonts::opensansbolditalic_ttf.size, 0u);
}

TEST(Typefaces, DefaultSansSerifResolvesToOpenSansByStyle)
{
    OVLookAndFeel theme;
    // Bold asks for the Semibold face and not for the bold one, alone as well as together with
    // italic.
    const struct
    {
        int style;
        const char* expected;
    } cases[] = {
        { juce::Font::plain, "Regular" },
        { juce::Font::bold, "Semibold" },
        { juce::Font::italic, "Italic" },
        { juce::Font::bold | juce::Font::italic, "Semibold Italic" },
    };
    for (const auto& c : cases)
    {
        // A font made without a name carries JUCE's placeholder for the default sans-serif, and it
        // is this placeholder that the theme maps to the embedded faces.
        const juce::Typeface::Ptr typeface = theme.getTypefaceForFont(juce::Font(14.0f, c.style));
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), "Open Sans");
        EXPECT_EQ(typeface->getStyle(), c.expected);
    }
}

TEST(Typefaces, OtherTypefaceNamesGoToJuce)
{
    OVLookAndFeelLight theme;
    // Serves as the yardstick: what a named font resolves to depends on the fonts of the machine,
    // so the test compares with JUCE and not with fixed names.
    juce::LookAndFeel_V2 plain;
    // "Open Sans" is in the list on purpose: asking for it by name goes to JUCE too, and not to
    // the embedded faces.
    for (const char* name : { "DejaVu Sans", "Open Sans", "No Such Face" })
    {
        const juce::Font font(name, 14.0f, juce::Font::plain);
        const juce::Typeface::Ptr ours = theme.getTypefaceForFont(font);
        const juce::Typeface::Ptr juces = plain.getTypefaceForFont(font);
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->getName(), juces->getName()) << name;
        EXPECT_EQ(ours->getStyle(), juces->getStyle()) << name;
    }
}

TEST(Typefaces, TextOfEveryFontGetterInBothThemes)
{
    using B = OVLookAndFeelBase;
    // Pairs each getter with its name, so one loop can call it and print the name into the picture
    // and the failure text.
    const std::pair<const char*, juce::Font (B::*)() const> getters[] = {
        { "getTextFont", &B::getTextFont },
        { "getRegularTextFont", &B::getRegularTextFont },
        { "getRegularBigTextFont", &B::getRegularBigTextFont },
        { "getRegularSmallTextFont", &B::getRegularSmallTextFont },
        { "getRegularTinyTextFont", &B::getRegularTinyTextFont },
        { "getBoldRegularTextFont", &B::getBoldRegularTextFont },
        { "getBoldBigTextFont", &B::getBoldBigTextFont },
        { "getDialogCaptionFont", &B::getDialogCaptionFont },
        { "getPrimaryHeaderFont", &B::getPrimaryHeaderFont },
        { "getSecondaryHeaderFont", &B::getSecondaryHeaderFont },
        { "getTertiaryHeaderFont", &B::getTertiaryHeaderFont },
        { "getTableHeaderFont", &B::getTableHeaderFont },
    };
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    const int rowHeight = 32, width = 420;
    // Twelve getters at 32 pixels make 384 in height; the dark theme fills the left 420 pixels,
    // the light one the right 420.
    juce::Image shot = test::blankImage(2 * width, rowHeight * static_cast<int>(std::size(getters)));
    juce::Graphics g(shot);
    B* themes[] = { &dark, &light };
    for (int t = 0; t < 2; ++t)
    {
        B& theme = *themes[t];
        // JUCE looks up typefaces through the default look-and-feel, so the theme has to be
        // installed while its fonts are resolved and drawn. The object lives for one pass of the
        // loop, so each theme is in place for its own column only.
        test::DefaultTheme installed(theme);
        g.setColour(theme.getBackgroundColor());
        g.fillRect(t * width, 0, width, shot.getHeight());
        for (int i = 0; i < static_cast<int>(std::size(getters)); ++i)
        {
            const juce::Font font = (theme.*getters[i].second)();
            ASSERT_EQ(font.getTypefacePtr()->getName(), "Open Sans") << getters[i].first;
            g.setColour(theme.getPrimaryTextColor());
            g.setFont(font);
            g.drawText(juce::String(getters[i].first) + " " + juce::String(font.getHeightInPoints(), 1) + " pt",
                       t * width + 8, i * rowHeight, width - 16, rowHeight, juce::Justification::centredLeft);
        }
    }
    EXPECT_GT(test::countVisiblePixels(shot), 0);
    test::savePng(shot, "fonts.png");
}

// Null is reported as a failure and gives an empty image, so the calling test goes on without
// going through a null pointer. The fixed size makes any two results comparable.
juce::Image pixels(const juce::Drawable* drawable)
{
    EXPECT_NE(drawable, nullptr);
    return drawable == nullptr ? juce::Image() : test::renderDrawable(*drawable, 48, 48);
}

TEST(IconsByName, EachPrefixBuildsItsIconWithItsArguments)
{
    OVLookAndFeel theme;
    const OVIcons& i = OVLookAndFeel::getIcons();
    // Two different colours make it visible in the pixels which of them a name hands to its icon,
    // and in which place.
    const juce::Colour fill = juce::Colours::red, stroke = juce::Colours::blue;
    const juce::Colour none = juce::Colours::transparentBlack;
    using Build = std::function<juce::Drawable*()>;
    // Several names begin with a shorter one that is known too: "deletelight" with delete,
    // "PlusLightX" with plus, "playoutlined" and "playlists" with play. The longer match has to
    // win, so the order in which the lookup tries its prefixes matters.
    const std::pair<const char*, Build> cases[] = {
        { "deletelight", [&] { return i.createDeleteIconLight(stroke, fill); } },
        { "Delete", [&] { return i.createDeleteIcon(stroke); } },
        { "editlight", [&] { return i.createEditOutlinedIcon(stroke); } },
        { "recentradios", [&] { return i.createRecentlyPlayedIcon(stroke); } },
        { "PersonalRadios", [&] { return i.createPersonalRadioOutlinedIcon(stroke); } },
        { "playlists", [&] { return i.createPlaylistIcon(stroke); } },
        { "popularradios", [&] { return i.createPopularIcon(stroke); } },
        { "recommendedradios", [&] { return i.createRecommendedIcon(stroke); } },
        { "newradios", [&] { return i.createNewIcon(stroke); } },
        { "suggestradio", [&] { return i.createSuggestRadioIcon(stroke); } },
        { "givefeedback", [&] { return i.createGiveFeedbackIcon(stroke); } },
        { "favoriteon", [&] { return i.createFavoriteIcon(stroke, juce::Colours::yellow); } },
        { "favoriteoff", [&] { return i.createFavoriteIcon(stroke, juce::Colours::transparentWhite); } },
        { "favoriteradios", [&] { return i.createFavoritesIcon(stroke); } },
        { "yourradiostations", [&] { return i.createYourStationsIcon(none, stroke); } },
        { "search", [&] { return i.createSearchIcon(none, fill); } },
        { "playoutlined", [&] { return i.createPlayOutlinedIcon(stroke); } },
        { "PLAY", [&] { return i.createPlayIcon(fill, none); } },
        { "PlusLightX", [&] { return i.createPlusIconLight(stroke); } },
        { "plus", [&] { return i.createPlusIcon(fill); } },
        { "stopoutlined", [&] { return i.createStopOutlinedIcon(stroke); } },
        { "more", [&] { return i.createMoreIcon(stroke, none); } },
    };
    for (const auto& [name, build] : cases)
    {
        SCOPED_TRACE(name);
        const std::unique_ptr<juce::Drawable> byName = theme.createIcon(name, fill, stroke);
        // Builds the icon by calling its factory directly; the raw result is owned here.
        const std::unique_ptr<juce::Drawable> direct(build());
        const juce::Image expected = pixels(direct.get());
        // Without this, two blank pictures would count as equal and an icon drawn in an invisible
        // colour would pass.
        EXPECT_GT(test::countVisiblePixels(expected), 0);
        EXPECT_TRUE(test::samePixels(pixels(byName.get()), expected));
    }
}

TEST(IconsByName, OneNameUsesThePrimaryIconColours)
{
    OVLookAndFeelLight theme;
    const std::unique_ptr<juce::Drawable> icon = theme.createIcon("playoutlined");
    // This icon takes the stroke colour, as in the table above, so the short form has to fill that
    // in from the theme itself.
    const std::unique_ptr<juce::Drawable> expected(
        OVLookAndFeel::getIcons().createPlayOutlinedIcon(theme.getPrimaryIconNormalStrokeColour()));
    EXPECT_TRUE(test::samePixels(pixels(icon.get()), pixels(expected.get())));
}

// A picture in the program's resource folder for the fallback to find.
class ResourcePicture
{
public:
    // Writes a small red PNG into the Resources folder beside the running program and keeps it for
    // the life of the object. The picture has to be made before the lookup.
    explicit ResourcePicture(const juce::String& name)
        : file(juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                   .getSiblingFile("Resources")
                   .getChildFile(name))
    {
        file.getParentDirectory().createDirectory();
        // Width and height differ, so the test that loads the picture would notice them swapped.
        juce::Image image = test::blankImage(6, 4);
        image.clear(image.getBounds(), juce::Colours::red);
        // JUCE's file stream appends to an existing file, so a picture left by an aborted run has
        // to go first. The stream closes at the end of the constructor, which makes the file
        // complete before anyone reads it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // Removes the picture only; the Resources folder stays, as it may hold other files.
    ~ResourcePicture() { file.deleteFile(); }

private:
    juce::File file;
};

// The cast gives null for a null drawable as well as for one of another type; both are reported
// and give an empty image. A juce::Image shares its pixels by reference count, so the result
// outlives the temporary drawable it came from.
juce::Image imageOf(const std::unique_ptr<juce::Drawable>& drawable)
{
    const auto* image = dynamic_cast<const juce::DrawableImage*>(drawable.get());
    EXPECT_NE(image, nullptr);
    return image == nullptr ? juce::Image() : image->getImage();
}

TEST(IconsByName, OtherNamesLoadAPictureFromTheResourceFolder)
{
    OVLookAndFeel theme;
    const ResourcePicture picture("oc-test-icon.png");
    const juce::Image found = imageOf(theme.createIcon("oc-test-icon.png"));
    EXPECT_EQ(found.getWidth(), 6);
    EXPECT_EQ(found.getHeight(), 4);
}

TEST(IconsByName, UnknownOrEscapingNamesGiveAnEmptyImage)
{
    OVLookAndFeel theme;
    // The picture has to exist here: "x/../oc-test-icon.png" would lead to it if the name were
    // followed as a path, and only then does an empty result mean something.
    const ResourcePicture picture("oc-test-icon.png");
    // The result is an image drawable without a picture, not null, since imageOf() would report
    // null as a failure.
    for (const char* name : { "no-such-icon.png", "", "../oc-test-icon.png", "x/../oc-test-icon.png",
                              "sub/oc-test-icon.png", "sub\\oc-test-icon.png", "..oc-test-icon.png" })
        EXPECT_FALSE(imageOf(theme.createIcon(name)).isValid()) << name;
}

TEST(DrawableCache, EmptyKeyBuildsAnewAndKeepsNothing)
{
    OVLookAndFeel theme;
    const auto a = theme.createCachedDrawable(&OVIcons::createPlayIcon, juce::Colours::red, juce::Colours::blue, "");
    const auto b = theme.createCachedDrawable(&OVIcons::createPlayIcon, juce::Colours::red, juce::Colours::blue, "");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    // A count of 1 means the test holds the only reference, so the cache kept none.
    EXPECT_EQ(a.use_count(), 1);
}

// The key alone decides what comes back. Whoever asks for another colour has to use another key,
// or gets the drawable in its first colours.
TEST(DrawableCache, CachedKeyReturnsTheSameDrawableWhateverTheColours)
{
    OVLookAndFeel theme;
    const auto first = theme.createCachedDrawable(&OVIcons::createMoreIcon, juce::Colours::red,
                                                  juce::Colours::transparentBlack, "more-normal");
    const auto again = theme.createCachedDrawable(&OVIcons::createMoreIcon, juce::Colours::blue,
                                                  juce::Colours::transparentBlack, "more-normal");
    const auto other = theme.createCachedDrawable(&OVIcons::createMoreIcon, juce::Colours::blue,
                                                  juce::Colours::transparentBlack, "more-over");
    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(first.get(), other.get());
    // Still in the first colours.
    const juce::Image image = test::renderDrawable(*again, 32, 32);
    // The icon's box of 16 x 16 is rendered at 32 x 32, so this is its centre.
    EXPECT_EQ(image.getPixelAt(16, 16), juce::Colours::red);
}

TEST(DrawableCache, ANewThemeObjectStartsEmpty)
{
    auto theme = std::make_unique<OVLookAndFeel>();
    // Holding on to the first drawable keeps its address taken. Otherwise the new one might land
    // at the same address and the comparison of pointers would prove nothing.
    const auto kept =
        theme->createCachedDrawable(&OVIcons::createMoreIcon, juce::Colours::red, juce::Colours::transparentBlack, "k");
    // The new theme is built before the old one is destroyed, so the two exist side by side for a
    // moment and a cache shared between them would show.
    theme = std::make_unique<OVLookAndFeel>();
    const auto fresh = theme->createCachedDrawable(&OVIcons::createMoreIcon, juce::Colours::blue,
                                                   juce::Colours::transparentBlack, "k");
    EXPECT_NE(kept.get(), fresh.get());
    EXPECT_EQ(test::renderDrawable(*fresh, 32, 32).getPixelAt(16, 16), juce::Colours::blue);
}

TEST(Stylers, PrepareLabelSetsColourFontAndLetsClicksThrough)
{
    OVLookAndFeel theme;
    juce::Label label;
    // Border and scale start at values other than the expected ones, so the checks below can only
    // pass if the method sets them.
    label.setBorderSize(juce::BorderSize<int>(5));
    label.setMinimumHorizontalScale(0.5f);
    const juce::Font font = theme.getRegularBigTextFont();
    theme.prepareLabel(label, font, juce::Colours::orange);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::orange);
    EXPECT_EQ(label.getFont(), font);
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
    EXPECT_FLOAT_EQ(label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>(0));
    // Both start as true, so the two false results must come from the label. With clicks refused
    // for itself and its children, the mouse reaches whatever lies behind.
    bool children = true, self = true;
    label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST(Stylers, PrepareTitleLabelUsesThePrimaryHeaderAndIsNotEditable)
{
    OVLookAndFeelLight theme;
    juce::Label label;
    // Made editable and centred first, to show that the method takes both back.
    label.setEditable(true, true, false);
    label.setJustificationType(juce::Justification::centred);
    theme.prepareTitleLabel(label);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(51, 51, 51));
    EXPECT_EQ(label.getFont(), theme.getPrimaryHeaderFont());
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
    EXPECT_FALSE(label.isEditableOnSingleClick());
    EXPECT_FALSE(label.isEditableOnDoubleClick());
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>(0));
}

TEST(Stylers, PrepareDialogHeaderLabelKeepsItsJustification)
{
    OVLookAndFeelLight theme;
    juce::Label label;
    // Unlike the two methods above, which force the text to the left, this one leaves the
    // alignment to the caller.
    label.setJustificationType(juce::Justification::centredRight);
    theme.prepareDialogHeaderLabel(label);
    // A grey of its own, slightly darker than the 51, 51, 51 of the light theme's title labels.
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(48, 48, 48));
    EXPECT_EQ(label.getFont(), theme.getBoldBigTextFont());
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centredRight));
    EXPECT_FLOAT_EQ(label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>(0));
}

TEST(Stylers, PrepareEditorSetsIndentsAndFont)
{
    OVLookAndFeel theme;
    juce::TextEditor editor;
    theme.prepareEditor(editor, theme.getRegularSmallTextFont());
    // The indents are fixed by the theme; only the font is the caller's choice.
    EXPECT_EQ(editor.getLeftIndent(), 10);
    EXPECT_EQ(editor.getTopIndent(), 4);
    EXPECT_EQ(editor.getFont(), theme.getRegularSmallTextFont());
}

TEST(Measuring, LabelWidthAndHeightToFitItsText)
{
    OVLookAndFeel theme;
    // Text is measured with the typeface the default look-and-feel supplies, so the theme has to
    // be installed for the label and the expected width to use the same face.
    test::DefaultTheme installed(theme);
    juce::Label label;
    label.setFont(theme.getRegularTextFont());
    label.setText("Recorded tracks", juce::dontSendNotification);
    // JUCE's order is top, left, bottom, right, so the sides are 4 and 6.
    label.setBorderSize(juce::BorderSize<int>(1, 4, 2, 6));
    const int textWidth = theme.getRegularTextFont().getStringWidth("Recorded tracks");
    // The width adds both side borders and 3 pixels of slack, 13 in all on top of the text.
    EXPECT_EQ(theme.getWidthToFitText(label), textWidth + 4 + 6 + 3);
    // The height is the font's alone, rounded up; the top and bottom borders of 1 and 2 are not
    // added, so a caller who needs them has to do so.
    EXPECT_EQ(theme.getHeightToFitText(label), static_cast<int>(std::ceil(theme.getRegularTextFont().getHeight())));
}

TEST(Measuring, DimensionsToFitWrapInsideTheBordersAndCountTopAndBottom)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    juce::Label label;
    label.setFont(theme.getRegularTextFont());
    // Left and right add up to 10, and so do top 3 and bottom 7; the numbers below all come from
    // these two sums.
    label.setBorderSize(juce::BorderSize<int>(3, 5, 7, 5));
    label.setText("one two three four five six seven eight nine ten", juce::dontSendNotification);

    int width = 0, height = 0;
    theme.getDimensionsToFit(label, 1000, width, height);
    const int oneLineHeight = height;
    // 1000 less the side borders leaves 990 for the text. The lower bound of the next check allows
    // 2 pixels for rounding between the two ways of measuring.
    EXPECT_LE(width, 990);
    EXPECT_GE(width, theme.getRegularTextFont().getStringWidth(label.getText()) - 2);

    theme.getDimensionsToFit(label, 110, width, height);
    EXPECT_LE(width, 100);
    // Taking the 10 for top and bottom off the first height leaves one bare line. The wrapped text
    // has to be taller than two of those.
    EXPECT_GT(height, 2 * (oneLineHeight - 10));

    // A maximum below the borders reports that wrap width.
    theme.getDimensionsToFit(label, 6, width, height);
    // 6 - 5 - 5 = -4; the value is not held at 0.
    EXPECT_EQ(width, -4);
}

// A label that its owner restyles whenever the look-and-feel changes, as the kit's labels do.
class FollowingLabel : public juce::Label
{
public:
    void lookAndFeelChanged() override
    {
        juce::Label::lookAndFeelChanged();
        // Throws std::bad_cast if the label's look-and-feel is not one of the program's themes, so
        // the label may be told of a change only while such a theme is in force.
        auto& theme = OVLookAndFeelBase::of(*this);
        theme.prepareLabel(*this, theme.getRegularTextFont(), theme.getPrimaryTextColor());
    }
};

TEST(Stylers, ALabelStyledAgainInLookAndFeelChangedFollowsATheSwitch)
{
    auto dark = std::make_unique<OVLookAndFeel>();
    auto light = std::make_unique<OVLookAndFeelLight>();
    // The default is a plain pointer, so both themes have to live until it is reset at the end.
    juce::LookAndFeel::setDefaultLookAndFeel(dark.get());

    juce::Component window;
    window.setBounds(0, 0, 200, 60);
    FollowingLabel following;
    juce::Label once;
    window.addAndMakeVisible(following);
    window.addAndMakeVisible(once);
    // JUCE passes a change of the default on to the components on the desktop and their children,
    // so without this the switch would not reach the labels.
    window.addToDesktop(0);
    // Called by hand for the first styling, as nothing has changed yet that would set it off.
    following.lookAndFeelChanged();
    dark->prepareLabel(once, dark->getRegularTextFont(), dark->getPrimaryTextColor());
    EXPECT_EQ(following.findColour(juce::Label::textColourId), dark->getPrimaryTextColor());

    juce::LookAndFeel::setDefaultLookAndFeel(light.get());
    EXPECT_EQ(following.findColour(juce::Label::textColourId), juce::Colour(51, 51, 51));
    // A colour set on a label is stored in the label itself, so one that is styled just once keeps
    // its dark colour after the switch.
    EXPECT_EQ(once.findColour(juce::Label::textColourId), dark->getPrimaryTextColor());

    // Has to come before the reset. JUCE's own look-and-feel would otherwise reach the label,
    // whose handler would throw on the cast.
    window.removeFromDesktop();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(LookAndFeelBase, AForeignLookAndFeelIsABadCast)
{
    juce::LookAndFeel_V4 foreign;
    juce::Component component;
    component.setLookAndFeel(&foreign);
    // The lookup casts to a reference, so a wrong type ends in an exception and not in a null
    // pointer the caller could test for.
    EXPECT_THROW(OVLookAndFeelBase::of(component), std::bad_cast);
    component.setLookAndFeel(nullptr);
}

TEST(LookAndFeelBase, NavigationEntryBackgroundColoursByState)
{
    OVLookAndFeelLight theme;
    // A press shows only while the mouse is over the entry: down without over paints nothing. The
    // selected colour wins over hovering, and only a press with the mouse over the selected entry
    // darkens it, by 0.4.
    const struct
    {
        bool over, down, on;
        juce::Colour fill;
    } cases[] = {
        { false, false, false, juce::Colours::transparentBlack },
        { true, false, false, juce::Colour(246, 252, 249) },
        { true, true, false, juce::Colour(227, 252, 239) },
        { false, true, false, juce::Colours::transparentBlack },
        { false, false, true, juce::Colour(63, 180, 135) },
        { true, false, true, juce::Colour(63, 180, 135) },
        { true, true, true, juce::Colour(63, 180, 135).darker(0.4f) },
    };
    for (const auto& c : cases)
    {
        juce::Image image = test::blankImage(40, 20);
        {
            // The inner block ends the Graphics object before the image is read, so the drawing is
            // finished by then.
            juce::Graphics g(image);
            juce::Rectangle<int> area(0, 0, 40, 20);
            theme.drawNavigationEntryBackground(g, area, c.over, c.down, c.on);
        }
        // Reads the centre of the 40 x 20 entry. The colours are compared as text so that a
        // failure prints them in readable form, followed by the three states as digits.
        EXPECT_EQ(image.getPixelAt(20, 10).toString(), c.fill.toString()) << c.over << c.down << c.on;
    }
}

} // namespace
} // namespace oc
