#pragma once

#include "oc_services/webservices/oc_WebAPIResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace oc
{

// Sends one form of the web service from a progress window's thread, then tells the user how it went.
class WebFormSubmitter : public juce::ThreadWithProgressWindow
{
public:
    using Fields = std::map<std::string, std::string>;
    using Send = WebAPIResult (*)(const Fields& fields, std::string& errors);

    void run() override;
    // On the message thread, after the thread has finished.
    void handleSubmit(juce::Component* parent);

    const WebAPIResult& getResult() const { return result; }
    const std::string& getFieldErrors() const { return fieldErrors; }
    // The text a failure shows; empty when it shows nothing.
    juce::String getFailureText() const;

protected:
    // The progress window and the success box are titled with the translation of titleKey.
    WebFormSubmitter(const Fields& fields, const char* titleKey, const juce::String& cancelButtonText, Send send,
                     juce::Component* parent);

private:
    Fields fields;
    const char* titleKey;
    Send send;
    WebAPIResult result;
    std::string fieldErrors;
};

} // namespace oc
