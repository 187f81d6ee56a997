#pragma once

#include "oc_juceui/library/oc_WebFormSubmitter.h"

namespace oc
{

// Sends a station suggestion from a progress window's thread, then tells the user how it went.
class SuggestRadioSubmitter : public WebFormSubmitter
{
public:
    SuggestRadioSubmitter(const Fields& fields, juce::Component* parent);
};

} // namespace oc
