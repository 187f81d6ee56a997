/*
 * Passes each timer tick on to the transport as a buffering update.
 */
#include "oc_engine/core/oc_TransportTimer.h"

#include "oc_engine/core/oc_ITransport.h"

namespace oc
{

void TransportTimer::timerCallback()
{
    transport.raiseBufferingChanged();
}

} // namespace oc
