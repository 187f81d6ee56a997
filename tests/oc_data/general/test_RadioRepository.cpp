/*
 * Runs the radio, personal radio and playlist repositories against the fixture's database and
 * checks both the objects they return and the rows they leave behind. Objects go in through one
 * repository, while probe and count() look at the tables directly. To see what was really stored,
 * a test opens a second repository on the same database, because the first still holds the objects
 * it wrote. Failed writes are provoked by a trigger, to check that rows, IDs and cache stay as
 * before. The NodeDataFactory tests need no database: they turn small JSON texts into node
 * objects, chosen by the number under "t".
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVPersonalRadioRepository.h"
#include "oc_data/general/oc_OVPlaylistRepository.h"
#include "oc_data/general/oc_RadioRepository.h"

#include "oc_LibraryTest.h"

#include <rapidjson/document.h>

using namespace oc;

namespace
{

class RadioRepositoryTest : public oc::test::LibraryTest
{
protected:
    // Returns a station that is not stored yet, with two genres, one playlist and two streams, so
    // that an insert has to write several child rows. The apostrophe in the playlist address
    // breaks any SQL statement that pastes the text in unescaped.
    static ReferenceCountedObjectPtr<Radio> station(const std::string& name, int64_t serverID = 0)
    {
        auto radio = Radio::New();
        radio->setName(name);
        radio->setServerID(serverID);
        RadioGenre rock, pop;
        rock.GenreID(3);
        pop.GenreID(7);
        radio->GenreList({ rock, pop });
        RadioPlaylist playlist;
        playlist.Url("http://h/o'neil.pls");
        radio->Playlists({ playlist });
        RadioStream first, second;
        first.Url("http://h/a");
        second.Url("http://h/b");
        second.Bitrate(128);
        radio->Streams({ first, second });
        return radio;
    }

    // Lets the first stream row of a station in and refuses the second: the count of existing rows
    // is 0 for the first and 1 for the second. SQLite's ABORT undoes only the failing statement
    // and leaves an open transaction active, so undoing the rows written before it is up to the
    // repository.
    void abortSecondStreamInsert()
    {
        probe->exec("CREATE TRIGGER AbortSecond BEFORE INSERT ON RadioStream WHEN (SELECT COUNT(*) FROM "
                    "RadioStream WHERE RadioID = NEW.RadioID) >= 1 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    // The base class is constructed before this member, so database can be passed on here. gtest
    // builds a new fixture per test, which gives each test its own repository.
    RadioRepository radios { database };
};

} // namespace

TEST_F(RadioRepositoryTest, InsertWritesEveryRowUnderTheNewIdAndReadsBackEqual)
{
    auto radio = station("Jazz FM");
    radios.Insert(radio);
    const std::string id = std::to_string(radio->getID());
    ASSERT_GT(radio->getID(), 0);
    EXPECT_EQ(probe->rows("SELECT GenreID FROM RadioGenre WHERE RadioID = " + id),
              (std::vector<std::string> { "3", "7" }));
    EXPECT_EQ(count("RadioPlaylist", "RadioID = " + id), "1");
    const auto rowIDs = probe->rows("SELECT rowid FROM RadioStream WHERE RadioID = " + id + " ORDER BY rowid");
    ASSERT_EQ(rowIDs.size(), 2u);
    // Read after Insert, which has to write the new IDs back into the station's own lists. List
    // order must match rowid order: entry 0 is the row inserted first.
    const auto streams = radio->Streams();
    EXPECT_EQ(std::to_string(streams[0].RadioStreamID()), rowIDs[0]);
    EXPECT_EQ(std::to_string(streams[1].RadioStreamID()), rowIDs[1]);
    EXPECT_EQ(streams[1].getRadioID(), radio->getID());
    EXPECT_EQ(radio->GenreList()[0].RadioID(), radio->getID());
    // Never played: NULL, not 0.
    EXPECT_EQ(probe->row("SELECT LastFeedActivity FROM Radio WHERE RadioID = " + id), "NULL");

    // Added behind the repository's back: the check below expects getByID to return the station
    // with an empty language list even though this row exists.
    probe->exec("INSERT INTO RadioLanguage (RadioID, LanguageID) VALUES (" + id + ", 4)");
    // radios would hand back the object it has just stored; a new repository has to build one from
    // the rows.
    RadioRepository fresh(database);
    auto loaded = fresh.getByID(radio->getID());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "Jazz FM");
    ASSERT_EQ(loaded->GenreList().size(), 2u);
    EXPECT_EQ(loaded->GenreList()[1].GenreID(), 7);
    ASSERT_EQ(loaded->Playlists().size(), 1u);
    EXPECT_EQ(loaded->Playlists()[0].Url(), "http://h/o'neil.pls");
    ASSERT_EQ(loaded->Streams().size(), 2u);
    EXPECT_EQ(loaded->Streams()[1].Url(), "http://h/b");
    EXPECT_EQ(loaded->Streams()[1].Bitrate(), 128);
    EXPECT_TRUE(loaded->getLanguages().empty());
    EXPECT_EQ(loaded->getLastFeedActivity().toMilliseconds(), 0);
}

TEST_F(RadioRepositoryTest, IdentityMapAndLookups)
{
    auto user = station("B user");
    auto directory = station("A directory", 42);
    // Leaves user as the only station with the shared playlist address, so getByPlaylist has one
    // possible answer.
    directory->Playlists({});
    radios.Insert(user);
    radios.Insert(directory);

    RadioRepository fresh(database);
    EXPECT_EQ(fresh.getByID(999), nullptr);
    auto once = fresh.getByID(user->getID());
    EXPECT_EQ(once, fresh.getByID(user->getID()));
    EXPECT_TRUE(fresh.isInCache(once));
    EXPECT_EQ(fresh.getByPlaylist("http://h/o'neil.pls"), once);
    // The address cut off at the apostrophe must find nothing; a lookup by prefix or with broken
    // quoting would not pass both checks.
    EXPECT_EQ(fresh.getByPlaylist("http://h/o"), nullptr);
    EXPECT_EQ(fresh.getByServerID(42)->getName(), "A directory");
    std::vector<ReferenceCountedObjectPtr<Radio>> all;
    fresh.getAll(all);
    // Both stations are in the table, but getAll returns only the one with server ID 0, and as the
    // object already handed out.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], once);

    fresh.Delete(once);
    EXPECT_EQ(count("Radio", "RadioID = " + std::to_string(user->getID())), "0");
    EXPECT_EQ(count("RadioStream", "RadioID = " + std::to_string(user->getID())), "0");
    // once still keeps the object alive here, so a null result shows that Delete also dropped it
    // from the cache.
    EXPECT_EQ(fresh.getByID(user->getID()), nullptr);
    fresh.Close();
}

TEST_F(RadioRepositoryTest, UpdateLocalStateChangesOnlyItsSixColumns)
{
    auto radio = station("Local");
    radio->Description("before");
    radios.Insert(radio);
    const std::string id = std::to_string(radio->getID());
    // Changed in memory only: updateLocalState must leave the stored text at "before", which is
    // the last value in the row below.
    radio->Description("after");
    radio->setUserStarted(true);
    radio->setUserRecorded(true);
    radio->setFavorite(true);
    radio->setFavoriteSortOrder(5);
    radio->setPreferedRecordingMode(2);
    // Given in milliseconds but stored in seconds, so 1700000000000 appears in the column as
    // 1700000000.
    radio->setLastFeedActivity(Time(1700000000000LL));
    radios.updateLocalState(radio);
    EXPECT_EQ(probe->row("SELECT UserStarted, UserRecorded, Favorite, FavoriteSortOrder, PreferedPlayMode, "
                         "LastFeedActivity, Description FROM Radio WHERE RadioID = " + id),
              "1|1|1|5|2|1700000000|before");
    EXPECT_TRUE(radios.IsFavorite(radio->getID()));
    EXPECT_FALSE(radios.IsFavorite(radio->getID() + 1));
    EXPECT_EQ(count("RadioStream", "RadioID = " + id), "2");
}

// Runs the same failure twice, the second time inside a transaction opened by the caller. There
// the repository must undo its own partial work without ending the outer transaction, since the
// commit further down still has to succeed and must not save any of it.
TEST_F(RadioRepositoryTest, AFailedWriteKeepsTheFormerRowsAlsoInsideAnOpenTransaction)
{
    for (const bool outer : { false, true })
    {
        SCOPED_TRACE(outer ? "inside a transaction" : "alone");
        auto radio = station("Old");
        radios.Insert(radio);
        const std::string id = std::to_string(radio->getID());
        abortSecondStreamInsert();
        if (outer)
            database->BeginTransaction();

        // Genres, playlists and name all change before the update fails on the second stream, so
        // each of them would show in the tables if part of the write survived.
        RadioGenre other;
        other.GenreID(99);
        radio->GenreList({ other });
        radio->Playlists({});
        radio->setName("New");
        EXPECT_THROW(radios.Update(radio), OrvaException);

        auto fresh = station("Fresh");
        EXPECT_THROW(radios.Insert(fresh), OrvaException);
        // A failed insert must not leave an ID on the object or an entry in the cache, or later
        // calls would take the station for a stored one.
        EXPECT_EQ(fresh->getID(), 0);
        EXPECT_FALSE(radios.isInCache(fresh));
        if (outer)
            database->CommitTransaction();

        EXPECT_EQ(probe->rows("SELECT GenreID FROM RadioGenre WHERE RadioID = " + id),
                  (std::vector<std::string> { "3", "7" }));
        EXPECT_EQ(count("RadioPlaylist", "RadioID = " + id), "1");
        EXPECT_EQ(count("RadioStream", "RadioID = " + id), "2");
        EXPECT_EQ(probe->row("SELECT Name FROM Radio WHERE RadioID = " + id), "Old");
        EXPECT_EQ(count("Radio", "Name = 'Fresh'"), "0");
        // The next round starts with an insert of two streams, which the trigger would refuse, and
        // creating it again under the same name would fail too.
        probe->exec("DROP TRIGGER AbortSecond");
    }
}

TEST_F(RadioRepositoryTest, PersonalRadiosResolveTheirFeedsThroughTheStations)
{
    auto first = station("First");
    auto second = station("Second");
    auto gone = station("Gone");
    for (const auto& radio : { first, second, gone })
        radios.Insert(radio);
    OVPersonalRadioRepository personal(database);
    // Feeds are resolved to stations through this repository, so it is set before anything is
    // loaded. Only a plain pointer is passed; radios belongs to the fixture and outlives both
    // local repositories.
    personal.setRadioRepository(&radios);
    auto mix = OVPersonalRadio::New();
    mix->setName("Mix");
    mix->setUserStarted(true);
    personal.insert(mix);
    // The order differs from the order of insertion and puts gone in the middle. The loaded list
    // must then be second, first: feed order kept, deleted station left out.
    for (const auto& radio : { second, gone, first })
        personal.addFeed(mix, radio);
    radios.Delete(gone);

    OVPersonalRadioRepository fresh(database);
    fresh.setRadioRepository(&radios);
    auto loaded = fresh.getPersonalRadioByID(mix->getID());
    ASSERT_NE(loaded, nullptr);
    const auto feeds = loaded->getFeeds();
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0], radios.getByID(second->getID()));
    EXPECT_EQ(feeds[1], radios.getByID(first->getID()));

    personal.removeFeed(mix, second);
    personal.update(mix);
    // Three feeds were added and one is removed, which leaves two rows. The feed of the deleted
    // station is therefore still counted here, although a freshly loaded list leaves it out.
    EXPECT_EQ(count("PersonalRadioFeed", "PersonalRadioID = " + std::to_string(mix->getID())), "2");

    std::vector<ReferenceCountedObjectPtr<OVPersonalRadio>> recents;
    personal.getRecents(recents);
    // mix is started but has never been played, and that alone does not make it recent.
    EXPECT_TRUE(recents.empty());
    mix->setLastFeedActivity(Time(1700000000000LL));
    personal.update(mix);
    personal.getRecents(recents);
    ASSERT_EQ(recents.size(), 1u);
    EXPECT_EQ(recents[0], mix);

    personal.deletePersonalRadio(mix);
    EXPECT_EQ(count("PersonalRadioFeed"), "0");
    EXPECT_EQ(count("PersonalRadio"), "0");
    // Deleting the personal radio takes its feed rows along but not the stations: first and second
    // remain, gone was deleted earlier.
    EXPECT_EQ(count("Radio"), "2");
    EXPECT_EQ(personal.getPersonalRadioByID(mix->getID()), nullptr);
}

TEST_F(RadioRepositoryTest, PlaylistsListOnlyStartedOnesAndRecentsOncePlayed)
{
    OVPlaylistRepository playlists(database);
    auto older = OVPlaylist::New();
    older->setName("B");
    older->setUserStarted(true);
    auto newer = OVPlaylist::New();
    newer->setName("A");
    newer->setUserStarted(true);
    // Not marked as started, so it has to be missing from getAll and yet be found by its ID.
    auto hidden = OVPlaylist::New();
    hidden->setName("C");
    for (const auto& playlist : { older, newer, hidden })
        playlists.insert(playlist);
    EXPECT_EQ(playlists.getPlaylistByID(older->getID()), older);

    std::vector<ReferenceCountedObjectPtr<OVPlaylist>> recents;
    playlists.getRecents(recents);
    EXPECT_TRUE(recents.empty());
    older->setLastFeedActivity(Time(1000000000000LL));
    newer->setLastFeedActivity(Time(1700000000000LL));
    playlists.update(older);
    playlists.update(newer);

    OVPlaylistRepository fresh(database);
    fresh.getRecents(recents);
    ASSERT_EQ(recents.size(), 2u);
    // "A" has the later play time and comes first, although "B" was inserted before it.
    EXPECT_EQ(recents[0]->getName(), "A");
    EXPECT_EQ(recents[1]->getName(), "B");
    std::vector<ReferenceCountedObjectPtr<OVPlaylist>> all;
    fresh.getAll(all);
    ASSERT_EQ(all.size(), 2u);
    // getAll must return the very object that getRecents created, not a second copy of the same
    // row.
    EXPECT_EQ(all[0], recents[0]);
    auto hiddenLoaded = fresh.getPlaylistByID(hidden->getID());
    ASSERT_NE(hiddenLoaded, nullptr);
    EXPECT_FALSE(hiddenLoaded->getUserStarted());
    // Each flag starts as the opposite of the value expected, so the check fails if
    // getResumePlayModeFlags leaves one of them unwritten.
    bool tracksOnly = false, live = true, split = false;
    hiddenLoaded->getResumePlayModeFlags(tracksOnly, live, split);
    EXPECT_TRUE(tracksOnly && !live && split);
    EXPECT_EQ(hiddenLoaded->getKind(), NodeKind::playlist);

    fresh.deletePlaylist(hiddenLoaded);
    EXPECT_EQ(fresh.getPlaylistByID(hidden->getID()), nullptr);
}

namespace
{
// json is destroyed on return, so the node must own copies of the strings it takes from it.
ReferenceCountedObjectPtr<OVNodeData> fromJson(const std::string& text)
{
    rapidjson::Document json;
    json.Parse(text.c_str());
    return OVNodeData::New(json);
}

// Returns the message of the exception, or a marker text if the node was accepted, so that a
// wrongly accepted kind shows up as a readable mismatch. Exceptions of other types pass through
// and fail the test.
std::string refusal(const std::string& text)
{
    try
    {
        fromJson(text);
    }
    catch (const OrvaException& e)
    {
        return e.what();
    }
    return "<none>";
}
} // namespace

TEST(NodeDataFactory, PlainEntriesTranslateTheNameAndReadIconAndTooltip)
{
    auto node = fromJson(R"({"t": 0, "tx": "Favorites", "ic": "x", "al": "y"})");
    EXPECT_EQ(node->getKind(), NodeKind::plain);
    // Compared with the translation, not with the English word, so the check does not depend on
    // the active language.
    EXPECT_EQ(node->getName(), Resources::Translate("Favorites"));
    EXPECT_EQ(node->getIcon(), "x");
    EXPECT_EQ(node->getTooltip(), "y");
    EXPECT_EQ(node->getAccessibilityLabel(), "");
    for (const int kind : { NodeKind::separator, NodeKind::yourPersonalRadios, NodeKind::yourPlaylists,
                            NodeKind::selectionFavorites, NodeKind::suggestRadio })
        EXPECT_EQ(fromJson(R"({"t": )" + std::to_string(kind) + "}")->getKind(), kind);
    // Without "t" the entry counts as plain, the same as kind 0.
    EXPECT_EQ(fromJson(R"({"tx": "a"})")->getKind(), NodeKind::plain);
}

TEST(NodeDataFactory, StationsAndPersonalRadiosAreTheirSubclasses)
{
    // The temporary returned by fromJson lives until the end of the full expression, so the raw
    // pointer is still valid during the comparison.
    EXPECT_NE(dynamic_cast<Radio*>(fromJson(R"({"t": 1, "tx": "S"})").get()), nullptr);
    EXPECT_NE(dynamic_cast<OVPersonalRadio*>(fromJson(R"({"t": 4})").get()), nullptr);
    rapidjson::Document json;
    json.Parse(R"({"t": 61, "tx": "P"})");
    EXPECT_EQ(OVNode::New(json)->getData()->getKind(), NodeKind::yourPlaylists);
}

// Kinds are refused with one of two texts, "Unknown" or "not supported", and 5, 6 and 7 also carry
// a name in brackets. 60 and 62 are unknown although 61 between them is accepted above.
TEST(NodeDataFactory, RefusedKindsCarryTheirTexts)
{
    const std::vector<std::pair<int, std::string>> cases {
        { 60, "Unknown node type 60" },
        { 62, "Unknown node type 62" },
        { 13, "Unknown node type 13" },
        { -1, "Unknown node type -1" },
        { 8, "Node type 8 not supported" },
        { 2, "Node type 2 not supported" },
        { 11, "Node type 11 not supported" },
        { 12, "Node type 12 not supported" },
        { 5, "Node type 5 (Playlist) not supported" },
        { 6, "Node type 6 (Favorites) not supported" },
        { 7, "Node type 7 (Recently Played) not supported" },
    };
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(refusal(R"({"t": )" + std::to_string(kind) + "}"), text) << kind;
}

TEST_F(RadioRepositoryTest, StreamRefreshReplacesTheRowsAndAnEmptiedListLeavesNone)
{
    auto radio = station("Streams");
    radios.Insert(radio);
    const std::string id = std::to_string(radio->getID());
    RadioStream renewed;
    renewed.Url("http://h/new");
    radio->Streams({ renewed });
    radios.refreshStreamEntities(radio);
    EXPECT_EQ(probe->rows("SELECT Url FROM RadioStream WHERE RadioID = " + id),
              std::vector<std::string> { "http://h/new" });
    // The replaced stream must carry the ID of its new row, as after an insert.
    EXPECT_EQ(std::to_string(radio->Streams()[0].RadioStreamID()),
              probe->row("SELECT rowid FROM RadioStream WHERE RadioID = " + id));

    // An empty list means no streams, not unchanged ones, so Update has to delete the remaining
    // row.
    radio->Streams({});
    radios.Update(radio);
    EXPECT_EQ(count("RadioStream", "RadioID = " + id), "0");
}
