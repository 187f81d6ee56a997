/*
 * Applies the shared dialog styling to controls handed in by a form. Fonts and colours come from
 * the look and feel of the form, not of the control, and nothing is stored, so a form can call
 * these functions again after a theme change.
 */
#include "oc_juceui/dialogs/oc_DialogForm.h"

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc::DialogForm
{

void styleFieldLabel(juce::Component& form, juce::Label& label)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(form);
    theme.prepareLabel(label, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
    label.setJustificationType(juce::Justification::centredLeft);
}

void styleLineEditor(juce::Component& form, juce::TextEditor& editor, const juce::String& placeholder)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(form);
    theme.prepareEditor(editor, theme.getRegularTextFont());
    // A TextEditor's font setting covers text added later; text already in the field needs this
    // call.
    editor.applyFontToAllText(theme.getRegularTextFont());
    editor.setEscapeAndReturnKeysConsumed(false);
    // An empty placeholder leaves one set earlier in place.
    if (placeholder.isNotEmpty())
        editor.setTextToShowWhenEmpty(placeholder, theme.getTextEditorPlaceholderColour());
}

void styleTextArea(juce::Component& form, juce::TextEditor& editor)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(form);
    editor.setMultiLine(true, true);
    editor.setReturnKeyStartsNewLine(true);
    theme.prepareEditor(editor, theme.getRegularTextFont());
    editor.applyFontToAllText(theme.getRegularTextFont());
}

void styleButton(juce::Component& form, OVTextButton& button)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(form);
    theme.prepareSecondaryTextButton(button, theme.getRegularTextFont());
    // Done after the font is set, because the fitting size depends on it.
    button.sizeToFitContent();
}

void restyleWindow(juce::Component& form)
{
    if (auto* window = form.findParentComponentOfClass<juce::DialogWindow>())
        window->setBackgroundColour(OVLookAndFeelBase::of(form).getDialogBackgroundColour());
}

bool endDialog(juce::Component& content, int result)
{
    auto* window = content.findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr)
        return false;
    // Ends only the modal run; the window is not deleted here.
    window->exitModalState(result);
    return true;
}

} // namespace oc::DialogForm
