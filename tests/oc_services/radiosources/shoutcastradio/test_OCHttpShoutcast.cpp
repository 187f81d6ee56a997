// The body sink of the ICY client, driven directly: demultiplexing, metadata parsing, hook verdicts.
#include "oc_RecordingShoutcast.h"
#include "oc_StoredStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace oc
{

namespace
{
using test::HookCall;

// Chunk boundaries for one stream: the cut positions, ascending, inside (0, size).
using Chunking = std::function<std::vector<size_t>(const test::StoredStream&)>;

std::vector<size_t> everyBytes(size_t step, size_t size)
{
    std::vector<size_t> cuts;
    for (size_t at = step; at < size; at += step)
        cuts.push_back(at);
    return cuts;
}

// Feeds the stream to the sink in the chunks between the cuts; every chunk must be taken whole.
void feed(test::RecordingShoutcast& client, const std::string& bytes, std::vector<size_t> cuts)
{
    cuts.push_back(bytes.size());
    size_t start = 0;
    for (size_t end : cuts)
    {
        ASSERT_EQ(client.writeImpl(bytes.data() + start, 1, end - start), end - start) << "chunk at " << start;
        start = end;
    }
}

std::vector<HookCall> connectedThen(std::vector<HookCall> calls)
{
    calls.insert(calls.begin(), { HookCall::connected, {}, {}, {} });
    return calls;
}

struct ChunkingCase
{
    const char* name;
    Chunking cuts;
};

class OCHttpShoutcastChunkingTest : public ::testing::TestWithParam<ChunkingCase>
{
};
} // namespace

TEST_P(OCHttpShoutcastChunkingTest, EveryChunkingGivesTheSameHooksAndAudio)
{
    const test::StoredStream stream = test::storedStream();
    test::RecordingShoutcast client;
    client.setResponseHeader("icy-metaint", std::to_string(stream.metaint));

    feed(client, stream.bytes, GetParam().cuts(stream));

    const std::vector<HookCall> calls = client.calls();
    EXPECT_EQ(test::normalized(calls), connectedThen(stream.expected));

    // No audio run straddles a metadata block, and the runs point into the transfer's own bytes.
    const char* begin = stream.bytes.data();
    const char* end = begin + stream.bytes.size();
    size_t audioOffset = 0;
    for (const auto& [data, length] : client.runLocations)
    {
        ASSERT_GT(length, 0u);
        EXPECT_EQ(audioOffset / stream.metaint, (audioOffset + length - 1) / stream.metaint) << "at " << audioOffset;
        // Only the few bytes a run ends in that could start a title block are held back and passed later.
        const bool inPlace = data >= begin && data + length <= end;
        EXPECT_TRUE(inPlace || length < 12) << "an audio run was copied";
        audioOffset += length;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chunkings, OCHttpShoutcastChunkingTest,
    ::testing::Values(
        ChunkingCase { "Whole", [](const test::StoredStream&) { return std::vector<size_t> {}; } },
        ChunkingCase { "OneByte", [](const test::StoredStream& s) { return everyBytes(1, s.bytes.size()); } },
        ChunkingCase { "SevenBytes", [](const test::StoredStream& s) { return everyBytes(7, s.bytes.size()); } },
        ChunkingCase { "LengthByteAlone",
                       [](const test::StoredStream& s) {
                           return std::vector<size_t> { s.firstLengthByte, s.firstLengthByte + 1 };
                       } },
        ChunkingCase { "LengthByteEndsAChunk",
                       [](const test::StoredStream& s) { return std::vector<size_t> { s.firstLengthByte + 1 }; } },
        ChunkingCase { "BlockSplitTwice",
                       [](const test::StoredStream& s) {
                           return std::vector<size_t> { s.firstBlockStart + 5, s.firstBlockStart + 20 };
                       } },
        ChunkingCase { "AudioAndBlockStartTogether",
                       [](const test::StoredStream& s) {
                           return std::vector<size_t> { s.firstLengthByte - 10, s.firstBlockStart + 3 };
                       } }),
    [](const ::testing::TestParamInfo<ChunkingCase>& info) { return std::string(info.param.name); });

namespace
{
struct MetaintCase
{
    const char* name;
    std::map<std::string, std::string> headers;
};

class OCHttpShoutcastWithoutMetadataTest : public ::testing::TestWithParam<MetaintCase>
{
};
} // namespace

// Without a usable metaint every byte is audio, in runs as delivered, however much it looks like metadata.
TEST_P(OCHttpShoutcastWithoutMetadataTest, EveryByteIsAudio)
{
    const test::StoredStream stream = test::storedStream();
    test::RecordingShoutcast client;
    for (const auto& [name, value] : GetParam().headers)
        client.setResponseHeader(name, value);

    const std::vector<size_t> cuts = everyBytes(50, stream.bytes.size());
    feed(client, stream.bytes, cuts);

    const std::vector<HookCall> calls = client.calls();
    EXPECT_EQ(test::countOf(calls, HookCall::metadata), 0u);
    EXPECT_EQ(test::audioOf(calls), stream.bytes);
    EXPECT_EQ(client.runLocations.size(), cuts.size() + 1) << "one run per chunk";
}

INSTANTIATE_TEST_SUITE_P(
    Metaints, OCHttpShoutcastWithoutMetadataTest,
    ::testing::Values(MetaintCase { "NoHeader", {} }, MetaintCase { "Zero", { { "icy-metaint", "0" } } },
                      MetaintCase { "Negative", { { "icy-metaint", "-64" } } },
                      MetaintCase { "NotANumber", { { "icy-metaint", "many" } } },
                      MetaintCase { "BeyondTheCountdown", { { "icy-metaint", "4294967360" } } },
                      MetaintCase { "BeyondAnyInteger", { { "icy-metaint", "99999999999999999999999" } } },
                      MetaintCase { "BlankSpellingZero", { { "icy metaint", "0" } } }),
    [](const ::testing::TestParamInfo<MetaintCase>& info) { return std::string(info.param.name); });

TEST(OCHttpShoutcastTest, MetaintHeaderSpelledWithABlankIsHonouredWhenTheHyphenatedOneIsMissing)
{
    const test::StoredStream stream = test::storedStream();
    test::RecordingShoutcast client;
    client.setResponseHeader("icy metaint", " 64 ");
    EXPECT_EQ(client.IcyMetaint(), 64);

    feed(client, stream.bytes, {});
    EXPECT_EQ(test::normalized(client.calls()), connectedThen(stream.expected));
}

TEST(OCHttpShoutcastTest, HyphenatedMetaintWinsOverTheBlankSpelling)
{
    test::RecordingShoutcast client;
    client.setResponseHeader("icy-metaint", "64");
    client.setResponseHeader("icy metaint", "16");
    EXPECT_EQ(client.IcyMetaint(), 64);
}

TEST(OCHttpShoutcastTest, HeaderAccessorsReadTheIcyHeadersAndDefaultToEmpty)
{
    test::RecordingShoutcast client;
    EXPECT_EQ(client.IcyName(), "");
    EXPECT_EQ(client.IcyUrl(), "");
    EXPECT_EQ(client.IcyGenre(), "");
    EXPECT_EQ(client.IcyBr(), 0);
    EXPECT_EQ(client.IcyMetaint(), 0);
    EXPECT_FALSE(client.HeadersReceived());

    client.setResponseHeader("icy-name", "Radio");
    client.setResponseHeader("icy-url", "http://radio.example/");
    client.setResponseHeader("icy-genre", "Jazz");
    client.setResponseHeader("icy-br", " 128kbps");
    client.setResponseContentType("audio/aacp");
    EXPECT_EQ(client.IcyName(), "Radio");
    EXPECT_EQ(client.IcyUrl(), "http://radio.example/");
    EXPECT_EQ(client.IcyGenre(), "Jazz");
    EXPECT_EQ(client.IcyBr(), 128);
    EXPECT_EQ(client.Format(), FeedFormat::AAC);
}

TEST(OCHttpShoutcastTest, EmptyChunkReturnsZeroAndCallsNoHook)
{
    const std::string audio = test::audioBytes(0, 10);
    test::RecordingShoutcast client;
    ASSERT_EQ(client.writeImpl(audio.data(), 1, audio.size()), audio.size());
    const size_t callsBefore = client.calls().size();

    EXPECT_EQ(client.writeImpl(audio.data(), 1, 0), 0u);
    EXPECT_EQ(client.writeImpl(audio.data(), 0, 5), 0u);
    EXPECT_EQ(client.calls().size(), callsBefore);
}

TEST(OCHttpShoutcastTest, ChunkLengthIsSizeTimesCount)
{
    const std::string audio = test::audioBytes(0, 12);
    test::RecordingShoutcast client;
    EXPECT_EQ(client.writeImpl(audio.data(), 4, 3), 12u);
    EXPECT_EQ(test::audioOf(client.calls()), audio);
}

TEST(OCHttpShoutcastTest, FirstChunkReportsTheConnectionOnceAndSetsHeadersReceived)
{
    const std::string audio = test::audioBytes(0, 20);
    test::RecordingShoutcast client;
    client.writeImpl(audio.data(), 1, 10);
    client.writeImpl(audio.data() + 10, 1, 10);
    EXPECT_TRUE(client.HeadersReceived());
    EXPECT_EQ(test::countOf(client.calls(), HookCall::connected), 1u);
    EXPECT_EQ(client.calls().front().kind, HookCall::connected);
}

namespace
{
struct RefusalCase
{
    const char* name;
    HookCall::Kind hook;
    // What the refusing chunk still passed on before the stop.
    size_t audioBeforeStop;
};

class OCHttpShoutcastRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};
} // namespace

// A hook returning false stops the transfer: the sink answers with a count libcurl cannot match, and
// nothing after the refusing call is passed on.
TEST_P(OCHttpShoutcastRefusalTest, RefusingHookStopsTheChunk)
{
    const test::StoredStream stream = test::storedStream();
    test::RecordingShoutcast client;
    client.setResponseHeader("icy-metaint", std::to_string(stream.metaint));
    client.failingHook = GetParam().hook;
    client.refuse = true;

    EXPECT_EQ(client.writeImpl(stream.bytes.data(), 1, stream.bytes.size()), stream.bytes.size() + 1);

    const std::vector<HookCall> calls = client.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, GetParam().hook) << "a call after the refusal";
    EXPECT_EQ(test::audioOf(calls).size(), GetParam().audioBeforeStop);
}

INSTANTIATE_TEST_SUITE_P(Hooks, OCHttpShoutcastRefusalTest,
                         ::testing::Values(RefusalCase { "Connected", HookCall::connected, 0 },
                                           RefusalCase { "Audio", HookCall::audio, 64 },
                                           RefusalCase { "Metadata", HookCall::metadata, 64 }),
                         [](const ::testing::TestParamInfo<RefusalCase>& info)
                         { return std::string(info.param.name); });

TEST(OCHttpShoutcastTest, ThrowingHookStopsTheChunkWithoutUnwindingThroughTheSink)
{
    const test::StoredStream stream = test::storedStream();
    test::RecordingShoutcast client;
    client.setResponseHeader("icy-metaint", std::to_string(stream.metaint));
    client.failingHook = HookCall::metadata;
    client.raise = true;

    size_t taken = 0;
    EXPECT_NO_THROW(taken = client.writeImpl(stream.bytes.data(), 1, stream.bytes.size()));
    EXPECT_EQ(taken, stream.bytes.size() + 1);
    // Once failed, the sink takes nothing more.
    EXPECT_EQ(client.writeImpl(stream.bytes.data(), 1, 10), 11u);
    EXPECT_EQ(test::countOf(client.calls(), HookCall::metadata), 1u);
}

namespace
{
struct MetadataCase
{
    const char* name;
    std::string block;
    bool inverted;
    std::string artist;
    std::string title;
    std::string streamUrl;
};

class OCHttpShoutcastMetadataTest : public ::testing::TestWithParam<MetadataCase>
{
};
} // namespace

TEST_P(OCHttpShoutcastMetadataTest, BlockIsParsedIntoArtistTitleAndStreamUrl)
{
    const MetadataCase& c = GetParam();
    const int metaint = 16;
    const std::string bytes = test::audioBytes(0, metaint) + test::metadataBlock(c.block);
    test::RecordingShoutcast client;
    client.setResponseHeader("icy-metaint", std::to_string(metaint));
    client.SetArtistTitleMetadataInverted(c.inverted);
    client.setMetadataArtist("Earlier Artist");
    client.setMetadataTitle("Earlier Title");

    feed(client, bytes, {});

    ASSERT_EQ(test::countOf(client.calls(), HookCall::metadata), 1u);
    EXPECT_EQ(client.getMetadataArtist(), c.artist);
    EXPECT_EQ(client.getMetadataTitle(), c.title);
    EXPECT_EQ(client.MetadataStreamUrl(), c.streamUrl);
    // The hook saw the parsed values.
    EXPECT_EQ(client.calls().back().artist, c.artist);
    EXPECT_EQ(client.calls().back().title, c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, OCHttpShoutcastMetadataTest,
    ::testing::Values(
        MetadataCase { "QuotedArtistAndTitle", "StreamTitle='Artist Name - Song Title';", false, "Artist Name",
                       "Song Title", "" },
        MetadataCase { "Inverted", "StreamTitle='Song Title - Artist Name';", true, "Artist Name", "Song Title", "" },
        MetadataCase { "NoHyphen", "StreamTitle='News at Noon';", false, "", "News at Noon", "" },
        MetadataCase { "NoStreamTitleKeepsPreviousValues", "StreamUrl='http://radio.example/now';", false,
                       "Earlier Artist", "Earlier Title", "http://radio.example/now" },
        MetadataCase { "HyphenInsideTheArtist", "StreamTitle='Jay-Z - Empire State';", false, "Jay", "Z - Empire State",
                       "" },
        MetadataCase { "Latin1Bytes", "StreamTitle='Bj\xf6rk - J\xf3ga';", false, "Bj\xc3\xb6rk", "J\xc3\xb3ga", "" },
        MetadataCase { "Utf8BytesStayAsTheyAre", "StreamTitle='Bj\xc3\xb6rk - J\xc3\xb3ga';", false, "Bj\xc3\xb6rk",
                       "J\xc3\xb3ga", "" },
        MetadataCase { "TitleAndStreamUrl", "StreamTitle='A - B';StreamUrl='http://radio.example/';", false, "A", "B",
                       "http://radio.example/" }),
    [](const ::testing::TestParamInfo<MetadataCase>& info) { return std::string(info.param.name); });

TEST(OCHttpShoutcastTest, ParseMetadataSplitsTheStoredTextAgain)
{
    test::RecordingShoutcast client;
    client.setMetadata("StreamTitle='First - Second';");
    client.ParseMetadata();
    EXPECT_EQ(client.getMetadataArtist(), "First");
    EXPECT_EQ(client.getMetadataTitle(), "Second");

    client.SetArtistTitleMetadataInverted(true);
    client.ParseMetadata();
    EXPECT_EQ(client.getMetadataArtist(), "Second");
    EXPECT_EQ(client.getMetadataTitle(), "First");
}

TEST(OCHttpShoutcastTest, DefaultsAreTheStationRequest)
{
    test::RecordingShoutcast client;
    EXPECT_FALSE(client.DumpStream());
    EXPECT_FALSE(client.ArtistTitleMetadataInverted());
    EXPECT_EQ(client.getMetadata(), "");
}

// A stream whose interval goes out of step in its third period: the next title block comes early (inside
// what the interval calls audio) or late (where a length byte is expected, audio comes). Whatever the chunking,
// the reader passes the audio before the stray block and never a byte of a block, and ends the connection.
TEST(OCHttpShoutcastOutOfStep, AStrayBlockEndsTheConnectionAndNoneOfItsBytesIsAudio)
{
    const size_t metaint = 256;
    struct Case
    {
        const char* name;
        size_t blockAt; // where the block comes in the third period's audio; the interval says 256
        size_t chunk;   // 0: the whole stream in one chunk
        // The audio before the block comes out whole; false where its key falls on the expected length byte,
        // so that audio is read as a block (and lost) before the next check ends the connection.
        bool whole = true;
    } cases[] = {
        { "early, whole", 156, 0 }, { "early, one byte", 156, 1 },
        { "early, five", 156, 5 },  { "early, at once", 1, 3 },
        { "late, whole", 356, 0 },  { "late, seven", 356, 7 },
        { "late by one", 257, 2 },  { "early by one, one byte", 255, 1, false },
    };
    for (const Case& c : cases)
    {
        // Audio bytes with the high bit set and an "S" now and then: they never hold a key or a name.
        std::string audio(24 * metaint, '\0');
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = static_cast<char>(i % 61 == 0 ? 'S' : 0x80 | (i % 97));
        const std::string first = test::metadataBlock("StreamTitle='Artist One - Song One';");
        const std::string stray = test::metadataBlock("StreamTitle='Artist Two - Song Two';");
        const std::string body = audio.substr(0, metaint) + first + audio.substr(metaint, metaint) +
                                 std::string(1, '\0') + audio.substr(2 * metaint, c.blockAt) + stray +
                                 audio.substr(2 * metaint + c.blockAt);
        test::RecordingShoutcast client;
        client.setResponseHeader("icy-metaint", std::to_string(metaint));
        size_t at = 0;
        bool stopped = false;
        const size_t step = c.chunk == 0 ? body.size() : c.chunk;
        while (at < body.size() && !stopped)
        {
            const size_t length = std::min(step, body.size() - at);
            stopped = client.writeImpl(body.data() + at, 1, length) != length;
            at += length;
        }
        std::string passed = test::audioOf(client.calls());
        EXPECT_TRUE(stopped) << c.name;
        EXPECT_TRUE(client.endedByBrokenMetadata()) << c.name;
        EXPECT_EQ(passed.find("Title"), std::string::npos) << c.name;
        if (!c.whole)
            continue;
        // A chunk that ends right after the block's length byte has passed that one byte on as audio.
        const size_t before = 2 * metaint + std::min(c.blockAt, metaint);
        if (c.chunk != 0 && passed.size() == before + 1 && passed.back() == stray[0])
            passed.pop_back();
        EXPECT_EQ(passed, audio.substr(0, before)) << c.name;
    }
}

// Blocks that servers send in step are taken: empty fields first, a NUL inside a broken title, Latin-1.
TEST(OCHttpShoutcastOutOfStep, BlocksInStepAreTakenWhateverTheirTitle)
{
    const int metaint = 64;
    for (const std::string text : { std::string(";;StreamTitle='A - B';"), std::string("StreamTitle='\0 - x';", 20),
                                    std::string("StreamUrl='http://x';"), std::string("StreamTitle='Caf\xE9 \x92s';") })
    {
        const std::string audio(2 * metaint, '\x90');
        const std::string body = audio.substr(0, metaint) + test::metadataBlock(text) + audio.substr(metaint);
        test::RecordingShoutcast client;
        client.setResponseHeader("icy-metaint", std::to_string(metaint));
        EXPECT_EQ(client.writeImpl(body.data(), 1, body.size()), body.size()) << text;
        EXPECT_FALSE(client.endedByBrokenMetadata()) << text;
        EXPECT_EQ(test::audioOf(client.calls()), audio) << text;
    }
}

} // namespace oc
