/*
 * Hands the base submitter the web call for station suggestions and the progress text to show.
 */
#include "oc_juceui/library/oc_SuggestRadioSubmitter.h"

#include "oc_services/webservices/oc_WebAPI.h"

namespace oc
{

SuggestRadioSubmitter::SuggestRadioSubmitter(const Fields& fields, juce::Component* parent)
    : WebFormSubmitter(fields, "Submitting radio...", juce::String(), &WebAPI::SuggestStation, parent)
{
}

} // namespace oc
