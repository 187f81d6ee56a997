/*
 * Plays one track's media: a reader feeds a decoder, a decode-ahead stage buffers its blocks, a
 * resampler converts them to the device rate into one pending block, and FillBufferImpl copies
 * that block into the device buffer. The stream's own thread opens the media and refills blocks,
 * the audio thread converts and drains, and a second thread passes play and position notices to
 * listeners through lock-free rings. Values the audio thread needs are mirrored from the locked
 * state into flags it can load without the lock. Until initializedFlag is set the pending block
 * belongs to the stream's thread. A fade that has run out, the end of the input or an exception
 * sets endOfStream, after which no further block is read until setPlayPos clears it.
 */
#include "oc_core/audio/oc_AudioStream2Impl.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_core/audio/oc_DecodingAudioSource.h"
#include "oc_core/audio/oc_FFmpegResampler.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <algorithm>
#include <cstdlib>

namespace oc
{

namespace
{
// The resampler output, the resizing of the pending block and copyPending share this number and
// must agree.
constexpr int streamChannels = 2;
// Only a starting value: initialize replaces it with the device rate right after the resampler is
// made.
constexpr int initialResamplerRate = 44100;

// A null track gives null media, which the constructor turns into a silent stream.
ReferenceCountedObjectPtr<ITrackMedia> mediaOf(const ReferenceCountedObjectPtr<ITrackRef>& trackRef)
{
    return trackRef != nullptr ? trackRef->getITrackMedia() : ReferenceCountedObjectPtr<ITrackMedia>();
}

// Clears the range in each channel; a count of zero or less does nothing, so callers may pass what
// is left over unchecked.
void clearFrames(juce::AudioBuffer<float>& buffer, int position, int count)
{
    if (count > 0)
        buffer.clear(position, count);
}
} // namespace

ReferenceCountedObjectPtr<IAudioStream2> IAudioStream2::New(ReferenceCountedObjectPtr<ITrackRef> trackRef,
                                                            OrvaAudioBlockPool& pool, bool dynamicReplayGain,
                                                            float preampDb, float playPosIntervalSeconds)
{
    return ReferenceCountedObjectPtr<IAudioStream2>(
        new AudioStream2Impl(std::move(trackRef), pool, dynamicReplayGain, preampDb, playPosIntervalSeconds));
}

// A ring for exactly one pushing and one popping thread: push alone moves head, pop alone moves
// tail. A full ring drops the new value and returns false instead of waiting.
bool AudioStream2Impl::PositionRelay::push(int64_t frame)
{
    const uint32_t at = head.load(std::memory_order_relaxed);
    // Head and tail are running counts, not indices, and their unsigned difference stays right
    // when head wraps: head 2 and tail 4294967295 give 3 entries.
    if (at - tail.load(std::memory_order_acquire) >= capacity)
        return false;
    frames[at % capacity] = frame;
    // Released only after the slot is written, so that a pop which sees the new head also sees the
    // frame.
    head.store(at + 1, std::memory_order_release);
    return true;
}

bool AudioStream2Impl::PositionRelay::pop(int64_t& frame)
{
    const uint32_t at = tail.load(std::memory_order_relaxed);
    if (at == head.load(std::memory_order_acquire))
        return false;
    frame = frames[at % capacity];
    // Moved only after the slot has been read; earlier, a push could overwrite the value being
    // taken.
    tail.store(at + 1, std::memory_order_release);
    return true;
}

// Without media or content type the stream is silent: pending, reader and the decoding stages stay
// null, which is why other methods test silent or these pointers first. The report interval
// assumes 44100 until a device rate arrives, so 0.5 seconds start as 22050 frames.
AudioStream2Impl::AudioStream2Impl(ReferenceCountedObjectPtr<ITrackRef> ref, OrvaAudioBlockPool& blockPool,
                                   bool dynamic, float preamp, float intervalSeconds)
    : trackRef(std::move(ref)), media(mediaOf(trackRef)), silent(media == nullptr || media->getContentType().empty()),
      streamInOffset(media != nullptr ? media->getStreamInOffset() : 0), pool(blockPool),
      playPosIntervalSeconds(intervalSeconds), dynamicReplayGain(dynamic), preampDb(preamp),
      playPosIntervalFrames(static_cast<int64_t>(intervalSeconds * 44100.0f))
{
    if (!silent)
    {
        pending = pool.acquireBuffer(audioBlockChannels, audioBlockFrames);
        reader = media->createReader();
        decodingSource = std::make_unique<DecodingAudioSource>(reader, media->getContentType(),
                                                               media->getPrimeOffset(), media->getInOffset());
        decodeAhead = std::make_unique<ThreadedAudioSource>(decodingSource.get(), &thread, pool, dynamicReplayGain,
                                                            preampDb);
    }
    // The threads start last because threadInit and threadIdle use the objects made above as soon
    // as they run.
    reportThread.start(&reportDelivery);
    thread.start(this);
}

AudioStream2Impl::~AudioStream2Impl()
{
    // Interrupts the decoder before the thread is stopped, so that the stop does not have to wait
    // for a read in progress.
    if (decodingSource != nullptr)
        decodingSource->Interrupt();
    thread.stop(true);
    reportThread.stop(true);
    // Does nothing if the mixer has already made the stream stop listening; the reader is
    // deregistered below only if threadExit has not done so.
    StopListeningToMediaChanges();
    if (readerListening)
        if (auto* readerListener = dynamic_cast<ITrackMedia::Listener*>(reader.get()))
            media->removeListener(readerListener);
    // Taken down from the consumer to the source, since the resampler reads from decodeAhead, that
    // from decodingSource, and that from the reader.
    resampler = nullptr;
    decodeAhead.reset();
    decodingSource.reset();
    reader = nullptr;
    pool.releaseBuffer(pending);
}

// An exception ends the stream's thread (its end is traced there); the stream then reports its end.
template <typename Function> void AudioStream2Impl::onStreamThread(Function&& function)
{
    try
    {
        function();
    }
    catch (...)
    {
        // FillBufferImpl and SetInputPos look at this flag, so the audio side ends the stream even
        // though its thread is gone.
        failed = true;
        throw;
    }
}

void AudioStream2Impl::threadInit()
{
    if (!silent)
        onStreamThread([this] { initialize(); });
}

// Opens the media, primes the decoder and builds the resampler, all on the stream's thread. The
// stream is marked initialized here if the format is already known or nothing can be decoded;
// otherwise threadIdle retries through finishInitialization.
void AudioStream2Impl::initialize()
{
    thread.setPriority(threadPriority);
    // The reader learns on this thread when the media's writing has finished.
    if (auto* readerListener = dynamic_cast<ITrackMedia::Listener*>(reader.get()))
    {
        media->addListener(readerListener, thread);
        readerListening = true;
    }
    const bool opened = reader != nullptr && reader->Open();
    if (opened)
        decodeAhead->doPrimeDecoderInit();
    else
    {
        // Media that cannot be opened counts as finished with zero bytes, so the stream runs to
        // its end instead of waiting for data.
        setEndInput(0);
        decodeAhead->doWritingHasFinished(0);
    }
    const long detected = decodeAhead->DetectedSampleRate();
    const int channels = decodeAhead->DetectedChannels();
    // Held to the end of the method. A rate stored before this point is loaded below; a later
    // change waits in updateResamplerRate and then finds the resampler complete, or leaves the
    // rate to finishInitialization.
    SharedData<State>::WriteAccess current(state);
    // Prepared before the decoder was primed, the stream could not take the media's rate then.
    if (detected > 0)
        current->sampleRate = detected;
    resampler = FFmpegResampler::New(decodeAhead.get(), pool, streamChannels, initialResamplerRate);
    resampler->UpdateSampleRate(deviceRate.load());
    // Nothing is ever converted without input or decoder; otherwise the audio thread waits for the set-up,
    // which waits for the decoder to know its format (a file still being written may not have a frame yet).
    conversionPending = opened && decodingSource->HasDecoder() && !prepareConversion(channels, detected);
    if (!conversionPending)
        markInitialized(*current);
}

void AudioStream2Impl::markInitialized(State& current)
{
    // One fact kept twice: the field for code holding the state lock, the flag for the audio
    // thread. Setting the flag hands over the pending block, so this must come after the resampler
    // is prepared and the block is sized.
    current.initialized = true;
    initializedFlag = true;
}

bool AudioStream2Impl::prepareConversion(int channels, long rate)
{
    // An unknown format changes nothing and returns false, which keeps conversionPending set in
    // initialize.
    if (channels <= 0 || rate <= 0)
        return false;
    // Prepared first, because the output capacity that sizePendingBlock asks for depends on the
    // format and the rates.
    resampler->Prepare(channels, rate);
    sizePendingBlock();
    return true;
}

// Only grows the block: with a capacity of 4096, a need of 4459 resizes it and a need of 3000
// leaves it alone.
void AudioStream2Impl::sizePendingBlock()
{
    const int needed = resampler->OutputCapacity();
    if (pending->Capacity() < needed)
        pending->Resize(streamChannels, needed);
}

// Called on each idle pass while conversionPending is set, and returns without effect until both
// rate and channel count are known.
void AudioStream2Impl::finishInitialization()
{
    const long detected = decodeAhead->DetectedSampleRate();
    const int channels = decodeAhead->DetectedChannels();
    if (detected <= 0 || channels <= 0)
        return;
    SharedData<State>::WriteAccess current(state);
    current->sampleRate = detected;
    // Loaded again because updateResamplerRate skips the resampler before initialization, so a
    // device rate changed since initialize has not reached it yet.
    resampler->UpdateSampleRate(deviceRate.load());
    prepareConversion(channels, detected);
    conversionPending = false;
    markInitialized(*current);
}

void AudioStream2Impl::threadExit()
{
    if (silent || !readerListening)
        return;
    if (auto* readerListener = dynamic_cast<ITrackMedia::Listener*>(reader.get()))
        media->removeListener(readerListener);
    // Cleared so that the destructor does not remove the reader a second time.
    readerListening = false;
}

// Play notices go out before positions. They travel in separate rings, so the order between a play
// change and a position is not kept.
bool AudioStream2Impl::ReportDelivery::threadIdle()
{
    owner.deliverPlayReports();
    owner.deliverPlayPosReports();
    return false;
}

bool AudioStream2Impl::threadIdle()
{
    if (silent)
        return thread.interruptionPoint();
    bool again = false;
    onStreamThread(
        [this, &again]
        {
            // Comes before the refill, which may throw and end this thread with the failure still
            // untraced.
            traceConversionFailure();
            again = decodeAhead->doRefillBlocks();
            // Tried after the refill, since the blocks just decoded may be what reveals the
            // format.
            if (conversionPending)
                finishInitialization();
        });
    return again;
}

void AudioStream2Impl::deliverPlayPosReports()
{
    int64_t frame = 0;
    while (positions.pop(frame))
        listeners.queue(&IAudioStream2::Listener::OnPlayPos, static_cast<IAudioStream2*>(this), frame);
}

void AudioStream2Impl::traceConversionFailure()
{
    // The exchange runs only once a failure is flagged and lets a single pass through, so one
    // failure is traced once. The flag is set after the exception is stored, so conversionFailure
    // can be read here.
    if (!conversionFailed.load() || conversionFailureTraced.exchange(true))
        return;
    try
    {
        std::rethrow_exception(conversionFailure);
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "AudioStream2Impl: conversion failed, the stream ends: %s",
                                   e.what());
    }
    catch (...)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "AudioStream2Impl: conversion failed, the stream ends");
    }
}

// Sets the input position at which the stream ends, with -1 standing for not known yet. The state
// lock is taken here, so initialize calls this before taking it itself.
void AudioStream2Impl::setEndInput(int64_t end)
{
    SharedData<State>::WriteAccess current(state);
    current->endInput = end;
    endInputFlag = end;
}

void AudioStream2Impl::setDeviceRate(float rate)
{
    deviceRate = rate;
    // The interval is in device frames: 0.25 seconds at 48000 give 12000.
    playPosIntervalFrames = static_cast<int64_t>(playPosIntervalSeconds * rate);
}

// Callers store the new device rate first. Before initialization this does nothing, as the set-up
// loads the stored rate. A higher rate can yield more frames per block, hence the new sizing.
void AudioStream2Impl::updateResamplerRate()
{
    SharedData<State>::WriteAccess current(state);
    if (resampler != nullptr && current->initialized)
    {
        resampler->UpdateSampleRate(deviceRate.load());
        sizePendingBlock();
    }
}

// Moves playback to a frame. Without immediate, what is left of the pending block is still played
// before the audio from the new position.
void AudioStream2Impl::setPlayPos(int64_t frame, bool fadeIn, bool immediate)
{
    if (silent)
        return;
    decodeAhead->Seek(frame, immediate);
    // What is left of the pending block belongs to the old position: played after an immediate seek it
    // would come before the new position unfaded.
    if (immediate && initializedFlag.load())
        pending->Advance(pending->Fill());
    if (fadeIn)
        fade.FadeIn(seekFadeInSeconds * deviceRate.load());
    // Lets a stream that had reached its end play again. One that has failed is ended again by the
    // next FillBufferImpl.
    endOfStream = false;
}

void AudioStream2Impl::addListener(IAudioStream2::Listener* listener, CallQueue* queue)
{
    // Held while the listener is added and sent the present state. A change made before this is in
    // the snapshot, and one made later is queued to the listener as well; it may hear the same
    // values twice but misses none.
    SharedData<State>::ReadAccess current(state);
    listeners.add(listener, *queue);
    auto* self = static_cast<IAudioStream2*>(this);
    listeners.queue1(listener, &IAudioStream2::Listener::OnPlay, self, playFlag.load());
    listeners.queue1(listener, &IAudioStream2::Listener::OnPrepared, self, current->inSample, current->outSample,
                     current->lengthInFrames, static_cast<long>(current->sampleRate));
    if (!current->envelopes->Empty())
        listeners.queue1(listener, &IAudioStream2::Listener::OnEnvelopesPrepared, self, current->envelopes);
}

void AudioStream2Impl::removeListener(IAudioStream2::Listener* listener)
{
    listeners.remove(listener);
}

void AudioStream2Impl::PrepareToPlayImpl(float rate, float fadeInSeconds, AudioOutScanner2* scanner, bool play)
{
    if (silent)
        return;
    StartListeningToMediaChanges(scanner);
    setDeviceRate(rate);
    // Needs the new rate, because fades are counted in device frames: 2 seconds at 48000 are
    // 96000.
    fade.FadeIn(fadeInSeconds * rate);
    {
        SharedData<State>::WriteAccess current(state);
        playFlag = play;
        // Until the decode-ahead stage knows its rate, the value already held is kept rather than
        // replaced by zero.
        if (decodeAhead->SampleRate() > 0)
            current->sampleRate = decodeAhead->SampleRate();
    }
    // Called after the block above has released the state lock, which this method takes itself.
    updateResamplerRate();
    reportThread.wake();
    thread.wake();
}

// Does only the rate part of PrepareToPlayImpl: no listening, no fade and no change of the play
// state, which follow when the stream becomes audible.
void AudioStream2Impl::prepareAheadImpl(float rate)
{
    if (silent)
        return;
    setDeviceRate(rate);
    {
        SharedData<State>::WriteAccess current(state);
        if (decodeAhead->SampleRate() > 0)
            current->sampleRate = decodeAhead->SampleRate();
    }
    updateResamplerRate();
}

void AudioStream2Impl::startAudibleImpl(float rate, float fadeInSeconds, bool play)
{
    if (silent)
        return;
    // Only a stream not prepared ahead (or a rate changed since) takes the lock here.
    if (deviceRate.load() != rate)
        updateDeviceSampleRateImpl(rate);
    fade.FadeIn(fadeInSeconds * rate);
    if (play != playFlag.load())
    {
        playFlag = play;
        // No report is pushed here; the woken thread sees that the flag differs from its last
        // report and tells the listeners.
        reportThread.wake();
    }
}

void AudioStream2Impl::updateReplayGain(bool dynamic, float preamp)
{
    dynamicReplayGain = dynamic;
    preampDb = preamp;
    if (decodeAhead != nullptr)
        decodeAhead->updateReplayGain(dynamic, preamp);
}

void AudioStream2Impl::updateDeviceSampleRateImpl(float rate)
{
    setDeviceRate(rate);
    updateResamplerRate();
}

void AudioStream2Impl::StartListeningToMediaChanges(AudioOutScanner2* scanner)
{
    if (silent)
        return;
    {
        SharedData<State>::WriteAccess current(state);
        current->scanner = scanner;
        // Tested and set under the lock, so two callers cannot both register. The registering
        // itself is done after the lock is released, as the media callbacks take it too.
        if (listening)
            return;
        listening = true;
    }
    if (scanner != nullptr)
        scanner->AddListener(this, &thread);
    media->addListener(this, thread);
}

// Safe to repeat: a second call finds listening cleared and returns. The scanner is copied under
// the lock and called outside it.
void AudioStream2Impl::StopListeningToMediaChanges()
{
    if (silent)
        return;
    AudioOutScanner2* scanner = nullptr;
    {
        SharedData<State>::WriteAccess current(state);
        if (!listening)
            return;
        listening = false;
        scanner = current->scanner;
    }
    media->removeListener(this);
    if (scanner != nullptr)
        scanner->RemoveListener(this);
}

// Where the audio is drained: the fade and the pending block are the audio side's. The listeners hear of
// it from the stream's thread, so nothing here locks or allocates.
void AudioStream2Impl::PlayImpl(bool play)
{
    if (play != playFlag.load())
    {
        // A resume during a fade-out does not fade in, which would cancel the fade-out and keep an
        // outgoing stream alive.
        if (play && !fade.IsFadeOut())
        {
            // The resumed sound starts from silence, including what is left of the pending block.
            fade.FadeIn(resumeFadeInSeconds * deviceRate.load());
            if (pending != nullptr && initializedFlag.load())
                fade.Apply(*pending);
        }
        else if (!play && fade.IsFadeOut())
            fade.FadeOut();
        playFlag = play;
    }
    // Full only when the reports' thread has not run for long: that notice is dropped, the state stands.
    playReports.push(play ? 1 : 0);
    reportThread.wake();
    thread.wake();
}

// The last report always tells the flag as it stands: one set without a report (by the mixer's preparation
// or start of the stream) or a report dropped from a full relay is told here.
void AudioStream2Impl::deliverPlayReports()
{
    int64_t play = 0;
    while (playReports.pop(play))
    {
        // Kept up to date with each delivered notice, so that the comparison below adds one only
        // when the flag really differs.
        lastPlayReport = play != 0;
        listeners.queue(&IAudioStream2::Listener::OnPlay, static_cast<IAudioStream2*>(this), lastPlayReport);
    }
    const bool flag = playFlag.load();
    if (flag == lastPlayReport)
        return;
    lastPlayReport = flag;
    listeners.queue(&IAudioStream2::Listener::OnPlay, static_cast<IAudioStream2*>(this), flag);
}

void AudioStream2Impl::FadeInImpl(float seconds)
{
    fade.FadeIn(seconds * deviceRate.load());
}

void AudioStream2Impl::FadeOutImpl(float seconds)
{
    fade.FadeOut(seconds * deviceRate.load());
}

void AudioStream2Impl::StopImpl()
{
    // A fade-out without a length; checkEnd finds it finished on the next non-empty block and ends
    // the stream.
    fade.FadeOut();
}

void AudioStream2Impl::stopThread()
{
    thread.stop(true);
}

// The stream being left fades out, or stops at once if nothing follows. The stream being entered
// does nothing here, and a stream that is neither of the two stops.
void AudioStream2Impl::OnCrossfade(AudioStream2* from, AudioStream2* to, float seconds)
{
    if (from == this)
    {
        if (to != nullptr)
            FadeOutImpl(seconds);
        else
            StopImpl();
    }
    else if (to != this)
        StopImpl();
}

void AudioStream2Impl::reportPlayPos(int64_t frame)
{
    // Stored even if the ring is full and the push is dropped, so the next attempt comes one
    // interval later and not with the next buffer.
    lastReportedPos = frame;
    positions.push(frame);
    reportThread.wake();
}

bool AudioStream2Impl::readPendingBlock()
{
    try
    {
        resampler->Read(*pending);
        return true;
    }
    catch (...)
    {
        // Traced by the stream's thread: the audio I/O thread does no tracing.
        conversionFailure = std::current_exception();
        // Set after the exception is stored, because traceConversionFailure reads it as soon as it
        // sees this flag.
        conversionFailed = true;
        failed = true;
        // Drops whatever the failed read left in the block, so that no partial block is played.
        pending->Reset();
        thread.wake();
        return false;
    }
}

// To be called once after each read in FillBufferImpl, since it applies the fade to the whole new
// block; a second call would fade it twice. With an end input of 8000, a block ending at 7999 goes
// on and one ending at 8000 ends the stream. The block itself is still played, as endOfStream only
// prevents further reads.
void AudioStream2Impl::checkEnd(int64_t endInput)
{
    bool fadedOut = false;
    if (!pending->Empty())
    {
        fade.Apply(*pending);
        fadedOut = fade.IsFadeOut() && fade.IsFinished();
    }
    const bool inputEnded = endInput != -1 && pending->InputEnd() >= endInput;
    if (fadedOut || inputEnded)
    {
        reportPlayPos(decodeAhead->CurrentFrame());
        endOfStream = true;
    }
}

// Copies or mixes the front of the pending block. When mixing, further device channels are left as
// they are, because other streams may already have written there.
void AudioStream2Impl::copyPending(juce::AudioBuffer<float>& buffer, bool overwrite, int position, int count)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        if (channel >= streamChannels)
        {
            // The stream has two channels; further device channels stay silent.
            if (overwrite)
                buffer.clear(channel, position, count);
        }
        else if (overwrite)
            buffer.copyFrom(channel, position, pending->Channel(channel), count);
        else
            buffer.addFrom(channel, position, pending->Channel(channel), count);
    }
}

// Works on the tail of the buffer: of 512 samples with 128 frames asked for, writing starts at
// 384. With 512 asked for and 200 pending, those go to 0, then a new block is read and 312 of its
// frames go to 200. If no more comes, 200 is returned and the rest is cleared when overwriting.
int AudioStream2Impl::FillBufferImpl(juce::AudioBuffer<float>& buffer, bool overwrite, int frames)
{
    const int length = buffer.getNumSamples();
    frames = std::clamp(frames, 0, length);
    if (silent)
    {
        if (overwrite)
            clearFrames(buffer, length - frames, frames);
        return length - frames;
    }
    const bool initialized = initializedFlag.load();
    const bool play = playFlag.load();
    const int64_t endInput = endInputFlag.load();
    if (failed.load())
        endOfStream = true;
    // Until then the stream's thread sizes the pending block: it is not touched here. The thread is woken as
    // a read would wake it, so that it looks for the first frames of a file still being written.
    if (!initialized)
    {
        thread.wake();
        if (overwrite)
            clearFrames(buffer, length - frames, frames);
        return length - frames;
    }
    if (play)
    {
        const int64_t current = decodeAhead->CurrentFrame();
        // The absolute difference also catches a jump back: with an interval of 12000 and a last
        // report at 50000, frame 38000 is reported.
        if (std::llabs(current - lastReportedPos.load()) >= playPosIntervalFrames.load())
            reportPlayPos(current);
    }
    int left = frames;
    for (;;)
    {
        // A pause only stops the reading of new blocks; what the pending block still holds is
        // played out.
        if (play && pending->Empty() && !endOfStream.load())
        {
            if (readPendingBlock())
                checkEnd(endInput);
            else
                endOfStream = true;
        }
        const int n = std::min(pending->Fill(), left);
        // Nothing is left to copy: paused, ended, or a read that delivered no frames. Leaving here
        // keeps the audio thread from spinning until data arrives.
        if (n == 0)
            break;
        copyPending(buffer, overwrite, length - left, n);
        pending->Advance(n);
        left -= n;
        if (left == 0 || endOfStream.load())
            break;
    }
    if (overwrite)
        clearFrames(buffer, length - left, left);
    return length - left;
}

// Positions count from the stream-in offset: an offset of 1000 and an input end of 4000 make 5000.
// A target of 5000 is then met without a read, while 4500 already lies behind and gives false.
// Otherwise blocks are read until the target is reached or passed, or until a pause, the end or a
// lack of data stops it.
bool AudioStream2Impl::SetInputPos(int64_t streamInput)
{
    if (silent || !initializedFlag.load())
        return false;
    int64_t position = streamInOffset + decodeAhead->CurrentInputEnd();
    while (position < streamInput && !endOfStream.load() && !failed.load())
    {
        const int64_t endInput = endInputFlag.load();
        if (!initializedFlag.load() || !playFlag.load())
            break;
        if (!readPendingBlock())
        {
            endOfStream = true;
            break;
        }
        // Only marks the end; unlike checkEnd it applies no fade and reports no position.
        if (endInput != -1 && pending->InputEnd() >= endInput)
            endOfStream = true;
        if (pending->InputEnd() == -1)
            break;
        position = streamInOffset + decodeAhead->CurrentInputEnd();
        if (pending->Empty())
            break;
    }
    return position == streamInput;
}

// Keeps at most the last frames of the block: with 1000 filled and 300 wanted it skips 700, with
// 200 filled it skips nothing.
void AudioStream2Impl::SkipToBufferFill(int frames)
{
    if (pending != nullptr && initializedFlag.load())
        pending->Advance(std::max(pending->Fill() - frames, 0));
}

void AudioStream2Impl::SetMinimumGainFactor(float factor)
{
    if (decodeAhead != nullptr)
        decodeAhead->SetMinimumGainFactor(factor);
}

float AudioStream2Impl::GetMinimumGainFactor()
{
    // A silent stream has no decode-ahead stage and answers with a factor of 1, while the position
    // and rate getters below answer 0.
    return decodeAhead != nullptr ? decodeAhead->GetMinimumGainFactor() : 1.0f;
}

int64_t AudioStream2Impl::CurrentFrame()
{
    return decodeAhead != nullptr ? decodeAhead->CurrentFrame() : 0;
}

int64_t AudioStream2Impl::SampleRate()
{
    return decodeAhead != nullptr ? decodeAhead->SampleRate() : 0;
}

int64_t AudioStream2Impl::CurrentInputStart()
{
    return decodeAhead != nullptr ? decodeAhead->CurrentInputStart() : 0;
}

int64_t AudioStream2Impl::CurrentInputEnd()
{
    return decodeAhead != nullptr ? decodeAhead->CurrentInputEnd() : 0;
}

int AudioStream2Impl::CurrentBufferFill()
{
    // Before initialization the stream's thread may be resizing the block, so its fill is not
    // read.
    return pending != nullptr && initializedFlag.load() ? pending->Fill() : 0;
}

void AudioStream2Impl::onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> changed, int64_t primeOffset,
                                                int64_t inOffset, int64_t, long)
{
    // Priming may throw; going through onStreamThread marks the stream as failed, so that it ends
    // instead of staying without data.
    if (isOwnMedia(changed))
        onStreamThread([&] { decodeAhead->doPrimeDecoder(primeOffset, inOffset); });
}

void AudioStream2Impl::onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> changed, int64_t, int64_t,
                                              int64_t, bool writingHasFinished)
{
    // Changes of the end while the file is still being written are ignored, as the end input is
    // fixed only once the size is final.
    if (!isOwnMedia(changed) || !writingHasFinished)
        return;
    int64_t end = media->getFileSize();
    // A negative size means the media does not know it, so the file itself is asked.
    if (end < 0)
        end = media->getFile().getSize();
    decodeAhead->doWritingHasFinished(end);
    setEndInput(end);
    AudioOutScanner2* scanner = nullptr;
    {
        SharedData<State>::ReadAccess current(state);
        // Copied out so that the scan is requested without holding the state lock.
        scanner = current->scanner;
    }
    if (scanner != nullptr)
        scanner->Scan(media, AudioOutScanner2::defaultPriority);
}

// Takes the scan's results: the seek index goes to the decoder, the sample range and length into
// the state, where addListener finds them for later listeners. Listeners already there are told
// through local copies, after the lock is released.
void AudioStream2Impl::OnAudioPropertiesChanged(ReferenceCountedObjectPtr<ITrackMedia> scanned,
                                                ReferenceCountedObjectPtr<IFrameIndex> frameIndex)
{
    if (!isOwnMedia(scanned))
        return;
    onStreamThread([&] { decodeAhead->doSetSeekIndex(frameIndex); });
    int64_t inSample = 0;
    int64_t outSample = -1;
    int64_t lengthInFrames = -1;
    int64_t sampleRate = 0;
    // From the decoding source, not from the blocks decoded ahead: the scan may well end before the
    // first of them.
    const long detected = decodeAhead->DetectedSampleRate();
    {
        SharedData<State>::WriteAccess current(state);
        current->inSample = inSample = media->getInSample();
        current->outSample = outSample = media->getOutSample();
        current->lengthInFrames = lengthInFrames = media->getLengthInFrames();
        // A decoder that has not detected a rate yet leaves the known one in place.
        if (detected > 0)
            current->sampleRate = detected;
        sampleRate = current->sampleRate;
    }
    listeners.queue(&IAudioStream2::Listener::OnPrepared, static_cast<IAudioStream2*>(this), inSample, outSample,
                    lengthInFrames, static_cast<long>(sampleRate));
}

void AudioStream2Impl::OnAudioEnvelopesChanged(ReferenceCountedObjectPtr<ITrackMedia> scanned,
                                               ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes)
{
    if (!isOwnMedia(scanned))
        return;
    {
        SharedData<State>::WriteAccess current(state);
        // Stored as well as sent, so that a listener added later still gets the envelopes from
        // addListener.
        current->envelopes = envelopes;
    }
    listeners.queue(&IAudioStream2::Listener::OnEnvelopesPrepared, static_cast<IAudioStream2*>(this), envelopes);
}

} // namespace oc
