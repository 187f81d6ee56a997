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
    virtual void UpdateSampleRate(float sampleRate) = 0;
};

} // namespace oc
