#pragma once

#include <cstdint>

namespace oc
{

class OrvaAudioBlock;

// The block-level source of the playback chain: the decoding sources read a decoder through it.
// Not owned through this interface, so it has no virtual destructor.
class IGaplessDecoder
{
public:
    // Fills the block; a block with no frames means nothing was available.
    virtual void Read(OrvaAudioBlock& block) = 0;
    virtual int64_t Seek(int64_t frame) = 0;
    virtual int64_t CurrentFrame() = 0;
    virtual int64_t CurrentInputStart() = 0;
    virtual int64_t CurrentInputEnd() = 0;
    virtual bool FormatDetected() { return SampleRate() > 0; }
    virtual int32_t NumberOfChannels() = 0;
    virtual long SampleRate() = 0;
    virtual uint16_t BitsPerSample() = 0;

protected:
    ~IGaplessDecoder() = default;
};

} // namespace oc
