#pragma once

#include "oc_basics/events/oc_Timer.h"

namespace oc
{

class ITransport;

// The 1000 ms timer that delivers the coalesced buffering changes of its transport.
class TransportTimer : public Timer
{
public:
    explicit TransportTimer(ITransport& owner) : transport(owner) {}
    ~TransportTimer() override { stopTimer(); }

    void timerCallback() override;

private:
    ITransport& transport;
};

} // namespace oc
