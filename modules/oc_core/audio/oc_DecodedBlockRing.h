#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace oc
{

class OrvaAudioBlock;

// Decoded blocks on their way from the decoding side to the audio I/O thread, without a lock. One producer
// at a time (the decoding side serialises its callers) appends blocks and may withdraw any entry the
// consumer has not taken yet; one consumer takes them in order, passing over withdrawn ones.
class DecodedBlockRing
{
public:
    static constexpr uint64_t capacity = 256;

    // Producer: whether a push would succeed. Withdrawals only make room, so it stays true until the push.
    bool hasRoom();
    // Producer: the entry's position, or -1 when the ring is full (the block stays the producer's).
    int64_t push(OrvaAudioBlock* block);
    // Producer: true when the entry was withdrawn before the consumer took it; the block is the
    // producer's again.
    bool withdraw(int64_t position);
    // Consumer: the next block that was not withdrawn, or null.
    OrvaAudioBlock* take();

private:
    enum Kind : uint64_t
    {
        ready = 1,
        taken = 2,
        withdrawn = 3
    };

    struct Slot
    {
        // The position the slot holds, shifted left by two, with its kind in the low bits.
        std::atomic<uint64_t> state { 0 };
        std::atomic<OrvaAudioBlock*> block { nullptr };
    };

    static uint64_t stateOf(uint64_t position, Kind kind) { return position << 2 | kind; }
    Slot& slotAt(uint64_t position) { return slots[position % capacity]; }
    // Moves the read position over withdrawn entries; either side may.
    void passWithdrawn();

    std::array<Slot, capacity> slots {};
    std::atomic<uint64_t> readPosition { 0 };
    std::atomic<uint64_t> writePosition { 0 };
};

} // namespace oc
