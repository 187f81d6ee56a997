#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_AudioOutScanner2.h"
#include "oc_core/audio/oc_AudioStream2.h"
#include "oc_core/audio/oc_Fade.h"
#include "oc_core/audio/oc_IResampler.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <array>
#include <atomic>
#include <exception>
#include <memory>

namespace oc
{

class DecodingAudioSource;
class IFileReader;
class ThreadedAudioSource;

// The stream of one track reference: reader -> decoding source -> decode-ahead source -> resampler,
// with one pending block of converted frames that the device callback copies from.
// The audio I/O thread side never takes the state lock, never waits for the decoder, traces nothing and
// allocates nothing: the conversion and the pending block are set up for the media's format and the device
// rate before it converts a block (by the stream's thread and the mixer's manager thread); what it has to
// report (play positions, a conversion failure) it hands to the stream's threads: positions and play changes
// go out on a thread of their own, so that a decoder waiting for the bytes of a growing file, or slowed by a
// busy machine, holds none of them back.
class AudioStream2Impl : public AudioStream2,
                         public AudioOutScanner2::Listener,
                         public ITrackMedia::Listener,
                         private ThreadWithCallQueue::EntryPoints
{
public:
    static constexpr int threadPriority = 10;
    static constexpr float seekFadeInSeconds = 0.25f;
    static constexpr float resumeFadeInSeconds = 0.5f;

    AudioStream2Impl(ReferenceCountedObjectPtr<ITrackRef> trackRef, OrvaAudioBlockPool& pool, bool dynamicReplayGain,
                     float preampDb, float playPosIntervalSeconds);
    ~AudioStream2Impl() override;
    AudioStream2Impl(const AudioStream2Impl&) = delete;
    AudioStream2Impl& operator=(const AudioStream2Impl&) = delete;

    void setPlayPos(int64_t frame, bool fadeIn, bool immediate) override;
    ReferenceCountedObjectPtr<ITrackRef> getITrackRef() override { return trackRef; }
    void addListener(IAudioStream2::Listener* listener, CallQueue* queue) override;
    void removeListener(IAudioStream2::Listener* listener) override;

    void PrepareToPlayImpl(float deviceRate, float fadeInSeconds, AudioOutScanner2* scanner, bool play) override;
    void prepareAheadImpl(float deviceRate) override;
    void startAudibleImpl(float deviceRate, float fadeInSeconds, bool play) override;
    void updateReplayGain(bool dynamic, float preampDb) override;
    void updateDeviceSampleRateImpl(float deviceRate) override;
    void StartListeningToMediaChanges(AudioOutScanner2* scanner) override;
    void StopListeningToMediaChanges() override;
    void PlayImpl(bool play) override;
    void FadeInImpl(float seconds) override;
    void FadeOutImpl(float seconds) override;
    void StopImpl() override;
    void stopThread() override;
    bool SetInputPos(int64_t streamInput) override;
    void SkipToBufferFill(int frames) override;
    int FillBufferImpl(juce::AudioBuffer<float>& buffer, bool overwrite, int frames) override;
    void SetMinimumGainFactor(float factor) override;
    float GetMinimumGainFactor() override;
    int64_t CurrentFrame() override;
    int64_t SampleRate() override;
    int64_t PlayPos() override { return lastReportedPos.load(); }
    int64_t CurrentInputStart() override;
    int64_t CurrentInputEnd() override;
    int CurrentBufferFill() override;
    bool EOS() override { return endOfStream.load(); }

    void OnPlayChanged(bool play) override { PlayImpl(play); }
    void OnCrossfade(AudioStream2* from, AudioStream2* to, float seconds) override;

    void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t primeOffset, int64_t inOffset,
                                  int64_t inSample, long sampleRate) override;
    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t outOffset, int64_t outSample,
                                int64_t lengthInFrames, bool writingHasFinished) override;
    void OnAudioPropertiesChanged(ReferenceCountedObjectPtr<ITrackMedia> media,
                                  ReferenceCountedObjectPtr<IFrameIndex> frameIndex) override;
    void OnAudioEnvelopesChanged(ReferenceCountedObjectPtr<ITrackMedia> media,
                                 ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes) override;

    bool IsSilent() const { return silent; }
    // For tests: the decode-ahead source (null for a silent stream).
    ThreadedAudioSource* getDecodeAhead() const { return decodeAhead.get(); }

private:
    struct State
    {
        AudioOutScanner2* scanner = nullptr;
        bool initialized = false;
        int64_t inSample = 0;
        int64_t outSample = -1;
        int64_t endInput = -1;
        int64_t lengthInFrames = -1;
        int64_t sampleRate = 44100;
        ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes = IEnvelopeIndex::New();
    };

    // Values queued by the audio I/O thread (play positions, play changes), delivered by the stream's
    // thread; one producer, one consumer.
    class PositionRelay
    {
    public:
        // False when full: the report is dropped rather than block the audio I/O thread.
        bool push(int64_t frame);
        bool pop(int64_t& frame);

    private:
        static constexpr uint32_t capacity = 256;
        std::array<int64_t, capacity> frames {};
        std::atomic<uint32_t> head { 0 };
        std::atomic<uint32_t> tail { 0 };
    };

    // The reports' thread: delivers what the audio I/O thread relayed, and nothing else.
    class ReportDelivery : public ThreadWithCallQueue::EntryPoints
    {
    public:
        explicit ReportDelivery(AudioStream2Impl& owner) : owner(owner) {}
        bool threadIdle() override;

    private:
        AudioStream2Impl& owner;
    };

    void threadInit() override;
    void threadExit() override;
    bool threadIdle() override;
    void initialize();
    void markInitialized(State& current);
    // Under the state lock, off the audio I/O thread: the conversion set up for the detected input at the
    // device rate and the pending block sized for it, before the audio thread converts a block.
    bool prepareConversion(int channels, long rate);
    void sizePendingBlock();
    // The stream's thread, once the decoder of a file still being written has found its format.
    void finishInitialization();
    template <typename Function> void onStreamThread(Function&& function);

    bool isOwnMedia(const ReferenceCountedObjectPtr<ITrackMedia>& other) const { return other.get() == media.get(); }
    void setEndInput(int64_t end);
    void setDeviceRate(float rate);
    void updateResamplerRate();
    void reportPlayPos(int64_t frame);
    void deliverPlayPosReports();
    void deliverPlayReports();
    void traceConversionFailure();
    // Audio I/O thread: the next converted block into the pending block; false when the conversion failed.
    bool readPendingBlock();
    void checkEnd(int64_t endInput);
    void copyPending(juce::AudioBuffer<float>& buffer, bool overwrite, int position, int count);

    const ReferenceCountedObjectPtr<ITrackRef> trackRef;
    const ReferenceCountedObjectPtr<ITrackMedia> media;
    const bool silent;
    const int64_t streamInOffset;
    OrvaAudioBlockPool& pool;
    const float playPosIntervalSeconds;
    bool dynamicReplayGain;
    float preampDb;
    OrvaAudioBlock* pending = nullptr;

    ThreadWithCallQueue thread { "AudioStream2Impl" };
    ReportDelivery reportDelivery { *this };
    ThreadWithCallQueue reportThread { "AudioStreamReports" };
    Listeners<IAudioStream2::Listener> listeners;
    Fade fade;
    SharedData<State> state;

    std::atomic<float> deviceRate { 44100.0f };
    std::atomic<int64_t> playPosIntervalFrames;
    std::atomic<bool> endOfStream { false };
    std::atomic<int64_t> lastReportedPos { -1 };
    // Mirrors of the state's flags, so the audio I/O thread reads them without the lock.
    std::atomic<bool> initializedFlag { false };
    std::atomic<bool> playFlag { true };
    std::atomic<int64_t> endInputFlag { -1 };
    // Set when the conversion failed or the stream's thread died of an exception: the stream ends.
    std::atomic<bool> failed { false };
    std::atomic<bool> conversionFailureTraced { false };
    std::exception_ptr conversionFailure;
    std::atomic<bool> conversionFailed { false };
    PositionRelay positions;
    // Play changes made on the audio side (1 play, 0 pause), told to the listeners by the stream's thread.
    PositionRelay playReports;
    // The reports' thread: the play state its listeners heard last.
    bool lastPlayReport = true;
    bool listening = false;
    bool readerListening = false;
    // The stream's thread: opened, but the conversion waits for the decoder's format.
    bool conversionPending = false;

    ReferenceCountedObjectPtr<IFileReader> reader;
    std::unique_ptr<DecodingAudioSource> decodingSource;
    std::unique_ptr<ThreadedAudioSource> decodeAhead;
    ReferenceCountedObjectPtr<IResampler> resampler;
};

} // namespace oc
