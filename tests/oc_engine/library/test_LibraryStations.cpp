/*
 * Runs the library against a database file and checks each outcome from several sides: the
 * listener events that were recorded, the rows read back through SQL, and the objects still held
 * in memory. A typical test seeds rows through a short-lived StoredSources, creates the loaded
 * library, makes its calls, and calls settle() before reading results. The subjects are the feeds
 * of personal radios, the deletion of sources with the cleanup that follows, the list of the
 * user's own stations, and the adding and updating of sources. Rows written by hand go in before
 * createLoadedLibrary(), so the library finds them when it loads.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_StoredSources.h"
#include "oc_LibraryFixture.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// The helpers read and write the database file directly instead of asking the library, so a test
// that follows a library call with a row check has to settle() first.
class LibraryStationsTest : public LibraryFixture
{
protected:
    // Call this between a library call and the checks on its rows or events. A failing ASSERT
    // leaves just this helper: the failure is recorded, but the calling test body runs on.
    void settle()
    {
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    // Drops "onLibraryLoaded" if it is the first name, so tests can compare the complete list of
    // events that their own calls caused. A later occurrence stays in the list and would make such
    // a comparison fail.
    std::vector<std::string> namesAfterLoad() const
    {
        auto names = events.names();
        if (!names.empty() && names.front() == "onLibraryLoaded")
            names.erase(names.begin());
        return names;
    }

    // Expects a statement that yields one integer. The value starts at -1, so a statement whose
    // callback does not run cannot pass for a count of 0.
    int64_t count(const std::string& sql) const
    {
        int64_t value = -1;
        query(databasePath(), sql, "", [&](sqlite3_stmt* statement) { value = sqlite3_column_int64(statement, 0); });
        return value;
    }

    // Duplicates count separately: a station added twice to the same personal radio gives 2. The
    // test is on FeedID alone, without FeedKind.
    int64_t feedRows(int64_t personalRadioID, int64_t stationID) const
    {
        return count("SELECT COUNT(*) FROM PersonalRadioFeed WHERE PersonalRadioID = " + std::to_string(personalRadioID)
                     + " AND FeedID = " + std::to_string(stationID));
    }


    // The children of the list node of one answer, as the recorder describes their data.
    static std::vector<std::string> childTexts(const LibraryEventRecorder::ObjectPtr& list)
    {
        // The list has to be an OVNode, because the result of the cast is used directly. The texts
        // keep the order of the children, which the sorting checks rely on.
        std::vector<std::string> texts;
        for (const OVNode& child : dynamic_cast<OVNode*>(list.get())->getChildren())
            texts.push_back(LibraryEventRecorder::describeData(child.getData()));
        return texts;
    }

    // The user's own stations as the library holds them.
    std::vector<ReferenceCountedObjectPtr<Radio>> libraryStations()
    {
        // Taking the count beforehand makes the wait end with the answer to this request, even if
        // earlier requests already left events of the same name.
        const size_t before = events.count("onLibraryNodePrepared");
        // The false leaves out the "New Radio Station..." item, so the children are stations and
        // can be cast to Radio below.
        library->getYourRadioStations(nullptr, nullptr, false);
        EXPECT_TRUE(events.waitForCount("onLibraryNodePrepared", before + 1));
        std::vector<ReferenceCountedObjectPtr<Radio>> stations;
        // The newest answer is the one just waited for; its list node is the second object of the
        // event.
        const auto list = events.named("onLibraryNodePrepared").back().objects[1];
        for (const OVNode& child : dynamic_cast<OVNode*>(list.get())->getChildren())
            stations.push_back(dynamic_cast<Radio*>(child.getData().get()));
        return stations;
    }

    // Changes the row directly, so use it before the library is created. The deletion test starts
    // two of its three personal radios this way to tell them apart by their events.
    void startPersonalRadio(int64_t id) const
    {
        execute(databasePath(), "UPDATE PersonalRadio SET UserStarted = 1 WHERE PersonalRadioID = " + std::to_string(id));
    }

    // Writes FeedKind 1, the same kind that setActive() is given for a station in this suite.
    void addFeedRow(int64_t personalRadioID, int64_t stationID) const
    {
        execute(databasePath(), "INSERT INTO PersonalRadioFeed (PersonalRadioID, FeedID, FeedKind) VALUES ("
                                    + std::to_string(personalRadioID) + ", " + std::to_string(stationID) + ", 1)");
    }

    // Builds a station in memory with a single playlist entry and stores nothing. The URL matters
    // more than the name: a station counts as already known when a stored one has the same
    // playlist URL.
    static ReferenceCountedObjectPtr<Radio> stationWithPlaylist(const std::string& name, const std::string& url)
    {
        auto station = Radio::New();
        station->setName(name);
        RadioPlaylist playlist;
        playlist.Url(url);
        station->Playlists({ playlist });
        return station;
    }
};

// The same call acts as a toggle: the feed is missing at first, so it is added (one row), and the
// second call finds it and removes it (no rows).
TEST_F(LibraryStationsTest, AddOrRemoveFeedTwiceLeavesThePersonalRadioAsItWas)
{
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        // The block ends the life of this helper before the library is created on the same
        // database. The station and the personal radio outlive it through the reference-counted
        // pointers declared outside.
        StoredSources stored(databasePath());
        station = stored.station("Alpha", 7);
        personalRadio = stored.personalRadio("Mix");
    }
    createLoadedLibrary();
    library->addOrRemoveFeed(station, personalRadio);
    settle();
    // Checked between the two calls, since the final state alone would look the same if neither
    // call had done anything.
    EXPECT_EQ(feedRows(personalRadio->getID(), station->getID()), 1);
    library->addOrRemoveFeed(station, personalRadio);
    settle();

    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryAddFeed", "onLibraryRemoveFeed" }));
    // Feed events carry the personal radio first and the station second, and they hold the very
    // objects passed in, not copies.
    EXPECT_EQ(events.named("onLibraryAddFeed")[0].objects[0].get(), personalRadio.get());
    EXPECT_EQ(events.named("onLibraryAddFeed")[0].objects[1].get(), station.get());
    EXPECT_FALSE(personalRadio->hasFeeds());
    EXPECT_EQ(feedRows(personalRadio->getID(), station->getID()), 0);
    // The 7 is the number given to the stored station above. One value is expected for the add and
    // one for the remove, in that order.
    EXPECT_EQ(activities(7, 2), std::vector<int>({ 37, 38 }));
}

// Traces the feed count: two addFeed() calls give 2, addFeedIfNeeded() finds the station present
// and leaves it at 2, and one removeFeed() brings it to 0.
TEST_F(LibraryStationsTest, AddFeedAddsAgainRemoveFeedTakesAllOccurrencesAddFeedIfNeededDoesNothing)
{
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha");
        personalRadio = stored.personalRadio("Mix");
    }
    createLoadedLibrary();
    library->addFeed(station, personalRadio);
    library->addFeed(station, personalRadio);
    library->addFeedIfNeeded(station, personalRadio);
    settle();
    EXPECT_EQ(events.count("onLibraryAddFeed"), 2u);
    EXPECT_EQ(personalRadio->getFeedCount(), 2);
    EXPECT_EQ(feedRows(personalRadio->getID(), station->getID()), 2);

    library->removeFeed(station, personalRadio);
    settle();
    // Two occurrences go, but the listener hears of the removal once.
    EXPECT_EQ(events.count("onLibraryRemoveFeed"), 1u);
    EXPECT_EQ(personalRadio->getFeedCount(), 0);
    EXPECT_EQ(feedRows(personalRadio->getID(), station->getID()), 0);
}

// "Rock Pop" followed by "Pop Jazz" becomes "Rock Pop Jazz": the second "Pop" is dropped and words
// keep the order in which they first appear, so the order of the two add calls matters.
TEST_F(LibraryStationsTest, GenreTextJoinsTheDistinctWordsOfTheFeeds)
{
    ReferenceCountedObjectPtr<Radio> rock;
    ReferenceCountedObjectPtr<Radio> jazz;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        rock = stored.station("Rock");
        jazz = stored.station("Jazz");
        personalRadio = stored.personalRadio("Mix");
    }
    // The genres are set on the objects after the seeding block has closed, so the expected text
    // comes from the objects handed to the library.
    rock->setGenres("Rock Pop");
    jazz->setGenres("Pop Jazz");
    createLoadedLibrary();
    library->addFeedIfNeeded(rock, personalRadio);
    library->addFeedIfNeeded(jazz, personalRadio);
    settle();
    EXPECT_EQ(personalRadio->getGenres(), "Rock Pop Jazz");
    std::string stored;
    // The text must reach the database row as well as the object in memory.
    query(databasePath(), "SELECT Genres FROM PersonalRadio WHERE PersonalRadioID = " + std::to_string(personalRadio->getID()),
          "", [&](sqlite3_stmt* statement) { stored = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)); });
    EXPECT_EQ(stored, "Rock Pop Jazz");
}

// Covers a deletion that spans several tables: the feed rows, the station's row and its own track
// list go, while the other station, a list of another kind and the recorded media stay.
TEST_F(LibraryStationsTest, DeletingAStationTakesItOutOfEveryPersonalRadioAndDropsItsList)
{
    int64_t stationID = 0;
    int64_t otherID = 0;
    std::vector<int64_t> personalRadios;
    {
        StoredSources stored(databasePath());
        stationID = stored.station("Alpha")->getID();
        otherID = stored.station("Beta")->getID();
        for (const char* name : { "One", "Two", "Unstarted" })
            personalRadios.push_back(stored.personalRadio(name)->getID());
    }
    // Two of the three personal radios are marked as started. The third still loses its feed row,
    // but no onLibraryRemoveFeed is expected for it.
    startPersonalRadio(personalRadios[0]);
    startPersonalRadio(personalRadios[1]);
    // Gives six rows, two for each personal radio. Deleting the first station must take three of
    // them and leave the three of the other.
    for (const int64_t id : personalRadios)
    {
        addFeedRow(id, stationID);
        addFeedRow(id, otherID);
    }
    // Lists 900 and 901 share the station's id as their source and differ in kind, 1 against 4, so
    // a delete that matched the id alone would wrongly take both. The media row names the station
    // as its source feed.
    execute(databasePath(),
            "INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) "
            "VALUES (900, " + std::to_string(stationID) + ", 1, 0, 0);"
            "INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) "
            "VALUES (901, " + std::to_string(stationID) + ", 4, 0, 0);"
            "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) VALUES (900, 1, 1, 0);"
            "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) VALUES (901, 1, 1, 0);"
            "INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, SourceFeedID, SourceFeedKind, Created) "
            "VALUES (1, 1, 'a.mp3', 'audio/mpeg', " + std::to_string(stationID) + ", 1, 0);");
    createLoadedLibrary();
    // Only ids were kept from seeding, so the station object is looked up among those the library
    // itself holds.
    ReferenceCountedObjectPtr<Radio> station;
    for (const auto& candidate : libraryStations())
        if (candidate->getID() == stationID)
            station = candidate;
    ASSERT_NE(station, nullptr);

    // Looking up the station has already caused an onLibraryNodePrepared event. Cutting the names
    // at this mark leaves just those of the deletion, which namesAfterLoad() would not do.
    const size_t before = events.events().size();
    library->deleteTrackSourceFromLibrary(station);
    settle();
    auto names = events.names();
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(before));
    // The feeds are reported first, once for each started personal radio, and the removal of the
    // station itself comes last.
    EXPECT_EQ(names, std::vector<std::string>({ "onLibraryRemoveFeed", "onLibraryRemoveFeed", "onLibraryRemoveTrackSource" }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadioFeed WHERE FeedID = " + std::to_string(stationID)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadioFeed WHERE FeedID = " + std::to_string(otherID)), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE RadioID = " + std::to_string(stationID)), 0);
    // Only the station's own list goes; a list of another kind with the same id stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackList WHERE TrackListID = 900"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackRef WHERE TrackListID = 900"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackList WHERE TrackListID = 901"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackRef WHERE TrackListID = 901"), 1);
    // Recorded media outlive the station they came from.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackMedia WHERE TrackMediaID = 1"), 1);
}

// This call posts a request to the listener and leaves the row alone;
// deleteTrackSourceFromLibrary() is the one that deletes.
TEST_F(LibraryStationsTest, DeleteTrackSourceOnlyAsks)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha");
    }
    createLoadedLibrary();
    library->deleteTrackSource(station);
    settle();
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryWantRemoveTrackSource" }));
    EXPECT_EQ(events.named("onLibraryWantRemoveTrackSource")[0].objects[0].get(), station.get());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE RadioID = " + std::to_string(station->getID())), 1);
}

TEST_F(LibraryStationsTest, DeletingTheActiveSourceClearsTheCurrentSourceOthersLeaveIt)
{
    int64_t activeID = 0;
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        activeID = stored.station("Alpha", 0, true)->getID();
        playlist = stored.playlist("List");
    }
    createLoadedLibrary();
    library->setActive(activeID, 1, false, true, true, true);
    ASSERT_TRUE(events.waitForCount("onLibraryTrackSourceActivated", 1));
    // Uses the source object the library reported as active, which is then passed to the delete
    // below.
    ReferenceCountedObjectPtr<OVTrackSource> active =
        dynamic_cast<OVTrackSource*>(events.named("onLibraryTrackSourceActivated")[0].objects[1].get());
    ASSERT_NE(active, nullptr);
    settle();
    // Establishes that the options name the active station; otherwise the zeros expected at the
    // end would prove nothing.
    ASSERT_EQ(Options::CurrentTrackSourceID(), activeID);

    // Deleting a source that is not the current one removes its row but must leave the stored id,
    // kind and flags as they were.
    library->deleteTrackSourceFromLibrary(playlist);
    settle();
    EXPECT_EQ(Options::CurrentTrackSourceID(), activeID);
    EXPECT_EQ(Options::CurrentTrackSourceKind(), 1);
    EXPECT_TRUE(Options::CurrentTrackSourceTracksOnly());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Playlist WHERE PlaylistID = " + std::to_string(playlist->getID())), 0);

    library->deleteTrackSourceFromLibrary(active);
    settle();
    EXPECT_EQ(Options::CurrentTrackSourceID(), 0);
    EXPECT_EQ(Options::CurrentTrackSourceKind(), 0);
    EXPECT_FALSE(Options::CurrentTrackSourceTracksOnly());
    EXPECT_FALSE(Options::CurrentTrackSourceLive());
    EXPECT_FALSE(Options::CurrentTrackSourceSplitStream());
    // The shared state has to let go of the source and its node as well as the options, or a
    // deleted station would still appear active.
    SharedData<LibraryState>::ReadAccess state(library->getSharedState());
    EXPECT_EQ(state->activeTrackSource, nullptr);
    EXPECT_EQ(state->activeNode, nullptr);
}

TEST_F(LibraryStationsTest, DeletingTheResumedSourceClearsTheCurrentSourceAndTheSharedState)
{
    int64_t id = 0;
    {
        StoredSources stored(databasePath());
        id = stored.playlist("List")->getID();
    }
    // Fills in the current source before the library exists, with kind 5 for a playlist, matching
    // the resumeTrackSource() call below.
    Options::setCurrentTrackSource(id, 5, true, false, false);
    createLoadedLibrary();
    library->resumeTrackSource(id, 5, false);
    ASSERT_TRUE(events.waitForCount("onLibraryTrackSourceResumed", 1));
    ReferenceCountedObjectPtr<OVTrackSource> resumed =
        dynamic_cast<OVTrackSource*>(events.named("onLibraryTrackSourceResumed")[0].objects[0].get());
    ASSERT_NE(resumed, nullptr);
    {
        // The block ends the read access before the delete, which has to change this same state.
        SharedData<LibraryState>::ReadAccess state(library->getSharedState());
        ASSERT_EQ(state->resumedTrackSource, resumed);
    }
    library->deleteTrackSourceFromLibrary(resumed);
    settle();
    EXPECT_EQ(Options::CurrentTrackSourceID(), 0);
    EXPECT_EQ(Options::CurrentTrackSourceKind(), 0);
    EXPECT_FALSE(Options::CurrentTrackSourceTracksOnly());
    SharedData<LibraryState>::ReadAccess state(library->getSharedState());
    EXPECT_EQ(state->resumedTrackSource, nullptr);
    // The track list of the resumed source must go along with the source itself.
    EXPECT_EQ(state->activeTrackList, nullptr);
}

// "Zulu" is stored before "Alpha", so the expected order can only come from sorting by name.
// "Known", stored with the number 12, must not appear.
TEST_F(LibraryStationsTest, YourStationsListOnlyTheUsersOwnByNameWithTheNewItemWhenAsked)
{
    {
        StoredSources stored(databasePath());
        stored.station("Zulu");
        stored.station("Known", 12);
        stored.station("Alpha");
    }
    createLoadedLibrary();
    int context = 0;
    library->getYourRadioStations(&context, nullptr, true);
    library->getYourRadioStations(&context, nullptr, false);
    ASSERT_TRUE(events.waitForCount("onLibraryNodePrepared", 2));
    const auto answers = events.named("onLibraryNodePrepared");
    EXPECT_EQ(answers[0].context, &context);
    const auto with = childTexts(answers[0].objects[1]);
    // The extra item plus "Alpha" and "Zulu"; the second answer, asked for without the item, has
    // 2.
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[0], "data 70 \"New Radio Station...\"");
    // The description holds more than the name, so the check looks for the quoted name within it.
    EXPECT_NE(with[1].find("\"Alpha\""), std::string::npos);
    EXPECT_NE(with[2].find("\"Zulu\""), std::string::npos);
    const auto without = childTexts(answers[1].objects[1]);
    ASSERT_EQ(without.size(), 2u);
    EXPECT_NE(without[0].find("\"Alpha\""), std::string::npos);
    // The list carries the template's own data.
    EXPECT_EQ(dynamic_cast<OVNode*>(answers[0].objects[1].get())->getData(), library->getYourRadioStationsNode()->getData());
}

// The two stations differ in name but share a playlist URL, which is enough to treat them as one.
// The caller gets the stored station, recognised by its id, and the table stays at one row.
TEST_F(LibraryStationsTest, AddingAKnownStationStoresNothingButStillLoadsTheStoredOne)
{
    int64_t storedID = 0;
    {
        StoredSources stored(databasePath());
        auto station = stationWithPlaylist("Stored", "http://127.0.0.1/known.pls");
        stored.insertStation(station);
        storedID = station->getID();
    }
    createLoadedLibrary();
    int context = 0;
    // The fifth argument is true here and a prepared source is expected; the next test passes
    // false and expects no such event.
    library->addRadioStation(&context, nullptr, false, stationWithPlaylist("Typed", "http://127.0.0.1/known.pls"), true,
                             false);
    ASSERT_TRUE(events.waitForCount("onLibraryTrackSourcePrepared", 1));
    settle();
    // No onLibraryDataAdded may appear, because nothing new was stored.
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackSourcePrepared" }));
    const auto prepared = events.named("onLibraryTrackSourcePrepared")[0];
    EXPECT_EQ(prepared.context, &context);
    EXPECT_EQ(dynamic_cast<OVTrackSource*>(prepared.objects[1].get())->getID(), storedID);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio"), 1);
}

// A station without a playlist has no URL to compare with stored ones, and must still be stored as
// new.
TEST_F(LibraryStationsTest, NewStationsAreStoredAndListedAlsoWithoutPlaylistEntries)
{
    createLoadedLibrary();
    int context = 0;
    auto typed = stationWithPlaylist("Typed", "http://127.0.0.1/new.pls");
    auto bare = Radio::New();
    bare->setName("Bare");
    library->addRadioStation(&context, nullptr, true, typed, false, false);
    library->addRadioStation(&context, nullptr, false, bare, false, false);
    ASSERT_TRUE(events.waitForCount("onLibraryDataAdded", 2));
    settle();
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryDataAdded", "onLibraryDataAdded" }));
    // Storing writes the new id back into the objects that were passed in.
    EXPECT_NE(typed->getID(), 0);
    EXPECT_NE(bare->getID(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio"), 2);
    const auto first = events.named("onLibraryDataAdded")[0];
    EXPECT_EQ(first.context, &context);
    EXPECT_EQ(childTexts(first.objects[1]).size(), 2u); // the new item and the station
    // The cast brings both sides to the same base pointer type, so the comparison is about object
    // identity.
    EXPECT_EQ(dynamic_cast<OVNode*>(first.objects[2].get())->getData().get(), static_cast<IOVNodeData*>(typed.get()));
}

// Six calls but four events: the all-tracks source and null are passed over silently, while
// updatePersonalRadio() reports a change just as updateTrackSource() does for the other three.
TEST_F(LibraryStationsTest, UpdatingTrackSourcesByKind)
{
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha");
        playlist = stored.playlist("List");
        personalRadio = stored.personalRadio("Mix");
    }
    createLoadedLibrary();
    station->setName("Alpha 2");
    playlist->setName("List 2");
    personalRadio->setName("Mix 2");
    library->updateTrackSource(AllTracksTrackSource::New());
    library->updateTrackSource(nullptr);
    library->updateTrackSource(station);
    library->updateTrackSource(playlist);
    library->updateTrackSource(personalRadio);
    library->updatePersonalRadio(personalRadio);
    settle();
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>(4, "onLibraryDataChanged"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE Name = 'Alpha 2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Playlist WHERE Name = 'List 2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadio WHERE Name = 'Mix 2'"), 1);
}

// The row count goes from 2 to 1. If the update merely appended, the second call would leave 3.
// Neither the seeding nor the first update may cause a listener event.
TEST_F(LibraryStationsTest, UpdatingStreamsReplacesTheStoredRows)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha");
    }
    createLoadedLibrary();
    std::vector<RadioStream> streams(2);
    streams[0].Url("http://127.0.0.1/a");
    streams[1].Url("http://127.0.0.1/b");
    station->Streams(streams);
    library->updateRadioStationStreams(station);
    settle();
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>());
    EXPECT_EQ(count("SELECT COUNT(*) FROM RadioStream WHERE RadioID = " + std::to_string(station->getID())), 2);
    // Keeps the first stream and drops the second, so a stale row would show up in the count.
    streams.resize(1);
    station->Streams(streams);
    library->updateRadioStationStreams(station);
    settle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM RadioStream WHERE RadioID = " + std::to_string(station->getID())), 1);
}

} // namespace
} // namespace oc::test
