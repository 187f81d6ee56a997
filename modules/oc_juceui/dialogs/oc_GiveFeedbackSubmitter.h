#pragma once

#include "oc_core/webservices/oc_WebAPIResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace oc
{

// Sends the feedback form from a progress window's thread, then tells the user how it went.
class GiveFeedbackSubmitter : public juce::ThreadWithProgressWindow
{
public:
    using Fields = std::map<std::string, std::string>;

    GiveFeedbackSubmitter(const Fields& fields, juce::Component* parent);

    void run() override;
    // On the message thread, after the thread has finished.
    void handleSubmit(juce::Component* parent);

    const WebAPIResult& getResult() const { return result; }
    const std::string& getFieldErrors() const { return fieldErrors; }
    // The text a failure shows; empty when it shows nothing.
    juce::String getFailureText() const;

private:
    Fields fields;
    WebAPIResult result;
    std::string fieldErrors;
};

} // namespace oc
