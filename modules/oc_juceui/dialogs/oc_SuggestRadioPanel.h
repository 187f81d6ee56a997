/*
 * Declares a form of six labelled text editors, a message label and two buttons. Code that knows
 * only the ShellScreens content type can pass in a station's name, homepage and stream through
 * setParams, while getFields gives the form's content in the type the submitter works with. The
 * panel is itself the listener for button clicks.
 */
#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_SuggestRadioSubmitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The form that suggests a station for the station directory; it closes once the service accepted it.
class SuggestRadioPanel : public ShellScreens::SuggestRadioContent, public juce::Button::Listener
{
public:
    explicit SuggestRadioPanel(CoreView& view);

    void setParams(const juce::String& name, const juce::String& homepage, const juce::String& stream) override;

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;

    // The fields as the service receives them.
    SuggestRadioSubmitter::Fields getFields() const;

    // These accessors return references to the panel's own controls, so a caller must not keep one
    // beyond the panel's lifetime.
    juce::TextEditor& getNameEditor() { return nameEditor; }
    juce::TextEditor& getHomepageEditor() { return homepageEditor; }
    juce::TextEditor& getStreamEditor() { return streamEditor; }
    juce::TextEditor& getSenderEditor() { return senderEditor; }
    juce::TextEditor& getEmailEditor() { return emailEditor; }
    juce::TextEditor& getRemarksEditor() { return remarksEditor; }
    OVTextButton& getSendButton() { return sendButton; }
    OVTextButton& getCancelButton() { return cancelButton; }

private:
    void applyStyle();
    void submit();

    // Held by reference and not owned: the view has to outlive the panel.
    CoreView& view;
    juce::Label messageLabel;
    juce::Label nameLabel, homepageLabel, streamLabel, senderLabel, emailLabel, remarksLabel;
    juce::TextEditor nameEditor, homepageEditor, streamEditor, senderEditor, emailEditor, remarksEditor;
    OVTextButton sendButton { "Send Button" };
    OVTextButton cancelButton { "Cancel Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SuggestRadioPanel)
};

} // namespace oc
