#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

class OrvaAudioBlock;

// The last stage of a stream: converts the source's next block to planar float at the output rate.
class IResampler : public ReferenceCountedObject
{
public:
    ~IResampler() override = default;

    // The block keeps the source block's positions (media frames and input bytes); only the samples are
    // converted. An empty source block gives an empty block with the same byte range.
    virtual void Read(OrvaAudioBlock& block) = 0;
    // Once prepared, a new output rate sets the conversion up again at once, on the caller's thread.
    virtual void UpdateSampleRate(float sampleRate) = 0;
    // Sets the conversion up now for an input of this layout and rate, so that the first block the audio I/O
    // thread converts finds it ready. Not while Read runs.
    virtual void Prepare(int channels, long sampleRate) = 0;
    // The frames a block needs to take the conversion of the largest decoded block at the current rates.
    virtual int OutputCapacity() const = 0;
};

} // namespace oc
