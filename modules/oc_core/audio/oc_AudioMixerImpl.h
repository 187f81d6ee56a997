#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_CallRecycler.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_core/audio/oc_AudioOutScanner2.h"
#include "oc_core/audio/oc_HandoverRing.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace oc
{

class OCGuiCallQueue;

// The mixer: public calls go to the manager thread, which does the blocking work and queues the change
// onto the audio queue; the device callback drains that queue and mixes the audible sources.
class AudioMixerImpl : public AudioMixer,
                       public AudioIODeviceCallback,
                       public IAudioStream2::Listener,
                       public ThreadWithCallQueue::EntryPoints
{
public:
    AudioMixerImpl(OCGuiCallQueue& guiQueue, BufferPoolHolder& pool);
    ~AudioMixerImpl() override;

    void SetPlay(bool play) override;
    void SetVolume(float volume, bool mute) override;
    void setVolumeFadeFactor(float factor) override;
    void updateReplayGain(bool enabled, float preamp) override;
    void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn, float fadeOut,
                          bool play) override;
    void SetNextStream(ReferenceCountedObjectPtr<IAudioStream2> current,
                       ReferenceCountedObjectPtr<IAudioStream2> next) override;
    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next,
                            float fadeIn, float fadeOut, bool play, int64_t position, float playPosInterval) override;
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                         ReferenceCountedObjectPtr<ITrackRef> next) override;
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position) override;
    void restartAudioDeviceManager() override;
    void StartDevice() override;
    void StopDevice() override;
    void Disabled(bool disabled) override;
    AudioDeviceManager* getDeviceManager() override { return &deviceManager; }
    std::string dumpDeviceInfo() override;
    void AddListener(IAudioMixerListener* listener, CallQueue* queue) override;
    void RemoveListener(IAudioMixerListener* listener) override;

    void SetCurrentSourceImpl(ReferenceCountedObjectPtr<AudioSource> source, float fadeIn, float fadeOut) override;
    void AddCurrentStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) override;
    void RemoveStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) override;
    void AddPlaybackListener(AudioMixerPlaybackListener* listener, CallQueue* queue) override;
    void RemovePlaybackListener(AudioMixerPlaybackListener* listener) override;
    void releaseOffAudioThread(ReferenceCountedObjectPtr<ReferenceCountedObject> object) override;

    void threadInit() override;
    void threadExit() override;
    bool threadIdle() override;
    void audioDeviceAboutToStart(AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceError(const std::string& message) override;
    void audioDeviceIOCallback(const float** inputs, int numInputs, float** outputs, int numOutputs,
                               int numSamples) override;
    void OnPlayPos(IAudioStream2* stream, int64_t frame) override;
    void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                    long sampleRate) override;

    // Runs every call queued so far on the manager thread and the calls they queue there, delivers what
    // callbacks so far reported and releases what they retired.
    void waitForManagerThread() override;
    // The state record's current source (tests).
    ReferenceCountedObjectPtr<AudioSource> currentSource() const;

private:
    // What the audio thread tells the listeners, and the source it made current, handed to the manager
    // thread in order: queueing a listener call there would allocate.
    struct Report
    {
        enum class Kind
        {
            sourceTaken,
            trackChanged,
            playPos,
            volume
        };
        Kind kind = Kind::trackChanged;
        ReferenceCountedObjectPtr<AudioSource> source;
        ReferenceCountedObjectPtr<ITrackRef> trackRef;
        // A stream the audio thread made audible: the manager thread registers it.
        ReferenceCountedObjectPtr<AudioStream2> toRegister;
        int64_t position = 0;
        float volume = 0.0f;
        bool mute = false;
    };

    struct State
    {
        ReferenceCountedObjectPtr<AudioSource> source;
        bool sourceSet = false;
        bool play = false;
        bool interrupted = false;
    };

    static float clampGain(float value);

    void setPlayOnManagerThread(bool play);
    void setVolumeOnManagerThread(float volume, bool mute);
    void setVolumeFadeFactorOnManagerThread(float factor);
    void updateReplayGainOnManagerThread(bool enabled, float preampDb);
    void setCurrentSourceOnManagerThread(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn, float fadeOut,
                                         bool play);
    void setNextStreamOnManagerThread(ReferenceCountedObjectPtr<IAudioStream2> current,
                                      ReferenceCountedObjectPtr<IAudioStream2> next);
    void setNextTrackRefOnManagerThread(ReferenceCountedObjectPtr<ITrackRef> current,
                                        ReferenceCountedObjectPtr<ITrackRef> next);
    void setNextTrackRefWithStreamOnManagerThread(ReferenceCountedObjectPtr<IAudioStream2> current,
                                                  ReferenceCountedObjectPtr<ITrackRef> next);
    void setPlayPosOnManagerThread(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position);
    void startDeviceOnManagerThread();
    void stopDeviceOnManagerThread();
    void addListenerOnManagerThread(IAudioMixerListener* listener, CallQueue* queue);
    void traceCallbackFailureOnManagerThread();
    void drainIfNoCallback();
    bool openDevice();

    void SetPlayImpl(bool play);
    void SetVolumeImpl(float newVolume, bool newMute);
    void setVolumeFadeFactorImpl(float factor);
    void updateReplayGainImpl(bool enabled, float preampDb);
    void SetNextStreamImpl(ReferenceCountedObjectPtr<IAudioStream2> current,
                           ReferenceCountedObjectPtr<IAudioStream2> next,
                           NextStreamParts parts);
    void setNextTrackRefImpl(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next);
    void setPlayPosImpl(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position);
    void registerStream(AudioStream2* stream, float fadeIn, bool play);
    // Manager thread: a stream that is to follow listens to its media and takes the device rate.
    void prepareNextStream(AudioStream2& next);
    // Manager thread: what registerStream does besides preparing, for a stream the audio thread started.
    void registerStartedStream(AudioStream2& stream);
    // Audio thread: a stream prepared ahead becomes audible; the manager thread registers it.
    void startPreparedStream(AudioStream2& stream, float fadeIn, Report& report);
    // Audio thread: the source, registered already, becomes current (null: none).
    void takePreparedSource(ReferenceCountedObjectPtr<AudioSource> source, float fadeIn, float fadeOut);
    void takeSource(ReferenceCountedObjectPtr<AudioSource> source, float fadeOut, Report& taken);
    void beginProcessSources(int numSamples);
    void handRetiredToManagerThread();
    void report(Report& report);
    void handleReport(Report& report);
    // Manager thread: what the audio thread reported so far reaches the state and the listeners; runs
    // before anything the manager tells the listeners itself, so their order stays the order of events.
    void deliverReports();
    void releaseRetired();
    void unregisterStream(AudioStream2& stream);
    void mix(float** outputs, int numOutputs, int numSamples);

    OCGuiCallQueue& guiQueue;
    ThreadWithCallQueue managerThread{ "Audio Mixer Manager Thread" };
    ReferenceCountedObjectPtr<BufferPoolHolder> pool;
    AudioDeviceManager deviceManager;
    std::atomic<float> sampleRate{ 44100.0f };
    float volume = 1.0f;
    float mute = 0.0f;
    float volumeFadeFactor = 1.0f;
    bool playing = false;
    // The audio thread's copy of the state's source; the state follows it through the report ring.
    ReferenceCountedObjectPtr<AudioSource> currentOnAudio;
    bool reportsPending = false;
    bool callbackRegistered = false;
    bool deviceOpen = false;
    std::atomic<bool> disabled{ false };
    std::atomic<bool> replayGainEnabled{ true };
    std::atomic<float> preamp{ 6.5f };
    ManualCallQueue audioQueue{ "Audio Mixer Audio Thread Queue" };
    CallRecycler audioRecycler;
    AudioOutScanner2 scanner;
    std::vector<ReferenceCountedObjectPtr<AudioSource>> activeSources;
    std::vector<ReferenceCountedObjectPtr<AudioSource>> retiredSources;
    std::vector<ReferenceCountedObjectPtr<AudioStream2>> retiredStreams;
    HandoverRing<ReferenceCountedObjectPtr<AudioSource>, 32> retiredSourceRing;
    HandoverRing<ReferenceCountedObjectPtr<AudioStream2>, 32> retiredStreamRing;
    std::vector<ReferenceCountedObjectPtr<ReferenceCountedObject>> retiredObjects;
    HandoverRing<ReferenceCountedObjectPtr<ReferenceCountedObject>, 32> retiredObjectRing;
    HandoverRing<Report, 256> reports;
    Listeners<IAudioMixerListener> listeners;
    // Adds still queued for the manager thread, by listener: a removal cancels them, so a listener that is
    // gone once RemoveListener returns is never added afterwards.
    std::mutex pendingAddsLock;
    std::map<IAudioMixerListener*, int> pendingAdds;
    Listeners<AudioMixerPlaybackListener> playbackListeners;
    mutable RecursiveMutex stateLock;
    State state;
    std::atomic<bool> callbackFailed{ false };
    std::string callbackFailure;
};

} // namespace oc
