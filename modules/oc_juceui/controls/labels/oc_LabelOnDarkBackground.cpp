/*
 * Styles labels from the theme and offers a mode in which the editor holds remembered text instead
 * of the caption. In that mode editorShown() saves the caption and fills the editor,
 * textEditorTextChanged() records each change, and labelTextChanged() puts the caption back after
 * a commit. The label listens to itself for that last step. The derived labels apply their style
 * in the constructor and again in lookAndFeelChanged().
 */
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

LabelOnDarkBackground::LabelOnDarkBackground(const juce::String& name, const juce::String& text)
    : juce::Label(name, text)
{
    addListener(this);
    // A label hands its explicit colours on to the editor it opens.
    auto& theme = OVLookAndFeelBase::of(*this);
    setColour(juce::TextEditor::textColourId, theme.getPrimaryTextColor());
    setColour(juce::TextEditor::highlightedTextColourId, theme.getPrimaryTextColor());
    setColour(juce::TextEditor::outlineColourId, theme.getSecondaryTextColor());
    setColour(juce::TextEditor::focusedOutlineColourId, theme.getSecondaryTextColor());
    setColour(juce::CaretComponent::caretColourId, theme.getThemeColour(ThemeColour::labelEditorCaret));
}

LabelOnDarkBackground::~LabelOnDarkBackground()
{
    removeListener(this);
}

void LabelOnDarkBackground::hideTextIfEditing(bool shouldHide)
{
    hideTextWhileEditing = shouldHide;
}

void LabelOnDarkBackground::editorShown(juce::TextEditor* editor)
{
    if (hideTextWhileEditing && editor != nullptr)
    {
        // getText() returns the label's own text, not the editor's, so this is the caption even
        // with the editor open.
        caption = getText();
        editor->setColour(juce::TextEditor::textColourId, OVLookAndFeelBase::of(*this).getPrimaryTextColor());
        // Filling sends no change message. With "jazz" typed last time under the caption "Search",
        // the editor opens with "jazz" selected, and typing replaces it.
        editor->setText(editText, false);
        editor->setHighlightedRegion({ 0, editor->getTotalNumChars() });
    }
    // Listeners see the editor as it starts.
    juce::Label::editorShown(editor);
}

void LabelOnDarkBackground::textEditorTextChanged(juce::TextEditor& editor)
{
    // Kept on each change rather than at commit, so text abandoned with Escape is offered again
    // next time.
    editText = editor.getText();
    juce::Label::textEditorTextChanged(editor);
}

void LabelOnDarkBackground::editorAboutToBeHidden(juce::TextEditor* editor)
{
    juce::Label::editorAboutToBeHidden(editor);
}

void LabelOnDarkBackground::labelTextChanged(juce::Label*)
{
    // The caption is empty until an edit in hiding mode, so an ordinary label keeps what was
    // typed. Otherwise "rock" committed under "Search" goes to editText and "Search" returns;
    // dontSendNotification keeps this from triggering itself again. Once a caption is stored, a
    // notifying setText() by the owner is treated the same way, so a new caption has to be set
    // without notification.
    if (caption.isNotEmpty() && getText() != caption)
    {
        editText = getText();
        setText(caption, juce::dontSendNotification);
    }
}

PrimaryTitleLabel::PrimaryTitleLabel(const juce::String& name, const juce::String& text)
    : LabelOnDarkBackground(name, text)
{
    OVLookAndFeelBase::of(*this).prepareTitleLabel(*this);
}

void PrimaryTitleLabel::lookAndFeelChanged()
{
    LabelOnDarkBackground::lookAndFeelChanged();
    OVLookAndFeelBase::of(*this).prepareTitleLabel(*this);
}

PrimaryTextLabel::PrimaryTextLabel(const juce::String& name, const juce::String& text)
    : LabelOnDarkBackground(name, text)
{
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getRegularTextFont(), theme.getPrimaryTextColor());
}

void PrimaryTextLabel::lookAndFeelChanged()
{
    LabelOnDarkBackground::lookAndFeelChanged();
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getRegularTextFont(), theme.getPrimaryTextColor());
}

SecondaryTextLabel::SecondaryTextLabel(const juce::String& name, const juce::String& text)
    : LabelOnDarkBackground(name, text)
{
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getRegularTextFont(), theme.getSecondaryTextColor());
}

void SecondaryTextLabel::lookAndFeelChanged()
{
    LabelOnDarkBackground::lookAndFeelChanged();
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getRegularTextFont(), theme.getSecondaryTextColor());
}

TableHeaderLabel::TableHeaderLabel(const juce::String& name, const juce::String& text)
    : LabelOnDarkBackground(name, text)
{
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getTableHeaderFont(), theme.getSecondaryHeaderColour());
}

void TableHeaderLabel::lookAndFeelChanged()
{
    LabelOnDarkBackground::lookAndFeelChanged();
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(*this, theme.getTableHeaderFont(), theme.getSecondaryHeaderColour());
}

} // namespace oc
