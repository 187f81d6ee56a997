#pragma once

#include "oc_juceui/library/oc_WebFormSubmitter.h"

namespace oc
{

// Sends the feedback form from a progress window's thread, then tells the user how it went.
class GiveFeedbackSubmitter : public WebFormSubmitter
{
public:
    GiveFeedbackSubmitter(const Fields& fields, juce::Component* parent);
};

} // namespace oc
