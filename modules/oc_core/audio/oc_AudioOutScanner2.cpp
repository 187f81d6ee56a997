#include "oc_core/audio/oc_AudioOutScanner2.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace oc
{

namespace
{
constexpr int scannerThreadPriority = 0;
constexpr long undetectedSampleRate = 44100;
constexpr int undetectedChannels = 2;

// Unique within the process and among processes, so two writers of one index never share a file.
File temporarySibling(const File& file)
{
    static std::atomic<unsigned> counter { 0 };
    return File(file.getFullPathName() + "." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1)) +
                ".tmp");
}

// Written beside the target and renamed into place: readers see the old index or the whole new one. An
// index that could not be written whole (a full disk) is not put in place; the next play scans again.
void writeIndexFile(const IFrameIndex& index, const File& target)
{
    const File temporary = temporarySibling(target);
    if (!index.Write(temporary))
    {
        CTracer::Instance()->Write(CTracer::WARNING, "AudioOutScanner2: could not write the frame index %s",
                                   target.getFullPathName().c_str());
        return;
    }
    if (!temporary.moveFileTo(target))
        temporary.deleteFile();
}

int64_t mediaSize(const ITrackMedia& media)
{
    const int64_t recorded = media.getFileSize();
    return recorded >= 0 ? recorded : media.getFile().getSize();
}
} // namespace

AudioOutScanner2::AudioOutScanner2() = default;

AudioOutScanner2::~AudioOutScanner2()
{
    Stop();
}

void AudioOutScanner2::Start()
{
    thread.start(this);
}

void AudioOutScanner2::Stop()
{
    thread.stop(true);
}

void AudioOutScanner2::threadInit()
{
    thread.setPriority(scannerThreadPriority);
}

void AudioOutScanner2::Scan(ReferenceCountedObjectPtr<ITrackMedia> media, int priority)
{
    // Compared with the latest request rather than the one being scanned, so that a request made again
    // after another one was queued is not lost.
    SharedData<State>::WriteAccess pending(state);
    const bool waiting = pending->requested != nullptr;
    const ReferenceCountedObjectPtr<ITrackMedia>& latest = waiting ? pending->requested : pending->media;
    const int latestPriority = waiting ? pending->requestedPriority : pending->priority;
    if (latest.get() == media.get() && latestPriority == priority)
        return;
    pending->requested = media;
    pending->requestedPriority = priority;
    thread.queue(&AudioOutScanner2::ScanImpl, this, media, priority);
}

void AudioOutScanner2::ScanImpl(ReferenceCountedObjectPtr<ITrackMedia> media, int priority)
{
    SharedData<State>::WriteAccess pending(state);
    if (pending->requested.get() == media.get() && pending->requestedPriority == priority)
        pending->requested = nullptr;
    // A request replaced before its scan ran still has a stream waiting for its positions.
    if (pending->media != nullptr && pending->media.get() != media.get())
        defer(*pending, pending->media, pending->priority);
    pending->deferred.erase(std::remove_if(pending->deferred.begin(), pending->deferred.end(),
                                           [&](const auto& request) { return request.first.get() == media.get(); }),
                            pending->deferred.end());
    pending->media = std::move(media);
    pending->priority = priority;
    pending->propertiesScanned = false;
    pending->frameIndex = IFrameIndex::New();
    pending->envelopes = IEnvelopeIndex::New();
}

void AudioOutScanner2::AddListener(Listener* listener, CallQueue* queue)
{
    SharedData<State>::WriteAccess pending(state);
    listeners.add(listener, *queue);
    if (pending->media == nullptr)
        return;
    if (pending->propertiesScanned)
        listeners.queue1(listener, &Listener::OnAudioPropertiesChanged, pending->media, pending->frameIndex);
    if (!pending->envelopes->Empty())
        listeners.queue1(listener, &Listener::OnAudioEnvelopesChanged, pending->media, pending->envelopes);
}

void AudioOutScanner2::RemoveListener(Listener* listener)
{
    listeners.remove(listener);
}

bool AudioOutScanner2::threadIdle()
{
    ReferenceCountedObjectPtr<ITrackMedia> media;
    {
        SharedData<State>::ReadAccess pending(state);
        media = pending->media;
    }
    bool interrupted = false;
    if (media != nullptr && !media->getIsLiveStreaming() && media->getWritingHasFinished())
    {
        interrupted = scanProperties(media);
        if (!interrupted && media->getLengthInFrames() >= 0)
        {
            SharedData<State>::ReadAccess pending(state);
            listeners.queue(&Listener::OnAudioPropertiesChanged, media, pending->frameIndex);
        }
    }
    // A request queued meanwhile runs in the next drain and sets its own media; the one it interrupted is
    // scanned again after it (its index file, when built, is read then).
    SharedData<State>::WriteAccess pending(state);
    if (pending->media.get() == media.get())
    {
        if (interrupted)
            defer(*pending, media, pending->priority);
        pending->media = nullptr;
    }
    return interrupted || resumeDeferred(*pending);
}

void AudioOutScanner2::defer(State& pending, const ReferenceCountedObjectPtr<ITrackMedia>& media, int priority)
{
    // Enough for the playing track and those prepared after it; older requests are dropped.
    constexpr size_t keptRequests = 8;
    if (media == nullptr || media.get() == pending.requested.get())
        return;
    auto& deferred = pending.deferred;
    deferred.erase(std::remove_if(deferred.begin(), deferred.end(),
                                  [&](const auto& request) { return request.first.get() == media.get(); }),
                   deferred.end());
    if (deferred.size() == keptRequests)
        deferred.erase(deferred.begin());
    deferred.emplace_back(media, priority);
}

// Makes the oldest deferred request pending when nothing else is; true when there was one.
bool AudioOutScanner2::resumeDeferred(State& pending)
{
    if (pending.media != nullptr || pending.requested != nullptr || pending.deferred.empty())
        return false;
    auto [media, priority] = pending.deferred.front();
    pending.deferred.erase(pending.deferred.begin());
    pending.media = std::move(media);
    pending.priority = priority;
    pending.propertiesScanned = false;
    pending.frameIndex = IFrameIndex::New();
    pending.envelopes = IEnvelopeIndex::New();
    return true;
}

bool AudioOutScanner2::scanProperties(const ReferenceCountedObjectPtr<ITrackMedia>& media)
{
    scansRun.fetch_add(1);
    const File indexFile = media->getFile().withFileExtension(".sei");
    ReferenceCountedObjectPtr<IFrameIndex> index = IFrameIndex::New();
    if (!index->Read(indexFile, mediaSize(*media)))
    {
        index = buildIndex(*media);
        writeIndexFile(*index, indexFile);
    }
    return publish(media, index);
}

ReferenceCountedObjectPtr<IFrameIndex> AudioOutScanner2::buildIndex(const ITrackMedia& media)
{
    ReferenceCountedObjectPtr<IFileReader> reader = FileReader::Create(media.getFile());
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(media.getContentType(), reader);
    if (decoder != nullptr && decoder->setup())
        while (decoder->Scan())
        {
        }
    if (decoder == nullptr || !decoder->FormatDetected())
    {
        ReferenceCountedObjectPtr<IFrameIndex> empty = IFrameIndex::New();
        empty->LengthInFrames(0);
        empty->SampleRate(undetectedSampleRate);
        empty->NumberOfChannels(undetectedChannels);
        return empty;
    }
    ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
    index->LengthInFrames(decoder->LengthInFrames());
    index->SampleRate(decoder->SampleRate());
    index->NumberOfChannels(decoder->NumberOfChannels());
    return index;
}

bool AudioOutScanner2::publish(const ReferenceCountedObjectPtr<ITrackMedia>& media,
                               ReferenceCountedObjectPtr<IFrameIndex> index)
{
    // A newer request is what interrupts a scan. The thread's own interruption point cannot tell: it is
    // still set by the wake-up that queued the request being scanned.
    SharedData<State>::WriteAccess pending(state);
    if (pending->requested != nullptr)
        return true;
    if (media->getLengthInFrames() >= 0)
    {
        pending->propertiesScanned = true;
        pending->frameIndex = std::move(index);
    }
    return false;
}

} // namespace oc
