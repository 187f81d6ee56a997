#pragma once

#include "oc_FuzzCheck.h"
#include "oc_FuzzInput.h"
#include "oc_MemoryFileReader.h"

#include "oc_core/audio/oc_Decoder.h"

namespace oc::fuzz
{

// A recorded media file through a decoder as the players and the index builder use it: scanned or
// decoded to its end, then sought to a frame the input names and decoded on from there. Every call that
// succeeds consumes input, so the calls are bounded by the file's size.
template <typename DecoderType>
void decodeMediaBytes(const std::string& media, bool scan, int64_t seekFrame)
{
    static const bool initialised = (Decoder::InitDecoders(), true);
    (void) initialised;
    ReferenceCountedObjectPtr<IFileReader> reader(new MemoryFileReader(media));
    reader->Open();
    ReferenceCountedObjectPtr<Decoder> decoder = DecoderType::Create(reader);
    if (decoder == nullptr || !decoder->setup())
        return;
    const size_t bound = media.size() + 64;
    size_t calls = 0;
    unsigned char* samples = nullptr;
    unsigned long bytes = 0;
    while (scan ? decoder->Scan() : decoder->Decode(&samples, &bytes))
        OC_FUZZ_CHECK(++calls <= bound);
    decoder->FrameIndex();
    decoder->LengthInFrames();
    decoder->CurrentInputStart();
    decoder->CurrentInputEnd();
    decoder->Seek(seekFrame);
    for (calls = 0; calls < 8 && decoder->Decode(&samples, &bytes); ++calls)
    {
    }
    decoder->CurrentFrame();
}

// A switches byte (bit 0: scan rather than decode), four bytes of seek target, then the file.
template <typename DecoderType> void decodeFuzzedMedia(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t switches = input.takeByte();
    const int64_t seekFrame = static_cast<int64_t>(input.takeUint32() % 2000000u) - 1000;
    decodeMediaBytes<DecoderType>(input.rest(), (switches & 1) != 0, seekFrame);
}

} // namespace oc::fuzz
