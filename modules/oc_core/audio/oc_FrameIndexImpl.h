/*
 * Holds one media file's frame table in a vector, beside the length, channel count and sample rate
 * that describe it. Callers fill it through Append or Read, then look entries up by frame or input
 * position. The inline accessors go straight to the vector without any check, so valid indexes are
 * the caller's duty.
 */
#pragma once

#include "oc_core/audio/oc_IFrameIndex.h"

#include <vector>

namespace oc
{

class FrameIndexImpl : public IFrameIndex
{
public:
    FrameIndexImpl() = default;

    bool GetFrameByFrameOffset(int64_t frameOffset, Frame& out) const override;
    bool GetFrameByInputPosition(int64_t inputPosition, Frame& out) const override;
    int64_t GetPrimeOffset(int frames, int64_t inputPosition) const override;
    bool Read(const File& file) override;
    bool Write(const File& file) const override;
    // count must not be negative: the cast would turn -1 into the largest size_t, which reserve
    // refuses with std::length_error.
    void Reserve(int count) override { entries.reserve(static_cast<size_t>(count)); }
    void Append(const Frame& frame) override;
    // Drops the entries only; length, channel count and sample rate keep their last values.
    void Clear() override { entries.clear(); }
    int32_t Size() const override { return static_cast<int32_t>(entries.size()); }
    bool Empty() const override { return entries.empty(); }
    bool IsNotEmpty() const override { return !entries.empty(); }
    // Needs at least one entry, as does Back(): on an empty vector the result is undefined.
    const Frame& Front() const override { return entries.front(); }
    Frame& Front() override { return entries.front(); }
    const Frame& Back() const override { return entries.back(); }
    Frame& Back() override { return entries.back(); }
    const Frame& operator[](int index) const override { return entries[static_cast<size_t>(index)]; }
    Frame& operator[](int index) override { return entries[static_cast<size_t>(index)]; }
    int64_t LengthInFrames() const override { return lengthInFrames; }
    void LengthInFrames(int64_t length) override { lengthInFrames = length; }
    int32_t NumberOfChannels() const override { return channels; }
    void NumberOfChannels(int count) override { channels = count; }
    long SampleRate() const override { return sampleRate; }
    void SampleRate(long rate) override { sampleRate = rate; }
    std::string getDump() const override;
    bool GetIndexByInputPosition(int64_t inputPosition, unsigned long& index) const override;
    bool Read(const File& file, int64_t mediaSize) override;

private:
    bool readChecked(const File& file, int64_t mediaSize);

    int64_t lengthInFrames = -1;
    int32_t channels = 2;
    long sampleRate = 44100;
    std::vector<Frame> entries;
};

} // namespace oc
