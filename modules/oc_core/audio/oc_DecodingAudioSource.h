#pragma once

#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_core/audio/oc_IGaplessDecoder.h"

#include <cstdint>
#include <string>

namespace oc
{

// Turns a track's media file into blocks of de-interleaved float samples, starting at the track's in
// point with the decoder warmed up from the prime offset on. Not locked: its owner serialises the calls.
class DecodingAudioSource : public IGaplessDecoder
{
public:
    // Without a reader or content type, or for a format that is neither MP3 nor AAC, there is no decoder:
    // reads yield empty blocks, seeks and priming do nothing.
    DecodingAudioSource(ReferenceCountedObjectPtr<IFileReader> reader, const std::string& contentType,
                        int64_t primeOffset, int64_t inOffset);

    // Positions the decoder at the in offset, having decoded (and dropped) from the prime offset on.
    void PrimeDecoder();
    // Primes again only when not primed yet or when either offset differs from the stored ones; true
    // when it primed.
    bool PrimeDecoder(int64_t primeOffset, int64_t inOffset);
    bool IsPrimed() const { return primed; }
    bool HasDecoder() const { return decoder != nullptr; }
    // From any thread: a decoder waiting for bytes of a stalled recording gives up (see Decoder::Interrupt).
    void Interrupt()
    {
        if (decoder != nullptr)
            decoder->Interrupt();
    }

    void FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index);
    ReferenceCountedObjectPtr<IFrameIndex> FrameIndex();

    void Read(OrvaAudioBlock& block) override;
    // INT64_MAX: the live end of a growing file.
    int64_t Seek(int64_t frame) override;
    int64_t CurrentFrame() override { return currentFrame; }
    int64_t CurrentInputStart() override { return currentInputStart; }
    int64_t CurrentInputEnd() override { return currentInputEnd; }
    int32_t NumberOfChannels() override;
    long SampleRate() override;
    uint16_t BitsPerSample() override;

    // After an underrun of a growing file the reader buffers more before it delivers again.
    void ForceBufferRefill();
    int64_t BytesToFrames(int64_t bytes);

    const ReferenceCountedObjectPtr<IFileReader>& getReader() const { return reader; }

private:
    bool decoderFormatDetected() const;
    bool decoderStepsPastScannedFrame() const;
    void takeDecoderPositions();
    void seekToLiveEnd();

    ReferenceCountedObjectPtr<IFileReader> reader;
    std::string contentType;
    int64_t primeOffset;
    int64_t inOffset;
    ReferenceCountedObjectPtr<Decoder> decoder;
    int64_t currentFrame = 0;
    int64_t currentInputStart = 0;
    int64_t currentInputEnd = 0;
    long sampleRate = 44100;
    uint16_t bitsPerSample = 32;
    bool primed = false;
};

} // namespace oc
