#include "oc_core/audio/oc_ThreadedAudioSource.h"

#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_DecodingAudioSource.h"

#include <mutex>

namespace oc
{

ThreadedAudioSource::ThreadedAudioSource(DecodingAudioSource* decodingSource, ThreadWithCallQueue* streamThread,
                                         OrvaAudioBlockPool& blockPool, bool dynamicGain, float preamp)
    : source(decodingSource), thread(streamThread), pool(blockPool),
      adjustment(IDynamicVolumeAdjustement::create(preamp, !dynamicGain)), dynamic(dynamicGain), preampDb(preamp)
{
    currentFactor = appliedFactor = adjustment->getMinimumFactor();
    for (int i = 0; i < blockCount; ++i)
        freeBlocks.push_back(pool.acquireBuffer(audioBlockChannels, audioBlockFrames));
}

ThreadedAudioSource::~ThreadedAudioSource()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    while (!freeBlocks.empty())
        pool.releaseBuffer(freeBlocks.pop_front());
    while (!decodedBlocks.empty())
        pool.releaseBuffer(decodedBlocks.pop_front());
}

OrvaAudioBlock* ThreadedAudioSource::firstFree()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return freeBlocks.empty() ? nullptr : freeBlocks.front();
}

bool ThreadedAudioSource::doRefillBlocks()
{
    OrvaAudioBlock* block = firstFree();
    while (block != nullptr)
    {
        int64_t tag = 0;
        {
            // The tag is read with the decoder lock held, so it names the position the block came from.
            std::lock_guard<RecursiveMutex> guard(decoderLock);
            source->Read(*block);
            tag = generation.load();
            block->Tag(tag);
        }
        if (block->Empty())
            return handleEmptyBlock(*block, tag);
        refillForced = false;
        takeDecodedFormat(*block);
        adjustment->analyze(*block);
        {
            std::lock_guard<RecursiveMutex> guard(listLock);
            if (adjustment->getPreamp() != preampDb)
            {
                adjustment->setPreamp(preampDb);
                adjustmentChanged = true;
            }
            if (adjustment->getBypass() != !dynamic)
            {
                adjustment->setBypass(!dynamic);
                adjustmentChanged = true;
            }
            currentFactor = adjustment->getMinimumFactor();
            queueDecoded(*block);
            retireOneKeptOver(generation.load());
            block = freeBlocks.empty() ? nullptr : freeBlocks.front();
        }
        if (thread->interruptionPoint())
            return true;
    }
    return false;
}

// Nothing decoded: the end once the end is known, otherwise data that has not arrived yet.
bool ThreadedAudioSource::handleEmptyBlock(OrvaAudioBlock& block, int64_t tag)
{
    const int64_t end = endInput.load();
    if (end != -1)
    {
        block.Update(block.StartFrame(), 0, block.InputStart(), end, block.SampleRate(), block.BitsPerSample(), tag);
        std::lock_guard<RecursiveMutex> guard(listLock);
        // A seek since the decode makes this end belong to the old position: it would end the new one.
        if (tag == generation.load())
            queueDecoded(block);
    }
    else if (!refillForced.load())
    {
        bool dry = false;
        {
            std::lock_guard<RecursiveMutex> guard(listLock);
            dry = decodedBlocks.empty();
        }
        if (dry)
        {
            std::lock_guard<RecursiveMutex> guard(decoderLock);
            source->ForceBufferRefill();
            refillForced = true;
        }
    }
    return thread->interruptionPoint();
}

void ThreadedAudioSource::takeDecodedFormat(OrvaAudioBlock& block)
{
    if (block.SampleRate() != decodeSampleRate.load())
    {
        decodeSampleRate = block.SampleRate();
        adjustment->init(block.SampleRate());
    }
    decodeChannels = block.NumberOfChannels();
    decodeBits = block.BitsPerSample();
}

void ThreadedAudioSource::queueDecoded(OrvaAudioBlock& block)
{
    freeBlocks.remove(&block);
    decodedBlocks.push_back(&block);
}

// Each newly decoded block retires the newest block kept over from before a seek.
void ThreadedAudioSource::retireOneKeptOver(int64_t currentGeneration)
{
    if (decodedBlocks.empty() || decodedBlocks.front()->Tag() == currentGeneration)
        return;
    for (auto it = decodedBlocks.end(); it != decodedBlocks.begin();)
    {
        --it;
        if (it->Tag() != currentGeneration)
        {
            OrvaAudioBlock* old = &*it;
            decodedBlocks.remove(old);
            freeBlocks.push_back(old);
            return;
        }
    }
}

float ThreadedAudioSource::takeAppliedFactor()
{
    if (adjustmentChanged)
    {
        appliedFactor = currentFactor;
        adjustmentChanged = false;
    }
    else if (currentFactor < appliedFactor)
        appliedFactor = currentFactor;
    return appliedFactor;
}

void ThreadedAudioSource::Read(OrvaAudioBlock& block)
{
    block.Reset();
    OrvaAudioBlock* decoded = nullptr;
    float factor = 1.0f;
    {
        std::lock_guard<RecursiveMutex> guard(listLock);
        if (!decodedBlocks.empty())
            decoded = decodedBlocks.pop_front();
        factor = takeAppliedFactor();
    }
    if (decoded != nullptr)
    {
        started = true;
        if (block.NumberOfChannels() != decoded->NumberOfChannels() || block.Capacity() < decoded->Capacity())
            block.Resize(decoded->NumberOfChannels(), decoded->Capacity());
        if (!decoded->Empty())
        {
            refillForced = false;
            adjustment->apply(*decoded, block, factor);
        }
        readFrame = decoded->CurrentFrame() + decoded->Fill();
        readInputStart = decoded->InputStart();
        readInputEnd = decoded->InputEnd();
        readSampleRate = decoded->SampleRate();
        readBits = decoded->BitsPerSample();
        block.Update(decoded->CurrentFrame(), decoded->Fill(), decoded->InputStart(), decoded->InputEnd(),
                     decoded->SampleRate(), decoded->BitsPerSample(), decoded->Tag());
        std::lock_guard<RecursiveMutex> guard(listLock);
        freeBlocks.push_back(decoded);
    }
    else
        block.Update(readFrame.load(), 0, readInputStart.load(), readInputEnd.load(), readSampleRate.load(),
                     readBits.load(), 0);
    thread->wake();
}

int64_t ThreadedAudioSource::Seek(int64_t frame)
{
    thread->callp(CallQueue::makeWork([this, frame] { doSeek(frame, false); }));
    return frame;
}

int64_t ThreadedAudioSource::Seek(int64_t frame, bool immediate)
{
    if (immediate)
    {
        doSeek(frame, true);
        return frame;
    }
    return Seek(frame);
}

void ThreadedAudioSource::doSeek(int64_t frame, bool immediate)
{
    std::lock_guard<RecursiveMutex> decoderGuard(decoderLock);
    source->Seek(frame);
    if (immediate)
        dropEverythingDecoded();
    else
        dropDecodedAndAdvanceGeneration(blocksKeptBySeek);
}

// With the decoder lock held. Until the first new block arrives, empty reads carry the source's new
// position: the old one may be the end of the file, which would end the stream at once.
void ThreadedAudioSource::dropEverythingDecoded()
{
    dropDecodedAndAdvanceGeneration(0);
    readFrame = source->CurrentFrame();
    readInputStart = source->CurrentInputStart();
    readInputEnd = source->CurrentInputEnd();
}

// Under the list lock, so a refill that queues a block sees either the old list and generation or the
// new ones.
void ThreadedAudioSource::dropDecodedAndAdvanceGeneration(size_t keep)
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    while (decodedBlocks.size() > keep)
        freeBlocks.push_back(decodedBlocks.pop_back());
    generation.fetch_add(1);
}

void ThreadedAudioSource::doPrimeDecoderInit()
{
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    source->PrimeDecoder();
}

void ThreadedAudioSource::doPrimeDecoder(int64_t primeOffset, int64_t inOffset)
{
    if (started.load())
        return;
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    // The blocks decoded ahead so far start at the old in point: the track must not begin with them.
    if (source->PrimeDecoder(primeOffset, inOffset))
        dropEverythingDecoded();
}

void ThreadedAudioSource::PrimeDecoder(int64_t primeOffset, int64_t inOffset)
{
    thread->callp(CallQueue::makeWork([this, primeOffset, inOffset] { doPrimeDecoder(primeOffset, inOffset); }));
}

void ThreadedAudioSource::doSetSeekIndex(ReferenceCountedObjectPtr<IFrameIndex> index)
{
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    if (source->FormatDetected())
        source->FrameIndex(index);
}

long ThreadedAudioSource::DetectedSampleRate()
{
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    return source->SampleRate();
}

void ThreadedAudioSource::doWritingHasFinished(int64_t end)
{
    endInput = end;
    thread->wake();
}

void ThreadedAudioSource::doWrite(int64_t)
{
    thread->wake();
}

void ThreadedAudioSource::updateReplayGain(bool dynamicGain, float preamp)
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    dynamic = dynamicGain;
    preampDb = preamp;
}

void ThreadedAudioSource::SetMinimumGainFactor(float factor)
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    appliedFactor = factor;
}

float ThreadedAudioSource::GetMinimumGainFactor()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return appliedFactor;
}

size_t ThreadedAudioSource::DecodedCount() const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return decodedBlocks.size();
}

size_t ThreadedAudioSource::FreeCount() const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return freeBlocks.size();
}

} // namespace oc
