/*
 * Runs one form's send function on the progress window's thread and reports the outcome in a
 * message box. run stores the result and the error text without a lock, so the getters and
 * handleSubmit may be used only once the thread has ended.
 */
#include "oc_juceui/library/oc_WebFormSubmitter.h"

#include "oc_basics/localisation/oc_Resources.h"

namespace oc
{

// The window has neither a progress bar nor a cancel button. The title is kept as a bare pointer
// for handleSubmit, so the string must outlive this object.
WebFormSubmitter::WebFormSubmitter(const Fields& formFields, const char* title, const juce::String& cancelButtonText,
                                   Send sender, juce::Component* parent)
    : juce::ThreadWithProgressWindow(Resources::JuceTranslate(title), false, false, 10000, cancelButtonText, parent),
      fields(formFields), titleKey(title), send(sender)
{
}

void WebFormSubmitter::run()
{
    result = send(fields, fieldErrors);
}

juce::String WebFormSubmitter::getFailureText() const
{
    juce::String text = juce::String::fromUTF8(result.getMessage().c_str());
    const juce::String errors = juce::String::fromUTF8(fieldErrors.c_str());
    // Message "A" with errors "B" gives two lines, A then B; errors alone give just "B".
    if (text.isNotEmpty() && errors.isNotEmpty())
        text << "\n" << errors;
    else if (text.isEmpty())
        text = errors;
    return text;
}

void WebFormSubmitter::handleSubmit(juce::Component* parent)
{
    if (result.getSuccess())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, Resources::JuceTranslate(titleKey),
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
