// The stream manager with a recording station on Debian's Icecast fed by ffmpeg: titles set through Icecast's
// admin become new media and log entries, and the network's loss and return end the feed and connect anew.
#include "oc_StreamManagerFixture.h"

#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace oc
{
namespace
{
using test::StreamManagerTest;

// Names are read from procfs, so this works on Linux only, where the kernel keeps at most 15
// characters of a thread name; "Icecast Radio" has 13 and compares whole. A thread that ends
// between the listing and the read leaves the name empty and isn't counted.
size_t threadsNamed(const std::string& wanted)
{
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == wanted ? 1 : 0;
    }
    return count;
}

// Icecast writes a listener's access line when its connection closes.
size_t closedListenerConnections(const test::IcecastServer& icecast, const std::string& mount)
{
    // The log is opened afresh on each call, so a polling caller sees the lines added since its
    // last look; a log that can't be opened counts as 0.
    std::ifstream access(icecast.folder() / "access.log");
    size_t count = 0;
    for (std::string line; std::getline(access, line);)
        count += line.find("\"GET " + mount) != std::string::npos ? 1 : 0;
    return count;
}

class StreamManagerIcecastTest : public StreamManagerTest
{
protected:
    StreamManagerIcecastTest()
    {
        // Two seconds of noise with a fixed seed. Without an ID3v2 tag and a Xing header the file
        // starts straight with audio frames, and no title can come from it.
        test::ffmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=44100:a=0.3:seed=3", "-ac", "2", "-c:a",
                       "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", fixture.string() });
        test::IcecastServer::SourceInfo info;
        info.name = "Icecast Radio";
        icecast.startSource("/radio", fixture, info);
    }

    ReferenceCountedObjectPtr<Radio> icecastStation()
    {
        const auto radio = station("Icecast Radio");
        std::vector<RadioStream> streams(1);
        streams[0].Url(icecast.url("/radio"));
        radio->Streams(streams);
        return radio;
    }

    // A recording cut at title changes, as the library starts it.
    void addSplittingRecording(const ReferenceCountedObjectPtr<Radio>& radio)
    {
        const auto list = listOf(radio);
        manager->addActiveTrackSource(radio, list, list->getCurrentITrackRef(), false, true, false, false);
        barrier();
    }

    // Tells a timeout by returning false, so the calling test can add the server's log to its
    // failure. More than one matching call is accepted.
    bool libraryHas(const std::string& call)
    {
        return notices.waitUntil([&] { return library->count(call) >= 1; }, std::chrono::seconds(60));
    }
    bool logHas(const std::string& message)
    {
        // The handler that told the library writes its log entry after it: the worker finishes it first.
        barrier();
        // This is a single look without waiting, so a test first waits with libraryHas() for the
        // call that belongs to the message.
        const auto messages = logMessages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    // Members are built in this order and destroyed in reverse: the folder exists before the path
    // into it is formed, and it outlives the server fed from it. All three are ready when the
    // constructor's body writes the noise file.
    test::TempDir fixtures;
    const std::filesystem::path fixture = fixtures / "noise.mp3";
    test::IcecastServer icecast;
};

TEST_F(StreamManagerIcecastTest, AdminTitlesBecomeNewMediaAndLogEntriesAndTheNetworkEndsAndRenewsTheFeed)
{
    const auto radio = icecastStation();
    addSplittingRecording(radio);
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    // The feed's thread carries the station's name, so exactly one such thread means that a single
    // feed runs.
    ASSERT_TRUE(notices.waitUntil([&] { return threadsNamed("Icecast Radio") == 1; }, std::chrono::seconds(30)));

    // The first title may relabel the media already being written or start a new one.
    icecast.setTitle("/radio", "Artist One - Song One");
    ASSERT_TRUE(notices.waitUntil(
        [&]
        {
            return library->count("updateTrackMedia(Icecast Radio, Artist One, Song One)") >= 1
                || library->count("addTrackMedia(Artist One, Song One)") >= 1;
        },
        std::chrono::seconds(60)))
        << icecast.serverLog();
    // The media has a title by now, so a different one must start new media; a mere relabelling
    // doesn't pass here.
    icecast.setTitle("/radio", "Artist Two - Song Two");
    EXPECT_TRUE(libraryHas("addTrackMedia(Artist Two, Song Two)")) << icecast.serverLog();
    EXPECT_TRUE(notices.waitUntil(
        [&] { return lastEntryOf(radio.get()).streamingTitle == "Artist Two - Song Two"; }, std::chrono::seconds(30)))
        << lastEntryOf(radio.get()).streamingTitle;
    // The log entry puts the title before the artist, the reverse of the streaming title.
    EXPECT_TRUE(logHas("\"Song Two - Artist Two\" is playing"));

    setNetwork(0);
    waitForState(radio.get(), IStreamManager::Paused);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Paused);
    // The Paused state may show before the thread is gone, so the thread's end is polled for
    // separately.
    EXPECT_TRUE(notices.waitUntil([&] { return threadsNamed("Icecast Radio") == 0; }, std::chrono::seconds(30)))
        << "the feed thread ended";
    EXPECT_TRUE(notices.waitUntil([&] { return closedListenerConnections(icecast, "/radio") >= 1; },
                                  std::chrono::seconds(30)))
        << icecast.serverLog();
    // Baseline for the last check: what was closed up to here can't be mistaken for the renewed
    // connection.
    const size_t closedBefore = closedListenerConnections(icecast, "/radio");

    setNetwork(1);
    waitForState(radio.get(), IStreamManager::Active);
    EXPECT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    EXPECT_TRUE(notices.waitUntil([&] { return threadsNamed("Icecast Radio") == 1; }, std::chrono::seconds(30)));
    // The new connection takes the titles again.
    icecast.setTitle("/radio", "Artist Three - Song Three");
    EXPECT_TRUE(notices.waitUntil(
        [&]
        {
            return library->count("addTrackMedia(Artist Three, Song Three)") >= 1
                || library->count("updateTrackMedia(Icecast Radio, Artist Three, Song Three)") >= 1;
        },
        std::chrono::seconds(60)))
        << icecast.serverLog();

    manager->stop();
    // Read once without polling: the feed's thread must be gone by the time stop() returns.
    EXPECT_EQ(threadsNamed("Icecast Radio"), 0u);
    EXPECT_TRUE(notices.waitUntil(
        [&] { return closedListenerConnections(icecast, "/radio") > closedBefore; }, std::chrono::seconds(30)))
        << "a connection made after the network came back";
}

} // namespace
} // namespace oc
