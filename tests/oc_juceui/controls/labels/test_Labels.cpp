/*
 * Checks labels and a text editor that take their colours and fonts from the theme, and how a
 * label with a hidden caption remembers what was typed. The editing tests put the label on the
 * desktop, open its editor through a helper, and compare the text the edit started with, the text
 * the listener saw and the text left in the label. The theme tests switch the default
 * look-and-feel while the components are shown and read the colours again. The outline and
 * placeholder tests paint into a memory image and look at its pixels.
 */
#include "../../general/oc_UiTestImages.h"
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace oc
{
namespace
{

// A component on the desktop, so that its children can open editors and take the keyboard focus.
class ShownWindow
{
public:
    // The window does not own the child. It is declared after the child in the tests, so it is
    // destroyed first and leaves the desktop while the child still exists.
    ShownWindow(juce::Component& child, int width, int height)
    {
        content.setBounds(0, 0, width, height);
        child.setBounds(0, 0, width, height);
        content.addAndMakeVisible(child);
        content.addToDesktop(0);
        content.setVisible(true);
    }
    ~ShownWindow() { content.removeFromDesktop(); }

    juce::Component content;
};

juce::Image render(juce::Component& component)
{
    // The image starts out transparent, so a pixel the component does not paint keeps an alpha of
    // 0. The outline test relies on this.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

// The owner of a row: it records the label text it is told about.
class Owner : public juce::Label::Listener
{
public:
    // Reads the text during the callback. With a hidden caption this is the typed text, although
    // the label shows its caption again once the edit is over.
    void labelTextChanged(juce::Label* label) override { seen.push_back(label->getText()); }
    std::vector<juce::String> seen;
};

// Opens the label's editor, types into it and commits with the return key.
juce::String editAndCommit(juce::Label& label, const juce::String& typed, juce::Range<int>* selection = nullptr)
{
    label.showEditor();
    juce::TextEditor* editor = label.getCurrentTextEditor();
    EXPECT_NE(editor, nullptr);
    // EXPECT_NE records the failure and carries on, and ASSERT_NE cannot be used in a function
    // that returns a value, so the null case leaves by hand.
    if (editor == nullptr)
        return {};
    // The starting text and the selection are read before setText replaces both.
    const juce::String startedWith = editor->getText();
    if (selection != nullptr)
        *selection = editor->getHighlightedRegion();
    editor->setText(typed, false);
    // Passing false keeps the editor's contents and so commits them; true would throw them away.
    label.hideEditor(false);
    return startedWith;
}

class LabelOnDarkBackgroundTest : public ::testing::Test
{
protected:
    OVLookAndFeel theme;
    // Declared after the theme it refers to, so it is destroyed before it.
    test::DefaultTheme installed { theme };
};

TEST_F(LabelOnDarkBackgroundTest, HandsItsColoursToTheEditor)
{
    LabelOnDarkBackground label("row", "Caption");
    EXPECT_EQ(label.findColour(juce::TextEditor::textColourId), theme.getPrimaryTextColor());
    EXPECT_EQ(label.findColour(juce::TextEditor::highlightedTextColourId), theme.getPrimaryTextColor());
    EXPECT_EQ(label.findColour(juce::TextEditor::outlineColourId), theme.getSecondaryTextColor());
    EXPECT_EQ(label.findColour(juce::TextEditor::focusedOutlineColourId), theme.getSecondaryTextColor());
    // The caret has a fixed dark green here, not a colour read from the theme.
    EXPECT_EQ(label.findColour(juce::CaretComponent::caretColourId), juce::Colour(0, 100, 0));
}

TEST_F(LabelOnDarkBackgroundTest, WithoutHidingItBehavesAsAPlainLabel)
{
    LabelOnDarkBackground label("row", "Caption");
    label.setEditable(true);
    Owner owner;
    label.addListener(&owner);
    ShownWindow window(label, 200, 24);

    EXPECT_EQ(editAndCommit(label, "Typed"), "Caption");
    EXPECT_EQ(label.getText(), "Typed");
    EXPECT_EQ(owner.seen, std::vector<juce::String> { "Typed" });
    EXPECT_EQ(editAndCommit(label, "Again"), "Typed");
    EXPECT_EQ(label.getText(), "Again");
    // The owner is declared after the label and dies before it, so it has to leave the label's
    // listener list first.
    label.removeListener(&owner);
}

TEST_F(LabelOnDarkBackgroundTest, HidingShowsTheCaptionAgainAndTheNextEditStartsFromTheTypedText)
{
    LabelOnDarkBackground label("row", "New playlist");
    label.setEditable(true);
    label.hideTextIfEditing(true);
    Owner owner;
    label.addListener(&owner);
    ShownWindow window(label, 200, 24);

    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(label.getCurrentTextEditor()->findColour(juce::TextEditor::textColourId), theme.getPrimaryTextColor());
    // Discards an edit in which nothing was typed, so the next one still has nothing to start
    // from.
    label.hideEditor(true);

    juce::Range<int> selection;
    // The first real edit starts empty, not with the caption. The listener is told \"Rock\", and
    // afterwards the label is back at \"New playlist\".
    EXPECT_EQ(editAndCommit(label, "Rock", &selection), "");
    EXPECT_EQ(owner.seen, std::vector<juce::String> { "Rock" });
    EXPECT_EQ(label.getText(), "New playlist");

    EXPECT_EQ(editAndCommit(label, "Jazz", &selection), "Rock");
    // The remembered \"Rock\" comes up fully selected, characters 0 to 4, so typing would replace
    // it.
    EXPECT_EQ(selection, juce::Range<int>(0, 4));
    EXPECT_EQ(owner.seen, (std::vector<juce::String> { "Rock", "Jazz" }));
    EXPECT_EQ(label.getText(), "New playlist");
    label.removeListener(&owner);
}

TEST_F(LabelOnDarkBackgroundTest, HidingWithAnEmptyCaptionKeepsTheCommittedText)
{
    LabelOnDarkBackground label("row", "");
    label.setEditable(true);
    label.hideTextIfEditing(true);
    ShownWindow window(label, 200, 24);

    // With no caption to return to, the label keeps the committed text even though hiding is
    // switched on.
    EXPECT_EQ(editAndCommit(label, "Name"), "");
    EXPECT_EQ(label.getText(), "Name");
}

TEST_F(LabelOnDarkBackgroundTest, TypingIsRememberedForTheNextEdit)
{
    LabelOnDarkBackground label("row", "Caption");
    label.setEditable(true);
    label.hideTextIfEditing(true);
    ShownWindow window(label, 200, 24);

    label.showEditor();
    juce::TextEditor* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    // JUCE's Label closes its editor when a text change arrives without the keyboard focus, so the
    // focus must be there before anything is typed.
    ASSERT_TRUE(editor->hasKeyboardFocus(true));
    // The change notice reaches the editor's listeners together, asynchronously.
    struct Seen : juce::TextEditor::Listener
    {
        void textEditorTextChanged(juce::TextEditor&) override { changed = true; }
        bool changed = false;
    } seen;
    editor->addListener(&seen);
    // Unlike the setText call with false in the helper, this sends a change notice, which is what
    // the test is about.
    editor->insertTextAtCaret("Ro");
    // Gives the notice up to about 5 seconds to arrive through the message loop.
    for (int i = 0; i < 500 && !seen.changed; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    ASSERT_TRUE(seen.changed);
    ASSERT_TRUE(label.isBeingEdited());
    // hideEditor does away with the editor, so the listener is taken off while the pointer is
    // still good.
    editor->removeListener(&seen);
    // The edit is discarded, so the caption stays. \"Ro\" still comes back in the next edit,
    // because it was remembered while typing and not at the commit.
    label.hideEditor(true);
    EXPECT_EQ(label.getText(), "Caption");
    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(label.getCurrentTextEditor()->getText(), "Ro");
    label.hideEditor(true);
}

TEST(StyledLabels, EachStylesItselfFromTheTheme)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    PrimaryTitleLabel title("t", "Title");
    PrimaryTextLabel primary("p", "Primary");
    SecondaryTextLabel secondary("s", "Secondary");
    TableHeaderLabel header("h", "Header");
    // The rows hold references to the labels above, so one loop can check different label classes
    // through juce::Label.
    const struct
    {
        juce::Label& label;
        juce::Font font;
        juce::Colour colour;
        bool clickThrough;
    } cases[] = {
        { title, theme.getPrimaryHeaderFont(), theme.getPrimaryHeaderColour(), false },
        { primary, theme.getRegularTextFont(), theme.getPrimaryTextColor(), true },
        { secondary, theme.getRegularTextFont(), theme.getSecondaryTextColor(), true },
        { header, theme.getTableHeaderFont(), theme.getSecondaryHeaderColour(), true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.label.getFont(), c.font) << c.label.getName();
        EXPECT_EQ(c.label.findColour(juce::Label::textColourId), c.colour) << c.label.getName();
        EXPECT_EQ(c.label.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
        EXPECT_EQ(c.label.getBorderSize(), juce::BorderSize<int>(0));
        bool self = true, children = true;
        c.label.getInterceptsMouseClicks(self, children);
        // A label counts as click-through when neither it nor its children take the mouse. The
        // title is the one case that does not.
        EXPECT_EQ(!self && !children, c.clickThrough) << c.label.getName();
    }
    EXPECT_FALSE(title.isEditableOnDoubleClick());
}

TEST(StyledLabels, ATitleTakesTheNewHeaderColourAndFontAfterAThemeSwitch)
{
    auto dark = std::make_unique<OVLookAndFeel>();
    auto light = std::make_unique<OVLookAndFeelLight>();
    juce::LookAndFeel::setDefaultLookAndFeel(dark.get());
    {
        PrimaryTitleLabel title("t", "Stations");
        SecondaryTextLabel subtitle("s", "All");
        // Puts the subtitle one level deeper than the title, so the theme change has to travel
        // down through a parent to reach it.
        juce::Component holder;
        holder.addAndMakeVisible(subtitle);
        ShownWindow window(title, 200, 30);
        window.content.addAndMakeVisible(holder);
        EXPECT_EQ(title.findColour(juce::Label::textColourId), dark->getPrimaryHeaderColour());

        // JUCE passes a change of the default on to the components on the desktop and their
        // children. That is why both labels hang under a shown window.
        juce::LookAndFeel::setDefaultLookAndFeel(light.get());
        EXPECT_EQ(title.findColour(juce::Label::textColourId), light->getPrimaryHeaderColour());
        EXPECT_EQ(title.getFont(), light->getPrimaryHeaderFont());
        EXPECT_EQ(subtitle.findColour(juce::Label::textColourId), light->getSecondaryTextColor());

        // Switching back shows that the colours follow every change and not just the first.
        juce::LookAndFeel::setDefaultLookAndFeel(dark.get());
        EXPECT_EQ(title.findColour(juce::Label::textColourId), dark->getPrimaryHeaderColour());
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(HighlightedTextEditor, AccentOutlineWithoutFocusOnlyTheFillFollowsTheFocus)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    HighlightedTextEditor editor("search");
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId), theme.getHighlightTextColour());
    ShownWindow window(editor, 160, 30);
    const juce::Colour outline = theme.getHighlightBackgroundColour().brighter(0.4f);

    // The window is 160 by 30, so (1, 15) lies on the left outline and (80, 1) on the top one. The
    // outline sits one pixel in: column 0 stays transparent. (100, 15) is inside the fill.
    const juce::Image unfocused = render(editor);
    EXPECT_EQ(unfocused.getPixelAt(1, 15), outline);
    EXPECT_EQ(unfocused.getPixelAt(80, 1), outline);
    EXPECT_EQ(unfocused.getPixelAt(0, 15).getAlpha(), 0);
    EXPECT_EQ(unfocused.getPixelAt(100, 15), theme.getBackgroundColor());

    editor.grabKeyboardFocus();
    ASSERT_TRUE(editor.hasKeyboardFocus(true));
    const juce::Image focused = render(editor);
    EXPECT_EQ(focused.getPixelAt(1, 15), outline);
    EXPECT_EQ(focused.getPixelAt(100, 15), theme.getNavigationEntryOverBackgroundFillColour());

    // Nothing here gives up the focus, yet a read-only editor goes back to the unfocused fill.
    editor.setReadOnly(true);
    EXPECT_EQ(render(editor).getPixelAt(100, 15), theme.getBackgroundColor());
}

TEST(HighlightedTextEditor, PlaceholderShowsUnderTheOutline)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    HighlightedTextEditor editor;
    editor.setTextToShowWhenEmpty("Search", juce::Colours::red);
    ShownWindow window(editor, 160, 30);
    const juce::Image image = render(editor);
    int reddish = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            // Counts a pixel when red leads both green and blue by more than 80. Pure red counts,
            // a grey of (200, 200, 200) does not, and the margin lets softened glyph edges count
            // too.
            reddish += c.getRed() > c.getGreen() + 80 && c.getRed() > c.getBlue() + 80 ? 1 : 0;
        }
    EXPECT_GT(reddish, 10);
}

TEST(HighlightedTextEditor, TakesTheNewHighlightColourAfterAThemeSwitch)
{
    auto dark = std::make_unique<OVLookAndFeel>();
    auto light = std::make_unique<OVLookAndFeelLight>();
    juce::LookAndFeel::setDefaultLookAndFeel(dark.get());
    {
        HighlightedTextEditor editor;
        ShownWindow window(editor, 160, 30);
        EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId), dark->getHighlightTextColour());
        juce::LookAndFeel::setDefaultLookAndFeel(light.get());
        EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId), light->getHighlightTextColour());
    }
    // The editor and its window are gone by now, and both themes are still alive until the
    // function returns.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace
} // namespace oc
