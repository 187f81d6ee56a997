/*
 * Mixes the audible sources into the device's output and tells listeners what changed, split over
 * two threads. Playback requests are queued to managerThread, which opens the device and prepares
 * streams, then passes the step that touches the mix on to audioQueue. The device callback drains
 * that queue, mixes activeSources with the newest in front, and sends reports and retired objects
 * back through rings that the manager thread empties. While no callback is registered the manager
 * thread drains audioQueue itself, so the mixing state has one user at a time.
 */
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_AudioSourceImpl.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_ITrackRef.h"

#include "coreaudio/oc_CoreAudio.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>

namespace oc
{

namespace
{
constexpr size_t expectedSources = 8;
const AudioObjectPropertyAddress defaultOutputAddress{ kAudioHardwarePropertyDefaultOutputDevice,
                                                       kAudioObjectPropertyScopeGlobal, 0 };

// Only queues a restart, so the notifying thread does not wait for the device. One match is
// enough, however many addresses are listed. The client data is the bare mixer pointer, which is
// why threadExit removes this listener.
OSStatus onDefaultOutputChanged(AudioObjectID, uint32_t numberAddresses, const AudioObjectPropertyAddress* addresses,
                                void* clientData)
{
    for (uint32_t i = 0; i < numberAddresses; ++i)
    {
        const AudioObjectPropertyAddress& address = addresses[i];
        if (address.mSelector == defaultOutputAddress.mSelector && address.mScope == defaultOutputAddress.mScope
            && address.mElement == defaultOutputAddress.mElement)
        {
            if (clientData != nullptr)
                static_cast<AudioMixerImpl*>(clientData)->restartAudioDeviceManager();
            break;
        }
    }
    return 0;
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 may have.
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b)
                                   { return std::tolower(static_cast<unsigned char>(a))
                                            == std::tolower(static_cast<unsigned char>(b)); });
    return found != text.end();
}
} // namespace

ReferenceCountedObjectPtr<AudioMixer> AudioMixer::New(OCGuiCallQueue& guiQueue, BufferPoolHolder& pool)
{
    return new AudioMixerImpl(guiQueue, pool);
}

AudioMixerImpl::AudioMixerImpl(OCGuiCallQueue& guiQueue, BufferPoolHolder& pool) : guiQueue(guiQueue), pool(&pool)
{
    // Room is made ahead, as the audio thread appends to these lists and would otherwise allocate
    // in the callback. More than eight entries still work, but then the list grows there.
    activeSources.reserve(expectedSources);
    retiredSources.reserve(expectedSources);
    retiredStreams.reserve(expectedSources);
    retiredObjects.reserve(expectedSources);
    // Comes last, as threadInit may run on the new thread at once and uses the other members.
    managerThread.start(this);
}

AudioMixerImpl::~AudioMixerImpl()
{
    try
    {
        // Joining lets threadExit finish while the members still exist. An exception must not
        // leave a destructor, hence the empty handler.
        managerThread.stop(true);
    }
    catch (...)
    {
    }
    // After the join, so no manager thread is using the recycler any more.
    audioRecycler.deleteRecycled();
}

// Keeps a gain above zero and at most 1: 0 or less becomes 1e-10, which is -200 dB, 0.4 stays and
// 1.7 becomes 1.
float AudioMixerImpl::clampGain(float value)
{
    if (value <= 0.0f)
        return 1e-10f;
    return std::min(value, 1.0f);
}

// Blocks the caller until the manager thread has worked through its queue. Calling it on the
// manager thread itself would wait forever, and so would a call once that thread has stopped, as
// nothing runs the queued step then.
void AudioMixerImpl::waitForManagerThread()
{
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    // Twice round: what the calls queued so far queue in turn (a media's first reports) runs too.
    managerThread.queuef(
        [&]
        {
            managerThread.queuef(
                [&]
                {
                    deliverReports();
                    releaseRetired();
                    std::lock_guard<std::mutex> guard(mutex);
                    ran = true;
                    // Notified under the lock: the mutex and the condition live on the waiter's
                    // stack, and the waiter cannot return before the lock is released.
                    done.notify_all();
                });
        });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return ran; });
}

// Gives the source last reported by the audio thread, so just after a change it may still be the
// previous one until the manager thread has delivered the report.
ReferenceCountedObjectPtr<AudioSource> AudioMixerImpl::currentSource() const
{
    std::lock_guard<RecursiveMutex> guard(stateLock);
    return state.source;
}

// Caller's thread ----------------------------------------------------------------------------------------

void AudioMixerImpl::SetPlay(bool play)
{
    managerThread.queue(&AudioMixerImpl::setPlayOnManagerThread, this, play);
}

void AudioMixerImpl::SetVolume(float newVolume, bool newMute)
{
    managerThread.queue(&AudioMixerImpl::setVolumeOnManagerThread, this, clampGain(newVolume), newMute);
}

void AudioMixerImpl::setVolumeFadeFactor(float factor)
{
    managerThread.queue(&AudioMixerImpl::setVolumeFadeFactorOnManagerThread, this, clampGain(factor));
}

void AudioMixerImpl::updateReplayGain(bool enabled, float preampDb)
{
    managerThread.queue(&AudioMixerImpl::updateReplayGainOnManagerThread, this, enabled, preampDb);
}

void AudioMixerImpl::SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn, float fadeOut,
                                      bool play)
{
    managerThread.queue(&AudioMixerImpl::setCurrentSourceOnManagerThread, this, source, fadeIn, fadeOut, play);
}

void AudioMixerImpl::SetNextStream(ReferenceCountedObjectPtr<IAudioStream2> current,
                                   ReferenceCountedObjectPtr<IAudioStream2> next)
{
    managerThread.queue(&AudioMixerImpl::setNextStreamOnManagerThread, this, current, next);
}

// Makes the streams and the source on the caller's thread and queues them in one step. Without a
// current track the source stays null, which ends the current one.
void AudioMixerImpl::setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                                        ReferenceCountedObjectPtr<ITrackRef> next, float fadeIn, float fadeOut,
                                        bool play, int64_t position, float playPosInterval)
{
    ReferenceCountedObjectPtr<IAudioSource> source;
    if (current != nullptr)
    {
        const ReferenceCountedObjectPtr<IAudioStream2> currentStream =
            IAudioStream2::New(current, pool->getPool(), replayGainEnabled, preamp, playPosInterval);
        // A negative position leaves the stream at its own start. It is set before the source is
        // queued, while no other thread of the mixer knows the stream.
        if (position >= 0)
            currentStream->setPlayPos(position, true, false);
        ReferenceCountedObjectPtr<IAudioStream2> nextStream;
        if (next != nullptr)
            nextStream = IAudioStream2::New(next, pool->getPool(), replayGainEnabled, preamp, playPosInterval);
        source = IAudioSource::New(currentStream, nextStream, false);
    }
    SetCurrentSource(source, fadeIn, fadeOut, play);
    // A stop is passed on in either case, a start only when there is something to play. It is
    // queued after the source, so the source is in place when the play state changes.
    if (!play || source != nullptr)
        SetPlay(play);
}

void AudioMixerImpl::setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next)
{
    managerThread.queue(&AudioMixerImpl::setNextTrackRefOnManagerThread, this, current, next);
}

void AudioMixerImpl::setPlayPos(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position)
{
    managerThread.queue(&AudioMixerImpl::setPlayPosOnManagerThread, this, trackRef, position);
}

void AudioMixerImpl::restartAudioDeviceManager()
{
    // The device is closed even when nothing plays, but reopened only for playback; otherwise the
    // next SetPlay(true) opens it. The lock covers just the check and the flag, so it is not held
    // while the device opens.
    managerThread.queuef(
        [this]
        {
            stopDeviceOnManagerThread();
            {
                std::lock_guard<RecursiveMutex> guard(stateLock);
                if (!state.play)
                    return;
                state.interrupted = false;
            }
            if (openDevice() && !callbackRegistered)
            {
                callbackRegistered = true;
                deviceManager.addAudioCallback(this);
            }
        });
}

void AudioMixerImpl::StartDevice()
{
    // The flag blocks only this call: it neither closes an open device nor keeps
    // setPlayOnManagerThread from opening one.
    if (disabled)
        return;
    managerThread.queue(&AudioMixerImpl::startDeviceOnManagerThread, this);
}

void AudioMixerImpl::StopDevice()
{
    managerThread.queue(&AudioMixerImpl::stopDeviceOnManagerThread, this);
}

void AudioMixerImpl::Disabled(bool flag)
{
    disabled = flag;
}

std::string AudioMixerImpl::dumpDeviceInfo()
{
    // Runs on the caller's thread, so the setup lock is held for the whole listing. Each device
    // object is made just to be asked and is deleted at the end of its turn.
    std::lock_guard<RecursiveMutex> guard(deviceManager.getAudioSetupLock());
    std::string report;
    for (AudioIODeviceType* type : deviceManager.getAvailableDeviceTypes())
    {
        report += "Device Type: " + type->getTypeName() + "\n";
        report += std::string(27, '=') + "\n";
        for (const std::string& name : type->getDeviceNames(false))
        {
            std::unique_ptr<AudioIODevice> device(type->createDevice(name, std::string()));
            if (device == nullptr)
                continue;
            report += "Device: " + device->getName() + ", transport type " + device->getTransportTypeName() + "\n";
            Array<uint32_t> ids;
            std::vector<std::string> names;
            device->getDataSourceIDs(false, ids, names);
            for (const std::string& source : names)
                report += "Data Source: " + source + "\n";
            report += std::string(29, '-') + "\n";
        }
    }
    return report;
}

void AudioMixerImpl::AddListener(IAudioMixerListener* listener, CallQueue* queue)
{
    {
        std::lock_guard<std::mutex> guard(pendingAddsLock);
        // Counts the adds still queued for this listener. addListenerOnManagerThread uses up one
        // count per call, and RemoveListener wipes them together. The count is raised before the
        // call is queued, or the call could run first, find no entry and drop the listener.
        ++pendingAdds[listener];
    }
    managerThread.queue(&AudioMixerImpl::addListenerOnManagerThread, this, listener, queue);
}

// At once, not queued: the caller may delete the listener as soon as this returns, and nothing still queued
// for it (its own add included) may reach it then.
void AudioMixerImpl::RemoveListener(IAudioMixerListener* listener)
{
    // Held over both steps. An add running at the same time holds this lock too, so it has either
    // finished and is undone by the remove, or it finds its entry gone and does nothing.
    std::lock_guard<std::mutex> guard(pendingAddsLock);
    pendingAdds.erase(listener);
    listeners.remove(listener);
}

void AudioMixerImpl::AddPlaybackListener(AudioMixerPlaybackListener* listener, CallQueue* queue)
{
    playbackListeners.add(listener, *queue);
}

void AudioMixerImpl::RemovePlaybackListener(AudioMixerPlaybackListener* listener)
{
    playbackListeners.remove(listener);
}

void AudioMixerImpl::audioDeviceError(const std::string& message)
{
    managerThread.queuef(
        [this, message]
        {
            // Comes first, so that what the audio thread reported before the error also reaches
            // the listeners before it.
            deliverReports();
            std::lock_guard<RecursiveMutex> guard(stateLock);
            if (message == "iOS audio session interruption")
            {
                // Only the flag changes; state.play stays as it was. The flag makes the next
                // SetPlay restart the device even if the play state is the same.
                state.interrupted = true;
                listeners.queue(&IAudioMixerListener::OnAudioMixerInterruptionStateChanged, true);
            }
            else if (message == "iOS audio session resumed")
            {
                state.interrupted = false;
                listeners.queue(&IAudioMixerListener::OnAudioMixerInterruptionStateChanged, false);
            }
            else if (!containsIgnoringCase(message, "'who?'") && !containsIgnoringCase(message, "77686f3f"))
                listeners.queue(&IAudioMixerListener::OnAudioMixerDeviceError, message);
        });
}

// Manager thread -----------------------------------------------------------------------------------------

void AudioMixerImpl::threadInit()
{
    // Opens the device only. The callback is added once something is to play, so until then this
    // thread drains audioQueue.
    startDeviceOnManagerThread();
    scanner.Start();
    AudioObjectAddPropertyListener(kAudioObjectSystemObject, &defaultOutputAddress, onDefaultOutputChanged, this);
}

void AudioMixerImpl::threadExit()
{
    // The order matters: first nothing may ask for a device restart any more, then the scanner and
    // the device stop. Once the callback is removed, this thread may touch activeSources and the
    // retired lists, which otherwise belong to the audio thread.
    AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &defaultOutputAddress, onDefaultOutputChanged, this);
    scanner.Stop();
    stopDeviceOnManagerThread();
    for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
    {
        if (source->getAudioStream() != nullptr)
            RemoveStreamImpl(source->getAudioStream());
        source->setCallbackQueue(this, nullptr);
        retiredSources.push_back(source);
    }
    activeSources.clear();
    // Runs the calls still queued for the audio thread. They may retire more, so the lists are
    // emptied after this and the queue is closed only then.
    audioQueue.synchronize();
    releaseRetired();
    retiredSources.clear();
    // Streams that never got into the ring need the same unregistering as those releaseRetired
    // takes from it.
    for (ReferenceCountedObjectPtr<AudioStream2>& stream : retiredStreams)
        unregisterStream(*stream);
    retiredStreams.clear();
    retiredObjects.clear();
    audioQueue.close();
    deliverReports();
    currentOnAudio = nullptr;
    std::lock_guard<RecursiveMutex> guard(stateLock);
    state.source = nullptr;
}

// Called after a step is queued to the audio thread. With a callback registered the callback runs
// the step; without one it would wait until playback starts, so it runs here and its reports go
// out at once. callbackRegistered is read and written on the manager thread only, so it needs no
// lock.
void AudioMixerImpl::drainIfNoCallback()
{
    if (!callbackRegistered)
    {
        audioQueue.synchronize();
        deliverReports();
        // Drained here, what the sources let go of may end here.
        retiredObjects.clear();
    }
}

// True when a device is open at the end, whether it was open before or is opened now with no
// inputs and two outputs. The result goes by the device being there, not by the error text; on an
// error the stored device state is emptied.
bool AudioMixerImpl::openDevice()
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return true;
    const std::string error = deviceManager.initialise(0, 2, std::string(), true, std::string(), nullptr);
    if (!error.empty())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s", error.c_str());
        Options::setAudioDeviceState(std::string());
    }
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

void AudioMixerImpl::startDeviceOnManagerThread()
{
    openDevice();
}

void AudioMixerImpl::stopDeviceOnManagerThread()
{
    if (callbackRegistered)
    {
        // Cleared together with the removal, so that drainIfNoCallback takes over the queue from
        // here on. What the callback left in it is run right below.
        callbackRegistered = false;
        deviceManager.removeAudioCallback(this);
        audioQueue.synchronize();
    }
    if (deviceManager.getCurrentAudioDevice() != nullptr)
    {
        // Read while the device is still open, as it describes the current one. An empty
        // description leaves the stored state alone.
        const std::string deviceState = deviceManager.createStateXml();
        if (!deviceState.empty())
            Options::setAudioDeviceState(deviceState);
        deviceManager.closeAudioDevice();
    }
    // Also reached when no callback was registered, so calls still waiting are run in that case
    // too.
    audioQueue.synchronize();
    deliverReports();
}

void AudioMixerImpl::setPlayOnManagerThread(bool play)
{
    deliverReports();
    bool wasInterrupted = false;
    {
        std::lock_guard<RecursiveMutex> guard(stateLock);
        // A repeated request is dropped, except after an interruption: then even the same play
        // state goes on, to stop the device and open it again.
        if (state.play == play && !state.interrupted)
            return;
        wasInterrupted = state.interrupted;
    }
    if (wasInterrupted)
        stopDeviceOnManagerThread();
    {
        std::lock_guard<RecursiveMutex> guard(stateLock);
        state.play = play;
        state.interrupted = false;
    }
    // Queued before the callback is added, so the first callback finds the new state when it
    // drains the queue.
    audioQueue.queue(&AudioMixerImpl::SetPlayImpl, this, play);
    listeners.queue(&IAudioMixerListener::OnAudioMixerPlayChanged, play);
    listeners.queue(&IAudioMixerListener::OnAudioMixerInterruptionStateChanged, false);
    const bool open = openDevice();
    if (play && open && !callbackRegistered)
    {
        callbackRegistered = true;
        deviceManager.addAudioCallback(this);
    }
    else if (!play && callbackRegistered)
    {
        // A pause takes away only the callback; the device stays open for a quick resume. If the
        // callback had not yet run SetPlayImpl, the drain below does.
        callbackRegistered = false;
        deviceManager.removeAudioCallback(this);
    }
    drainIfNoCallback();
}

void AudioMixerImpl::setVolumeOnManagerThread(float newVolume, bool newMute)
{
    audioQueue.queue(&AudioMixerImpl::SetVolumeImpl, this, newVolume, newMute);
    drainIfNoCallback();
}

void AudioMixerImpl::setVolumeFadeFactorOnManagerThread(float factor)
{
    // Not drained here: without a callback the call waits for the next drain, such as the one a
    // volume change brings. No report follows either, so listeners are not told of the fade
    // factor.
    audioQueue.queue(&AudioMixerImpl::setVolumeFadeFactorImpl, this, factor);
}

void AudioMixerImpl::updateReplayGainOnManagerThread(bool enabled, float preampDb)
{
    audioQueue.queue(&AudioMixerImpl::updateReplayGainImpl, this, enabled, preampDb);
}

void AudioMixerImpl::setCurrentSourceOnManagerThread(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn,
                                                     float fadeOut, bool play)
{
    // Playback may be wanted before the state says so, as setCurrentTrackRef queues its SetPlay
    // after the source; the play argument covers that case. A null source never opens the device.
    if (!callbackRegistered && source != nullptr)
    {
        bool statePlay = false;
        {
            std::lock_guard<RecursiveMutex> guard(stateLock);
            statePlay = state.play;
        }
        if ((statePlay || play) && openDevice())
        {
            callbackRegistered = true;
            deviceManager.addAudioCallback(this);
        }
    }
    // A source of another class gives null here and is handled like no source at all: the current
    // one ends and nothing takes its place.
    ReferenceCountedObjectPtr<AudioSource> audioSource(dynamic_cast<AudioSource*>(source.get()));
    // Registered and prepared here, so the callback only puts it in the mix.
    if (audioSource != nullptr)
    {
        bool statePlay = false;
        {
            std::lock_guard<RecursiveMutex> guard(stateLock);
            statePlay = state.play;
        }
        // The stream is prepared with the play state as it is now. If a SetPlay follows,
        // SetPlayImpl tells the stream once it is in the mix.
        if (audioSource->getAudioStream() != nullptr)
            registerStream(audioSource->getAudioStream().get(), fadeIn, statePlay);
        // Its media are heard here; the audio thread takes their points as the source decides.
        audioSource->setCallbackQueue(this, &managerThread);
        if (auto* next = dynamic_cast<AudioStream2*>(audioSource->getNextStream().get()))
            prepareNextStream(*next);
    }
    // Queued last: from here on the audio thread may use the source, so its preparation has to be
    // complete.
    audioQueue.queue(&AudioMixerImpl::takePreparedSource, this, audioSource, fadeIn, fadeOut);
    drainIfNoCallback();
}

void AudioMixerImpl::setNextStreamOnManagerThread(ReferenceCountedObjectPtr<IAudioStream2> current,
                                                  ReferenceCountedObjectPtr<IAudioStream2> next)
{
    // Made here, with the next media heard from here on, so the source taking the stream neither allocates
    // nor registers, and neither does a crossfade to it.
    auto* nextStream = dynamic_cast<AudioStream2*>(next.get());
    // Either cast may give null, for a missing stream or one of another class, and the parts may
    // then come without points.
    NextStreamParts parts = AudioSourceImpl::makeNextStreamParts(dynamic_cast<AudioStream2*>(current.get()), nextStream);
    if (parts.points != nullptr)
        parts.points->listen(managerThread);
    if (nextStream != nullptr)
        prepareNextStream(*nextStream);
    audioQueue.queue(&AudioMixerImpl::SetNextStreamImpl, this, current, next, parts);
    drainIfNoCallback();
}

// The next stream hears its media from now on, not only once it plays: the recorder moves the start of a
// new track to the song boundary after the title change, and a stream primed at the provisional start would
// begin its track late, the current one playing on past its out point until the two meet.
void AudioMixerImpl::prepareNextStream(AudioStream2& next)
{
    next.StartListeningToMediaChanges(&scanner);
    next.prepareAheadImpl(sampleRate.load());
}

void AudioMixerImpl::setNextTrackRefOnManagerThread(ReferenceCountedObjectPtr<ITrackRef> current,
                                                    ReferenceCountedObjectPtr<ITrackRef> next)
{
    audioQueue.queue(&AudioMixerImpl::setNextTrackRefImpl, this, current, next);
    drainIfNoCallback();
}

// The last leg of setNextTrackRef. The request goes to the audio thread, which looks for the
// playing stream of the track, then over the GUI queue back to this thread, where the stream for
// the next track is made. A null next track gives a null stream.
void AudioMixerImpl::setNextTrackRefWithStreamOnManagerThread(ReferenceCountedObjectPtr<IAudioStream2> current,
                                                              ReferenceCountedObjectPtr<ITrackRef> next)
{
    ReferenceCountedObjectPtr<IAudioStream2> nextStream;
    if (next != nullptr)
        nextStream = IAudioStream2::New(next, pool->getPool(), replayGainEnabled, preamp, 1.0f);
    setNextStreamOnManagerThread(current, nextStream);
}

void AudioMixerImpl::setPlayPosOnManagerThread(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position)
{
    audioQueue.queue(&AudioMixerImpl::setPlayPosImpl, this, trackRef, position);
    drainIfNoCallback();
}

void AudioMixerImpl::addListenerOnManagerThread(IAudioMixerListener* listener, CallQueue* queue)
{
    // Brings the state up to date before the listener is added. Otherwise a report still in the
    // ring would reach it later, on top of the same news sent below.
    deliverReports();
    // This lock is taken before pendingAddsLock; keep that order wherever both are needed. It is
    // held to the end, so the state cannot change between adding the listener and telling it.
    std::lock_guard<RecursiveMutex> guard(stateLock);
    std::lock_guard<std::mutex> pendingGuard(pendingAddsLock);
    const auto pending = pendingAdds.find(listener);
    if (pending == pendingAdds.end())
        return; // removed before its add ran
    // Add, remove and add again leaves two queued calls but a count of 1: the first call adds the
    // listener and erases the entry, the second finds none and returns.
    if (--pending->second == 0)
        pendingAdds.erase(pending);
    listeners.add(listener, *queue);
    if (state.sourceSet && state.source != nullptr && state.source->getAudioStream() != nullptr)
        listeners.queue1(listener, &IAudioMixerListener::OnAudioMixerCurrentTrackRefChanged,
                         state.source->getAudioStream()->getITrackRef());
    // queue1 addresses the new listener alone, as the others heard of these states when they
    // changed.
    listeners.queue1(listener, &IAudioMixerListener::OnAudioMixerPlayChanged, state.play);
    listeners.queue1(listener, &IAudioMixerListener::OnAudioMixerInterruptionStateChanged, state.interrupted);
}

void AudioMixerImpl::traceCallbackFailureOnManagerThread()
{
    CTracer::Instance()->Write(CTracer::ERROR, "AudioMixer: the device callback failed: %s", callbackFailure.c_str());
}

// Audio thread -------------------------------------------------------------------------------------------

void AudioMixerImpl::SetPlayImpl(bool play)
{
    playing = play;
    // The streams in the mix are the registered ones that hear it (one not taken over yet was prepared with
    // the new state); told directly, nothing is allocated.
    for (ReferenceCountedObjectPtr<AudioSource>& active : activeSources)
        if (AudioStream2* stream = active->getAudioStream().get())
            stream->OnPlayChanged(play);
}

void AudioMixerImpl::SetVolumeImpl(float newVolume, bool newMute)
{
    volume = newVolume;
    mute = newMute ? 1.0f : 0.0f;
    // Goes through the ring, as telling listeners from the callback would take locks and allocate.
    Report changed;
    changed.kind = Report::Kind::volume;
    changed.volume = newVolume;
    changed.mute = newMute;
    report(changed);
}

void AudioMixerImpl::setVolumeFadeFactorImpl(float factor)
{
    volumeFadeFactor = factor;
}

void AudioMixerImpl::updateReplayGainImpl(bool enabled, float preampDb)
{
    for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
        source->updateReplayGain(enabled, preampDb);
    // Kept for streams made later, which get the values when setCurrentTrackRef or
    // setNextTrackRefWithStreamOnManagerThread creates them.
    replayGainEnabled = enabled;
    preamp = preampDb;
}

// For the manager thread, before the stream is in the mix. Its play changes and crossfades are
// delivered through audioQueue, so they reach it on the thread that mixes it.
void AudioMixerImpl::registerStream(AudioStream2* stream, float fadeIn, bool play)
{
    // The stream's reports reach the mixer's listeners through the manager thread: handing them on here
    // would allocate in the callback.
    stream->addListener(this, &managerThread);
    playbackListeners.add(stream, audioQueue);
    stream->PrepareToPlayImpl(sampleRate.load(), fadeIn, &scanner, play);
}

// The counterpart of registerStream for a stream that is already audible. It leaves out the
// preparing, as startPreparedStream has started the stream on the audio thread.
void AudioMixerImpl::registerStartedStream(AudioStream2& stream)
{
    stream.StartListeningToMediaChanges(&scanner);
    stream.addListener(this, &managerThread);
    playbackListeners.add(&stream, audioQueue);
}

void AudioMixerImpl::startPreparedStream(AudioStream2& stream, float fadeIn, Report& report)
{
    stream.startAudibleImpl(sampleRate.load(), fadeIn, playing);
    // Registering takes locks, so it travels with the report; handleReport does it before the
    // listeners hear of the track.
    report.toRegister = &stream;
}

// On the audio thread from a source (a crossfade it starts): the source and its stream were made and
// prepared ahead; registering waits for the manager thread.
void AudioMixerImpl::SetCurrentSourceImpl(ReferenceCountedObjectPtr<AudioSource> source, float fadeIn, float fadeOut)
{
    Report taken;
    if (source != nullptr && source->getAudioStream() != nullptr)
        startPreparedStream(*source->getAudioStream(), fadeIn, taken);
    if (source != nullptr)
        source->setCallbackQueue(this, &managerThread);
    takeSource(source, fadeOut, taken);
}

// The fade-in is not used here, as registerStream has already given it to the stream.
void AudioMixerImpl::takePreparedSource(ReferenceCountedObjectPtr<AudioSource> source, float, float fadeOut)
{
    Report taken;
    takeSource(std::move(source), fadeOut, taken);
}

// Makes the source the current one. The old source stays in activeSources while it fades out, and
// beginProcessSources removes it when it says it is done. With a null source, or one without a
// stream, nothing joins the mix and the report carries no track.
void AudioMixerImpl::takeSource(ReferenceCountedObjectPtr<AudioSource> source, float fadeOut, Report& taken)
{
    ReferenceCountedObjectPtr<AudioStream2> newStream;
    if (source != nullptr)
        newStream = source->getAudioStream();
    if (source != nullptr)
        source->applyMediaReports();
    const ReferenceCountedObjectPtr<AudioSource> oldSource = currentOnAudio;
    ReferenceCountedObjectPtr<AudioStream2> oldStream;
    if (oldSource != nullptr)
    {
        oldSource->setCallbackQueue(this, nullptr);
        // A reference in this list keeps the old source alive when currentOnAudio lets go of it
        // below.
        retiredSources.push_back(oldSource);
        oldStream = oldSource->getAudioStream();
    }
    // The streams in the mix are the registered ones that can hear it; told directly, nothing is allocated.
    for (ReferenceCountedObjectPtr<AudioSource>& active : activeSources)
        if (AudioStream2* stream = active->getAudioStream().get())
            stream->OnCrossfade(oldStream.get(), newStream.get(), fadeOut);
    currentOnAudio = source;
    taken.kind = Report::Kind::sourceTaken;
    taken.source = source;
    if (newStream != nullptr)
    {
        // Inserted after the crossfade loop, so the new source is not told of its own start. The
        // front place makes it the one that sets the length in mix: [A] becomes [B, A].
        activeSources.insert(activeSources.begin(), source);
        taken.trackRef = newStream->getITrackRef();
    }
    report(taken);
}

void AudioMixerImpl::AddCurrentStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream)
{
    Report changed;
    // Only the track is reported: the source is the same as before, so state.source needs no
    // change.
    changed.kind = Report::Kind::trackChanged;
    changed.trackRef = stream->getITrackRef();
    startPreparedStream(*stream, 0.0f, changed);
    report(changed);
}

void AudioMixerImpl::releaseOffAudioThread(ReferenceCountedObjectPtr<ReferenceCountedObject> object)
{
    if (object != nullptr)
        retiredObjects.push_back(std::move(object));
}

void AudioMixerImpl::report(Report& next)
{
    // Makes the callback wake the manager thread at its end, so a report does not lie in the ring
    // until some other call arrives.
    reportsPending = true;
    // Full only when the manager thread has not run for hundreds of callbacks: told directly then.
    if (!reports.push(next))
        handleReport(next);
}

void AudioMixerImpl::handleReport(Report& next)
{
    // Done before the news is told, and before releaseRetired may unregister the same stream.
    if (next.toRegister != nullptr)
        registerStartedStream(*next.toRegister);
    switch (next.kind)
    {
    case Report::Kind::sourceTaken:
    {
        // State and announcement change under one lock, so a listener being added gets either the
        // old state and this call, or the new state.
        std::lock_guard<RecursiveMutex> guard(stateLock);
        state.source = next.source;
        state.sourceSet = true;
        listeners.queue(&IAudioMixerListener::OnAudioMixerCurrentTrackRefChanged, next.trackRef);
        break;
    }
    case Report::Kind::trackChanged:
        listeners.queue(&IAudioMixerListener::OnAudioMixerCurrentTrackRefChanged, next.trackRef);
        break;
    case Report::Kind::playPos:
        listeners.queue(&IAudioMixerListener::OnAudioMixerPlayPosChanged, next.trackRef, next.position);
        break;
    case Report::Kind::volume:
        listeners.queue(&IAudioMixerListener::OnAudioMixerVolumeChanged, next.volume, next.mute);
        break;
    }
}

// For the manager thread, the ring's one reader. Steps that tell listeners something call it
// first, which keeps older news ahead of newer.
void AudioMixerImpl::deliverReports()
{
    Report next;
    while (reports.pop(next))
    {
        handleReport(next);
        // Drops the references in the handled report now, not only when the next one overwrites
        // them.
        next = Report();
    }
}

// The stream leaves the mix at once; its listeners are removed on the manager thread, which takes locks.
void AudioMixerImpl::RemoveStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream)
{
    retiredStreams.push_back(stream);
}

// Must run before the mixer drops its reference, as playbackListeners was given a bare pointer to
// the stream.
void AudioMixerImpl::unregisterStream(AudioStream2& stream)
{
    stream.removeListener(this);
    playbackListeners.remove(&stream);
    stream.StopListeningToMediaChanges();
}

void AudioMixerImpl::SetNextStreamImpl(ReferenceCountedObjectPtr<IAudioStream2> current,
                                       ReferenceCountedObjectPtr<IAudioStream2> next,
                                       NextStreamParts parts)
{
    // Without a current stream there is nothing to attach the next one to. A null next is passed
    // on as null.
    if (current == nullptr)
        return;
    ReferenceCountedObjectPtr<AudioStream2> currentStream(dynamic_cast<AudioStream2*>(current.get()));
    ReferenceCountedObjectPtr<AudioStream2> nextStream(dynamic_cast<AudioStream2*>(next.get()));
    for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
        source->setNextStream(currentStream, nextStream, parts);
}

void AudioMixerImpl::setNextTrackRefImpl(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next)
{
    if (current == nullptr)
        return;
    for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
    {
        const ReferenceCountedObjectPtr<AudioStream2>& stream = source->getAudioStream();
        if (stream == nullptr || stream->getITrackRef() != current)
            continue;
        const ReferenceCountedObjectPtr<IAudioStream2> nextStream = source->getNextStream();
        const ReferenceCountedObjectPtr<ITrackRef> nextRef =
            nextStream == nullptr ? ReferenceCountedObjectPtr<ITrackRef>() : nextStream->getITrackRef();
        // The right track is already next, so the stream prepared for it is kept and no second one
        // is made.
        if (nextRef == next)
            continue;
        // A mixer being destroyed drains its queues with no reference left: a new one would not keep it.
        if (getReferenceCount() == 0)
            return;
        const ReferenceCountedObjectPtr<IAudioStream2> currentStream(stream.get());
        // The call holds the reference to the mixer and gives it up on the GUI queue; the inner
        // call gets the bare pointer. If the manager thread dropped the last reference, the
        // destructor there would wait for its own thread.
        guiQueue.queuef([self = ReferenceCountedObjectPtr<AudioMixerImpl>(this), currentStream, next]
                        { self->managerThread.queue(&AudioMixerImpl::setNextTrackRefWithStreamOnManagerThread,
                                                    self.get(), currentStream, next); });
    }
}

void AudioMixerImpl::setPlayPosImpl(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position)
{
    for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
    {
        const ReferenceCountedObjectPtr<AudioStream2>& stream = source->getAudioStream();
        if (stream == nullptr || stream->getITrackRef() != trackRef)
            continue;
        // Only the first match is moved. The newest source is in front, so if a track fades out
        // while it starts again, the new start is moved and the fading one plays on.
        stream->setPlayPos(position, true, false);
        Report moved;
        moved.kind = Report::Kind::playPos;
        moved.trackRef = trackRef;
        moved.position = position;
        report(moved);
        return;
    }
}

void AudioMixerImpl::audioDeviceAboutToStart(AudioIODevice* device)
{
    const float rate = static_cast<float>(device->getCurrentSampleRate());
    if (rate != sampleRate)
    {
        // Retired sources are included, as one that was replaced may still be fading out in the
        // mix. The rate is stored for streams prepared from now on.
        for (ReferenceCountedObjectPtr<AudioSource>& source : activeSources)
            source->updateDeviceSampleRate(rate);
        for (ReferenceCountedObjectPtr<AudioSource>& source : retiredSources)
            source->updateDeviceSampleRate(rate);
    }
    sampleRate = rate;
}

void AudioMixerImpl::OnPlayPos(IAudioStream2* stream, int64_t frame)
{
    // The stream's calls arrive on the manager thread. Reports go first, so listeners hear of a
    // new track before its first position.
    deliverReports();
    listeners.queue(&IAudioMixerListener::OnAudioMixerPlayPosChanged, stream->getITrackRef(), frame);
}

void AudioMixerImpl::OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                                long rate)
{
    deliverReports();
    listeners.queue(&IAudioMixerListener::OnAudioMixerTrackRefPrepared, stream->getITrackRef(), inSample, outSample,
                    lengthInFrames, rate);
}

void AudioMixerImpl::beginProcessSources(int numSamples)
{
    for (size_t i = 0; i < activeSources.size();)
    {
        // A source may insert a new front source while it decides (a crossfade start).
        ReferenceCountedObjectPtr<AudioSource> source = activeSources[i];
        const bool goesOn = source->beginProcess(numSamples);
        // If A in [A, B] starts a crossfade to C, the list becomes [C, A, B] and A is now at 1.
        // The loop goes on with B at 2, or at 1 if A has ended and is erased; C has its first turn
        // in the next callback.
        const auto at = std::find(activeSources.begin(), activeSources.end(), source);
        if (goesOn)
        {
            i = static_cast<size_t>(at - activeSources.begin()) + 1;
            continue;
        }
        retiredSources.push_back(source);
        i = static_cast<size_t>(at - activeSources.begin());
        activeSources.erase(at);
    }
}

void AudioMixerImpl::handRetiredToManagerThread()
{
    // Releasing a stream joins its thread: that happens on the manager thread, never in the callback.
    // What finds the rings full waits for the next callback.
    if (retiredSources.empty() && retiredStreams.empty() && retiredObjects.empty())
        return;
    while (!retiredSources.empty() && retiredSourceRing.push(retiredSources.back()))
        retiredSources.pop_back();
    while (!retiredStreams.empty() && retiredStreamRing.push(retiredStreams.back()))
        retiredStreams.pop_back();
    while (!retiredObjects.empty() && retiredObjectRing.push(retiredObjects.back()))
        retiredObjects.pop_back();
    // Reached only when something was retired, so an ordinary callback does not wake the manager
    // thread from here.
    managerThread.wake();
}

void AudioMixerImpl::releaseRetired()
{
    // A stream registered by a report is unregistered after it.
    deliverReports();
    audioRecycler.deleteRecycled();
    ReferenceCountedObjectPtr<AudioSource> source;
    while (retiredSourceRing.pop(source))
        source = nullptr;
    ReferenceCountedObjectPtr<AudioStream2> stream;
    while (retiredStreamRing.pop(stream))
    {
        // Comes before the reference is dropped, as the listener lists would otherwise keep a
        // pointer to a deleted stream.
        unregisterStream(*stream);
        stream = nullptr;
    }
    ReferenceCountedObjectPtr<ReferenceCountedObject> object;
    while (retiredObjectRing.pop(object))
        object = nullptr;
}

bool AudioMixerImpl::threadIdle()
{
    // Runs after a wake from the callback, which queues no call. Returning false puts the thread
    // to sleep until the next call or wake.
    deliverReports();
    releaseRetired();
    return false;
}

void AudioMixerImpl::mix(float** outputs, int numOutputs, int numSamples)
{
    juce::AudioBuffer<float> buffer(outputs, numOutputs, numSamples);
    if (activeSources.empty())
    {
        // The last source has ended by itself while still being the current one. Taking a null
        // source retires it and reports that no track is playing.
        if (currentOnAudio != nullptr)
            SetCurrentSourceImpl(nullptr, 0.0f, 0.0f);
        buffer.clear();
        return;
    }
    // The front source sets the length: if it delivers 300 of 512 frames, the others are asked for
    // 300 as well. Its stream needs no null check, as takeSource adds only sources that have one.
    const int delivered = activeSources.front()->getAudioStream()->FillBufferImpl(buffer, true, numSamples);
    if (delivered <= 0)
        return;
    juce::AudioBuffer<float> head(outputs, numOutputs, delivered);
    for (size_t i = 1; i < activeSources.size(); ++i)
        if (activeSources[i]->getAudioStream() != nullptr)
            activeSources[i]->getAudioStream()->FillBufferImpl(head, false, delivered);
    // Mute wins over both factors, and the volume is kept for when it ends: 0.5 with a fade factor
    // of 0.5 gives 0.25.
    const float gain = mute != 0.0f ? 0.0f : volume * volumeFadeFactor;
    head.applyGain(gain);
    for (int channel = 0; channel < std::min(numOutputs, 2); ++channel)
    {
        float* samples = outputs[channel];
        // Limited after the gain, so that a loud sum is cut only if it is still too loud: 0.8 +
        // 0.7 = 1.5 becomes 1 at full volume, but passes as 0.75 at half volume.
        for (int frame = 0; frame < delivered; ++frame)
            samples[frame] = std::clamp(samples[frame], -1.0f, 1.0f);
    }
}

void AudioMixerImpl::audioDeviceIOCallback(const float**, int, float** outputs, int numOutputs, int numSamples)
{
    try
    {
        // The calls' records go back to the manager thread to be deleted there.
        CallRecycler::Scope recycling(audioRecycler);
        // Sources decide first, then the queued calls run, so both can change the mix before it is
        // rendered. What they retired is handed over before mixing.
        beginProcessSources(numSamples);
        bool ranCalls = false;
        // Repeated until a drain reports nothing run, so calls queued by other calls still take
        // effect in this block.
        while (audioQueue.synchronize())
            ranCalls = true;
        handRetiredToManagerThread();
        mix(outputs, numOutputs, numSamples);
        // Wakes the manager thread when there are call records to delete or reports to deliver.
        if (ranCalls || reportsPending)
            managerThread.wake();
        reportsPending = false;
    }
    catch (const std::exception& error)
    {
        // The exception must not reach the device's own code. The block is filled with silence, as
        // it may be half mixed.
        for (int channel = 0; channel < numOutputs; ++channel)
            std::fill(outputs[channel], outputs[channel] + numSamples, 0.0f);
        // Only the first failure is traced. The text is written before the call is queued and not
        // again afterwards, so the manager thread reads it complete and without a lock.
        if (!callbackFailed.exchange(true))
        {
            callbackFailure = error.what();
            managerThread.queue(&AudioMixerImpl::traceCallbackFailureOnManagerThread, this);
        }
    }
    catch (...)
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            std::fill(outputs[channel], outputs[channel] + numSamples, 0.0f);
        if (!callbackFailed.exchange(true))
        {
            callbackFailure = "unknown exception";
            managerThread.queue(&AudioMixerImpl::traceCallbackFailureOnManagerThread, this);
        }
    }
}

} // namespace oc
