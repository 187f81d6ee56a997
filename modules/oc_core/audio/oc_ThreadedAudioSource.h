#pragma once

#include "oc_basics/containers/oc_AbstractFifo.h"
#include "oc_basics/containers/oc_IntrusiveList.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_DecodedBlockRing.h"
#include "oc_core/audio/oc_IDynamicVolumeAdjustement.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_core/audio/oc_IGaplessDecoder.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace oc
{

class DecodingAudioSource;
class ThreadWithCallQueue;

// Decodes ahead on the stream's thread into a queue of pooled blocks, so that the audio I/O thread only
// takes blocks that are ready, and applies the dynamic replay gain as blocks leave the queue.
// Locks: the decoder lock guards every call into the decoding source, the list lock the decoding side's
// lists; when both are needed the decoder lock is taken first. Read takes no lock: decoded blocks reach it
// through a ring the decoding side can still withdraw them from (a seek), and go back through a FIFO.
class ThreadedAudioSource : public IGaplessDecoder
{
public:
    static constexpr int blockCount = 40;
    // Blocks of the old position that a queued seek keeps playing while the new one is decoded.
    static constexpr size_t blocksKeptBySeek = 6;

    ThreadedAudioSource(DecodingAudioSource* source, ThreadWithCallQueue* thread, OrvaAudioBlockPool& pool,
                        bool dynamic, float preampDb);
    ~ThreadedAudioSource();
    ThreadedAudioSource(const ThreadedAudioSource&) = delete;
    ThreadedAudioSource& operator=(const ThreadedAudioSource&) = delete;

    // The stream thread's idle work: true asks to be called again at once.
    bool doRefillBlocks();

    // Audio I/O thread: the next decoded block, or an empty one that keeps the last positions.
    void Read(OrvaAudioBlock& block) override;
    // Seeks on the stream's thread (at once when called there), keeping a few decoded blocks.
    int64_t Seek(int64_t frame) override;
    // Immediate: seeks on the caller's thread and drops every decoded block.
    int64_t Seek(int64_t frame, bool immediate);
    void doSeek(int64_t frame, bool immediate);

    void doPrimeDecoderInit();
    // Only until the first block has been handed out; blocks decoded from the old offsets are dropped.
    void doPrimeDecoder(int64_t primeOffset, int64_t inOffset);
    void PrimeDecoder(int64_t primeOffset, int64_t inOffset);
    void doSetSeekIndex(ReferenceCountedObjectPtr<IFrameIndex> index);
    // The decoding source's rate once its decoder has detected the format (known from priming on, before
    // any block is decoded), else 0. Takes the decoder lock: not for the audio I/O thread.
    long DetectedSampleRate();
    // The decoder's channel count once it has detected the format, else 0; as DetectedSampleRate.
    int DetectedChannels();
    void doWritingHasFinished(int64_t endInput);
    void doWrite(int64_t);

    void updateReplayGain(bool dynamic, float preampDb);
    void SetMinimumGainFactor(float factor);
    float GetMinimumGainFactor();

    int64_t CurrentFrame() override { return readFrame.load(); }
    int64_t CurrentInputStart() override { return readInputStart.load(); }
    int64_t CurrentInputEnd() override { return readInputEnd.load(); }
    int32_t NumberOfChannels() override { return decodeChannels.load(); }
    long SampleRate() override { return decodeSampleRate.load(); }
    uint16_t BitsPerSample() override { return static_cast<uint16_t>(decodeBits.load()); }

    bool Started() const { return started.load(); }
    int64_t EndInput() const { return endInput.load(); }
    // For tests and diagnostics.
    size_t DecodedCount();
    size_t FreeCount();
    int64_t Generation() const { return generation.load(); }

private:
    using BlockList = List<OrvaAudioBlock>;

    OrvaAudioBlock* firstFree();
    bool handleEmptyBlock(OrvaAudioBlock& block, int64_t tag);
    void takeDecodedFormat(OrvaAudioBlock& block);
    // Under the list lock: false when the ring had no room (the block stays free).
    bool queueDecoded(OrvaAudioBlock& block);
    bool withdrawDecoded(OrvaAudioBlock& block);
    void reclaimReturned();
    void retireOneKeptOver(int64_t currentGeneration);
    void dropDecodedAndAdvanceGeneration(size_t keep);
    void dropEverythingDecoded();
    float takeAppliedFactor();
    void handBack(OrvaAudioBlock* block);
    size_t indexOf(const OrvaAudioBlock& block) const;

    DecodingAudioSource* source;
    ThreadWithCallQueue* thread;
    OrvaAudioBlockPool& pool;
    ReferenceCountedObjectPtr<IDynamicVolumeAdjustement> adjustment;

    mutable RecursiveMutex listLock;
    RecursiveMutex decoderLock;
    std::array<OrvaAudioBlock*, blockCount> blocks {};
    // Under the list lock: blocks to decode into, and blocks in the ring (taken ones too, until they are
    // handed back), each with its ring position.
    BlockList freeBlocks;
    BlockList decodedBlocks;
    std::array<int64_t, blockCount> ringPositions {};
    DecodedBlockRing ring;
    // Blocks the audio I/O thread has finished with; it writes, the decoding side reads.
    AbstractFifo returnedFifo { blockCount + 1 };
    std::array<OrvaAudioBlock*, blockCount + 1> returned {};

    std::atomic<bool> dynamic;
    std::atomic<float> preampDb;
    // The decoding side's latest factor; the factor Read applies; set when a new preamp or bypass resets it.
    std::atomic<float> currentFactor;
    std::atomic<float> appliedFactor;
    std::atomic<bool> adjustmentChanged { false };

    std::atomic<int64_t> readFrame { 0 };
    std::atomic<int64_t> readInputStart { 0 };
    std::atomic<int64_t> readInputEnd { 0 };
    std::atomic<long> readSampleRate { 44100 };
    std::atomic<int> readBits { 32 };
    std::atomic<long> decodeSampleRate { 0 };
    std::atomic<int> decodeChannels { 0 };
    std::atomic<int> decodeBits { 0 };
    std::atomic<bool> started { false };
    std::atomic<int64_t> endInput { -1 };
    std::atomic<bool> refillForced { true };
    std::atomic<int64_t> generation { 0 };
};

} // namespace oc
