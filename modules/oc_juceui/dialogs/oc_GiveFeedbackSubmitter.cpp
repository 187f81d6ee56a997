/*
 * Ties the general web form submitter to the feedback call of the web API, its progress text and
 * its Cancel caption.
 */
#include "oc_juceui/dialogs/oc_GiveFeedbackSubmitter.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_services/webservices/oc_WebAPI.h"

namespace oc
{

GiveFeedbackSubmitter::GiveFeedbackSubmitter(const Fields& fields, juce::Component* parent)
    : WebFormSubmitter(fields, "Submitting feedback...", Resources::JuceTranslate("Cancel"), &WebAPI::GiveFeedback,
                       parent)
{
}

} // namespace oc
