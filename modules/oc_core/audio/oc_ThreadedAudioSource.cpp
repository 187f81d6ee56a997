#include "oc_core/audio/oc_ThreadedAudioSource.h"

#include "oc_basics/threads/oc_ThreadRules.h"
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
    currentFactor = adjustment->getMinimumFactor();
    appliedFactor = currentFactor.load();
    for (OrvaAudioBlock*& block : blocks)
    {
        block = pool.acquireBuffer(audioBlockChannels, audioBlockFrames);
        freeBlocks.push_back(block);
    }
}

ThreadedAudioSource::~ThreadedAudioSource()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    while (!freeBlocks.empty())
        freeBlocks.pop_front();
    while (!decodedBlocks.empty())
        decodedBlocks.pop_front();
    for (OrvaAudioBlock* block : blocks)
        pool.releaseBuffer(block);
}

size_t ThreadedAudioSource::indexOf(const OrvaAudioBlock& block) const
{
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] == &block)
            return i;
    return blocks.size();
}

// Under the list lock: the blocks the audio I/O thread has finished with become free again.
void ThreadedAudioSource::reclaimReturned()
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    returnedFifo.prepareToRead(returnedFifo.getNumReady(), start1, size1, start2, size2);
    for (int i = 0; i < size1 + size2; ++i)
    {
        OrvaAudioBlock* block = returned[static_cast<size_t>(i < size1 ? start1 + i : start2 + i - size1)];
        if (block->isLinked())
            decodedBlocks.remove(block);
        freeBlocks.push_back(block);
    }
    returnedFifo.finishedRead(size1 + size2);
}

OrvaAudioBlock* ThreadedAudioSource::firstFree()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    reclaimReturned();
    // Decoding only when the block has a place in the ring: a decoded block must not be lost.
    return freeBlocks.empty() || !ring.hasRoom() ? nullptr : freeBlocks.front();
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
            bool changed = false;
            if (adjustment->getPreamp() != preampDb.load())
            {
                adjustment->setPreamp(preampDb.load());
                changed = true;
            }
            if (adjustment->getBypass() != !dynamic.load())
            {
                adjustment->setBypass(!dynamic.load());
                changed = true;
            }
            // The factor first: Read that sees the change then takes the new factor.
            currentFactor = adjustment->getMinimumFactor();
            if (changed)
                adjustmentChanged = true;
            queueDecoded(*block);
            retireOneKeptOver(generation.load());
            reclaimReturned();
            block = freeBlocks.empty() || !ring.hasRoom() ? nullptr : freeBlocks.front();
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
            reclaimReturned();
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

bool ThreadedAudioSource::queueDecoded(OrvaAudioBlock& block)
{
    const int64_t position = ring.push(&block);
    if (position < 0)
        return false;
    ringPositions[indexOf(block)] = position;
    freeBlocks.remove(&block);
    decodedBlocks.push_back(&block);
    return true;
}

// Under the list lock: false when the audio I/O thread has taken the block already.
bool ThreadedAudioSource::withdrawDecoded(OrvaAudioBlock& block)
{
    if (!ring.withdraw(ringPositions[indexOf(block)]))
        return false;
    decodedBlocks.remove(&block);
    freeBlocks.push_back(&block);
    return true;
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
            withdrawDecoded(*it);
            return;
        }
    }
}

float ThreadedAudioSource::takeAppliedFactor()
{
    const float current = currentFactor.load();
    float applied = appliedFactor.load();
    if (adjustmentChanged.exchange(false))
        applied = currentFactor.load();
    else if (current < applied)
        applied = current;
    appliedFactor = applied;
    return applied;
}

// Audio I/O thread: only it writes the FIFO, which has room for every block.
void ThreadedAudioSource::handBack(OrvaAudioBlock* block)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    returnedFifo.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return;
    returned[static_cast<size_t>(size1 > 0 ? start1 : start2)] = block;
    returnedFifo.finishedWrite(1);
}

void ThreadedAudioSource::Read(OrvaAudioBlock& block)
{
    block.Reset();
    OrvaAudioBlock* decoded = ring.take();
    const float factor = takeAppliedFactor();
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
        handBack(decoded);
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
    if (!immediate)
        OC_ASSERT_ON_QUEUE(*thread);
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
    reclaimReturned();
    // The audio I/O thread takes blocks in order: once one is taken, so are those before it.
    while (decodedBlocks.size() > keep && withdrawDecoded(*decodedBlocks.back()))
    {
    }
    generation.fetch_add(1);
}

void ThreadedAudioSource::doPrimeDecoderInit()
{
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    source->PrimeDecoder();
}

void ThreadedAudioSource::doPrimeDecoder(int64_t primeOffset, int64_t inOffset)
{
    OC_ASSERT_ON_QUEUE(*thread);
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

int ThreadedAudioSource::DetectedChannels()
{
    std::lock_guard<RecursiveMutex> guard(decoderLock);
    return source->SampleRate() > 0 ? source->NumberOfChannels() : 0;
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
    dynamic = dynamicGain;
    preampDb = preamp;
}

void ThreadedAudioSource::SetMinimumGainFactor(float factor)
{
    appliedFactor = factor;
}

float ThreadedAudioSource::GetMinimumGainFactor()
{
    return appliedFactor.load();
}

size_t ThreadedAudioSource::DecodedCount()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    reclaimReturned();
    return decodedBlocks.size();
}

size_t ThreadedAudioSource::FreeCount()
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    reclaimReturned();
    return freeBlocks.size();
}

} // namespace oc
