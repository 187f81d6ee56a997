#include "oc_juceui/dialogs/oc_GiveFeedbackSubmitter.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/webservices/oc_WebAPI.h"

namespace oc
{

GiveFeedbackSubmitter::GiveFeedbackSubmitter(const Fields& formFields, juce::Component* parent)
    : juce::ThreadWithProgressWindow(Resources::JuceTranslate("Submitting feedback..."), false, false, 10000,
                                     Resources::JuceTranslate("Cancel"), parent),
      fields(formFields)
{
}

void GiveFeedbackSubmitter::run()
{
    result = WebAPI::GiveFeedback(fields, fieldErrors);
}

juce::String GiveFeedbackSubmitter::getFailureText() const
{
    juce::String text = juce::String::fromUTF8(result.getMessage().c_str());
    const juce::String errors = juce::String::fromUTF8(fieldErrors.c_str());
    if (text.isNotEmpty() && errors.isNotEmpty())
        text << "\n" << errors;
    else if (text.isEmpty())
        text = errors;
    return text;
}

void GiveFeedbackSubmitter::handleSubmit(juce::Component* parent)
{
    if (result.getSuccess())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon,
                                               Resources::JuceTranslate("Submitting feedback..."),
                                               Resources::JuceTranslate("Submit successful"), Resources::JuceTranslate("OK"),
                                               parent);
        return;
    }
    const juce::String text = getFailureText();
    if (text.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                               Resources::JuceTranslate("Submitting failed"), text,
                                               Resources::JuceTranslate("OK"), parent);
}

} // namespace oc
