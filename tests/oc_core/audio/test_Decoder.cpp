/*
 * Checks that the content type string alone picks the decoder class, that both kinds decode a
 * freshly encoded signal, and that an unsupported type gives null and an error trace.
 */
#include "oc_core/audio/oc_Decoder.h"

#include "oc_DecoderTestSupport.h"
#include "oc_core/audio/oc_FFmpegDecoder.h"
#include "oc_core/audio/oc_Mpg123Decoder.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(Decoder, ContentTypeChoosesTheDecoder)
{
    // Has to come before the decoders are created and used.
    Decoder::InitDecoders();
    test::TempDir dir;
    std::filesystem::path mp3 = test::encode(dir / "a.mp3", test::stereoSignal(1), test::plainMp3());
    std::filesystem::path aac = test::encode(dir / "a.aac", test::stereoSignal(1), test::adtsAac());
    std::filesystem::path ogg =
        test::encode(dir / "a.ogg", test::stereoSignal(1), { "-c:a", "libvorbis", "-f", "ogg" });

    ReferenceCountedObjectPtr<Decoder> mpeg = Decoder::Create("audio/mpeg", test::openReader(mp3));
    EXPECT_NE(dynamic_cast<Mpg123Decoder*>(mpeg.get()), nullptr);
    ReferenceCountedObjectPtr<Decoder> aacp = Decoder::Create("audio/aacp", test::openReader(aac));
    ASSERT_NE(aacp, nullptr);
    EXPECT_NE(dynamic_cast<FFmpegDecoder*>(aacp.get()), nullptr);
    for (Decoder* decoder : { mpeg.get(), aacp.get() })
    {
        ASSERT_TRUE(decoder->setup());
        test::Decoded decoded = test::decodeAll(*decoder);
        // Samples are counted over both channels, so 44100 is half a second of stereo at this
        // rate.
        EXPECT_GT(decoded.samples.size(), 44100u);
        EXPECT_EQ(decoder->SampleRate(), 44100);
    }

    // Must be in place before the failing calls, or their messages would be missed.
    test::TraceCapture trace(CTracer::ERROR);
    EXPECT_EQ(Decoder::Create("application/ogg", test::openReader(ogg)), nullptr);
    // Matching is case-sensitive: the same recording opened as audio/mpeg above.
    EXPECT_EQ(Decoder::Create("audio/MPEG", test::openReader(mp3)), nullptr);
    EXPECT_NE(trace.text().find("Unknown decoder type application/ogg"), std::string::npos) << trace.text();
    EXPECT_NE(trace.text().find("Unknown decoder type audio/MPEG"), std::string::npos);
    Decoder::CleanupDecoders();
    // The repeated call checks that cleaning up twice does no harm.
    Decoder::CleanupDecoders();
}

} // namespace oc
