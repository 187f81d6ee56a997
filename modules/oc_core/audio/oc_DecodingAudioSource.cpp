/*
 * Wraps one decoder and turns its interleaved output into blocks with a buffer per channel.
 * Priming brings the decoder to the in offset, after which Read delivers block after block and
 * Seek moves by frames. Priming, reading and seeking copy the decoder's position into members,
 * which then describe the last step. Without a decoder, reads give empty blocks and the queries
 * give zero or null.
 */
#include "oc_core/audio/oc_DecodingAudioSource.h"

#include "oc_core/audio/oc_OrvaAudioBlock.h"
#include "oc_core/io/oc_FeedFormat.h"

#include <limits>

namespace oc
{

namespace
{
constexpr long defaultSampleRate = 44100;
constexpr uint16_t defaultBitsPerSample = 32;

// Beyond two channels only the first two are copied: with six channels, frame 1 takes samples[6]
// as left and samples[7] as right.
void copyInterleaved(const float* samples, int channels, int frames, OrvaAudioBlock& block)
{
    if (channels < 2)
    {
        std::copy(samples, samples + frames, block.Channel(0));
        return;
    }
    float* left = block.Channel(0);
    float* right = block.Channel(1);
    for (int i = 0; i < frames; ++i)
    {
        left[i] = samples[i * channels];
        right[i] = samples[i * channels + 1];
    }
}
} // namespace

DecodingAudioSource::DecodingAudioSource(ReferenceCountedObjectPtr<IFileReader> fileReader,
                                         const std::string& type, int64_t prime, int64_t in)
    : primeOffset(prime), inOffset(in)
{
    // Returning here leaves the decoder null, which the other methods check before using it.
    if (fileReader == nullptr || type.empty())
        return;
    reader = std::move(fileReader);
    contentType = type;
    decoder = Decoder::Create(contentType, reader);
}

bool DecodingAudioSource::decoderFormatDetected() const
{
    return decoder != nullptr && decoder->FormatDetected();
}

void DecodingAudioSource::takeDecoderPositions()
{
    currentFrame = decoder->CurrentFrame();
    currentInputStart = decoder->CurrentInputStart();
    currentInputEnd = decoder->CurrentInputEnd();
}

// The MP3 decoder's next Decode begins after a scanned frame while it reports that frame's own start (0)
// as its current frame; without going back, the first frame of a track that starts at 0 would be lost.
// The AAC decoder decodes the scanned packet next.
bool DecodingAudioSource::decoderStepsPastScannedFrame() const
{
    return FeedFormat::GetType(contentType) == FeedFormat::MP3 && decoder->CurrentInputEnd() > 0;
}

// Offsets are bytes of compressed input. With a prime offset of 1000 and an in offset of 5000,
// frames are scanned without output until the input end reaches 1000, then decoded and thrown away
// until it reaches 5000, so the decoder has already run over the audio before the in point. Either
// loop also ends when the decoder has no more to give.
void DecodingAudioSource::PrimeDecoder()
{
    if (decoder == nullptr)
        return;
    if (!primed && decoder->setup())
        decoder->Scan();
    // A source primed earlier may stand past the new offsets, and the loops below only move
    // forward, so they have to start from frame 0.
    if (decoder->CurrentFrame() > 0 || decoderStepsPastScannedFrame())
        decoder->Seek(0);
    while (decoder->CurrentInputEnd() < primeOffset && decoder->Scan())
    {
    }
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    while (decoder->CurrentInputEnd() < inOffset && decoder->Decode(&data, &bytes))
    {
    }
    takeDecoderPositions();
    primed = true;
}

bool DecodingAudioSource::PrimeDecoder(int64_t prime, int64_t in)
{
    // False means the decoder already was primed for these offsets and has not been moved, even if
    // reading has gone on since.
    if (primed && prime == primeOffset && in == inOffset)
        return false;
    primeOffset = prime;
    inOffset = in;
    PrimeDecoder();
    return true;
}

void DecodingAudioSource::FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index)
{
    if (decoder != nullptr && index != nullptr && !index->Empty())
        decoder->FrameIndex(index);
}

ReferenceCountedObjectPtr<IFrameIndex> DecodingAudioSource::FrameIndex()
{
    return decoder != nullptr ? decoder->FrameIndex() : ReferenceCountedObjectPtr<IFrameIndex>();
}

void DecodingAudioSource::Read(OrvaAudioBlock& block)
{
    block.Reset();
    if (decoder == nullptr)
    {
        block.Update(currentFrame, 0, currentInputStart, currentInputEnd, sampleRate, bitsPerSample, 0);
        return;
    }
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    int frames = 0;
    // A failed or empty decode still updates the block, with zero frames and the decoder's current
    // positions.
    if (decoder->Decode(&data, &bytes) && bytes > 0 && data != nullptr)
    {
        frames = static_cast<int>(BytesToFrames(static_cast<int64_t>(bytes)));
        const int channels = decoder->NumberOfChannels();
        if (frames > 0 && channels > 0)
        {
            // The block's storage is replaced only for another channel count or too small a
            // capacity, so a reused block seldom allocates.
            if (block.NumberOfChannels() != channels || block.Capacity() < frames)
                block.Resize(channels, frames);
            copyInterleaved(reinterpret_cast<const float*>(data), channels, frames, block);
        }
        else
            frames = 0;
    }
    takeDecoderPositions();
    const bool detected = decoderFormatDetected();
    sampleRate = detected ? decoder->SampleRate() : defaultSampleRate;
    bitsPerSample = detected ? decoder->BitsPerSample() : defaultBitsPerSample;
    block.Update(decoder->CurrentFrame(), frames, currentInputStart, currentInputEnd, sampleRate, bitsPerSample, 0);
}

// Stays the reader's minimum buffer size behind the end of the data: with a length of 1000000 and
// a minimum of 64000 it scans until the input end reaches 936000. It never goes back if the
// decoder is already beyond that.
void DecodingAudioSource::seekToLiveEnd()
{
    const int64_t target = reader->Length() - reader->MinimumBufferSize();
    while (decoder->CurrentInputEnd() < target && decoder->Scan())
    {
    }
    currentFrame = decoder->CurrentFrame();
}

int64_t DecodingAudioSource::Seek(int64_t frame)
{
    if (decoder == nullptr)
        return currentFrame;
    if (decoder->FormatDetected())
    {
        // The largest int64 value is no frame number but asks for the live end. Before the format
        // is detected, no seek happens and the known frame is returned.
        if (frame == std::numeric_limits<int64_t>::max())
            seekToLiveEnd();
        else
            currentFrame = decoder->Seek(frame);
    }
    currentInputStart = decoder->CurrentInputStart();
    currentInputEnd = decoder->CurrentInputEnd();
    return currentFrame;
}

int32_t DecodingAudioSource::NumberOfChannels()
{
    return decoder != nullptr ? decoder->NumberOfChannels() : 0;
}

long DecodingAudioSource::SampleRate()
{
    return decoderFormatDetected() ? decoder->SampleRate() : 0;
}

uint16_t DecodingAudioSource::BitsPerSample()
{
    return decoderFormatDetected() ? decoder->BitsPerSample() : 0;
}

void DecodingAudioSource::ForceBufferRefill()
{
    if (reader != nullptr)
        reader->ForceBufferRefill();
}

int64_t DecodingAudioSource::BytesToFrames(int64_t bytes)
{
    if (!decoderFormatDetected())
        return 0;
    // Two channels of 32 bits make 8 bytes a frame, so 4096 bytes are 512 frames; a remainder
    // smaller than one frame is dropped.
    const int64_t frameBytes = static_cast<int64_t>(decoder->NumberOfChannels()) * decoder->BitsPerSample() / 8;
    return frameBytes > 0 ? bytes / frameBytes : 0;
}

} // namespace oc
