/*
 * Runs the MusicBrainz search provider against a fake service and a manual clock. A test queues a
 * track with appendWork, the provider's worker on the thread pool sends the artist, recording and
 * release queries, and the result comes back through a notice queue to a recording listener, on
 * which the test waits. The fake stamps each request with the manual clock, so the spacing between
 * requests can be checked exactly and without real waiting. Parsing, title matching and date rules
 * are also tested directly through the provider's static methods.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_data/general/oc_Track.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzProvider.h"
#include "support/oc_FakeMusicBrainz.h"
#include "support/oc_ManualClock.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace oc
{

namespace
{
using Fake = test::FakeMusicBrainz;

// Keeps finished searches in the order their notices arrive; tracks[i] and results[i] belong to
// the same search.
class Recorder : public MusicBrainzProvider::Listener
{
public:
    void onMusicBrainzSearchFinished(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr,
                                     MusicBrainzMetadata metadata) override
    {
        tracks.push_back(track);
        results.push_back(metadata);
    }
    std::vector<MusicBrainzProvider::TrackPtr> tracks;
    std::vector<MusicBrainzMetadata> results;
};

// A track whose artist lookup throws.
class BrokenTrack : public Track
{
public:
    ReferenceCountedObjectPtr<Artist> getArtist() const override { throw std::runtime_error("broken artist"); }
};

// The one id goes to both the artist and the track.
ReferenceCountedObjectPtr<Track> makeTrack(int64_t id, const std::string& artistName, const std::string& title)
{
    ReferenceCountedObjectPtr<Artist> artist = new Artist();
    artist->ArtistID(id);
    artist->Name(artistName);
    ReferenceCountedObjectPtr<Track> track = new Track();
    track->setTrackID(id);
    track->setTitle(title);
    track->setArtist(artist);
    return track;
}

// The releases argument is inserted as ready-made XML. The artist is always a1, named Foo, so
// these recordings fit the artist that serveFoo supplies.
std::string recording(const std::string& id, int score, const std::string& title, const std::string& releases)
{
    return "<recording id=\"" + id + "\" ns2:score=\"" + std::to_string(score) + "\"><title>" + title +
           "</title><artist-credit><name-credit><artist id=\"a1\"><name>Foo</name></artist></name-credit>"
           "</artist-credit><release-list>" +
           releases + "</release-list></recording>";
}

// An empty date leaves the date element out altogether, and secondary marks the release group as
// Live as well as its main type. The ampersand in the title is escaped twice, so one round of XML
// decoding still leaves "&amp;" for the provider to resolve.
std::string release(const std::string& id, const std::string& type, const std::string& country,
                    const std::string& date, bool secondary = false)
{
    return "<release id=\"" + id + "\"><title>Album " + id + " &amp;amp; More</title>" +
           (date.empty() ? "" : "<date>" + date + "</date>") + "<country>" + country +
           "</country><release-group type=\"" + type + "\">" +
           (secondary ? "<secondary-type-list><secondary-type>Live</secondary-type></secondary-type-list>" : "") +
           "</release-group><medium-list><medium><track-list count=\"12\" offset=\"3\"/></medium></medium-list>"
           "</release>";
}

std::string recordingList(const std::string& recordings)
{
    return Fake::document("<recording-list>" + recordings + "</recording-list>");
}

// The first recording query sent for artist a1 and the title "yesterday". Canned replies are
// registered under this exact text, so a change in how the provider words its query makes these
// tests find nothing.
const std::string strictFooQuery = "arid:a1 AND primarytype:album AND status:official recording:\"yesterday\"";
} // namespace

// Declaration order counts here: the fake reads the clock, and the provider uses the pool, clock,
// queue and recorder, so it comes last and is destroyed first.
class MusicBrainzProviderTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    Fake musicBrainz { [this] { return clock.millisecondCounter(); } };
    ThreadPool pool { 1 };
    test::NoticeQueue queue;
    Recorder recorder;
    std::unique_ptr<MusicBrainzProvider> provider;

    void SetUp() override
    {
        provider = std::make_unique<MusicBrainzProvider>(pool, clock);
        provider->addListener(&recorder, &queue);
        provider->start();
    }
    // Also runs after a test that has already stopped the provider, so a second stop must do no
    // harm.
    void TearDown() override { provider->stop(); }

    // The count is the total since the start of the test, not the number of further results. A
    // failed ASSERT_TRUE only leaves this helper; the calling test carries on.
    void waitForResults(size_t count)
    {
        ASSERT_TRUE(queue.waitUntil([&] { return recorder.results.size() >= count; }));
    }

    // Queues one track and waits until the list of results has grown. The last entry belongs to
    // this search only if nothing else is queued at the same time. After a timeout it is an older
    // result or an empty one, and the expectation has already failed.
    MusicBrainzMetadata search(const std::string& artist, const std::string& title, int64_t id = 1)
    {
        const size_t before = recorder.results.size();
        provider->appendWork(makeTrack(id, artist, title), nullptr);
        EXPECT_TRUE(queue.waitUntil([&] { return recorder.results.size() > before; }));
        return recorder.results.empty() ? MusicBrainzMetadata() : recorder.results.back();
    }

    void serveFoo() { musicBrainz.reply("artist", "Foo", Fake::artistList({ { "a1", "Foo", 100 } })); }

    std::vector<uint32_t> gaps() const
    {
        std::vector<uint32_t> out;
        const auto requests = musicBrainz.requests();
        // Starts at the second request, so n requests give n - 1 gaps, and none or one give an
        // empty list.
        for (size_t i = 1; i < requests.size(); ++i)
            out.push_back(requests[i].stamp - requests[i - 1].stamp);
        return out;
    }
};

// The service asks its clients to name themselves: every request says Orvane, its version and the
// deployment's support address, still paced a second apart.
TEST_F(MusicBrainzProviderTest, RequestsNameTheProgramItsVersionAndTheSupportAddress)
{
    test::TempHome home;
    Options::Init("org.orvane.Orvane", "3.2.1", "0", "Homepage", 25, "en", (home.home() / "Music").string());
    test::ScopedEnvironment support("ORVANE_SUPPORT_ADDRESS", std::string("radio-help@deployment.test"));
    // The fake has no artist reply for "Nobody", so each of these searches ends after a single
    // request.
    search("Nobody", "Song", 1);
    search("Nobody", "Song", 2);
    Options::Close();
    const auto requests = musicBrainz.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests)
        EXPECT_EQ(request.userAgent, "Orvane/3.2.1 ( radio-help@deployment.test )");
    EXPECT_GE(requests[1].stamp - requests[0].stamp, 1000u);
}

TEST_F(MusicBrainzProviderTest, FirstRequestGoesAtOnceAndLaterOnesASecondApart)
{
    search("Nobody", "Song", 1);
    search("Nobody", "Song", 2);
    const auto requests = musicBrainz.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].stamp, 0u);
    // The test never moves the clock itself, so the whole 1000 ms comes from the provider's own
    // waiting.
    EXPECT_EQ(gaps(), (std::vector<uint32_t> { 1000 }));
}

TEST_F(MusicBrainzProviderTest, ServiceUnavailableWidensTheSpacingAndSuccessesNarrowItAgain)
{
    musicBrainz.failNext(503, 3);
    // One artist request per track gives 19 requests and 18 gaps. Distinct ids keep the tracks
    // from being taken for the same work.
    for (int64_t id = 1; id <= 19; ++id)
        provider->appendWork(makeTrack(id, "Nobody", "Song"), nullptr);
    waitForResults(19);
    EXPECT_TRUE(recorder.results[0].serviceUnavailable);
    EXPECT_FALSE(recorder.results[0].searchFinished);
    EXPECT_TRUE(recorder.results[3].searchFinished);
    // Each of the three refusals adds a second to the spacing: 2000, 3000, 4000. It then stays at
    // 4000 until ten requests in a row have succeeded (the 4th to the 13th), after which each
    // success takes off 500, down to 1000 for the last gap.
    const std::vector<uint32_t> expected { 2000, 3000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000,
                                           4000, 3500, 3000, 2500, 2000, 1500, 1000 };
    EXPECT_EQ(gaps(), expected);
}

// A clock whose first sleep holds the worker in the throttle until the test has asked it to stop.
class HeldClock : public test::ManualClock
{
public:
    void sleep(int milliseconds) override
    {
        std::unique_lock<std::mutex> guard(lock);
        // held is never reset, so only the first sleep blocks and later ones just move the clock.
        // Waiting gives up the lock, which lets the test thread look at held and set released.
        if (!held)
        {
            held = true;
            changed.notify_all();
            changed.wait(guard, [&] { return released; });
        }
        // Time moves only after the release, so a reading taken while the worker is held does not
        // yet include this sleep.
        advance(milliseconds);
        ++sleeps;
    }
    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is tested before waiting, so it makes no difference whether the worker or
        // the test gets here first.
        changed.wait(guard, [&] { return held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    std::atomic<int> sleeps { 0 };

private:
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

TEST_F(MusicBrainzProviderTest, StopDuringTheThrottleEndsTheSearchWithinOneSleep)
{
    // The fixture's provider shares the pool of one with the provider made below, so it is stopped
    // first.
    provider->stop();
    HeldClock held;
    MusicBrainzProvider stopping(pool, held);
    stopping.addListener(&recorder, &queue);
    stopping.start();
    stopping.appendWork(makeTrack(1, "Nobody", "Song"), nullptr);
    // The first request goes out without a wait, so this search finishes before the clock has held
    // anyone. The second has to be spaced, and its first sleep is where the worker stops.
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.results.size() == 1; }));
    stopping.appendWork(makeTrack(2, "Nobody", "Song"), nullptr);
    held.waitUntilHeld();
    // Stopping happens on a thread of its own because the worker is still held: if stop waits for
    // the worker, calling it here would never reach release. The loop below needs isStopped to
    // turn true before that release.
    std::thread stopper([&] { stopping.stop(); });
    while (!stopping.isStopped())
        std::this_thread::yield();
    const uint32_t atStop = held.millisecondCounter();
    held.release();
    stopper.join();
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.results.size() == 2; }));
    EXPECT_TRUE(recorder.results[1].searchInterrupted);
    EXPECT_FALSE(recorder.results[1].searchFinished);
    // At most one sleep of 250 ms may pass once the stop is visible, and the second artist request
    // must never be sent.
    EXPECT_LE(held.millisecondCounter() - atStop, 250u);
    EXPECT_EQ(musicBrainz.requests().size(), 1u);
    // An interrupted search is reported but still counts as work to do.
    EXPECT_TRUE(stopping.hasWork());
}

TEST_F(MusicBrainzProviderTest, ArtistCandidatesPasses)
{
    // Another name with score 95 that does not contain the text: no candidate.
    musicBrainz.reply("artist", "Foo", Fake::artistList({ { "x1", "Bar", 95 } }));
    MusicBrainzMetadata none = search("Foo", "Song", 1);
    EXPECT_TRUE(none.searchFinished);
    EXPECT_TRUE(none.artistMBID.empty());
    EXPECT_EQ(none.message.rfind("MusicBrainz, no artist candidates found for ", 0), 0u);

    std::vector<MusicBrainzMetadata> taken;
    MusicBrainzProvider::ParseArtistListImpl(
        "Foo", Fake::artistList({ { "f1", "Foo Fighters", 92 }, { "f2", "Fool", 80 }, { "f3", "Zed", 100 }, { "f4", "foo", 60 } }),
        taken);
    // "Fool" is the one left out: it contains the text, but 80 is too low for a name that is not
    // equal. "foo" gets in with 60 because it equals the text apart from case, and "Zed" needs no
    // likeness at a score of 100.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].artistMBID, "f4"); // equal name first
    EXPECT_EQ(taken[1].artistMBID, "f1"); // contains, score 92
    EXPECT_EQ(taken[2].artistMBID, "f3"); // score 100
}

// The XML parser recurses once per element: 27,339 levels would overflow the stack.
TEST_F(MusicBrainzProviderTest, AReplyNestedTooDeeplyFindsNoArtist)
{
    std::string deep;
    for (int i = 0; i < 27339; ++i)
        deep += "<artist-list>";
    // The list elements are never closed. The search must still end with the ordinary message for
    // an artist that was not found.
    musicBrainz.reply("artist", "Foo", "<metadata>" + deep + "</metadata>");
    const MusicBrainzMetadata none = search("Foo", "Song", 1);
    EXPECT_TRUE(none.artistMBID.empty());
    EXPECT_EQ(none.message.rfind("MusicBrainz, no artist candidates found for ", 0), 0u) << none.message;
}

// Replies that nest deeper than the parser's stack allows, hidden from a guard that would read the text
// more simply than the parser: in a DOCTYPE's subset (which the parser skips whole, anywhere) and behind a
// quote in an element name. Each is answered as a failed search, for the artist and the recording page.
TEST_F(MusicBrainzProviderTest, DeepRepliesHiddenInDoctypesOrQuotedNamesFailTheSearch)
{
    auto repeated = [](const std::string& piece, size_t bytes)
    {
        std::string text;
        // Adds whole pieces only and stays below the given size, so no piece is cut in half.
        while (text.size() + piece.size() < bytes)
            text += piece;
        return text;
    };
    // The 64 spare bytes leave room for the metadata tags around the second reply (21 bytes). Both
    // replies thus stay under 4 MiB and are as deep as that size allows.
    const size_t almostLimit = 4 * 1024 * 1024 - 64;
    const std::string replies[] = {
        repeated("<a><!DOCTYPE x [></>]>", almostLimit),
        "<metadata>" + repeated("<artist-list\">", almostLimit) + "</metadata>",
    };
    int64_t id = 10;
    for (const std::string& reply : replies)
    {
        musicBrainz.reply("artist", "Foo", reply);
        const MusicBrainzMetadata none = search("Foo", "Song", ++id);
        EXPECT_TRUE(none.artistMBID.empty());
        EXPECT_EQ(none.message.rfind("MusicBrainz, no artist candidates found for ", 0), 0u) << none.message;

        // Replaces the deep artist reply with a good one, so the same text is met again one step
        // later, as the recording page.
        serveFoo();
        musicBrainz.reply("recording", strictFooQuery, reply);
        const MusicBrainzMetadata noRecording = search("Foo", "Yesterday", ++id);
        EXPECT_TRUE(noRecording.trackMBID.empty()) << noRecording.message;
    }
}

TEST_F(MusicBrainzProviderTest, TitleIsAskedWithoutApostrophesFirstAndEscapedQueries)
{
    musicBrainz.reply("artist", "Foo", Fake::artistList({ { "a1", "Foo", 100 } }));
    search("Foo", "Don't Stop (Live)");
    const auto requests = musicBrainz.requests();
    ASSERT_GE(requests.size(), 3u);
    // Request 0 is the artist lookup. The title is in lower case and has lost "(Live)"; the first
    // attempt also drops the apostrophe and the second keeps it.
    EXPECT_EQ(requests[1].query, "arid:a1 AND primarytype:album AND status:official recording:\"dont stop\"");
    EXPECT_EQ(requests[2].query, "arid:a1 AND primarytype:album AND status:official recording:\"don't stop\"");
    EXPECT_EQ(requests.size(), 9u); // eight title steps: a reply that matches nothing finishes empty
    EXPECT_TRUE(recorder.results.back().searchFinished);

    search("AC/DC AND \"Friends\"", "Say \"Hi\"", 2);
    // Index 9 is the first request of the second search, after the nine above. The slash and
    // quotes are escaped, and AND is put in lower case, since in capitals it would be an operator
    // of the query syntax.
    EXPECT_EQ(musicBrainz.requests()[9].query, "AC\\/DC and \\\"Friends\\\"");
}

TEST_F(MusicBrainzProviderTest, FullMatchWithReleaseBonusesAlbumLookupAndStrictQuery)
{
    serveFoo();
    // Both recordings score 90, so their releases decide. The single loses to the albums, and b1
    // beats b2 although b2 is older, because b2 is also a live release.
    musicBrainz.reply("recording", strictFooQuery,
                      recordingList(recording("r1", 90, "Yesterday", release("s1", "Single", "FR", "1965")) +
                                    recording("r2", 90, "Yesterday", release("b1", "Album", "GB", "1965-08-06") +
                                                                         release("b2", "Album", "US", "1960", true))));
    musicBrainz.reply("release", "reid:b1",
                      Fake::document("<release-list><release id=\"b1\"><asin>B000</asin><date>1965-08-06</date>"
                                     "</release></release-list>"));
    MusicBrainzMetadata found = search("Foo", "yesterday");
    EXPECT_TRUE(found.searchFinished);
    EXPECT_EQ(found.artistMBID, "a1");
    EXPECT_EQ(found.trackMBID, "r2");
    EXPECT_EQ(found.albumMBID, "b1");
    // The doubly escaped ampersand has become a plain one.
    EXPECT_EQ(found.albumName, "Album b1 & More");
    EXPECT_EQ(found.title, "Yesterday");
    EXPECT_EQ(found.asin, "B000");
    EXPECT_EQ(found.year, 1965);
    EXPECT_EQ(found.trackOffset, 3);
    EXPECT_EQ(found.trackCount, 12);
    const auto requests = musicBrainz.requests();
    // One request each for the artist, the recordings and the chosen album; the ASIN comes from
    // the last.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].query, strictFooQuery);

    std::vector<MusicBrainzMetadata> scored;
    MusicBrainzMetadata base;
    base.title = "yesterday";
    base.artistMBID = "a1";
    MusicBrainzProvider::ParseRecordingListImpl(
        recordingList(recording("r1", 90, "Yesterday", release("s1", "Single", "FR", "") + release("b1", "Album", "GB", ""))),
        base, scored);
    // One recording with two releases gives two candidates. They share the recording score of 90,
    // so the difference between 100 and 191 comes from the release: album against single, and GB
    // against FR.
    ASSERT_EQ(scored.size(), 2u);
    EXPECT_EQ(scored[0].score, 100);
    EXPECT_EQ(scored[1].score, 191);
}

TEST_F(MusicBrainzProviderTest, TitlesMustBeEqualOrCarryAVersionSuffix)
{
    // A longer recording title matches only if the rest is set off as a version, by " - " or a
    // bracket. "Hey Jude" is a different song from "Hey", and a single extra letter is no suffix.
    struct Case
    {
        const char* recording;
        const char* track;
        bool match;
    } cases[] = {
        { "Hey Jude", "Hey", false },
        { "Hey Jude", "hey jude", true },
        { "Hey Jude - Remastered 2015", "Hey Jude", true },
        { "Hey Jude (Live)", "Hey Jude", true },
        { "Hey Judes", "Hey Jude", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicBrainzProvider::TitlesMatch(c.recording, c.track), c.match) << c.recording << " / " << c.track;
}

TEST_F(MusicBrainzProviderTest, DatesAndTheirOrder)
{
    EXPECT_EQ(MusicBrainzProvider::DateFromString("1999"), Time(1999, 0, 1, 0, 0));
    // Time counts months from 0, so May is 4. A bare year stands for the first of January.
    EXPECT_EQ(MusicBrainzProvider::DateFromString("1999-05-20"), Time(1999, 4, 20, 0, 0));
    // A year with a month but no day is not accepted, and the year of the release then stays 0.
    EXPECT_EQ(MusicBrainzProvider::DateFromString("1975-12"), Time());
    MusicBrainzMetadata year;
    MusicBrainzProvider::ParseReleaseList(
        Fake::document("<release-list><release id=\"x\"><date>1975-12</date></release></release-list>"), year);
    EXPECT_EQ(year.year, 0);

    serveFoo();
    // r2 must win both times. In the first pair the full date beats the bare year, though that
    // would count as 1 January; in the second the earlier of two full dates wins.
    for (auto [first, second] : { std::pair { "1999", "1999-05-20" }, std::pair { "2001-01-01", "1999-05-20" } })
    {
        musicBrainz.reply("recording", strictFooQuery,
                          recordingList(recording("r1", 90, "Yesterday", release("b1", "Album", "FR", first)) +
                                        recording("r2", 90, "Yesterday", release("b2", "Album", "FR", second))));
        EXPECT_EQ(search("Foo", "yesterday", 7).trackMBID, "r2") << first;
    }
}

TEST_F(MusicBrainzProviderTest, NetworkDroppingMidSearchLeavesItUnfinished)
{
    serveFoo();
    // The hook runs on the artist request and drops the one after it, which is the recording
    // query. The fake still records the dropped request, hence two in all.
    musicBrainz.onRequest([&](const Fake::Request& request) {
        if (request.resource == "artist")
            musicBrainz.dropNext(1);
    });
    MusicBrainzMetadata dropped = search("Foo", "yesterday");
    EXPECT_FALSE(dropped.searchFinished);
    EXPECT_TRUE(dropped.serviceUnavailable);
    EXPECT_EQ(musicBrainz.requests().size(), 2u);
}

TEST_F(MusicBrainzProviderTest, ThrowingSearchComesBackFailedAndTheNextRuns)
{
    // Queued before the worker runs: a started worker may finish the broken request before the second
    // append, which would then be queued anew.
    provider->stop();
    // The new provider needs its own listener registration, and it is started only after all three
    // tracks are queued.
    provider = std::make_unique<MusicBrainzProvider>(pool, clock);
    provider->addListener(&recorder, &queue);
    ReferenceCountedObjectPtr<Track> broken = new BrokenTrack();
    broken->setTrackID(5);
    provider->appendWork(broken, nullptr);
    provider->appendWork(broken, nullptr); // already queued
    provider->appendWork(makeTrack(6, "Nobody", "Song"), nullptr);
    provider->start();
    waitForResults(2);
    EXPECT_FALSE(recorder.results[0].searchFinished);
    // A search that throws is told apart from a refused one: it is unfinished, but the service is
    // not blamed, and the message carries the exception's text.
    EXPECT_FALSE(recorder.results[0].serviceUnavailable);
    EXPECT_NE(recorder.results[0].message.find("broken artist"), std::string::npos);
    EXPECT_TRUE(recorder.results[1].searchFinished);
    EXPECT_EQ(recorder.tracks[1]->getTrackID(), 6);
    // Once no work is left, a count of two proves that the second append of the broken track did
    // not start a search of its own.
    EXPECT_TRUE(queue.waitUntil([&] { return !provider->hasWork(); }));
    EXPECT_EQ(recorder.results.size(), 2u);
}

TEST_F(MusicBrainzProviderTest, RefusedSearchCanBeQueuedAgainAtOnce)
{
    musicBrainz.failNext(503);
    ReferenceCountedObjectPtr<Track> track = makeTrack(9, "Nobody", "Song");
    provider->appendWork(track, nullptr);
    waitForResults(1);
    ASSERT_TRUE(recorder.results[0].serviceUnavailable);
    // The same track object is queued again as soon as its result is seen. The refused search must
    // no longer hold its place in the queue by then, or this append would be ignored as a
    // duplicate.
    provider->appendWork(track, nullptr);
    waitForResults(2);
    EXPECT_TRUE(recorder.results[1].searchFinished);
    EXPECT_EQ(musicBrainz.requests().size(), 2u);
}

} // namespace oc
