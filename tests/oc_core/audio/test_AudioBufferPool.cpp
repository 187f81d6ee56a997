/*
 * Checks the audio block, sample memory with a read position and details of its origin, and the
 * pool that lends such blocks out. acquireBuffer reshapes a free block or makes a new one, and the
 * caller holds it, perhaps linked into a list, until releaseBuffer. The tests hand back what they
 * acquire, since the pool deletes just the blocks lying free in it.
 */
#include "oc_core/audio/oc_AudioBufferPool.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(OrvaAudioBlock, NewBlockIsResetAndAdvanceMovesTheReadPosition)
{
    OrvaAudioBlock block(2, 1184);
    EXPECT_EQ(block.Capacity(), 1184);
    EXPECT_EQ(block.NumberOfChannels(), 2);
    // Allocation counts samples over both channels, 2 * 1184 = 2368, whereas capacity counts
    // frames per channel.
    EXPECT_EQ(block.getNumSamplesAllocated(), 2368);
    EXPECT_EQ(block.Fill(), 0);
    EXPECT_TRUE(block.Empty());
    // Unset input positions are -1 because 0 is a real one, the start of the input.
    EXPECT_EQ(block.InputStart(), -1);
    EXPECT_EQ(block.InputEnd(), -1);
    EXPECT_EQ(block.Tag(), 0);

    // Starts at frame 5000 with 1000 frames filled, so advancing by 300 must give frame 5300 with
    // 700 left and move both channel pointers by 300.
    block.Update(5000, 1000, 10, 900, 44100, 16, 7);
    float* const start0 = block.Channel(0);
    float* const start1 = block.Channel(1);
    block.Advance(300);
    EXPECT_EQ(block.CurrentFrame(), 5300);
    EXPECT_EQ(block.Fill(), 700);
    EXPECT_EQ(block.Channel(0), start0 + 300);
    EXPECT_EQ(block.Channel(1), start1 + 300);
    EXPECT_EQ(block.Channels()[1], block.Channel(1));
    EXPECT_EQ(block.Capacity(), 1184);

    block.Reset();
    EXPECT_EQ(block.CurrentFrame(), 0);
    // Reset must also rewind the channel pointers; otherwise a reused block would lose the frames
    // its last user had advanced over.
    EXPECT_EQ(block.Channel(0), start0);
    EXPECT_EQ(block.SampleRate(), 0);
    EXPECT_EQ(block.BitsPerSample(), 0);
}

TEST(OrvaAudioBlock, ResizeKeepsTheLargestAllocationAndResets)
{
    OrvaAudioBlock block(2, 1184);
    block.Update(100, 50, 1, 2, 48000, 32, 3);
    block.Resize(1, 500);
    EXPECT_EQ(block.NumberOfChannels(), 1);
    EXPECT_EQ(block.Capacity(), 500);
    // Shrinking to 1 * 500 keeps the 2368 samples, so growing back within that size needs no new
    // memory.
    EXPECT_EQ(block.getNumSamplesAllocated(), 2368);
    EXPECT_EQ(block.Fill(), 0);
    EXPECT_EQ(block.StartFrame(), 0);

    // 2 * 4000 = 8000 samples exceed the 2368 held, so this time the memory has to grow.
    block.resize(2, 4000);
    EXPECT_EQ(block.Capacity(), 4000);
    EXPECT_EQ(block.getNumSamplesAllocated(), 8000);
    // Every channel is writable over the whole new capacity.
    block.Channel(1)[3999] = 0.5f;
    EXPECT_EQ(block.Channel(1)[3999], 0.5f);
}

TEST(AudioBufferPool, EmptyPoolMakesANewBlock)
{
    OrvaAudioBlockPool pool;
    OrvaAudioBlock* block = pool.acquireBuffer(audioBlockChannels, audioBlockFrames);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Capacity(), 1184);
    EXPECT_EQ(block->NumberOfChannels(), 2);
    EXPECT_EQ(block->Fill(), 0);
    EXPECT_EQ(block->InputStart(), -1);
    EXPECT_EQ(block->Tag(), 0);
    pool.releaseBuffer(block);
}

TEST(AudioBufferPool, AGivenBackBlockComesBackReset)
{
    OrvaAudioBlockPool pool;
    OrvaAudioBlock* block = pool.acquireBuffer(2, 1184);
    block->Update(1234, 600, 100, 200, 44100, 16, 9);
    block->Advance(100);
    pool.releaseBuffer(block);

    OrvaAudioBlock* again = pool.acquireBuffer(2, 1184);
    // The same pointer proves reuse, which gives the checks below their meaning: the old values
    // were really there to be cleared.
    EXPECT_EQ(again, block);
    EXPECT_EQ(again->Fill(), 0);
    EXPECT_EQ(again->Tag(), 0);
    EXPECT_EQ(again->InputStart(), -1);
    EXPECT_EQ(again->CurrentFrame(), 0);
    EXPECT_EQ(pool.getNumFree(), 0u);
    pool.releaseBuffer(again);
}

TEST(AudioBufferPool, ChoosesAmongFreeBlocksInTheirOrder)
{
    struct Case
    {
        bool smallerFirst;
        int expectedChosenAllocation;
    };
    // Blocks of 2000 and 4000 allocated samples, need 2 x 1184 = 2368.
    for (const Case& c : { Case { true, 2000 }, Case { false, 4000 } })
    {
        SCOPED_TRACE(c.smallerFirst ? "2000, 4000" : "4000, 2000");
        OrvaAudioBlockPool pool;
        // Made with new and never acquired: the pool takes over blocks from outside as well, and
        // they must be heap objects because it deletes them.
        auto* small = new OrvaAudioBlock(1, 2000);
        auto* large = new OrvaAudioBlock(2, 2000);
        pool.releaseBuffer(c.smallerFirst ? small : large);
        pool.releaseBuffer(c.smallerFirst ? large : small);

        OrvaAudioBlock* chosen = pool.acquireBuffer(2, 1184);
        // In both orders the block released first is expected, even when it is too small.
        EXPECT_EQ(chosen, c.expectedChosenAllocation == 2000 ? small : large);
        // The small block grows from 2000 to the 2368 samples needed, while the large one keeps
        // its 4000.
        EXPECT_EQ(chosen->getNumSamplesAllocated(), std::max(c.expectedChosenAllocation, 2368));
        EXPECT_EQ(chosen->Capacity(), 1184);
        EXPECT_EQ(chosen->NumberOfChannels(), 2);
        EXPECT_EQ(pool.getNumFree(), 1u);
        pool.releaseBuffer(chosen);
    }
}

TEST(AudioBufferPool, SteadyStateReusesTheSampleMemory)
{
    OrvaAudioBlockPool pool;
    OrvaAudioBlock* block = pool.acquireBuffer(2, 1184);
    const float* left = block->Channel(0);
    const float* right = block->Channel(1);
    for (int round = 0; round < 3; ++round)
    {
        pool.releaseBuffer(block);
        block = pool.acquireBuffer(2, 1184);
        // Unchanged addresses over several rounds show that a request of the same size does not
        // reallocate the samples.
        EXPECT_EQ(block->Channel(0), left);
        EXPECT_EQ(block->Channel(1), right);
    }
    pool.releaseBuffer(block);
}

TEST(OrvaAudioBlock, BlocksChainIntoTheDecodeAheadLists)
{
    OrvaAudioBlockPool pool;
    List<OrvaAudioBlock> freeBlocks;
    List<OrvaAudioBlock> decoded;
    for (int i = 0; i < 3; ++i)
        freeBlocks.push_back(pool.acquireBuffer(2, 1184));
    OrvaAudioBlock* first = freeBlocks.pop_front();
    first->Update(0, 1184, 0, 417, 44100, 32, 1);
    decoded.push_back(first);
    EXPECT_EQ(decoded.front(), first);
    EXPECT_EQ(freeBlocks.size(), 2u);
    // Resetting a block leaves its links alone.
    first->Reset();
    EXPECT_TRUE(first->isLinked());
    // The links sit in the block itself, so it can be in one list at a time and must leave this
    // one before it joins the other.
    decoded.remove(first);
    freeBlocks.push_back(first);
    // Empties the list before it and the pool go out of scope, so that no block is left without an
    // owner.
    while (!freeBlocks.empty())
        pool.releaseBuffer(freeBlocks.pop_front());
    EXPECT_EQ(pool.getNumFree(), 3u);
}

TEST(AudioBufferPool, ReleasingNothingLeavesThePoolUnchanged)
{
    OrvaAudioBlockPool pool;
    pool.releaseBuffer(nullptr);
    // A null block must not be stored as a free entry, or a later acquire could hand it out.
    EXPECT_EQ(pool.getNumFree(), 0u);
}

TEST(BufferPoolHolder, OwnsThePoolThatUsersShare)
{
    ReferenceCountedObjectPtr<BufferPoolHolder> holder(new BufferPoolHolder());
    OrvaAudioBlock* block = holder->getPool().acquireBuffer(2, 1184);
    // The block goes back while the holder still keeps the pool alive; after the holder is dropped
    // there would be no pool to take it.
    holder->getPool().releaseBuffer(block);
    EXPECT_EQ(holder->getPool().getNumFree(), 1u);
    // Dropping the last holder deletes the pool and its free blocks (checked by the leak sanitizer).
    holder = nullptr;
}

} // namespace oc
