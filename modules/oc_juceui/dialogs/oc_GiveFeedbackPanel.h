/*
 * Declares a form that owns its labels, editors and buttons as plain members and listens to its
 * own two buttons.
 */
#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/dialogs/oc_GiveFeedbackSubmitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The feedback form; it closes once the service accepted the feedback.
class GiveFeedbackPanel : public juce::Component, public juce::Button::Listener
{
public:
    // The panel keeps a reference to the view, so the view has to outlive it.
    explicit GiveFeedbackPanel(CoreView& view);

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;

    // The fields as the service receives them.
    GiveFeedbackSubmitter::Fields getFields() const;

    juce::TextEditor& getSenderEditor() { return senderEditor; }
    juce::TextEditor& getEmailEditor() { return emailEditor; }
    juce::TextEditor& getFeedbackEditor() { return feedbackEditor; }
    OVTextButton& getSendButton() { return sendButton; }
    OVTextButton& getCancelButton() { return cancelButton; }

private:
    // Run at the end of construction and again on each change of look, so it must stay repeatable.
    void applyStyle();
    void submit();

    CoreView& view;
    juce::Label messageLabel;
    juce::Label senderLabel, emailLabel, feedbackLabel;
    juce::TextEditor senderEditor, emailEditor, feedbackEditor;
    // These strings name the components; the captions users see are translated and set in the
    // constructor.
    OVTextButton sendButton { "Send Button" };
    OVTextButton cancelButton { "Cancel Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GiveFeedbackPanel)
};

} // namespace oc
