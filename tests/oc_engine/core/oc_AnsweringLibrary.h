#pragma once

// Libraries for the transport tests that log what the transport asks of them; the answering one keeps the
// activations asked for and answers them on the listener's queue when the test says so.

#include "oc_TransportTestSupport.h"

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "support/oc_EventLog.h"
#include "support/oc_NullLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace oc::test
{

// The flags of a logged call, one digit each.
inline std::string bits(std::initializer_list<bool> values)
{
    std::string out;
    for (bool v : values)
        out += v ? "1" : "0";
    return out;
}

// Logs the transport's requests to start and stop recording.
class RecordingRequestsLibrary : public NullLibrary
{
public:
    void startRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources, bool live,
                                    bool split, bool background) override
    {
        calls.add("start(" + nameOf(sources.at(0)) + ", " + bits({ live, split, background }) + ")");
    }
    void stopRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources,
                                   bool keepBackground) override
    {
        calls.add("stop(" + nameOf(sources.at(0)) + ", " + bits({ keepBackground }) + ")");
    }

    EventLog calls;
};

// Keeps the transport's registration and the activations asked for, which the test answers.
class AnsweringLibrary : public RecordingRequestsLibrary
{
public:
    struct Request
    {
        ReferenceCountedObjectPtr<IOVNode> node;
        ReferenceCountedObjectPtr<OVTrackSource> source;
        ReferenceCountedObjectPtr<ITrackRef> ref;
        int64_t frame;
        bool play, tracksOnly, live, split;
    };

    void addListener(Listener* newListener, CallQueue& queue) override
    {
        listener = newListener;
        listenerQueue = &queue;
    }
    void removeListener(Listener*) override { listener = nullptr; }

    void setActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<OVTrackSource> source,
                   ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play, bool tracksOnly, bool live,
                   bool split) override
    {
        requests.push_back({ node, source, ref, frame, play, tracksOnly, live, split });
        calls.add("setActive(" + nameOf(source) + ", " + nameOf(ref) + ", " + std::to_string(frame) + ", " +
                  bits({ play, tracksOnly, live, split }) + ")");
    }

    // Answers the last request with the list, as the library does, on the listener's queue.
    void answer(const ReferenceCountedObjectPtr<TrackList>& list)
    {
        ASSERT_FALSE(requests.empty());
        const Request r = requests.back();
        post([=](Listener& l)
             { l.onLibraryTrackSourceActivated(r.node, r.source, list, r.ref, r.frame, r.play, r.tracksOnly, r.live,
                                               r.split); });
    }
    void resume(const ReferenceCountedObjectPtr<OVTrackSource>& source, const ReferenceCountedObjectPtr<TrackList>& list,
                bool tracksOnly, bool live, bool split)
    {
        post([=](Listener& l) { l.onLibraryTrackSourceResumed(source, list, tracksOnly, live, split); });
    }
    void post(std::function<void(Listener&)> event)
    {
        ASSERT_NE(listener, nullptr);
        Listener* target = listener;
        listenerQueue->queuef([target, event] { event(*target); });
    }

    Listener* listener = nullptr;
    CallQueue* listenerQueue = nullptr;
    std::vector<Request> requests;
};

} // namespace oc::test
