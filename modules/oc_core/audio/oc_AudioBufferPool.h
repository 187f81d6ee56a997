#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <mutex>
#include <vector>

namespace oc
{

// Recycles blocks so that decoding does not allocate sample memory per block. Blocks that are taken
// belong to their user until released; the pool deletes only the free ones, so every user gives its
// blocks back before the pool goes.
template <typename Block> class AudioBufferPoolTemplate
{
public:
    AudioBufferPoolTemplate() = default;
    AudioBufferPoolTemplate(const AudioBufferPoolTemplate&) = delete;
    AudioBufferPoolTemplate& operator=(const AudioBufferPoolTemplate&) = delete;

    ~AudioBufferPoolTemplate()
    {
        for (Block* block : free)
            delete block;
    }

    // A block of exactly channels x frames, reset. Never runs dry: makes a new block when none is free.
    Block* acquireBuffer(int channels, int frames)
    {
        Block* chosen = takeBestFit(channels * frames);
        if (chosen == nullptr)
            return new Block(channels, frames);
        chosen->resize(channels, frames);
        return chosen;
    }

    void releaseBuffer(Block* block)
    {
        if (block == nullptr)
            return;
        std::lock_guard<RecursiveMutex> guard(lock);
        free.push_back(block);
    }

    size_t getNumFree() const
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        return free.size();
    }

private:
    // The choice prefers the largest block still below the need, else the smallest one that suffices,
    // judged against the choice so far (starting with the first free block).
    Block* takeBestFit(int need)
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        if (free.empty())
            return nullptr;
        size_t choice = 0;
        for (size_t i = 1; i < free.size(); ++i)
        {
            const int size = free[i]->getNumSamplesAllocated();
            const int chosenSize = free[choice]->getNumSamplesAllocated();
            if ((size < need && size > chosenSize) || (size >= need && size < chosenSize))
                choice = i;
        }
        Block* chosen = free[choice];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(choice));
        return chosen;
    }

    mutable RecursiveMutex lock;
    std::vector<Block*> free;
};

using OrvaAudioBlockPool = AudioBufferPoolTemplate<OrvaAudioBlock>;

// The one shared block pool, handed around by reference count; the pool dies with its holder.
class BufferPoolHolder : public ReferenceCountedObject
{
public:
    OrvaAudioBlockPool& getPool() { return pool; }

private:
    OrvaAudioBlockPool pool;
};

// The size in which every block of the playback chain is taken.
constexpr int audioBlockChannels = 2;
constexpr int audioBlockFrames = 1184;

} // namespace oc
