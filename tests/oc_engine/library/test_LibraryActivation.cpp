/*
 * Checks how a Library makes a track source current, from the request to the event, the source's
 * row and the stored settings. Most tests first write sources with StoredSources, then load a
 * library on the same database and call one of the activation methods. The work runs on the
 * library thread and events arrive through a listener thread, so settle() stands between a call
 * and its checks. Other tests cover preparing without activating, the replay to a late listener
 * and clearing the active source. In the activation texts, the list is followed by live reference,
 * request number, play, tracks only, live and split stream.
 */
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Track.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryActivationTest : public LibraryFixture
{
protected:
    // The five current-source settings as stored: id, kind, tracks only, live, split stream.
    std::vector<int64_t> currentSourceRows() const
    {
        std::vector<int64_t> values;
        for (const char* key : { "CurrentTrackSourceID", "CurrentTrackSourceKind", "CurrentTrackSourceTracksOnly",
                                 "CurrentTrackSourceLive", "CurrentTrackSourceSplitStream" })
        {
            // A missing setting becomes -1, so it cannot be mistaken for a stored 0 or false.
            const auto row = property(key);
            values.push_back(row.rows == 0 ? -1 : row.intValue);
        }
        return values;
    }

    // Waits for every queued call and every event posted before.
    void settle()
    {
        // The order matters: queued calls post events, so the listener thread is flushed after the
        // library thread has caught up. A failed ASSERT here leaves settle() but not the calling
        // test, which then goes on to its own checks.
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    std::vector<std::string> activationTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& event : events.named("onLibraryTrackSourceActivated"))
            texts.push_back(event.text);
        return texts;
    }

    // Uses the recorder's own description, so expected texts match whatever ID the database gave
    // the source.
    static std::string sourceText(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        return LibraryEventRecorder::describeData(source);
    }

    int64_t count(const std::string& table) const
    {
        // Stays -1 if the query delivers no row, which no real count can equal. The table name is
        // joined into the text because SQL parameters cannot stand for table names.
        int64_t n = -1;
        query(databasePath(), "SELECT COUNT(*) FROM " + table, "",
              [&](sqlite3_stmt* statement) { n = sqlite3_column_int64(statement, 0); });
        return n;
    }
};

TEST_F(LibraryActivationTest, StoredStationIsActivatedWrittenAndStoredAsCurrent)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        // The helper lives in this block alone, so it is gone before the library opens the
        // database; the pointer outside keeps the station for later comparison.
        StoredSources stored(databasePath());
        station = stored.station("Alpha FM", 11);
    }
    // Taken before the library runs, because the activity time is checked for having grown, not
    // for an exact value.
    const auto before = readStationRow(databasePath(), station->getID());
    createLoadedLibrary();
    auto node = OVNode::New(station);

    library->setActive(node, true, false, false, true);
    settle();

    const std::string source = sourceText(station);
    // The tail mirrors the request: no live reference, -1 as no number was given, play 1, tracks
    // only 0, live 0, split stream 1.
    ASSERT_EQ(activationTexts(), std::vector<std::string>({ "onLibraryTrackSourceActivated(node(" + source + "), " +
                                                            source + ", list, null, -1, 1, 0, 0, 1)" }));
    const auto event = events.named("onLibraryTrackSourceActivated")[0];
    // The node is passed through as given, while the source in it is replaced by the library's own
    // object for the same row.
    EXPECT_EQ(event.objects[0].get(), node.get());
    EXPECT_NE(event.objects[1].get(), station.get()) << "the library's own stored object is activated";

    const auto row = readStationRow(databasePath(), station->getID());
    EXPECT_EQ(row.userStarted, 1);
    EXPECT_EQ(row.userRecorded, 1);
    EXPECT_GT(row.lastFeedActivity, before.lastFeedActivity);
    // The second value is the kind, 1 for a station; play is not among the settings.
    EXPECT_EQ(currentSourceRows(), std::vector<int64_t>({ station->getID(), 1, 0, 0, 1 }));

    // Same source and mode: nothing is told, but the rows are written again.
    execute(databasePath(),
            "UPDATE Radio SET UserStarted = 0; DELETE FROM Property WHERE KeyName LIKE 'CurrentTrackSource%'");
    // Play is false this time, yet no second event comes: play does not count as a change of
    // source or mode. The rows were reset above, so the values found below can only stem from this
    // call.
    library->setActive(node, false, false, false, true);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackSourceActivated"), 1u);
    EXPECT_EQ(readStationRow(databasePath(), station->getID()).userStarted, 1);
    EXPECT_EQ(currentSourceRows(), std::vector<int64_t>({ station->getID(), 1, 0, 0, 1 }));
    EXPECT_TRUE(streamManager.calls.snapshot().empty()) << "activation never streams";
}

TEST_F(LibraryActivationTest, LiveStationCarriesTheLiveReferenceUntilTheNextActivation)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        // The uneven spaces in the name make the artist check below depend on the cleaning of the
        // name.
        station = stored.station("  Beta  Radio ", 12);
    }
    createLoadedLibrary();
    // The title of the live track is the formatted time of activation. Times are taken on both
    // sides of the call because the text may change while it runs, so either one is accepted.
    const Time start = Time::getCurrentTime();
    library->setActive(station->getID(), 1, true, false, true, false);
    settle();
    const Time end = Time::getCurrentTime();

    auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    // The fourth object of an activation event is the live reference.
    auto liveRef = ReferenceCountedObjectPtr<ITrackRef>(dynamic_cast<ITrackRef*>(activated[0].objects[3].get()));
    ASSERT_NE(liveRef, nullptr);
    auto track = liveRef->getITrack();
    ASSERT_NE(track, nullptr);
    const std::string title = track->getTitle();
    EXPECT_TRUE(title == StringUtils::GetDateTimeString(start, Options::Lang()) ||
                title == StringUtils::GetDateTimeString(end, Options::Lang()))
        << title;
    ASSERT_NE(track->getArtist(), nullptr);
    EXPECT_EQ(track->getArtist()->Name(), StringUtils::CleanedArtistTitleString("  Beta  Radio "));
    auto media = liveRef->getITrackMedia();
    ASSERT_NE(media, nullptr);
    // ID 0, no file name and an empty TrackMedia table show that the live medium exists in memory
    // and is not stored.
    EXPECT_EQ(media->getTrackMediaID(), 0);
    EXPECT_EQ(media->getFilename(), "");
    EXPECT_EQ(count("TrackMedia"), 0);
    EXPECT_EQ(liveRef->getITrackList().get(), activated[0].objects[2].get())
        << "the reference is in the activated list";
    // Heard live: not marked as recorded.
    EXPECT_EQ(readStationRow(databasePath(), station->getID()).userRecorded, 0);

    // The repository lets go of it when the next activation is not live.
    activated.clear();
    // The copied events hold references of their own, so they are dropped before counting.
    // Otherwise the count could fall through the test's own doing and not through the library's.
    const int held = liveRef->getReferenceCount();
    // Same station, but live is now false. That is a change of mode, so a second event follows
    // where an identical request would have been silent.
    library->setActive(station->getID(), 1, true, false, false, false);
    settle();
    // Polled, because the reference may be let go shortly after the event is out. With 4 holders
    // before, for example, 3 must remain.
    EXPECT_TRUE(eventually([&] { return liveRef->getReferenceCount() == held - 1; }));
    const auto second = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].objects[3], nullptr);
}

TEST_F(LibraryActivationTest, LiveModeGivesOtherSourcesTheRequestsReference)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("Mix");
    }
    createLoadedLibrary();
    auto list = TrackList::New(playlist);
    // Made by the test with no medium, so that the pointer check below can tell it from a
    // reference the library would build itself, as it does for a station.
    ReferenceCountedObjectPtr<ITrackRef> ref = new TrackRef(list, new Track(), nullptr);
    library->setActive(OVNode::New(playlist), playlist, ref, 480, true, false, true, true);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0].objects[3].get(), ref.get());
    // The tail is the request unchanged: 480, play 1, tracks only 0, live 1, split stream 1.
    EXPECT_NE(activated[0].text.find(", 480, 1, 0, 1, 1)"), std::string::npos) << activated[0].text;
}

// Which activations mark a source as recorded.
struct RecordedCase
{
    bool personalRadio;
    bool tracksOnly;
    bool live;
    // The UserRecorded value expected in the source's row after the activation, 1 or 0.
    int recorded;
};

// GoogleTest finds this function through the argument's namespace and uses it to name the case in
// failure messages, so it has to stay beside the struct.
void PrintTo(const RecordedCase& c, std::ostream* out)
{
    *out << (c.personalRadio ? "personal radio" : "station") << " tracksOnly " << c.tracksOnly << " live " << c.live;
}

class LibraryActivationRecordedTest : public LibraryActivationTest, public ::testing::WithParamInterface<RecordedCase>
{
};

// Activates one stored source by ID and kind with the flags of the case, then reads the marks back
// from its own table. UserStarted must be 1 in all cases, whatever happens to UserRecorded.
TEST_P(LibraryActivationRecordedTest, RecordedMarkFollowsThePlayMode)
{
    const RecordedCase c = GetParam();
    ReferenceCountedObjectPtr<OVTrackSource> source;
    {
        StoredSources stored(databasePath());
        if (c.personalRadio)
            source = stored.personalRadio("Mine");
        else
            source = stored.station("Gamma", 13, true);
    }
    createLoadedLibrary();
    library->setActive(source->getID(), source->getKind(), true, c.tracksOnly, c.live, false);
    settle();
    ASSERT_EQ(events.count("onLibraryTrackSourceActivated"), 1u);
    // -1 is no valid result, so a query that finds no row fails the checks below.
    int recorded = -1;
    int started = -1;
    int mode = -1;
    // The personal radio query yields a constant 0 as third column, so that one callback can read
    // both results; that value is not checked.
    const std::string sql = c.personalRadio
                                ? "SELECT UserRecorded, UserStarted, 0 FROM PersonalRadio WHERE PersonalRadioID = ?"
                                : "SELECT UserRecorded, UserStarted, PreferedPlayMode FROM Radio WHERE RadioID = ?";
    query(databasePath(), sql, std::to_string(source->getID()),
          [&](sqlite3_stmt* statement)
          {
              recorded = sqlite3_column_int(statement, 0);
              started = sqlite3_column_int(statement, 1);
              mode = sqlite3_column_int(statement, 2);
          });
    EXPECT_EQ(recorded, c.recorded);
    EXPECT_EQ(started, 1);
    // A station that provides metadata and is recorded continuously deviates from its default (3).
    if (!c.personalRadio)
        EXPECT_EQ(mode, c.recorded == 1 ? 3 : 0);
}

// Tracks only prevents the mark for both kinds of source, live prevents it for stations alone:
// with live set and tracks only off, the station expects 0 and the personal radio 1. Tracks only
// together with live is not among the cases.
INSTANTIATE_TEST_SUITE_P(
    Modes, LibraryActivationRecordedTest,
    ::testing::Values(RecordedCase { false, false, false, 1 }, RecordedCase { false, true, false, 0 },
                      RecordedCase { false, false, true, 0 }, RecordedCase { true, false, false, 1 },
                      RecordedCase { true, false, true, 1 }, RecordedCase { true, true, false, 0 }));

TEST_F(LibraryActivationTest, AllTracksAreActivatedAndStoredAsCurrentSoThatARestartResumesThem)
{
    createLoadedLibrary();
    library->setActive(library->getAllTracksNode(), true, true, false, true);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    // Here the activated object is the very one in the shared node, as all tracks are no stored
    // row to be looked up.
    EXPECT_EQ(activated[0].objects[1].get(), library->getAllTracksNode()->getData().get());
    EXPECT_NE(activated[0].objects[2], nullptr);
    const auto* allTracks = dynamic_cast<OVTrackSource*>(library->getAllTracksNode()->getData().get());
    ASSERT_NE(allTracks, nullptr);
    const int64_t allTracksID = allTracks->getID();
    EXPECT_EQ(currentSourceRows(), (std::vector<int64_t> { allTracksID, TrackSourceKind::allTracks, 1, 0, 1 }));

    // What start-up asks with those settings gives the all-tracks source and its list back.
    library->resumeTrackSource(Options::CurrentTrackSourceID(), Options::CurrentTrackSourceKind(), false);
    settle();
    const auto resumed = events.named("onLibraryTrackSourceResumed");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].objects[0].get(), library->getAllTracksNode()->getData().get());
    EXPECT_NE(resumed[0].objects[1], nullptr);
}

TEST_F(LibraryActivationTest, StationThatIsNotStoredWritesNoRow)
{
    createLoadedLibrary();
    // The station was never written, so there is no row to update. The library must activate the
    // given object itself, set the mark on it in memory and not insert a row for it.
    auto station = Radio::New();
    station->setName("Unsaved");
    library->setActive(OVNode::New(station), true, false, false, true);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0].objects[1].get(), station.get());
    EXPECT_EQ(count("Radio"), 0);
    EXPECT_TRUE(station->getUserStarted());
}

TEST_F(LibraryActivationTest, ByServerIDFindsOnlyKnownStations)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Delta", 4711);
    }
    createLoadedLibrary();
    // Kept to show that a failed lookup leaves the stored settings as they were.
    const auto settingsBefore = currentSourceRows();
    library->setActiveByServerID(999, 1, true, false, false, true);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackSourceActivated"), 0u);
    EXPECT_EQ(currentSourceRows(), settingsBefore);

    // The kind is not used: the lookup is always one of stations.
    library->setActiveByServerID(4711, 5, true, false, false, true);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_NE(activated[0].text.find(sourceText(station)), std::string::npos) << activated[0].text;
}

TEST_F(LibraryActivationTest, DefaultModePreparesOrActivatesWithTheSourcesOwnFlags)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Epsilon", 5, true);
    }
    createLoadedLibrary();
    // With the flags false and true the station is prepared and not activated. The next call uses
    // an ID that does not exist and must produce no event at all, so the list of names below holds
    // one entry after the load.
    library->setActiveWithDefaultMode(station->getID(), 1, false, true);
    library->setActiveWithDefaultMode(station->getID() + 100, 1, true, true);
    settle();
    ASSERT_EQ(events.names(), std::vector<std::string>({ "onLibraryLoaded", "onLibraryTrackSourcePrepared" }));
    const auto prepared = events.named("onLibraryTrackSourcePrepared")[0];
    // A request by ID brings neither a node nor a context, so both are null in the answer.
    EXPECT_EQ(prepared.text, "onLibraryTrackSourcePrepared(null, " + sourceText(station) + ", list)");
    EXPECT_EQ(prepared.context, nullptr);

    // A station's defaults: not tracks only, live, split as its preferred mode (it provides metadata).
    library->setActiveWithDefaultMode(station->getID(), 1, true, false);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    // Read from the left: -1, play 1, tracks only 0, live 1, split stream 1. The caller gave none
    // of the last three.
    EXPECT_NE(activated[0].text.find(", -1, 1, 0, 1, 1)"), std::string::npos) << activated[0].text;
}

TEST_F(LibraryActivationTest, GetTrackSourceAnswersWithTheListOrWithNothing)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("Zed");
    }
    createLoadedLibrary();
    // Just an address to recognise: the library hands it back with the answer, and its value is
    // not used.
    int context = 0;
    auto node = OVNode::New(playlist);
    library->getTrackSource(&context, node, playlist);
    library->getTrackSource(&context, node, playlist);
    // A null source is still answered, with a null list, so that whoever asked is not left
    // waiting.
    library->getTrackSource(&context, node, nullptr);
    settle();
    const auto prepared = events.named("onLibraryTrackSourcePrepared");
    ASSERT_EQ(prepared.size(), 3u);
    EXPECT_EQ(prepared[0].context, &context);
    EXPECT_EQ(prepared[0].objects[0].get(), node.get());
    ASSERT_NE(prepared[0].objects[2], nullptr);
    EXPECT_EQ(prepared[0].objects[2].get(), prepared[1].objects[2].get()) << "one list per source";
    EXPECT_EQ(prepared[2].text,
              "onLibraryTrackSourcePrepared(" + LibraryEventRecorder::describeNode(node) + ", null, null)");
    EXPECT_TRUE(events.named("onLibraryTrackSourceActivated").empty());
}

TEST_F(LibraryActivationTest, LateListenerGetsTheLastActivationWithoutPlay)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Zeta", 6);
    }
    createLoadedLibrary();
    auto node = OVNode::New(station);
    // 1234 and play are given here so that their absence from the replay below means something.
    library->setActive(node, station, nullptr, 1234, true, false, false, true);
    settle();
    ASSERT_EQ(events.count("onLibraryTrackSourceActivated"), 1u);

    LibraryEventRecorder late;
    library->addListener(&late, listenerThread);
    // No fence() here: the test relies on the replay being posted by the time addListener()
    // returns.
    ASSERT_TRUE(flushListener());
    library->removeListener(&late);
    const std::string source = sourceText(station);
    EXPECT_EQ(late.names(), std::vector<std::string>({ "onLibraryLoaded", "onLibraryTrackSourceActivated" }));
    // Compared with the request, 1234 has become -1 and play 1 has become 0, while tracks only,
    // live and split stream are kept.
    EXPECT_EQ(late.named("onLibraryTrackSourceActivated")[0].text,
              "onLibraryTrackSourceActivated(node(" + source + "), " + source + ", list, null, -1, 0, 0, 0, 1)");
}

TEST_F(LibraryActivationTest, NoSourceClearsOnlyAnActiveSource)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Eta", 7);
    }
    createLoadedLibrary();
    // A null node and the ID 0 both ask for no source. Nothing is active yet, so neither may
    // produce an event.
    library->setActive(ReferenceCountedObjectPtr<IOVNode>(), true, false, false, false);
    library->setActive(0, 1, true, false, false, false);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackSourceActivated"), 0u);

    library->setActive(station->getID(), 1, true, false, false, false);
    library->setActive(ReferenceCountedObjectPtr<IOVNode>(), true, false, false, false);
    settle();
    const auto texts = activationTexts();
    ASSERT_EQ(texts.size(), 2u);
    // Node, source, list and reference are all null, but the play flag of the request is still
    // passed on.
    EXPECT_EQ(texts[1], "onLibraryTrackSourceActivated(null, null, null, null, -1, 1, 0, 0, 0)");
    // The settings keep the last real source.
    EXPECT_EQ(currentSourceRows(), std::vector<int64_t>({ station->getID(), 1, 0, 0, 0 }));
}

TEST_F(LibraryActivationTest, LoadedSourceIsActivatedAsGiven)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("Theta");
    }
    createLoadedLibrary();
    auto list = TrackList::New(playlist);
    // Source and list are handed over ready-made, so the event must carry these same two objects
    // and not ones the library looked up. The first argument, the node, is left null on purpose.
    library->setLoadedTrackSourceActive(nullptr, playlist, list, nullptr, -1, true, true, false, true);
    settle();
    const auto activated = events.named("onLibraryTrackSourceActivated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0].objects[1].get(), playlist.get());
    EXPECT_EQ(activated[0].objects[2].get(), list.get());
    ASSERT_NE(activated[0].objects[0], nullptr) << "a node is made for the source";
    // The settings are written as for any other activation: kind 5, tracks only 1, live 0, split
    // stream 1.
    EXPECT_EQ(currentSourceRows(), std::vector<int64_t>({ playlist->getID(), 5, 1, 0, 1 }));
    int started = -1;
    query(databasePath(), "SELECT UserStarted FROM Playlist WHERE PlaylistID = ?", std::to_string(playlist->getID()),
          [&](sqlite3_stmt* statement) { started = sqlite3_column_int(statement, 0); });
    EXPECT_EQ(started, 1);
}

} // namespace
} // namespace oc::test
