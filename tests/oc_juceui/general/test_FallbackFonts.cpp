#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_FallbackFonts.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

struct Title
{
    const char* script;
    const char* text;
};

// Station titles as the directory sends them, one per script Open Sans lacks or has.
const Title titles[] = {
    { "Chinese", "北京音乐广播" },       { "Japanese", "東京のラジオ放送" }, { "Korean", "서울 라디오 방송" },
    { "Cyrillic", "Радио Москва" },     { "Greek", "Ραδιόφωνο Αθήνα" },      { "Hebrew", "רדיו תל אביב" },
    { "Arabic", "إذاعة القاهرة" }, { "Thai", "วิทยุกรุงเทพ" },
};

// One character drawn large in the font, on its own.
juce::Image drawCharacter(const juce::Font& font, juce::juce_wchar character)
{
    juce::Image image = test::blankImage(64, 64);
    juce::Graphics g(image);
    g.setColour(juce::Colours::black);
    g.setFont(font.withHeight(40.0f));
    g.drawSingleLineText(juce::String::charToString(character), 8, 48);
    return image;
}

// A character no installed font has: what the font draws for it is its missing-glyph box.
constexpr juce::juce_wchar nowhere = 0x10FFFD;

TEST(FallbackFonts, EveryScriptOfATitleIsDrawnWithoutMissingGlyphBoxes)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    for (OVLookAndFeelBase* theme : { static_cast<OVLookAndFeelBase*>(&dark), static_cast<OVLookAndFeelBase*>(&light) })
    for (const bool bold : { false, true })
    {
        test::DefaultTheme use(*theme);
        const juce::Font font = bold ? theme->getBoldBigTextFont() : theme->getRegularTextFont();
        const juce::Image box = drawCharacter(font, nowhere);
        ASSERT_GT(test::countVisiblePixels(box), 0) << "the missing-glyph box is drawn";
        for (const Title& title : titles)
        {
            SCOPED_TRACE(title.script);
            const juce::String text = juce::String::fromUTF8(title.text);
            for (auto t = text.getCharPointer(); !t.isEmpty();)
            {
                const juce::juce_wchar c = t.getAndAdvance();
                if (c == ' ')
                    continue;
                const juce::Image drawn = drawCharacter(font, c);
                EXPECT_GT(test::countVisiblePixels(drawn), 0) << "U+" << juce::String::toHexString((int) c);
                EXPECT_FALSE(test::samePixels(drawn, box)) << "U+" << juce::String::toHexString((int) c);
            }
            // The whole title is as wide as its characters: none of them was dropped.
            EXPECT_GT(font.getStringWidthFloat(text), 0.5f * font.getHeight() * static_cast<float>(text.length() / 2));
        }
    }
}

TEST(FallbackFonts, OpenSansKeepsWhatItHasAndFontconfigNamesAFileForTheRest)
{
    OVLookAndFeel theme;
    test::DefaultTheme use(theme);
    // Latin, Cyrillic and Greek stay in Open Sans; the others come from an installed file.
    EXPECT_TRUE(FallbackFonts::fileCovering(U'東', false).size() > 0);
    EXPECT_TRUE(FallbackFonts::fileCovering(U'ا', false).size() > 0);
    EXPECT_TRUE(FallbackFonts::fileCovering(U'ก', false).size() > 0);
    EXPECT_TRUE(FallbackFonts::fileCovering(U'ש', true).size() > 0);
    EXPECT_TRUE(FallbackFonts::fileCovering(U'한', false).size() > 0);
    EXPECT_TRUE(FallbackFonts::fileCovering(static_cast<char32_t>(nowhere), false).empty());

    const juce::Font font = theme.getRegularTextFont();
    juce::Array<int> latin, greek, japanese;
    juce::Array<float> offsets;
    font.getGlyphPositions("Radio", latin, offsets);
    font.getGlyphPositions(juce::String::fromUTF8("Αθήνα"), greek, offsets);
    font.getGlyphPositions(juce::String::fromUTF8("東京"), japanese, offsets);
    // Glyphs of the theme's own typeface are its characters; a fallback's carry its face above them.
    EXPECT_EQ(latin[0], 'R');
    EXPECT_EQ(greek[0], 0x391);
    EXPECT_NE(japanese[0], 0x6771);
    EXPECT_EQ(japanese[0] & 0xFFFFFF, 0x6771);
}

// The two titles as labels of both themes, for the developer to look at; the theme is switched as the program
// switches it.
TEST(FallbackFonts, JapaneseAndArabicTitlesInBothThemes)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    for (OVLookAndFeelBase* theme : { static_cast<OVLookAndFeelBase*>(&dark), static_cast<OVLookAndFeelBase*>(&light) })
    {
        juce::LookAndFeel::setDefaultLookAndFeel(theme);
        juce::Component panel;
        panel.setSize(420, 90);
        juce::Label japanese, arabic;
        int y = 8;
        for (juce::Label* label : { &japanese, &arabic })
        {
            theme->prepareLabel(*label, theme->getRegularBigTextFont(), theme->getPrimaryTextColor());
            label->setBounds(10, y, 400, 34);
            panel.addAndMakeVisible(*label);
            y += 40;
        }
        japanese.setText(juce::String::fromUTF8(titles[1].text), juce::dontSendNotification);
        arabic.setText(juce::String::fromUTF8(titles[6].text), juce::dontSendNotification);
        juce::Image image = test::blankImage(420, 90);
        {
            juce::Graphics g(image);
            g.fillAll(theme->getBackgroundColor());
            panel.paintEntireComponent(g, true);
        }
        EXPECT_TRUE(test::hasPixelNear(image, theme->getPrimaryTextColor(), 40));
        test::savePng(image, theme == &dark ? "titles-japanese-arabic-dark.png" : "titles-japanese-arabic-light.png");
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace
} // namespace oc
