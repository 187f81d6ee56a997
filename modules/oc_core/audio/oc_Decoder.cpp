/*
 * Chooses the decoder implementation by the content type's feed format and starts and stops the
 * libraries behind both implementations for the whole process.
 */
#include "oc_core/audio/oc_Decoder.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_core/audio/oc_FFmpegDecoder.h"
#include "oc_core/audio/oc_Mpg123Decoder.h"
#include "oc_core/io/oc_FeedFormat.h"

#include <atomic>

namespace oc
{

namespace
{
std::atomic<bool> decodersInitialised { false };
} // namespace

ReferenceCountedObjectPtr<Decoder> Decoder::Create(const std::string& contentType,
                                                   ReferenceCountedObjectPtr<IFileReader> reader)
{
    switch (FeedFormat::GetType(contentType))
    {
    case FeedFormat::MP3:
        return Mpg123Decoder::Create(reader);
    case FeedFormat::AAC:
        return FFmpegDecoder::Create(reader);
    default:
        CTracer::Instance()->Write(CTracer::ERROR, "Unknown decoder type %s", contentType.c_str());
        return nullptr;
    }
}

void Decoder::InitDecoders()
{
    FFmpegDecoder::InitFFmpeg();
    Mpg123Decoder::InitMpg123();
    decodersInitialised = true;
}

void Decoder::CleanupDecoders()
{
    // The exchange reads and clears the flag in one step, so cleanup runs once per initialisation,
    // and a repeated call, or one without a preceding InitDecoders, returns without touching the
    // libraries.
    if (!decodersInitialised.exchange(false))
        return;
    FFmpegDecoder::CleanupFFmpeg();
    Mpg123Decoder::CleanupMpg123();
}

} // namespace oc
