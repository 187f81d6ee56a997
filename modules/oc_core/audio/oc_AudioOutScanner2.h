#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_IEnvelopeIndex.h"
#include "oc_core/audio/oc_IFrameIndex.h"

#include <atomic>
#include <utility>
#include <vector>

namespace oc
{

class ITrackMedia;

// Gives finished media their frame index: loads the ".sei" beside the media or builds it by scanning the
// media (and writes it), then announces the media with its index. One request is pending at a time; a
// newer request replaces it and makes a scan in progress be discarded. Runs on its own low-priority thread.
class AudioOutScanner2 : private ThreadWithCallQueue::EntryPoints
{
public:
    static constexpr int defaultPriority = 1024;

    class Listener
    {
    public:
        virtual void OnAudioPropertiesChanged(ReferenceCountedObjectPtr<ITrackMedia> media,
                                              ReferenceCountedObjectPtr<IFrameIndex> frameIndex)
        {
        }
        virtual void OnAudioEnvelopesChanged(ReferenceCountedObjectPtr<ITrackMedia> media,
                                             ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes)
        {
        }

    protected:
        ~Listener() = default;
    };

    AudioOutScanner2();
    ~AudioOutScanner2() override;
    AudioOutScanner2(const AudioOutScanner2&) = delete;
    AudioOutScanner2& operator=(const AudioOutScanner2&) = delete;

    void Start();
    void Stop();

    // Dropped when it repeats the latest request that has not been scanned yet.
    void Scan(ReferenceCountedObjectPtr<ITrackMedia> media, int priority);
    void ScanImpl(ReferenceCountedObjectPtr<ITrackMedia> media, int priority);

    // A listener added while a scanned media is still pending hears of it at once.
    void AddListener(Listener* listener, CallQueue* queue);
    void RemoveListener(Listener* listener);

    // Scans started so far (index read or built), for diagnostics and tests.
    int ScansRun() const { return scansRun.load(); }

private:
    struct State
    {
        int priority = defaultPriority;
        bool propertiesScanned = false;
        ReferenceCountedObjectPtr<ITrackMedia> media;
        ReferenceCountedObjectPtr<IFrameIndex> frameIndex = IFrameIndex::New();
        ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes = IEnvelopeIndex::New();
        // The latest request queued and not yet done.
        ReferenceCountedObjectPtr<ITrackMedia> requested;
        int requestedPriority = defaultPriority;
        // Requests a newer one replaced or interrupted, scanned after it, oldest first.
        std::vector<std::pair<ReferenceCountedObjectPtr<ITrackMedia>, int>> deferred;
    };

    void threadInit() override;
    void threadExit() override {}
    bool threadIdle() override;

    // True when a newer request arrived meanwhile.
    bool scanProperties(const ReferenceCountedObjectPtr<ITrackMedia>& media);
    ReferenceCountedObjectPtr<IFrameIndex> buildIndex(const ITrackMedia& media);
    bool publish(const ReferenceCountedObjectPtr<ITrackMedia>& media, ReferenceCountedObjectPtr<IFrameIndex> index);
    static void defer(State& pending, const ReferenceCountedObjectPtr<ITrackMedia>& media, int priority);
    static bool resumeDeferred(State& pending);

    ThreadWithCallQueue thread { "AudioOutScanner" };
    Listeners<Listener> listeners;
    SharedData<State> state;
    std::atomic<int> scansRun { 0 };
};

} // namespace oc
