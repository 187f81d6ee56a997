// The ICY client against Debian's Icecast, fed by ffmpeg with a fixture's own MP3 frames.
#include "oc_RecordingShoutcast.h"

#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_IcecastServer.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace oc
{

namespace
{
using test::HookCall;

// Pink noise, so that no two frames are alike, as bare MP3 frames (no ID3 tag, no Xing frame).
std::filesystem::path makeFixture(const test::TempDir& dir)
{
    const std::filesystem::path file = dir / "fixture.mp3";
    test::ffmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=44100:a=0.3:seed=7", "-ac", "2", "-c:a", "libmp3lame",
                   "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", file.string() });
    return file;
}

// Whether the bytes are one unbroken stretch of the fixture repeated end to end, starting anywhere in it.
bool isLoopedRunOf(const std::string& bytes, const std::string& fixture)
{
    if (bytes.empty() || fixture.empty())
        return false;
    const std::string twice = fixture + fixture;
    const std::string head = bytes.substr(0, std::min<size_t>(bytes.size(), 256));
    for (size_t start = twice.find(head); start != std::string::npos && start < fixture.size();
         start = twice.find(head, start + 1))
    {
        bool matches = true;
        for (size_t i = 0; i < bytes.size() && matches; ++i)
            matches = bytes[i] == fixture[(start + i) % fixture.size()];
        if (matches)
            return true;
    }
    return false;
}

// The metadata calls that carry a title: Icecast may first send an empty one for the time before any update.
std::vector<HookCall> titledMetadata(const std::vector<HookCall>& calls)
{
    std::vector<HookCall> out;
    for (const HookCall& call : calls)
        if (call.kind == HookCall::metadata && !call.title.empty())
            out.push_back(call);
    return out;
}

bool hasTitle(const std::vector<HookCall>& calls, const std::string& title)
{
    for (const HookCall& call : titledMetadata(calls))
        if (call.title == title)
            return true;
    return false;
}

// Runs the client's transfer on a thread of its own and, whatever happens, stops and joins it.
class BackgroundTransfer
{
public:
    explicit BackgroundTransfer(test::RecordingShoutcast& client) : client(client)
    {
        thread = std::thread([this] { this->client.execute(); });
    }
    ~BackgroundTransfer() { finish(); }

    void finish()
    {
        client.stopRequested = true;
        if (thread.joinable())
            thread.join();
    }

private:
    test::RecordingShoutcast& client;
    std::thread thread;
};
} // namespace

TEST(OCHttpShoutcastIcecastTest, TitlesAndAudioFramesArriveFromIcecast)
{
    test::HttpTestEnvironment environment;
    test::TempDir dir;
    const std::filesystem::path fixturePath = makeFixture(dir);
    const std::string fixture = test::readFileBytes(fixturePath);
    test::IcecastServer icecast;
    icecast.startSource("/radio", fixturePath, { .name = "Icecast Test Radio", .genre = "Jazz", .url = "" });

    test::RecordingShoutcast client;
    client.setUrl(icecast.url("/radio"));
    BackgroundTransfer transfer(client);

    ASSERT_TRUE(client.waitFor([](const auto& calls) { return test::countOf(calls, HookCall::audio) > 0; }))
        << icecast.serverLog();
    icecast.setTitle("/radio", "First Artist - First Song");
    ASSERT_TRUE(client.waitFor([](const auto& calls) { return hasTitle(calls, "First Song"); })) << icecast.serverLog();
    icecast.setTitle("/radio", "Second Artist - Second Song");
    ASSERT_TRUE(client.waitFor([](const auto& calls) { return hasTitle(calls, "Second Song"); }))
        << icecast.serverLog();
    // Enough audio to span the loop of the fixture more than once.
    ASSERT_TRUE(client.waitFor([&](const auto& calls) { return test::audioOf(calls).size() > 2 * fixture.size(); }));
    transfer.finish();

    EXPECT_EQ(client.getResponseCode(), 200);
    EXPECT_EQ(client.Format(), FeedFormat::MP3);
    EXPECT_EQ(client.IcyName(), "Icecast Test Radio");
    EXPECT_EQ(client.IcyGenre(), "Jazz");
    EXPECT_EQ(client.IcyMetaint(), 16000);

    const std::vector<HookCall> calls = client.calls();
    const std::vector<HookCall> titles = titledMetadata(calls);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].artist, "First Artist");
    EXPECT_EQ(titles[0].title, "First Song");
    EXPECT_EQ(titles[1].artist, "Second Artist");
    EXPECT_EQ(titles[1].title, "Second Song");
    EXPECT_TRUE(isLoopedRunOf(test::audioOf(calls), fixture)) << "audio is not the fixture's frames, looped";
    EXPECT_EQ(calls.back().kind, HookCall::finished);
}

TEST(IcecastServerTest, ServerAndSourcesEndWithTheHarness)
{
    test::TempDir dir;
    const std::filesystem::path fixturePath = makeFixture(dir);
    std::vector<pid_t> ids;
    {
        test::IcecastServer icecast;
        icecast.startSource("/one", fixturePath, {});
        icecast.startSource("/two", fixturePath, {});
        ids = icecast.processIds();
        ASSERT_EQ(ids.size(), 3u);
        for (pid_t id : ids)
            EXPECT_EQ(kill(id, 0), 0) << "process " << id << " is not running";
    }
    // Ended and reaped: the ids name no process any more.
    for (pid_t id : ids)
    {
        errno = 0;
        EXPECT_EQ(kill(id, 0), -1) << "process " << id << " outlived the harness";
        EXPECT_EQ(errno, ESRCH);
    }
}

} // namespace oc
