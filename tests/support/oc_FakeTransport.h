#pragma once

// Header only: it needs the transport interface of the engine, which the support library does not link.

#include "oc_engine/core/oc_ITransport.h"
#include "support/oc_EventLog.h"

#include <string>

namespace oc::test
{

// A transport that records the calls made on it, in order: "setPlay(false, false)", "stop()",
// "stopRecordingAllTrackSources()", "addTransportListener", "removeTransportListener".
class FakeTransport : public ITransport
{
public:
    void addTransportListener(TransportListener* listener, CallQueue& queue) override
    {
        calls.add("addTransportListener");
    }
    void removeTransportListener(TransportListener* listener) override { calls.add("removeTransportListener"); }
    void setPlay(bool play, bool flag) override
    {
        calls.add(std::string("setPlay(") + (play ? "true" : "false") + ", " + (flag ? "true" : "false") + ")");
    }
    void stop() override { calls.add("stop()"); }
    void stopRecordingAllTrackSources() override { calls.add("stopRecordingAllTrackSources()"); }

    EventLog calls;
};

} // namespace oc::test
