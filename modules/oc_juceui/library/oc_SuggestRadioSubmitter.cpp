#include "oc_juceui/library/oc_SuggestRadioSubmitter.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/webservices/oc_WebAPI.h"

namespace oc
{

SuggestRadioSubmitter::SuggestRadioSubmitter(const Fields& formFields, juce::Component* parent)
    : juce::ThreadWithProgressWindow(Resources::JuceTranslate("Submitting radio..."), false, false, 10000, juce::String(),
                                     parent),
      fields(formFields)
{
}

void SuggestRadioSubmitter::run()
{
    result = WebAPI::SuggestStation(fields, fieldErrors);
}

juce::String SuggestRadioSubmitter::getFailureText() const
{
    juce::String text = juce::String::fromUTF8(result.getMessage().c_str());
    const juce::String errors = juce::String::fromUTF8(fieldErrors.c_str());
    if (text.isNotEmpty() && errors.isNotEmpty())
        text << "\n" << errors;
    else if (text.isEmpty())
        text = errors;
    return text;
}

void SuggestRadioSubmitter::handleSubmit(juce::Component* parent)
{
    if (result.getSuccess())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon,
                                               Resources::JuceTranslate("Submitting radio..."),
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
