// The stream manager's feed threads against the loopback ICY server, their events, and the purge it asks of
// the library.
#include "oc_StreamManagerFixture.h"

#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Track.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace oc
{
namespace
{
using test::IcyStream;
using test::StreamManagerTest;

// The kernel names of this process's threads.
std::multiset<std::string> threadNames()
{
    // A multiset, so that two threads of the same name count as two; the tests rely on exact
    // counts.
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // Linux keeps at most 15 characters of a thread's name, so station names used with this
        // must stay within that; "Feed Gamma" has 10. A thread that ends between the listing and
        // this read leaves the name empty, which matches no feed.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

class StreamManagerFeedsTest : public StreamManagerTest
{
protected:
    // Each radio gets the next ID, so several in one test stay distinct. The members are added
    // before the radio is handed to the manager, which then finds them all when it starts the
    // feeds.
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio(const std::vector<ReferenceCountedObjectPtr<Radio>>& members)
    {
        auto radio = OVPersonalRadio::New();
        radio->setName("Mix");
        radio->setID(++nextID);
        for (const auto& member : members)
            radio->addFeed(member);
        return radio;
    }
    // Threads start and end on their own time, so this polls for up to 30 seconds. The count has
    // to match exactly: 1 waits for a feed to start, 0 for it to be gone.
    bool waitForThreads(const std::string& name, size_t count)
    {
        return notices.waitUntil([&] { return threadNames().count(name) == count; }, std::chrono::seconds(30));
    }
};

// Members are changed in two steps, first in the radio itself and then by the library's notice,
// which is what the manager reacts to. Only the feed concerned may start or end; "Feed Alpha" has
// to survive both changes.
TEST_F(StreamManagerFeedsTest, APersonalRadioRunsOneFeedThreadPerMemberAndMembersComeAndGoWithoutNotice)
{
    const auto a = station("Feed Alpha");
    const auto b = station("Feed Beta");
    const auto c = station("Feed Gamma");
    const auto mix = personalRadio({ a, b, c });
    add(mix);
    ASSERT_EQ(lastEntryOf(mix.get()).state, IStreamManager::Active);
    EXPECT_TRUE(waitForThreads("Feed Alpha", 1));
    EXPECT_TRUE(waitForThreads("Feed Beta", 1));
    EXPECT_TRUE(waitForThreads("Feed Gamma", 1));

    // At least 1, because the loop below compares each snapshot with the one before it; starting
    // from 0 would read before the beginning of the list.
    const size_t before = std::max<size_t>(recorder.states.size(), 1);
    const auto d = station("Feed Delta");
    mix->addFeed(d);
    library->post(&ILibrary::Listener::onLibraryAddFeed, mix, d);
    barrier();
    EXPECT_TRUE(waitForThreads("Feed Delta", 1));
    mix->removeFeed(b);
    library->post(&ILibrary::Listener::onLibraryRemoveFeed, mix, b);
    barrier();
    EXPECT_TRUE(waitForThreads("Feed Beta", 0));
    EXPECT_EQ(threadNames().count("Feed Alpha"), 1u);
    // Only the feeds' titles change the state meanwhile.
    notices.synchronize();
    // A snapshot sent merely because a member came or went would repeat the previous title and
    // fail here. The at() calls also throw if the radio has dropped out of the registry.
    for (size_t i = before; i < recorder.states.size(); ++i)
        EXPECT_NE(recorder.states[i].activeTrackSources.at(mix.get()).streamingTitle,
                  recorder.states[i - 1].activeTrackSources.at(mix.get()).streamingTitle);

    manager->stop();
    // Checked at once, without waitForThreads: stop() must not return before the feed threads have
    // ended.
    for (const char* name : { "Feed Alpha", "Feed Gamma", "Feed Delta" })
        EXPECT_EQ(threadNames().count(name), 0u) << name << " ended with the stream manager";
}

// Only the notice is posted, and the radio's own member list is left alone. An entry that isn't
// running must ignore the new feed; if it later resumes is not part of this test.
TEST_F(StreamManagerFeedsTest, AddingAMemberToAPausedPersonalRadioStartsNothing)
{
    Options::RecordingMode(2);
    const auto mix = personalRadio({ station("Feed Alpha") });
    add(mix);
    ASSERT_EQ(lastEntryOf(mix.get()).state, IStreamManager::Paused);
    const auto d = station("Feed Delta");
    library->post(&ILibrary::Listener::onLibraryAddFeed, mix, d);
    barrier();
    EXPECT_EQ(threadNames().count("Feed Delta"), 0u);
}

// Each member plays one fixed title on its own mount, so the joined text settles. Whichever feed
// reports first, the result has to be "A - X; B - Y".
TEST_F(StreamManagerFeedsTest, LiveTitlesAreSortedAndJoinedAndGoToTheLibraryAndTheLog)
{
    IcyStream first;
    first.titles = { "B - Y" };
    first.blocksPerTitle = 1000;
    first.metaInt = 1024;
    server.icyStream("/b", first);
    IcyStream second = first;
    second.titles = { "A - X" };
    server.icyStream("/a", second);
    const auto a = station("Feed Alpha");
    const auto b = station("Feed Beta");
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/b"));
    b->Streams(streams);
    streams[0].Url(server.url("/a"));
    a->Streams(streams);
    const auto mix = personalRadio({ a, b });
    // Posted before the add because the mix is added as live and would otherwise stay stopped with
    // no feed running.
    transport->post([](ITransport::TransportListener& l) { l.onTransportPlayChanged(true); });
    add(mix, true);
    EXPECT_TRUE(notices.waitUntil([&] { return lastEntryOf(mix.get()).streamingTitle == "A - X; B - Y"; },
                                  std::chrono::seconds(20)))
        << lastEntryOf(mix.get()).streamingTitle;
    EXPECT_TRUE(notices.waitUntil(
        [&] { return library->count("updateTrackMedia(none, A, X)") > 0 && library->count("updateTrackMedia(none, B, Y)") > 0; },
        std::chrono::seconds(30)));
    // The stream sends artist first, "A - X", while the log puts the song first, "X - A". The
    // library gets the two parts separately.
    const auto messages = logMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "\"Feed Alpha\" is playing \"X - A\""), messages.end())
        << (messages.empty() ? "" : messages.back());
}

// A recording already has a media when its first title comes in, so the title renames that one
// through updateTrackMedia. The next test covers later titles, which begin a new media through
// addTrackMedia.
TEST_F(StreamManagerFeedsTest, ARecordingsFirstTitleRelabelsItsMediaInTheTitlesTheLogAndTheLibrary)
{
    IcyStream titled;
    titled.titles = { "Artist One - Song One" };
    titled.blocksPerTitle = 1000;
    titled.metaInt = 1024;
    server.icyStream("/titled", titled);
    const auto radio = station("Feed Alpha");
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/titled"));
    radio->Streams(streams);
    const auto list = listOf(radio);
    // A recording that is cut at title changes, as the library starts it.
    manager->addActiveTrackSource(radio, list, list->getCurrentITrackRef(), false, true, false, false);
    barrier();
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    EXPECT_TRUE(notices.waitUntil(
        [&] { return lastEntryOf(radio.get()).streamingTitle == "Artist One - Song One"; }, std::chrono::seconds(30)))
        << lastEntryOf(radio.get()).streamingTitle;
    // The relabelling has to reach the library exactly once; the wait is separate from the one for
    // the title, since the two arrive independently.
    EXPECT_TRUE(notices.waitUntil(
        [&] { return library->count("updateTrackMedia(Feed Alpha, Artist One, Song One)") == 1; },
        std::chrono::seconds(30)));
    // A title from the stream says nothing about genre or rating: genre 0 would be "Blues".
    EXPECT_EQ(library->lastGenre.load(), -1);
    EXPECT_EQ(library->lastRating.load(), 0);
    const auto messages = logMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "\"Song One - Artist One\" is playing"),
              messages.end())
        << (messages.empty() ? "" : messages.back());
    manager->stop();
}

// The first title belongs to the media already open, the second one starts another. The entry's
// title, the library and the log must all follow to the new media.
TEST_F(StreamManagerFeedsTest, ARecordingsNextTitleArrivesAsTheNewMediasTitleAndLogEntry)
{
    IcyStream titled;
    titled.titles = { "Artist One - Song One", "Artist Two - Song Two" };
    // Two blocks to a title instead of the 1000 used above, so that the change to the second title
    // comes within the wait.
    titled.blocksPerTitle = 2;
    titled.metaInt = 8192;
    server.icyStream("/titled", titled);
    const auto radio = station("Feed Alpha");
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/titled"));
    radio->Streams(streams);
    const auto list = listOf(radio);
    manager->addActiveTrackSource(radio, list, list->getCurrentITrackRef(), false, true, false, false);
    barrier();
    EXPECT_TRUE(notices.waitUntil(
        [&] { return lastEntryOf(radio.get()).streamingTitle == "Artist Two - Song Two"; }, std::chrono::seconds(30)))
        << lastEntryOf(radio.get()).streamingTitle;
    // At least one, not exactly one, so the test doesn't depend on how often the stream sends this
    // title before the check.
    EXPECT_TRUE(notices.waitUntil([&] { return library->count("addTrackMedia(Artist Two, Song Two)") >= 1; },
                                  std::chrono::seconds(30)));
    // The handler that raised the notice writes its log entry after it: the worker finishes it first.
    barrier();
    const auto messages = logMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "\"Song Two - Artist Two\" is playing"), messages.end())
        << (messages.empty() ? "" : messages.back());
    manager->stop();
}

// The playing reference stays the same object while its media is exchanged. The mixer is then told
// to play that reference again, with no next one.
TEST_F(StreamManagerFeedsTest, ALiveNewMediaWithAReferenceSwapsTheMediaAndPostsOneMixerCall)
{
    const auto radio = station("Feed Alpha");
    const auto list = listOf(radio);
    ReferenceCountedObjectPtr<Track> track = new Track();
    const auto oldMedia = TrackMedia::New(0, radio, "Feed Alpha", "", "", "audio/mpeg");
    // The old media has to be both in the track and in the reference made current, as the swap is
    // expected to replace it in both places.
    track->addTrackMedia(oldMedia);
    const auto ref = list->addTrack(track, oldMedia);
    list->setCurrentTrackRef(ref);
    transport->post([](ITransport::TransportListener& l) { l.onTransportPlayChanged(true); });
    add(radio, true, false, false, list);
    ASSERT_EQ(lastEntryOf(radio.get()).state, IStreamManager::Active);
    ASSERT_TRUE(notices.waitUntil(
        [&]
        {
            // The mixer call is posted to the gui queue, so each try drains that queue first;
            // otherwise the list of calls would stay empty.
            gui.synchronize();
            return !mixer.getTrackRefCalls().empty();
        },
        std::chrono::seconds(30)));
    const auto calls = mixer.getTrackRefCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].current.get(), ref.get());
    EXPECT_EQ(calls[0].next, nullptr);
    EXPECT_FLOAT_EQ(calls[0].fadeIn, 0.5f);
    EXPECT_FLOAT_EQ(calls[0].fadeOut, 0.0f);
    EXPECT_TRUE(calls[0].play);
    EXPECT_EQ(calls[0].position, -1);
    EXPECT_FLOAT_EQ(calls[0].playPosInterval, 1.0f);
    EXPECT_NE(ref->getTrackMedia().get(), oldMedia.get());
    // Still one media in the track: the new one takes the place of the old instead of being added
    // beside it.
    EXPECT_EQ(track->getTrackMediaCount(), 1u);
    EXPECT_EQ(track->getTrackMediaByIndex(0).get(), ref->getTrackMedia().get());
}

// The same failure is reported twice, once by the feed and once by the stream manager, so the wait
// asks for at least two activities.
TEST_F(StreamManagerFeedsTest, AnUnavailableStationGivesActivity500)
{
    const auto radio = station("Feed Alpha");
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/status/404"));
    radio->Streams(streams);
    add(radio);
    EXPECT_TRUE(notices.waitUntil([&] { return library->count("trackActivity(500, Feed Alpha)") >= 2; },
                                  std::chrono::seconds(30)))
        << "the feed's own and the stream manager's";
    manager->stop();
}

// Four sources get the same overfull list, and only the plain recording station may lose tracks.
// With 8 tracks and a maximum of 5, the purge names 3 and leaves 5.
TEST_F(StreamManagerFeedsTest, OptionsChangePurgesRecordingStationsButNeverLiveTracksOnlyOrPlaylistSources)
{
    Options::MaximumNowPlayingCount(5);
    Options::MinimumNowPlayingHistory(0);
    // With streaming off no source runs, so no feed adds tracks to the lists while they are
    // counted. The purge has to work in this state too.
    Options::RecordingMode(2);
    auto fillList = [&](const ReferenceCountedObjectPtr<TrackList>& list)
    {
        // The media IDs run from 1 to 8, so the entries of a list are distinct.
        for (int i = 0; i < 8; ++i)
            list->addTrack(new Track(), TrackMedia::New(i + 1, nullptr, "Feed", "", "", "audio/mpeg"));
    };
    const auto recording = station("Feed Alpha");
    const auto live = station("Feed Beta");
    const auto tracksOnly = station("Feed Gamma");
    auto playlist = OVPlaylist::New();
    for (const auto& source : std::vector<ReferenceCountedObjectPtr<OVTrackSource>> { recording, live, tracksOnly,
                                                                                       playlist })
    {
        const auto list = listOf(source);
        fillList(list);
        add(source, source == live, source == tracksOnly, false, list);
    }
    Options::raiseOptionsChanged();
    barrier();
    const auto maps = library->removalMaps();
    // One map in all: the three spared sources must not even cause an empty request to the
    // library.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].size(), 3u) << "down to Max + F - 1";
    for (const auto& [ref, reason] : maps[0])
    {
        // The size alone wouldn't show whose tracks were chosen, so each reference is traced back
        // through its list to the owner.
        EXPECT_EQ(ref->getITrackList()->getOwner().get(), recording.get());
        EXPECT_EQ(reason, "Maximum playlist size exceeded");
    }
}

} // namespace
TEST_F(StreamManagerFeedsTest, AStationThatNeverComesBackIsLoggedOnceAnHourAndShownReconnecting)
{
    std::string refused;
    {
        // The server lives only inside these braces. Afterwards the address is well formed but
        // nothing listens on its port, so connections are refused.
        test::LoopbackServer closed;
        refused = closed.url("/gone");
    }
    const auto radio = station("Feed Alpha");
    std::vector<RadioStream> streams(1);
    streams[0].Url(refused);
    radio->Streams(streams);
    add(radio);
    // The feed sleeps on the manual clock: an hour of tries passes in moments.
    const uint32_t hourMs = 3600 * 1000;
    // The wait watches the manual clock, which the feed's own sleeps move on: 3,600,000 ms have to
    // pass there, within 60 real seconds.
    ASSERT_TRUE(notices.waitUntil([&] { return clock.millisecondCounter() >= hourMs; }, std::chrono::seconds(60)));
    // The entry and the log are read before stop(), so that nothing done while stopping gets into
    // the figures.
    const Entry entry = lastEntryOf(radio.get());
    const std::vector<std::string> messages = logMessages();
    manager->stop();

    EXPECT_TRUE(entry.reconnecting);
    EXPECT_EQ(entry.streamingTitle, "Reconnecting");
    // Bounds all rows of the hour together, the one for the start included, so a row for each
    // failed try would go far beyond it.
    EXPECT_LE(messages.size(), 6u) << ::testing::PrintToString(messages);
    // It never answered: the one row of the outage says the connection failed.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Connection failed"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Connection lost, reconnecting"), 0);
    std::cout << "[ figures  ] log rows in an hour of a station that never comes back: " << messages.size() << "\n";
}

} // namespace oc
