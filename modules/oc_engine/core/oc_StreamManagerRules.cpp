// The pause-and-resume rules of the stream manager, the storage test and the events that re-run them.
#include "oc_engine/core/oc_StreamManagerImpl.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_services/providers/oc_LogProvider.h"

namespace oc
{

namespace
{
// The RecordingMode value that pauses running entries, live ones included, and keeps stopped ones
// from resuming.
const int kRecordingModeOff = 2;

std::string reasonOf(const char* key)
{
    return Resources::Translate(key) + ".";
}
} // namespace

bool StreamManagerImpl::isNetworkUsable() const
{
    // WiFi is enough by itself; WWAN counts only while WifiRecordingOnly is off. With
    // wifiReachable false, wwanReachable true and that option on, the result is false.
    return wifiReachable || (wwanReachable && !Options::WifiRecordingOnly());
}

void StreamManagerImpl::getShouldPauseStreaming(const Entry& entry, bool room, bool overMaximum, bool networkUsable,
                                                bool disabled, bool& pause, std::string& reason) const
{
    // The first match wins, so the order sets which reason is given when several hold: with a full
    // disk and no network, a recording entry reports the storage. Live entries skip the storage
    // and playlist tests, recording ones skip the transport test.
    const char* key = nullptr;
    if (entry.tracksOnly)
        key = "Playback switched to tracks only mode";
    else if (!entry.live && !storageAvailable)
        key = "Not enough storage space available";
    else if (!networkUsable)
        key = Options::WifiRecordingOnly() ? "No WiFi internet connection available" : "No internet connection available";
    else if (disabled)
        key = "Streaming has been disabled";
    else if (!entry.live && !room && overMaximum)
        key = "Maximum playlist size reached Desc";
    else if (entry.live && !transportPlaying)
        key = "Playback has been stopped";
    if (key == nullptr)
        return;
    pause = true;
    reason = reasonOf(key);
}

void StreamManagerImpl::doShouldPauseOrResumeStreaming(const Entry& entry, bool room, bool overMaximum, bool& resume,
                                                       bool& pause, std::string& reason) const
{
    const bool networkUsable = isNetworkUsable();
    const bool disabled = Options::RecordingMode() == kRecordingModeOff;
    if (!entry.stopped)
    {
        getShouldPauseStreaming(entry, room, overMaximum, networkUsable, disabled, pause, reason);
        return;
    }
    if (disabled || entry.tracksOnly || !networkUsable)
    {
        resume = false;
        reason.clear();
    }
    else if (entry.live)
    {
        resume = transportPlaying;
        if (resume)
            reason = reasonOf("Playback has been started");
    }
    else
    {
        // The playlist pauses a recording only when it is over the maximum without room, but lets
        // it resume only with room. Between the two bounds an entry keeps the state it has and
        // does not flip with each track.
        resume = storageAvailable && room;
        if (resume)
            reason = reasonOf("Minimum number of unplayed tracks in playlist reached");
    }
}

bool StreamManagerImpl::doPerformPauseOrResumeActiveTrackSource(Entry& entry)
{
    bool room = false;
    bool overMaximum = false;
    doGetPlaylistStates(entry, room, overMaximum);
    bool resume = false;
    bool pause = false;
    std::string reason;
    doShouldPauseOrResumeStreaming(entry, room, overMaximum, resume, pause, reason);
    if (pause)
    {
        logProvider.logTrackSourcePausedRecording(entry.trackSource, reason);
        entry.stopped = true;
        entry.state = Paused;
        doStopStreamingActiveTrackSource(entry);
        return true;
    }
    if (resume)
    {
        logProvider.logTrackSourceStartedStreamingOrRecording(entry.trackSource, entry.live, reason);
        entry.stopped = false;
        entry.state = Active;
        doStartStreamingActiveTrackSource(entry);
        return true;
    }
    // Nothing to start or stop: from here on only the displayed state is brought in line, and true
    // is returned just when it changed.
    if (!entry.stopped)
    {
        if (entry.state == Active)
            return false;
        entry.state = Active;
        return true;
    }
    // A resting live or tracks-only entry shows Stopped; a resting recording shows Paused, because
    // it resumes once its limits allow it again.
    if (entry.live || entry.tracksOnly)
    {
        if (entry.state == Stopped)
            return false;
        entry.state = Stopped;
        return true;
    }
    if (entry.state == Paused)
        return false;
    bool unused = false;
    std::string why;
    // Passing true for overMaximum makes a lack of room count as a reason even below the maximum.
    // Otherwise an entry with storage, network and recording mode all in order but room false
    // would be logged with an empty text. The pause flag is ignored, as the entry is stopped
    // already.
    getShouldPauseStreaming(entry, room, true, isNetworkUsable(), Options::RecordingMode() == kRecordingModeOff,
                            unused, why);
    logProvider.logTrackSourcePausedRecording(entry.trackSource, why);
    entry.state = Paused;
    return true;
}

bool StreamManagerImpl::doPauseOrResumeActiveTrackSource(Entry entry)
{
    if (!doPerformPauseOrResumeActiveTrackSource(entry))
        return false;
    writeBack(entry);
    return true;
}

bool StreamManagerImpl::doPerformPauseOrResumeActiveTrackSources()
{
    bool changed = false;
    for (auto& [key, entry] : doGetActiveTrackSources())
        if (doPauseOrResumeActiveTrackSource(entry))
            changed = true;
    return changed;
}

bool StreamManagerImpl::doGetIsHardDriveSpaceAvailable()
{
    const File folder = Options::StorageDirectory();
    // The free space of a missing folder would be its parent's, typically of the disk it was not mounted on.
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    if (!folder.isDirectory())
        return false;
    int64_t free = folder.getBytesFreeOnVolume();
    const int64_t minimum = Options::MinimumRemainingStorage();
    bool recording = false;
    {
        SharedData<StreamManagerState>::ReadAccess state(sharedState);
        for (const auto& [key, entry] : state->activeTrackSources)
            if (!entry.stopped && !entry.live)
                recording = true;
    }
    // The reserve leaves a gap between stopping and starting. With a minimum of 1,000,000,000
    // bytes and 1,050,000,000 free, a running recording goes on, but with none running 945,142,400
    // remains and the test fails. So a recording stopped for lack of space does not restart as
    // soon as a few bytes are freed.
    if (!recording)
        free -= startReserveBytes;
    return free > minimum;
}

void StreamManagerImpl::doCheckAvailableStorage()
{
    OC_ASSERT_ON_QUEUE(worker);
    const bool available = doGetIsHardDriveSpaceAvailable();
    // Only a change of the answer re-runs the rules. The answer can change without the disk: once
    // the last recording stops, the next test subtracts the start reserve.
    if (available == storageAvailable)
        return;
    storageAvailable = available;
    if (doPerformPauseOrResumeActiveTrackSources())
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::timerCallback()
{
    worker.queue(&StreamManagerImpl::doCheckAvailableStorage, this);
}

void StreamManagerImpl::OnNetworkStatusChanged(bool reachableViaWiFi, bool reachableViaWWAN)
{
    // A repeated report is dropped. A real change may still alter nothing, as when WiFi goes while
    // WWAN stays usable; then no listener is told.
    if (reachableViaWiFi == wifiReachable && reachableViaWWAN == wwanReachable)
        return;
    wifiReachable = reachableViaWiFi;
    wwanReachable = reachableViaWWAN;
    if (doPerformPauseOrResumeActiveTrackSources())
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onForegroundStatusChanged(bool inForeground)
{
    if (inForeground == foreground)
        return;
    foreground = inForeground;
    if (doPerformPauseOrResumeActiveTrackSources())
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onOptionsChanged()
{
    // All lists are purged before the first rule check, as changed options may bring lower limits.
    // The entries are copies taken before either step.
    const auto entries = doGetActiveTrackSources();
    for (const auto& [key, entry] : entries)
        doPurgePlaylistEntries(entry);
    bool changed = false;
    for (const auto& [key, entry] : entries)
        if (doPauseOrResumeActiveTrackSource(entry))
            changed = true;
    if (changed)
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onTransportPlayChanged(bool playing)
{
    if (playing == transportPlaying)
        return;
    transportPlaying = playing;
    const Entry entry = doGetActiveTrackSource();
    if (entry.trackSource != nullptr && entry.trackSource->isRadioStation() && doPauseOrResumeActiveTrackSource(entry))
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                             ReferenceCountedObjectPtr<ITrackRef> ref)
{
    {
        // The inner block ends the write access before the handler below looks up and writes
        // entries. The source is stored even when ref is null or the source has no entry.
        SharedData<StreamManagerState>::WriteAccess state(sharedState);
        state->currentTrackSource = source;
    }
    doPerformHandleTrackRefChange(source, ref);
}

void StreamManagerImpl::onTransportCurrentTrackRefChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                          ReferenceCountedObjectPtr<ITrackRef> ref)
{
    doPerformHandleTrackRefChange(source, ref);
}

void StreamManagerImpl::doPerformHandleTrackRefChange(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                      ReferenceCountedObjectPtr<ITrackRef> ref)
{
    // Without a track the entry keeps its last trackRef, which the playlist limits are computed
    // with.
    if (ref == nullptr)
        return;
    Entry entry = doGetActiveTrackSource(source);
    if (entry.trackSource == nullptr || entry.trackRef.get() == ref.get())
        return;
    entry.trackRef = ref;
    // Stored first, because the rules write the entry back only when they change its state; the
    // new trackRef would otherwise be lost.
    writeBack(entry);
    doPurgePlaylistEntries(entry);
    doPauseOrResumeActiveTrackSource(entry);
    // Raised whatever the rules answered, because the new trackRef is a change in itself.
    raiseStreamManagerStateChanged();
}

} // namespace oc
