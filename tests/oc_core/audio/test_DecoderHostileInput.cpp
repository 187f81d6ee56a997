// A station's bytes that are no ADTS audio (a playlist, a manifest naming other addresses) decode to nothing
// and make no request of their own; a decoder waiting for bytes that never come gives up when its owner stops.
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/io/oc_VirtualFileReader2.h"

#include "oc_DecoderTestSupport.h"
#include "support/oc_HostilePlaylists.h"
#include "support/oc_LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace oc
{

namespace
{
class DecoderHostileInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // Every way the players, the cut search and the index builder read a media: scanned, decoded, sought.
    static void readAllWays(const std::filesystem::path& file)
    {
        for (int way = 0; way < 3; ++way)
        {
            ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create("audio/aacp", test::openReader(file));
            ASSERT_NE(decoder, nullptr);
            if (!decoder->setup())
                continue;
            if (way == 0)
                while (decoder->Scan())
                {
                }
            if (way == 2)
                decoder->Seek(44100);
            test::Decoded decoded = test::decodeAll(*decoder);
            EXPECT_TRUE(decoded.samples.empty());
        }
    }

    test::TempDir dir;
};
} // namespace

TEST_F(DecoderHostileInputTest, PlaylistsAndManifestsAsAacNeverReachTheAddressesTheyName)
{
    test::LoopbackServer canary;
    canary.route("/*", [](const test::ServerRequest&, test::ServerReply& out)
                 { out.send(200, "application/octet-stream", std::string(4096, '\0')); });
    for (const test::HostilePlaylist& playlist : test::hostilePlaylists(canary.origin()))
    {
        SCOPED_TRACE(playlist.name);
        const std::filesystem::path file = dir / (std::string(playlist.name) + ".aac");
        test::writeFileBytes(file, playlist.bytes);
        readAllWays(file);
        EXPECT_EQ(canary.requests().size(), 0u);
    }
}

TEST_F(DecoderHostileInputTest, ADecoderWaitingForAStalledRecordingGivesUpWhenItsOwnerStops)
{
    test::encode(dir / "a.aac", test::stereoSignal(3), test::adtsAac());
    const std::string head = test::readFileBytes(dir / "a.aac").substr(0, 3000);
    test::writeFileBytes(dir / "growing.aac", head);
    ReferenceCountedObjectPtr<IFileReader> reader(
        VirtualFileReader2::Create(File((dir / "growing.aac").string()), false).get());
    ASSERT_TRUE(reader->Open());
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create("audio/aacp", reader);
    // The open reads ahead for the stream's information: with a few packets written it waits for more.
    auto reading = std::async(std::launch::async,
                              [&]
                              {
                                  if (decoder->setup())
                                      test::decodeAll(*decoder);
                              });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    const auto stopped = std::chrono::steady_clock::now();
    decoder->Interrupt();
    EXPECT_EQ(reading.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
    // Should the decoder still wait, a closed reader ends it.
    reader->Close();
    reading.wait();
}

} // namespace oc
