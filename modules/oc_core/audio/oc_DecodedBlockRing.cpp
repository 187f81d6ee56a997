/*
 * Hands block pointers from a producer to a consumer through an array of slots, addressed by
 * positions that count up and are taken modulo the capacity. Each slot's state word holds its
 * position as well as its kind, so a stale position cannot match a reused slot: position 0 is
 * ready as 1, position 256 in the same slot as 1025.
 */
#include "oc_core/audio/oc_DecodedBlockRing.h"

namespace oc
{

void DecodedBlockRing::passWithdrawn()
{
    for (;;)
    {
        uint64_t position = readPosition.load();
        if (position == writePosition.load() || slotAt(position).state.load() != stateOf(position, withdrawn))
            return;
        readPosition.compare_exchange_strong(position, position + 1);
    }
}

bool DecodedBlockRing::hasRoom()
{
    if (writePosition.load() - readPosition.load() < capacity)
        return true;
    passWithdrawn();
    return writePosition.load() - readPosition.load() < capacity;
}

int64_t DecodedBlockRing::push(OrvaAudioBlock* block)
{
    if (!hasRoom())
        return -1;
    const uint64_t position = writePosition.load();
    Slot& slot = slotAt(position);
    // The write position moves last: a consumer that sees the new position also finds the block
    // and its ready state in place.
    slot.block.store(block);
    slot.state.store(stateOf(position, ready));
    writePosition.store(position + 1);
    return static_cast<int64_t>(position);
}

bool DecodedBlockRing::withdraw(int64_t position)
{
    const auto at = static_cast<uint64_t>(position);
    uint64_t expected = stateOf(at, ready);
    // This exchange and the one in take() compete for the same ready state, so a block goes to
    // exactly one side.
    if (!slotAt(at).state.compare_exchange_strong(expected, stateOf(at, withdrawn)))
        return false;
    passWithdrawn();
    return true;
}

OrvaAudioBlock* DecodedBlockRing::take()
{
    for (;;)
    {
        uint64_t position = readPosition.load();
        if (position == writePosition.load())
            return nullptr;
        Slot& slot = slotAt(position);
        uint64_t state = slot.state.load();
        if (state == stateOf(position, withdrawn))
        {
            readPosition.compare_exchange_strong(position, position + 1);
            continue;
        }
        if (state != stateOf(position, ready))
            continue; // withdrawn and passed meanwhile: the read position has moved on
        OrvaAudioBlock* block = slot.block.load();
        if (!slot.state.compare_exchange_strong(state, stateOf(position, taken)))
            continue; // withdrawn just now
        // Only the consumer moves over a taken entry.
        readPosition.store(position + 1);
        return block;
    }
}

} // namespace oc
