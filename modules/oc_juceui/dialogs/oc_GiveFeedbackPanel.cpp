/*
 * Collects a name, an e-mail address and a remark, and hands them to a submitter that sends them.
 * Submit runs the request and closes the dialog only on success, while Cancel closes it at once.
 * Styling is kept apart from construction so that a change of look can repeat it without touching
 * the typed text.
 */
#include "oc_juceui/dialogs/oc_GiveFeedbackPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

GiveFeedbackPanel::GiveFeedbackPanel(CoreView& coreView) : view(coreView)
{
    messageLabel.setText(Resources::JuceTranslate("Give Feedback Message"), juce::dontSendNotification);
    addAndMakeVisible(messageLabel);
    // Captions and editors are parallel arrays: the same index must mean the same field in both.
    const std::pair<juce::Label*, const char*> captions[] = {
        { &senderLabel, "Your name" }, { &emailLabel, "Your e-mail" }, { &feedbackLabel, "Feedback" } };
    juce::TextEditor* editors[] = { &senderEditor, &emailEditor, &feedbackEditor };
    for (size_t i = 0; i < std::size(captions); ++i)
    {
        captions[i].first->setText(Resources::JuceTranslate(captions[i].second), juce::dontSendNotification);
        addAndMakeVisible(*captions[i].first);
        addAndMakeVisible(*editors[i]);
    }
    // The label sits above its editor and follows it, so resized() does not place it. The 45
    // pixels between the e-mail field (ends at 171) and this editor (starts at 216) leave room for
    // it.
    feedbackLabel.attachToComponent(&feedbackEditor, false);

    sendButton.label.setText(Resources::JuceTranslate("Submit"), juce::dontSendNotification);
    sendButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    for (OVTextButton* button : { &sendButton, &cancelButton })
    {
        // Clicking a button leaves the keyboard focus where it was.
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    applyStyle();
}

void GiveFeedbackPanel::applyStyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(messageLabel, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
    messageLabel.setJustificationType(juce::Justification::centred);
    for (juce::Label* label : { &senderLabel, &emailLabel, &feedbackLabel })
        DialogForm::styleFieldLabel(*this, *label);
    DialogForm::styleLineEditor(*this, senderEditor);
    DialogForm::styleLineEditor(*this, emailEditor);
    DialogForm::styleTextArea(*this, feedbackEditor);
    DialogForm::styleButton(*this, sendButton);
    DialogForm::styleButton(*this, cancelButton);
}

void GiveFeedbackPanel::lookAndFeelChanged()
{
    applyStyle();
    DialogForm::restyleWindow(*this);
    // A new look does not change the panel's size, so the layout has to be asked for.
    resized();
}

void GiveFeedbackPanel::resized()
{
    const int width = getWidth();
    // The shares add up: 0.3 + 0.55 = 0.85, so all editors end at the same right edge. At a width
    // of 400 the upper ones run from 147 to 367 and the feedback box from 27 to 367.
    const int labelWidth = juce::roundToInt(width * 0.3);
    const int editorWidth = juce::roundToInt(width * 0.55);
    messageLabel.setBounds(15, 15, width - 30, 66);
    senderLabel.setBounds(27, 96, labelWidth, 30);
    senderEditor.setBounds(27 + labelWidth, 96, editorWidth, 30);
    emailLabel.setBounds(27, 141, labelWidth, 30);
    emailEditor.setBounds(27 + labelWidth, 141, editorWidth, 30);
    feedbackEditor.setBounds(27, 216, juce::roundToInt(width * 0.85), 60);
    sendButton.setTopLeftPosition(width - 15 - sendButton.getWidth(), getHeight() - 24 - sendButton.getHeight());
    cancelButton.setTopLeftPosition(sendButton.getX() - 15 - cancelButton.getWidth(), sendButton.getY());
}

GiveFeedbackSubmitter::Fields GiveFeedbackPanel::getFields() const
{
    return { { "name", senderEditor.getText().toStdString() },
             { "email", emailEditor.getText().toStdString() },
             { "remarks", feedbackEditor.getText().toStdString() } };
}

void GiveFeedbackPanel::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
        DialogForm::endDialog(*this, 0);
    else if (button == &sendButton)
        submit();
}

void GiveFeedbackPanel::submit()
{
    // The submitter lives only for this call, and the order matters: run the request, let it
    // report the outcome, then read the result. After a failure the form stays open with its text,
    // ready for another try.
    GiveFeedbackSubmitter submitter(getFields(), this);
    submitter.runThread(juce::Thread::Priority::normal);
    submitter.handleSubmit(this);
    if (submitter.getResult().getSuccess())
        DialogForm::endDialog(*this, 0);
}

} // namespace oc
