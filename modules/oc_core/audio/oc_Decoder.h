#pragma once

#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_core/audio/oc_SampleEncoding.h"

#include <cstdint>
#include <string>

namespace oc
{

// Turns a recorded media file (MP3 frames or ADTS AAC) into interleaved 32-bit float samples, block by
// block, telling for each block its first sample frame and the byte range of the compressed data it came
// from. Used by one thread at a time; it belongs to one reader for its whole life.
class Decoder : public ReferenceCountedObject
{
public:
    ~Decoder() override = default;

    // false when the stream cannot be opened.
    virtual bool setup() = 0;
    // Passes one compressed frame or packet without producing samples (to build the frame index quickly).
    virtual bool Scan() = 0;
    // Points data at the next decoded samples, owned by the decoder until the next call; bytes = their size.
    virtual bool Decode(unsigned char** data, unsigned long* bytes) = 0;
    // The frame at which decoding resumes.
    virtual int64_t Seek(int64_t frame) = 0;
    virtual int64_t CurrentFrame() = 0;
    virtual int64_t CurrentInputStart() = 0;
    virtual int64_t CurrentInputEnd() = 0;
    virtual int32_t NumberOfChannels() = 0;
    virtual long SampleRate() = 0;
    virtual uint16_t BitsPerSample() = 0;
    virtual uint16_t WavFormat() = 0;
    virtual SampleEncoding PcmEncoding() = 0;
    virtual int64_t LengthInFrames() = 0;
    virtual double LengthInSeconds() = 0;
    // A new index with the frames seen so far.
    virtual ReferenceCountedObjectPtr<IFrameIndex> FrameIndex() = 0;
    // Loads a stored index, so that seeking need not read up to the target first.
    virtual void FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index) = 0;
    virtual bool FormatDetected() = 0;
    // From any thread, when the owner stops: a decoder waiting for input gives up, and every later read ends
    // as at the end of the input.
    virtual void Interrupt() {}

    // The decoder for the content type's feed format; null (and a trace line) for anything but MP3 and AAC.
    static ReferenceCountedObjectPtr<Decoder> Create(const std::string& contentType,
                                                     ReferenceCountedObjectPtr<IFileReader> reader);
    // Once per process, before the first decoder is made, and at shutdown.
    static void InitDecoders();
    static void CleanupDecoders();
};

} // namespace oc
