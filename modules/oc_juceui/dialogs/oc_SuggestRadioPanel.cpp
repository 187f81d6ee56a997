/*
 * Collects details of a radio station and its sender in six editors and hands them to a
 * SuggestRadioSubmitter. The constructor creates the form and styles it, setParams() can fill in
 * the three station fields beforehand, and resized() places the rows from fixed heights and shares
 * of the width. Submitting reads the editors through getFields() and ends the dialog only after a
 * success, so that the entries survive a failure.
 */
#include "oc_juceui/dialogs/oc_SuggestRadioPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{
// The result is UTF-8, which is what toStdString() produces.
std::string suggestFieldText(const juce::TextEditor& editor)
{
    return editor.getText().toStdString();
}
} // namespace

SuggestRadioPanel::SuggestRadioPanel(CoreView& coreView) : view(coreView)
{
    messageLabel.setText(Resources::JuceTranslate("Suggest Radio Message"), juce::dontSendNotification);
    addAndMakeVisible(messageLabel);
    const std::pair<juce::Label*, const char*> captions[] = {
        { &nameLabel, "Radio Name" },  { &homepageLabel, "Homepage" },  { &streamLabel, "Stream Url" },
        { &senderLabel, "Your name" }, { &emailLabel, "Your e-mail" }, { &remarksLabel, "Remarks" },
    };
    // One index runs over both arrays, so this one needs at least as many entries as captions.
    juce::TextEditor* editors[] = { &nameEditor, &homepageEditor, &streamEditor, &senderEditor, &emailEditor, &remarksEditor };
    for (size_t i = 0; i < std::size(captions); ++i)
    {
        captions[i].first->setText(Resources::JuceTranslate(captions[i].second), juce::dontSendNotification);
        addAndMakeVisible(*captions[i].first);
        addAndMakeVisible(*editors[i]);
    }
    // Places the caption above the editor and lets it follow, so resized() gives it no bounds.
    remarksLabel.attachToComponent(&remarksEditor, false);

    sendButton.label.setText(Resources::JuceTranslate("Submit"), juce::dontSendNotification);
    // Lets the Return key trigger the button although it never takes the keyboard focus.
    sendButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    for (OVTextButton* button : { &sendButton, &cancelButton })
    {
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Comes last because it styles every control set up above.
    applyStyle();
}

void SuggestRadioPanel::applyStyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(messageLabel, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
    messageLabel.setJustificationType(juce::Justification::centred);
    for (juce::Label* label : { &nameLabel, &homepageLabel, &streamLabel, &senderLabel, &emailLabel, &remarksLabel })
        DialogForm::styleFieldLabel(*this, *label);
    DialogForm::styleLineEditor(*this, nameEditor, DialogForm::exampleStationName);
    DialogForm::styleLineEditor(*this, homepageEditor, DialogForm::exampleHomepage);
    DialogForm::styleLineEditor(*this, streamEditor, DialogForm::exampleStream);
    DialogForm::styleLineEditor(*this, senderEditor);
    DialogForm::styleLineEditor(*this, emailEditor);
    DialogForm::styleTextArea(*this, remarksEditor);
    DialogForm::styleButton(*this, sendButton);
    DialogForm::styleButton(*this, cancelButton);
}

void SuggestRadioPanel::lookAndFeelChanged()
{
    applyStyle();
    DialogForm::restyleWindow(*this);
    // The new style can change the size of the buttons, and their positions are computed from it.
    resized();
}

void SuggestRadioPanel::setParams(const juce::String& name, const juce::String& homepage, const juce::String& stream)
{
    // Replaces whatever the three station editors hold; the sender's fields and the remarks stay
    // untouched.
    nameEditor.setText(name, juce::dontSendNotification);
    homepageEditor.setText(homepage, juce::dontSendNotification);
    streamEditor.setText(stream, juce::dontSendNotification);
}

void SuggestRadioPanel::resized()
{
    const int width = getWidth();
    // For a width of 500 the label takes 150 and the editor 300, so a row runs from 27 to 477. The
    // remarks take 0.9 of the width, 450, and end at the same edge.
    const int labelWidth = juce::roundToInt(width * 0.3);
    const int editorWidth = juce::roundToInt(width * 0.6);
    messageLabel.setBounds(15, 15, width - 30, 88);
    const std::pair<juce::Label*, juce::TextEditor*> rows[] = {
        { &nameLabel, &nameEditor },     { &homepageLabel, &homepageEditor }, { &streamLabel, &streamEditor },
        { &senderLabel, &senderEditor }, { &emailLabel, &emailEditor },
    };
    // Rows are 45 apart, but 60 lie between 208 and 268, which sets the station's fields apart
    // from the sender's.
    const int tops[] = { 118, 163, 208, 268, 313 };
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        rows[i].first->setBounds(27, tops[i], labelWidth, 30);
        rows[i].second->setBounds(27 + labelWidth, tops[i], editorWidth, 30);
    }
    // The last row ends at 343, so 45 pixels stay free for the attached caption.
    remarksEditor.setBounds(27, 388, juce::roundToInt(width * 0.9), 60);
    // Only moves the buttons, so they must already have their size. With a width of 500 and both
    // buttons 80 wide, sendButton gets x 405 and cancelButton, placed from it, 310.
    sendButton.setTopLeftPosition(width - 15 - sendButton.getWidth(), getHeight() - 30 - sendButton.getHeight());
    cancelButton.setTopLeftPosition(sendButton.getX() - 15 - cancelButton.getWidth(), sendButton.getY());
}

SuggestRadioSubmitter::Fields SuggestRadioPanel::getFields() const
{
    // Pairs each field name of the submission with its editor's text as typed; an empty editor
    // gives an empty string.
    return { { "radioname", suggestFieldText(nameEditor) },   { "radiohomepage", suggestFieldText(homepageEditor) },
             { "radiostreamurl", suggestFieldText(streamEditor) }, { "name", suggestFieldText(senderEditor) },
             { "email", suggestFieldText(emailEditor) },      { "remarks", suggestFieldText(remarksEditor) } };
}

void SuggestRadioPanel::buttonClicked(juce::Button* button)
{
    // Cancelling and a successful submission both end the dialog with 0, so the result does not
    // tell them apart.
    if (button == &cancelButton)
        DialogForm::endDialog(*this, 0);
    else if (button == &sendButton)
        submit();
}

void SuggestRadioPanel::submit()
{
    // Takes the field texts as they are at this moment. The submitter is local, so its result has
    // to be read before this method returns.
    SuggestRadioSubmitter submitter(getFields(), this);
    submitter.runThread(juce::Thread::Priority::normal);
    submitter.handleSubmit(this);
    // After a failure the dialog stays open with its texts, and the user can change them and
    // submit again.
    if (submitter.getResult().getSuccess())
        DialogForm::endDialog(*this, 0);
}

} // namespace oc
