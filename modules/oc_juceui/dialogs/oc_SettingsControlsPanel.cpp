/*
 * Shows three text fields filled from the stored jump lengths and writes them back. A text change
 * runs writeValues, which parses the three fields separately, and the destructor runs it once
 * more. restyle applies the theme's fonts and colours and ends in resized, because the layout
 * depends on the caption height that the font gives.
 */
#include "oc_juceui/dialogs/oc_SettingsControlsPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/dialogs/oc_SettingsChoice.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

SettingsControlsPanel::SettingsControlsPanel()
{
    header.setText(Resources::JuceTranslate("Jump in Tracks"), juce::dontSendNotification);
    addAndMakeVisible(header);
    const std::tuple<juce::Label*, juce::TextEditor*, const char*, int> rows[] = {
        { &shortCaption, &shortEditor, "Short (in Seconds)", Options::ShortTrackJumpLength() },
        { &mediumCaption, &mediumEditor, "Medium (in Seconds)", Options::MediumTrackJumpLength() },
        { &bigCaption, &bigEditor, "Big (in Seconds)", Options::BigTrackJumpLength() },
    };
    for (const auto& [caption, editor, key, value] : rows)
    {
        caption->setText(Resources::JuceTranslate(key), juce::dontSendNotification);
        addAndMakeVisible(*caption);
        editor->setText(juce::String(value), true);
        // Return and Escape pass on to the parent components instead of stopping in the field.
        editor->setEscapeAndReturnKeysConsumed(false);
        addAndMakeVisible(*editor);
        caption->attachToComponent(editor, false);
        // Added after setText, so filling in the stored value does not count as typing.
        editor->addListener(this);
    }
    restyle();
}

SettingsControlsPanel::~SettingsControlsPanel()
{
    writeValues();
}

void SettingsControlsPanel::writeValues()
{
    // Typing 45 into an empty field stores 4 and then 45. Empty or invalid text gives no value,
    // and the setting keeps what was stored last.
    if (const auto value = SettingsChoice::positiveLeadingNumber(shortEditor.getText().toStdString()))
        Options::ShortTrackJumpLength(*value);
    if (const auto value = SettingsChoice::positiveLeadingNumber(mediumEditor.getText().toStdString()))
        Options::MediumTrackJumpLength(*value);
    if (const auto value = SettingsChoice::positiveLeadingNumber(bigEditor.getText().toStdString()))
        Options::BigTrackJumpLength(*value);
}

void SettingsControlsPanel::textEditorTextChanged(juce::TextEditor&)
{
    writeValues();
}

void SettingsControlsPanel::restyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Colour text = theme.getDialogPrimaryTextColour();
    theme.prepareLabel(header, theme.getRegularTextFont(), text);
    header.setJustificationType(juce::Justification::centredRight);
    for (juce::Label* caption : { &shortCaption, &mediumCaption, &bigCaption })
    {
        theme.prepareLabel(*caption, theme.getRegularTextFont(), text);
        caption->setJustificationType(juce::Justification::centredLeft);
    }
    for (juce::TextEditor* editor : { &shortEditor, &mediumEditor, &bigEditor })
    {
        theme.prepareEditor(*editor, theme.getRegularTextFont());
        // A new editor font applies only to text entered later, so the text already there is
        // changed here.
        editor->applyFontToAllText(theme.getRegularTextFont());
    }
    resized();
}

void SettingsControlsPanel::lookAndFeelChanged()
{
    restyle();
}

void SettingsControlsPanel::resized()
{
    header.setBounds(15, 30, 80, 44);
    const int x = header.getWidth() + 30;
    // An attached caption takes its height from its font as soon as its editor is placed.
    shortEditor.setBounds(x, 30, 400, 30);
    const int captionHeight = shortCaption.getHeight();
    // With a caption height of 20 the fields start at 50, 115 and 180: the lower two leave a gap
    // of 15 plus room for their own caption.
    shortEditor.setBounds(x, captionHeight + 30, 400, 30);
    mediumEditor.setBounds(x, shortEditor.getBottom() + 15 + captionHeight, 400, 30);
    bigEditor.setBounds(x, mediumEditor.getBottom() + 15 + captionHeight, 400, 30);
}

} // namespace oc
