// The ICY client over real HTTP transfers on the loopback server, Simulate, and the stream dump.
#include "oc_RecordingShoutcast.h"
#include "oc_StoredStream.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace oc
{

namespace
{
using test::HookCall;

// Complete expected calls, so that tests can compare recorded lists entry by entry with plain
// equality. None of the three carries any data.
const HookCall startingCall { HookCall::starting, {}, {}, {} };
const HookCall connectedCall { HookCall::connected, {}, {}, {} };
const HookCall finishedCall { HookCall::finished, {}, {}, {} };

// The audio of the loopback server's default stream: byte i is i % 251.
std::string patternAudio(size_t count)
{
    std::string bytes;
    // A period of 251 does not divide the usual block sizes: after 8192 bytes the pattern stands
    // at 8192 % 251 = 160, not back at 0. A lost, repeated or swapped block therefore shows up as
    // a mismatch, which a period of 256 would hide.
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(i % 251);
    return bytes;
}

// Serves the stored stream as an ICY reply and closes the connection after it.
void routeStoredStream(test::LoopbackServer& server, const std::string& path, const test::StoredStream& stream)
{
    // The handler captures the stream by copy, because it runs when a request arrives, which may
    // be after the caller's object is gone.
    server.route(path,
                 [stream](const test::ServerRequest&, test::ServerReply& out)
                 {
                     // The status line names ICY in place of an HTTP version, so the client has to
                     // accept that form for the live half of the comparison to work.
                     out.sendStatusLine("ICY 200 OK");
                     out.sendHeader("Content-Type", "audio/mpeg");
                     // The announced interval has to be the one the bytes were built with, or the
                     // client would look for metadata lengths in the middle of the audio.
                     out.sendHeader("icy-metaint", std::to_string(stream.metaint));
                     out.sendHeader("icy-br", "128");
                     out.endHeaders();
                     // Odd pieces, so that the client sees chunk boundaries inside blocks.
                     for (size_t at = 0; at < stream.bytes.size(); at += 37)
                         if (!out.write(stream.bytes.substr(at, 37)))
                             return;
                 });
}

// Puts the calls that surround a complete transfer around the expected audio and metadata calls:
// starting and connected before them, finished after them.
std::vector<HookCall> framed(const std::vector<HookCall>& body)
{
    std::vector<HookCall> calls { startingCall, connectedCall };
    calls.insert(calls.end(), body.begin(), body.end());
    calls.push_back(finishedCall);
    return calls;
}

// Members are built in the order of declaration and destroyed in reverse, so the environment is
// there before the server starts and outlives it. Each test gets a fresh pair, so request counts
// start at zero.
class OCHttpShoutcastTransferTest : public ::testing::Test
{
protected:
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
};
} // namespace

TEST_F(OCHttpShoutcastTransferTest, IcyReplyGivesItsHeadersMetadataAndAudio)
{
    test::IcyStream stream;
    stream.headers = { { "icy-name", "Loopback Radio" },
                       { "icy-url", "http://radio.example/" },
                       { "icy-genre", "Jazz" },
                       { "icy-br", "128" } };
    stream.metaInt = 8192;
    stream.bytesPerSecond = 0;
    // 24676 bytes of audio: three full metadata intervals and a rest of 100 bytes. The count
    // leaves out the metadata blocks, as the comparison with patternAudio() below relies on.
    stream.totalBytes = 3 * 8192 + 100;
    server.icyStream("/radio", stream);

    test::RecordingShoutcast client;
    client.setUrl(server.url("/radio"));
    client.execute();

    EXPECT_EQ(client.getResponseCode(), 200);
    EXPECT_TRUE(client.HeadersReceived());
    EXPECT_EQ(client.Format(), FeedFormat::MP3);
    EXPECT_EQ(client.IcyName(), "Loopback Radio");
    EXPECT_EQ(client.IcyUrl(), "http://radio.example/");
    EXPECT_EQ(client.IcyGenre(), "Jazz");
    EXPECT_EQ(client.IcyBr(), 128);
    EXPECT_EQ(client.IcyMetaint(), 8192);

    const std::vector<HookCall> calls = client.calls();
    // Stops the test on a short list, since front(), calls[1] and back() below would otherwise
    // read entries that do not exist.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), startingCall);
    EXPECT_EQ(calls[1], connectedCall);
    EXPECT_EQ(calls.back(), finishedCall);
    EXPECT_EQ(test::countOf(calls, HookCall::finished), 1u);
    // Joins the audio of all calls, so it does not matter how the transfer was cut into pieces. A
    // metadata byte that slipped into the audio, or an audio byte taken for metadata, would shift
    // the pattern and fail here.
    EXPECT_EQ(test::audioOf(calls), patternAudio(stream.totalBytes));
    ASSERT_GE(test::countOf(calls, HookCall::metadata), 1u);
    EXPECT_EQ(client.getMetadataArtist(), "Artist One");
    EXPECT_EQ(client.getMetadataTitle(), "Song One");

    // The request asks for metadata as a player would.
    ASSERT_EQ(server.requestCount("/radio"), 1u);
    // back() is valid because the assertion above made sure that there is exactly one request.
    const test::ServerRequest request = server.requests().back();
    EXPECT_EQ(request.header("icy-metadata"), "1");
    EXPECT_EQ(request.header("user-agent"), "WinampMPEG/5.58");
}

TEST_F(OCHttpShoutcastTransferTest, RefusedConnectionPassesNothingOnAndEndsTheTransfer)
{
    server.icyStream("/endless", test::IcyStream {});
    test::RecordingShoutcast client;
    client.setUrl(server.url("/endless"));
    // failingHook picks the hook that misbehaves and refuse makes it turn the transfer down; the
    // throwing variant is chosen with raise instead.
    client.failingHook = HookCall::connected;
    client.refuse = true;

    client.execute(); // an endless stream: returning at all means the transfer ended

    // The exact list shows both halves of the rule: no audio or metadata call follows the refusal,
    // and finished still comes.
    EXPECT_EQ(client.calls(), (std::vector<HookCall> { startingCall, connectedCall, finishedCall }));
}

namespace
{
// One way in which a transfer can end. The name becomes the last part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct PathCase
{
    const char* name;
    HookCall::Kind failingHook; // refuses; starting means none refuses
    const char* path;
};

class OCHttpShoutcastFinishedTest : public ::testing::TestWithParam<PathCase>
{
protected:
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
};
} // namespace

// Covers an end by the server, by a refusing hook and by an HTTP error. Only what holds on every
// path is checked, so nothing is said here about connected, audio or metadata calls.
TEST_P(OCHttpShoutcastFinishedTest, FinishedRunsExactlyOnceLast)
{
    test::IcyStream shortStream;
    shortStream.bytesPerSecond = 0;
    // The total makes this stream end by itself. The default stream behind "/endless" does not, so
    // there only the refusing hook can bring execute() back.
    shortStream.totalBytes = 20000;
    server.icyStream("/short", shortStream);
    server.icyStream("/endless", test::IcyStream {});
    server.reply("/missing", 404, "text/html", "<html>not here</html>");

    test::RecordingShoutcast client;
    client.setUrl(server.url(GetParam().path));
    client.failingHook = GetParam().failingHook;
    client.refuse = true;
    client.execute();

    const std::vector<HookCall> calls = client.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), startingCall);
    EXPECT_EQ(calls.back(), finishedCall);
    EXPECT_EQ(test::countOf(calls, HookCall::starting), 1u);
    EXPECT_EQ(test::countOf(calls, HookCall::finished), 1u);
}

// AudioRefused and MetadataRefused use the endless stream on purpose: if the refusal were ignored,
// the test would hang instead of passing because the stream happened to end.
INSTANTIATE_TEST_SUITE_P(Paths, OCHttpShoutcastFinishedTest,
                         ::testing::Values(PathCase { "StreamEnds", HookCall::starting, "/short" },
                                           PathCase { "AudioRefused", HookCall::audio, "/endless" },
                                           PathCase { "MetadataRefused", HookCall::metadata, "/endless" },
                                           PathCase { "HttpError", HookCall::starting, "/missing" }),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(OCHttpShoutcastTransferTest, ConnectionRefusedGivesOnlyStartingAndFinished)
{
    // The address has to be taken while the server still runs; after stop() nothing listens on
    // that port, and the connection attempt itself fails.
    const std::string url = server.url("/radio");
    server.stop();

    test::RecordingShoutcast client;
    client.setUrl(url);
    client.execute();

    // Without a connection there is no connected call, unlike in the test where that hook refuses:
    // there it is recorded before the transfer ends.
    EXPECT_EQ(client.calls(), (std::vector<HookCall> { startingCall, finishedCall }));
    EXPECT_FALSE(client.getSuccess());
    EXPECT_FALSE(client.HeadersReceived());
    EXPECT_NE(client.getErrorCode(), 0);
}

namespace
{
// The parameter is the hook that throws. The members repeat those of the other fixtures because
// value-parameterized tests need a fixture of their own.
class OCHttpShoutcastThrowTest : public ::testing::TestWithParam<HookCall::Kind>
{
protected:
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
};
} // namespace

// A throwing hook ends an endless transfer, ParsedFinishedImpl still runs, and the caller gets the exception.
TEST_P(OCHttpShoutcastThrowTest, CallerGetsTheExceptionAfterTheTransferEnded)
{
    server.icyStream("/endless", test::IcyStream {});
    test::RecordingShoutcast client;
    client.setUrl(server.url("/endless"));
    client.failingHook = GetParam();
    client.raise = true;

    try
    {
        client.execute();
        // ADD_FAILURE does not leave the test, so the checks of the call list below still run and
        // help to explain a missing exception.
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& failure)
    {
        // The text names the hook, which shows that the caller got the hook's own exception and
        // not a substitute raised further up.
        EXPECT_EQ(std::string(failure.what()), std::string("hook failed: ") + test::kindName(GetParam()));
    }

    const std::vector<HookCall> calls = client.calls();
    // At least two entries are needed for the look at the one before the last. When connected
    // throws, the list is starting, connected, finished, and index 3 - 2 = 1 is the failing hook.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), finishedCall);
    EXPECT_EQ(calls[calls.size() - 2].kind, GetParam()) << "a hook ran after the failing one";
    EXPECT_EQ(test::countOf(calls, HookCall::finished), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hooks, OCHttpShoutcastThrowTest,
                         ::testing::Values(HookCall::connected, HookCall::audio, HookCall::metadata),
                         [](const ::testing::TestParamInfo<HookCall::Kind>& info)
                         { return std::string(test::kindName(info.param)); });

namespace
{
// Fails in ParsedWriteImpl and again in ParsedFinishedImpl.
class TwiceFailingShoutcast : public test::RecordingShoutcast
{
protected:
    bool ParsedFinishedImpl() override
    {
        // The base call comes first so that finished is recorded before the exception leaves;
        // otherwise the count in the next test would be 0.
        RecordingShoutcast::ParsedFinishedImpl();
        throw std::logic_error("finished failed too");
    }
};
} // namespace

TEST_F(OCHttpShoutcastTransferTest, FirstHookFailureWinsOverALaterOne)
{
    server.icyStream("/endless", test::IcyStream {});
    TwiceFailingShoutcast client;
    client.setUrl(server.url("/endless"));
    client.failingHook = HookCall::audio;
    client.raise = true;

    // The audio hook throws runtime_error and the finished hook logic_error. Neither type derives
    // from the other, so the type alone tells which failure came through.
    EXPECT_THROW(client.execute(), std::runtime_error);
    EXPECT_EQ(test::countOf(client.calls(), HookCall::finished), 1u);
}

TEST_F(OCHttpShoutcastTransferTest, FinishedHookFailureReachesTheCaller)
{
    server.icyStream("/endless", test::IcyStream {});
    TwiceFailingShoutcast client;
    client.setUrl(server.url("/endless"));
    client.failingHook = HookCall::audio;
    // Here the audio hook only refuses, so the exception from the finished hook is the only one
    // and must not get lost.
    client.refuse = true;

    EXPECT_THROW(client.execute(), std::logic_error);
}

TEST_F(OCHttpShoutcastTransferTest, SimulateGivesTheHooksOfALiveTransfer)
{
    const test::StoredStream stream = test::storedStream();
    // The same bytes are played twice, over HTTP in 37-byte pieces and from a file through
    // Simulate.
    routeStoredStream(server, "/stored", stream);
    test::TempDir dir;
    test::writeFileBytes(dir / "stream.mp3", stream.bytes);

    test::RecordingShoutcast live;
    live.setUrl(server.url("/stored"));
    live.execute();

    test::RecordingShoutcast simulated;
    // The arguments stand in for what a server's headers would say: content type, charset,
    // metadata interval and bitrate. The getters checked below must report them as after a real
    // reply.
    simulated.Simulate(File((dir / "stream.mp3").string()), "audio/mpeg", "ISO-8859-1", stream.metaint, 128);

    // The two runs cut the stream at different places, so the lists are compared in normalized
    // form. The first check pins the result to the stored expectation; the second alone would pass
    // if both runs were wrong in the same way.
    EXPECT_EQ(test::normalized(simulated.calls()), framed(stream.expected));
    EXPECT_EQ(test::normalized(simulated.calls()), test::normalized(live.calls()));
    EXPECT_EQ(simulated.Format(), FeedFormat::MP3);
    EXPECT_EQ(simulated.IcyMetaint(), stream.metaint);
    EXPECT_EQ(simulated.IcyBr(), 128);
    EXPECT_EQ(simulated.getResponseCharset(), "ISO-8859-1");
    // Simulate hands the stream over in chunks of at most 4096 bytes.
    for (const auto& [data, length] : simulated.runLocations)
        EXPECT_LE(length, 4096u);
}

TEST(OCHttpShoutcastSimulateTest, LongStoredStreamIsFedInChunksAndEndsWithFinished)
{
    test::TempDir dir;
    // 12293 bytes: three chunks of 4096 and a last one of 5, which makes the four runs expected
    // below. With an interval of 0 there is no metadata, so every byte must come out as audio.
    const std::string bytes = test::audioBytes(0, 3 * 4096 + 5);
    test::writeFileBytes(dir / "plain.mp3", bytes);

    test::RecordingShoutcast client;
    client.Simulate(File((dir / "plain.mp3").string()), "audio/mpeg", "", 0, 0);

    const std::vector<HookCall> calls = client.calls();
    EXPECT_EQ(test::audioOf(calls), bytes);
    EXPECT_EQ(client.runLocations.size(), 4u);
    EXPECT_EQ(calls.back(), finishedCall);
}

TEST(OCHttpShoutcastSimulateTest, ThrowingHookReachesTheCallerOfSimulateAfterFinished)
{
    const test::StoredStream stream = test::storedStream();
    test::TempDir dir;
    test::writeFileBytes(dir / "stream.mp3", stream.bytes);

    test::RecordingShoutcast client;
    client.failingHook = HookCall::metadata;
    client.raise = true;
    // The exception reaches the caller only after finished was recorded, and the count of one
    // shows that no later metadata block was passed on.
    EXPECT_THROW(client.Simulate(File((dir / "stream.mp3").string()), "audio/mpeg", "", stream.metaint, 0),
                 std::runtime_error);
    EXPECT_EQ(client.calls().back(), finishedCall);
    EXPECT_EQ(test::countOf(client.calls(), HookCall::metadata), 1u);
}

namespace
{
// Every regular file below the folder, as paths relative to it.
std::set<std::string> filesBelow(const std::filesystem::path& folder)
{
    // Paths relative to the folder can be compared whatever the temporary folder is called.
    // Directories are left out, so an empty storage folder gives an empty set.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

// Points the storage folder at a folder two levels down in a fresh tree, so that "../.." stays in the tree.
class OCHttpShoutcastStorageTest : public ::testing::Test
{
protected:
    // The old setting is read in the initializer list, before the body replaces it. The destructor
    // puts it back, because the option is global and would otherwise point later tests at a
    // deleted folder.
    OCHttpShoutcastStorageTest() : previousStorage(Options::StorageDirectory())
    {
        std::filesystem::create_directories(storage);
        Options::StorageDirectory(File(storage.string()));
    }
    ~OCHttpShoutcastStorageTest() override { Options::StorageDirectory(previousStorage); }

    // Simulates the stored stream with the given station name.
    void simulate(const std::string& icyName, bool dump)
    {
        test::writeFileBytes(tree / "stream.bin", stream.bytes);
        test::RecordingShoutcast client;
        client.SetDumpStream(dump);
        // Simulate has no argument for the station name, so the header is set by hand before the
        // call.
        client.setResponseHeader("icy-name", icyName);
        client.Simulate(File((tree / "stream.bin").string()), "audio/mpeg", "UTF-8", stream.metaint, 128);
        // The input lies in the same tree that the tests search for files, so it is removed to
        // leave only what the client wrote.
        std::filesystem::remove(tree / "stream.bin");
    }

    // The name the client is expected to give its dump. The bitrate and charset in it repeat the
    // arguments that simulate() passes, so the two have to be changed together.
    std::string dumpName(const std::string& icyName) const
    {
        return File::createLegalFileName(icyName + "_MetaInt" + std::to_string(stream.metaint) +
                                         "_Br128_CharsetUTF-8.mp3");
    }

    const test::StoredStream stream = test::storedStream();
    // Must stay declared before storage, whose initializer is built from it.
    test::TempDir tree;
    std::filesystem::path storage = tree / "a/b/storage";
    File previousStorage;
};

// Adds a parameter to the storage fixture. WithParamInterface is used because the base already
// derives from testing::Test and TestWithParam would bring in a second one.
class OCHttpShoutcastDumpTest : public OCHttpShoutcastStorageTest, public ::testing::WithParamInterface<std::string>
{
};
} // namespace

TEST_P(OCHttpShoutcastDumpTest, DumpStaysInsideTheStorageFolderAndKeepsAnExistingFile)
{
    const std::string name = dumpName(GetParam());
    ASSERT_FALSE(name.empty());
    // Takes the name the dump would get, so that the client has to choose another one and leave
    // this file alone.
    test::writeFileBytes(storage / name, "earlier dump");

    simulate(GetParam(), true);

    const std::set<std::string> files = filesBelow(tree.path());
    // Exactly two files: the earlier one and the new dump. A name that climbed out with "../.."
    // would still land in the tree and fail the folder check below.
    ASSERT_EQ(files.size(), 2u) << "a file outside the storage folder, or no dump";
    EXPECT_EQ(test::readFileBytes(storage / name), "earlier dump");
    std::string dumpFile;
    for (const std::string& file : files)
    {
        // rfind with position 0 only tries a match at the very start, so this tests for a prefix.
        EXPECT_EQ(file.rfind("a/b/storage/", 0), 0u) << file;
        if (file != "a/b/storage/" + name)
            dumpFile = file;
    }
    ASSERT_FALSE(dumpFile.empty());
    // The dump is the raw body, metadata blocks included.
    EXPECT_EQ(test::readFileBytes(tree / dumpFile), stream.bytes);
}

// Joined unchanged to a/b/storage, "../../x" would mean a/x, and "/abs/y" would replace the folder
// altogether. The tests are named by index because such values are not valid in test names.
INSTANTIATE_TEST_SUITE_P(StationNames, OCHttpShoutcastDumpTest, ::testing::Values("../../x", "/abs/y", "Plain Radio"),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         { return "Name" + std::to_string(info.index); });

TEST_F(OCHttpShoutcastStorageTest, NoDumpWithoutTheSwitch)
{
    simulate("Plain Radio", false);
    EXPECT_TRUE(filesBelow(tree.path()).empty());
}

} // namespace oc
