/*
 * Checks how the repository builds lists from stored rows, keeps them cached and writes inserts,
 * moves and deletes back. Rows are set up through the repository or written directly with probe,
 * and restart() empties the caches so that the next getTrackList has to load them. Such a load
 * also writes: it removes references whose track or media cannot be used and closes media left
 * open by an earlier run, while log collects lines about dropped media. The list of all tracks
 * follows rules of its own: it is made when the repositories start, ordered by title, and can be
 * loaded in steps that other calls on lists complete first.
 */
#include "oc_TrackRepositoryTest.h"
#include "support/oc_TraceCapture.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace oc
{
namespace
{

using ::testing::ElementsAre;

constexpr int32_t kStation = TrackSourceKind::radioStation;
constexpr int32_t kPlaylist = TrackSourceKind::playlist;

// Adds a station and a playlist as list sources, and helpers that write list and reference rows by
// SQL. That allows stored states which a test could hardly reach through the repository, such as a
// current reference that does not exist. The sources stay valid over restart(), because a list is
// found again by the kind and ID of its source.
class TrackListRepositoryTest : public test::TrackRepositoryTest
{
protected:
    SourcePtr station = new test::TestSource(kStation, 17);
    SourcePtr playlist = new test::TestSource(kPlaylist, 3);

    // A list row and reference rows written behind the repository; returns the TrackListID.
    int64_t storeList(const SourcePtr& source, int64_t currentTrackRefID = 0)
    {
        // The frame is always 4410, which tells a list loaded from this row from a newly created
        // one, whose frame is 0.
        probe->exec("INSERT INTO TrackList (TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) VALUES (" +
                    std::to_string(source->getID()) + ", " + std::to_string(source->getKind()) + ", " +
                    std::to_string(currentTrackRefID) + ", 4410)");
        // SQLite keeps the last row ID per connection, so it has to be asked through the handle
        // that did the insert.
        return sqlite3_last_insert_rowid(probe->handle());
    }

    // Writes the row as given, without checks: a media ID of 0 makes a reference without media,
    // and positions may have gaps or come in any order.
    int64_t storeRef(int64_t trackListID, int64_t trackID, int64_t trackMediaID, int32_t pos, bool pinned = false)
    {
        probe->exec("INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos, Pinned) VALUES (" +
                    std::to_string(trackListID) + ", " + std::to_string(trackID) + ", " +
                    std::to_string(trackMediaID) + ", " + std::to_string(pos) + ", " + (pinned ? "1" : "0") + ")");
        return sqlite3_last_insert_rowid(probe->handle());
    }

    std::string refCount(int64_t trackListID) { return count("TrackRef", "TrackListID = " + std::to_string(trackListID)); }

    std::string currentTitleOf(const ListPtr& list)
    {
        const RefPtr current = list->getCurrentTrackRef();
        return current != nullptr ? current->getColumnString(TrackRefColumn::title) : "none";
    }
};

TEST_F(TrackListRepositoryTest, ListIsCreatedOnlyWhenAskedAndCachedWithItsRow)
{
    // Asking without the wish to create must not leave a row behind, which the count confirms.
    EXPECT_EQ(repos->tracks.getTrackList(station, false), nullptr);
    EXPECT_EQ(count("TrackList", "TrackSourceKind = 1"), "0");

    const ListPtr list = repos->tracks.getTrackList(station, true);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->getTrackListID(), 0);
    EXPECT_EQ(list->getCount(), 0);
    // A new list names its source, 17 of kind 1, and starts with no current reference and frame 0.
    EXPECT_EQ(probe->row("SELECT TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame FROM TrackList "
                         "WHERE TrackListID = " + std::to_string(list->getTrackListID())),
              "17|1|0|0");
    EXPECT_EQ(repos->tracks.getTrackList(station, false), list);
    EXPECT_EQ(repos->tracks.getTrackList(station, true), list);
    EXPECT_FALSE(repos->tracks.isAllTracksTrackList(list->getTrackListID()));
    // This list has its row from the start of the repositories; no test step had to ask for it.
    EXPECT_NE(repos->tracks.getAllTracksTrackListID(), 0);
}

TEST_F(TrackListRepositoryTest, LoadedListsShareTracksAndKeepPositionsPinsAndFrame)
{
    const ArtistPtr artist = insertArtist("Foo");
    const TrackPtr shared = insertTrack(artist, "Shared");
    const TrackPtr other = insertTrack(artist, "Other");
    const MediaPtr sharedMedia = recordedMedia(shared, "shared.mp3");
    const MediaPtr otherMedia = recordedMedia(other, "other.mp3");
    const int64_t stationList = storeList(station);
    // Stored first but with the later position: the load has to order by position, 2 before 9, and
    // not by row.
    storeRef(stationList, other->getTrackID(), otherMedia->getTrackMediaID(), 9);
    const int64_t pinnedRef = storeRef(stationList, shared->getTrackID(), sharedMedia->getTrackMediaID(), 2, true);
    const int64_t playlistList = storeList(playlist);
    storeRef(playlistList, shared->getTrackID(), sharedMedia->getTrackMediaID(), 1);
    repos = restart();

    const ListPtr fromStation = repos->tracks.getTrackList(station, false);
    const ListPtr fromPlaylist = repos->tracks.getTrackList(playlist, false);
    ASSERT_NE(fromStation, nullptr);
    ASSERT_NE(fromPlaylist, nullptr);
    EXPECT_EQ(fromStation->getTrackListID(), stationList);
    EXPECT_EQ(fromStation->getCurrentFrame(), 4410);
    EXPECT_THAT(titlesOf(*fromStation), ElementsAre("Shared", "Other"));

    // References of a loaded list can be found by their ID, and the one found belongs to that same
    // list object.
    const RefPtr first = repos->tracks.getTrackRefByID(pinnedRef);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTrackList(), fromStation);
    EXPECT_EQ(first->getPos(), 2);
    EXPECT_TRUE(first->getPinned());
    const auto inPlaylist = fromPlaylist->getTrackRefsByTrackMediaID(sharedMedia->getTrackMediaID());
    ASSERT_EQ(inPlaylist.size(), 1u);
    // Both lists were built by separate loads, yet they share one track and one media object; a
    // change made through one list is therefore seen in the other.
    EXPECT_EQ(inPlaylist[0]->getTrack(), first->getTrack());
    EXPECT_EQ(inPlaylist[0]->getTrackMedia(), first->getTrackMedia());
    // The media is attached to its track once, however many lists show it.
    EXPECT_EQ(first->getTrack()->getTrackMediaCount(), 1u);
    EXPECT_EQ(repos->tracks.getTrackByID(shared->getTrackID()), first->getTrack());
    // The media files exist and the tracks are stored, so neither load had a reason to drop
    // anything.
    EXPECT_TRUE(log.lines.empty());
}

// One run: the reference that the list row names as current, whether C loses its media too, and
// the title that should be current after the load.
struct CurrentCase
{
    const char* name;
    // Index into the references A, B (no media: dropped), C; -1 for 0, 3 for an ID of no reference.
    int storedCurrent;
    // Stores C without media as well, so that no kept reference follows B.
    bool dropLast;
    const char* expected;
};

class CurrentReferenceTest : public TrackListRepositoryTest, public ::testing::WithParamInterface<CurrentCase>
{
};

// B never has media and is dropped by the load. If it was the current one, the role passes forward
// to the next kept reference; it never goes back, so with C dropped too there is none, although A
// remains.
TEST_P(CurrentReferenceTest, DroppedCurrentPassesToTheNextKeptOne)
{
    const CurrentCase& c = GetParam();
    const TrackPtr a = insertTrack(nullptr, "A");
    const TrackPtr b = insertTrack(nullptr, "B");
    const TrackPtr cTrack = insertTrack(nullptr, "C");
    const MediaPtr aMedia = recordedMedia(a, "a.mp3");
    const MediaPtr cMedia = recordedMedia(cTrack, "c.mp3");
    const int64_t listID = storeList(station);
    std::vector<int64_t> ids;
    ids.push_back(storeRef(listID, a->getTrackID(), aMedia->getTrackMediaID(), 1));
    ids.push_back(storeRef(listID, b->getTrackID(), 0, 2));
    ids.push_back(storeRef(listID, cTrack->getTrackID(), c.dropLast ? 0 : cMedia->getTrackMediaID(), 3));
    const int64_t current = c.storedCurrent < 0 ? 0 : c.storedCurrent < 3 ? ids[c.storedCurrent] : 999999;
    // The reference IDs exist only once their rows are stored, and those rows need the list ID, so
    // the current one is filled in afterwards.
    probe->exec("UPDATE TrackList SET CurrentTrackRefID = " + std::to_string(current) +
                " WHERE TrackListID = " + std::to_string(listID));
    repos = restart();

    const ListPtr list = repos->tracks.getTrackList(station, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(currentTitleOf(list), c.expected) << c.name;
    // A reference without media is dropped from list and table, and logged with an empty reason.
    EXPECT_EQ(count("TrackRef", "TrackRefID = " + std::to_string(ids[1])), "0");
    EXPECT_EQ(log.lines.front(), "B|");
    // One line per dropped reference, in list order: B first, then C if it was stored without
    // media.
    EXPECT_EQ(log.lines.size(), c.dropLast ? 2u : 1u);
}

// With current on B at position 2, the load drops B and picks C at 3. A stored 0 or an unknown ID
// gives no current at all; the first reference does not step in.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentReferenceTest,
                         ::testing::Values(CurrentCase { "kept", 0, false, "A" },
                                           CurrentCase { "dropped in the middle", 1, false, "C" },
                                           CurrentCase { "dropped, the rest dropped too", 1, true, "none" },
                                           CurrentCase { "none stored", -1, false, "none" },
                                           CurrentCase { "unknown", 3, false, "none" }));

TEST_F(TrackListRepositoryTest, ReferenceOfAGoneTrackIsDeletedWithoutLogAndGivesNoCurrent)
{
    const TrackPtr kept = insertTrack(nullptr, "Kept");
    const TrackPtr gone = insertTrack(nullptr, "Gone");
    const MediaPtr keptMedia = recordedMedia(kept, "kept.mp3");
    const MediaPtr goneMedia = recordedMedia(gone, "gone.mp3");
    const int64_t listID = storeList(station);
    storeRef(listID, kept->getTrackID(), keptMedia->getTrackMediaID(), 1);
    const int64_t goneRef = storeRef(listID, gone->getTrackID(), goneMedia->getTrackMediaID(), 2);
    probe->exec("UPDATE TrackList SET CurrentTrackRefID = " + std::to_string(goneRef));
    // Deleted directly, so that media and reference stay stored and point at a track that no
    // longer exists.
    probe->exec("DELETE FROM Track WHERE TrackID = " + std::to_string(gone->getTrackID()));
    repos = restart();

    const ListPtr list = repos->tracks.getTrackList(station, false);
    EXPECT_THAT(titlesOf(*list), ElementsAre("Kept"));
    EXPECT_EQ(currentTitleOf(list), "none");
    // The load deleted the row of the reference too, not just its place in the list.
    EXPECT_EQ(refCount(listID), "1");
    // Differs from a reference without media, which does leave a line.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TrackListRepositoryTest, MissingFileMarksTheMediaAndDropsItsReference)
{
    // Set before the load, because the reason is stored on the media as text in the current
    // language.
    Options::setLanguageStrings("de");
    const TrackPtr track = insertTrack(nullptr, "Lost");
    const MediaPtr media = recordedMedia(track, "lost.mp3");
    const TrackPtr other = insertTrack(nullptr, "Here");
    const MediaPtr otherMedia = recordedMedia(other, "here.mp3");
    const ListPtr list = listOf(station);
    addRef(list, track, media);
    addRef(list, other, otherMedia);
    const int64_t listID = list->getTrackListID();
    repos = restart();
    // Removed before the list is loaded, as it is the load that notices a missing file.
    std::filesystem::remove(storage / "medias" / "lost.mp3");

    const ListPtr loaded = repos->tracks.getTrackList(station, false);
    EXPECT_THAT(titlesOf(*loaded), ElementsAre("Here"));
    // The reference that remains keeps position 2; dropping one does not renumber the others.
    EXPECT_EQ(storedPositions(listID), "Here 2");
    EXPECT_THAT(log.lines, ElementsAre("Lost|"));
    // Only the reference goes. The media can still be found and carries the deleted state with its
    // reason.
    const MediaPtr lost = repos->tracks.getTrackMediaByID(media->getTrackMediaID());
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->getDeleted());
    EXPECT_EQ(lost->getShouldBeDeletedReason(), "Datei fehlt");
}

TEST_F(TrackListRepositoryTest, ListLoadFinishesOnlyStoredUnclosedMediaOfItsOwnStation)
{
    // An earlier run stopped while writing this one: no out point, no length.
    const TrackPtr earlier = insertTrack(nullptr, "Earlier");
    // Put together step by step instead of with recordedMedia, so the row keeps an out offset of 0
    // and an out sample and length of -1, the signs of a recording never closed.
    const MediaPtr unclosed = mediaOf("medias/earlier.mp3", mp3());
    unclosed->setTrack(earlier.get());
    repos->tracks.insert(unclosed);
    earlier->addTrackMedia(unclosed);
    const ListPtr list = listOf(station);
    addRef(list, earlier, unclosed);
    repos->tracks.addToAllTracksTrackList(unclosed);
    repos = restart();

    // The list of all tracks has to be loaded first: after the station's load the media would
    // already be finished, and nothing could show that this load leaves it alone.
    const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
    ASSERT_EQ(all->getCount(), 1);
    EXPECT_EQ(rowOfMedia(unclosed, "OutOffset, OutSample, LengthInFrames"), "0|-1|-1");

    const ListPtr fromStation = repos->tracks.getTrackList(station, false);
    ASSERT_EQ(fromStation->getCount(), 1);
    // The out offset becomes the size of the whole file, so everything on disk counts as recorded.
    const auto size = std::to_string(std::filesystem::file_size(mp3()));
    EXPECT_EQ(rowOfMedia(unclosed, "OutOffset, FileSize"), size + "|" + size);
    // 44100 * 25 is 1,102,500 samples. A lower bound is enough to show that the length was
    // measured from the audio, without fixing the exact count.
    EXPECT_GT(std::stoll(rowOfMedia(unclosed, "OutSample")), 44100 * 25);
    // The object in the cache has to be closed along with its row, or the two would disagree.
    const MediaPtr finished = repos->tracks.getTrackMediaByID(unclosed->getTrackMediaID());
    EXPECT_TRUE(finished->getWritingHasFinished());
    EXPECT_EQ(std::to_string(finished->getOutOffset()), size);
}

TEST_F(TrackListRepositoryTest, ListLoadLeavesTheMediaBeingRecordedAlone)
{
    const TrackPtr track = insertTrack(nullptr, "Now");
    // As the recorder holds it: stored, file growing, not finished.
    const MediaPtr recording = mediaOf("medias/now.mp3", mp3());
    recording->setTrack(track.get());
    repos->tracks.insert(recording);
    track->addTrackMedia(recording);
    const int64_t listID = storeList(station);
    storeRef(listID, track->getTrackID(), recording->getTrackMediaID(), 1);

    // There was no restart(), so the media in the cache is the object still being recorded. The
    // load must use it as it is; closing it would fix an out point while the file still grows.
    const ListPtr list = repos->tracks.getTrackList(station, false);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_FALSE(recording->getWritingHasFinished());
    EXPECT_EQ(recording->getOutSample(), -1);
    EXPECT_EQ(rowOfMedia(recording, "OutOffset, OutSample, LengthInFrames"), "0|-1|-1");
    EXPECT_TRUE(log.lines.empty());
}

// The title of the reference to move, the position it gets, and the stored order expected
// afterwards.
struct MoveCase
{
    const char* moved;
    int32_t to;
    const char* expected;
};

class MoveTest : public TrackListRepositoryTest, public ::testing::WithParamInterface<MoveCase>
{
};

// A move makes room by adding one to the positions from the target on, then gives the moved
// reference its place. The gap at the old place is not closed, so positions may have holes and
// only their order counts.
TEST_P(MoveTest, ShiftsEveryReferenceAtOrAfterTheNewPosition)
{
    const ListPtr list = listOf(playlist);
    RefPtr moved;
    for (const char* title : { "A", "B", "C", "D", "E" })
    {
        const TrackPtr track = insertTrack(nullptr, title);
        const RefPtr ref = addRef(list, track, recordedMedia(track, std::string(title) + ".mp3"));
        // Compared as strings, since comparing two char pointers would compare addresses.
        if (GetParam().moved == std::string(title))
            moved = ref;
    }
    ASSERT_EQ(storedPositions(list->getTrackListID()), "A 1, B 2, C 3, D 4, E 5");
    // The target is handed over through the object: move() takes the position from the reference,
    // so it has to be set first.
    moved->setPos(GetParam().to);
    repos->tracks.move(moved);
    EXPECT_EQ(storedPositions(list->getTrackListID()), GetParam().expected);
}

// E to 2: B, C and D go from 2, 3, 4 to 3, 4, 5. B to 4: D and E go to 5 and 6, C stays at 3, and
// 2 is left empty.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTest,
                         ::testing::Values(MoveCase { "E", 2, "A 1, E 2, B 3, C 4, D 5" },
                                           MoveCase { "B", 4, "A 1, C 3, B 4, D 5, E 6" }));

TEST_F(TrackListRepositoryTest, InsertShiftsLaterPositionsExceptInTheAllTracksList)
{
    const ListPtr list = listOf(playlist);
    for (const char* title : { "A", "B", "C", "D" })
    {
        const TrackPtr track = insertTrack(nullptr, title);
        addRef(list, track, recordedMedia(track, std::string(title) + ".mp3"));
    }
    const TrackPtr x = insertTrack(nullptr, "X");
    const MediaPtr xMedia = recordedMedia(x, "x.mp3");
    // Constructing a reference does not link it into the list, so the playlist's rows are still
    // unchanged here.
    const RefPtr inserted = new TrackRef(list, x, xMedia);
    // Position 3 is taken by C: C and D move to 4 and 5 while A and B stay.
    inserted->setPos(3);
    repos->tracks.insert(inserted);
    EXPECT_NE(inserted->getTrackRefID(), 0);
    EXPECT_EQ(storedPositions(list->getTrackListID()), "A 1, B 2, X 3, C 4, D 5");

    const int64_t allID = repos->tracks.getAllTracksTrackListID();
    for (const char* title : { "A", "B", "C" })
    {
        const TrackPtr track = insertTrack(nullptr, std::string("all ") + title);
        repos->tracks.addToAllTracksTrackList(recordedMedia(track, std::string("all") + title + ".mp3"));
    }
    // References are added to this list with position 0. Distinct positions are needed here, or a
    // shift could not be told from the order of equal ones.
    probe->exec("UPDATE TrackRef SET Pos = rowid WHERE TrackListID = " + std::to_string(allID));
    const std::string before = storedPositions(allID);
    const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
    const RefPtr atFront = new TrackRef(all, x, xMedia);
    atFront->setPos(1);
    repos->tracks.insert(atFront);
    EXPECT_EQ(probe->row("SELECT Pos FROM TrackRef WHERE TrackRefID = " + std::to_string(atFront->getTrackRefID())),
              "1");
    // The row IDs used as positions are above 1, because the playlist's references were stored
    // earlier. X is thus alone at 1.
    EXPECT_EQ(count("TrackRef", "TrackListID = " + std::to_string(allID) + " AND Pos = 1"), "1");
    // The earlier text reappears unchanged behind X, so not one of the other references was
    // shifted.
    EXPECT_EQ(storedPositions(allID), "X 1, " + before);
}

// Inserting, moving and deleting a list take several statements each. A trigger makes a late one
// fail, and the stored positions must then look as if the call had never been made.
TEST_F(TrackListRepositoryTest, GroupedWritesTakeEffectTogetherOrNotAtAll)
{
    const ListPtr list = listOf(playlist);
    std::vector<RefPtr> refs;
    for (const char* title : { "A", "B", "C" })
    {
        const TrackPtr track = insertTrack(nullptr, title);
        refs.push_back(addRef(list, track, recordedMedia(track, std::string(title) + ".mp3")));
    }
    const std::string stored = "A 1, B 2, C 3";

    // Refuses the new row only, so the shift of A, B and C to 2, 3 and 4 is free to run and has to
    // be undone.
    probe->exec("CREATE TRIGGER RefuseInsert BEFORE INSERT ON TrackRef BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const RefPtr inserted = new TrackRef(list, refs[0]->getTrack(), refs[0]->getTrackMedia());
    inserted->setPos(1);
    EXPECT_THROW(repos->tracks.insert(inserted), OrvaException);
    EXPECT_EQ(storedPositions(list->getTrackListID()), stored);
    probe->exec("DROP TRIGGER RefuseInsert");

    // The rewrite names the list; the shift alone does not.
    probe->exec("CREATE TRIGGER RefuseRewrite BEFORE UPDATE OF TrackListID ON TrackRef BEGIN "
                "SELECT RAISE(ABORT, 'refused'); END");
    // Changes the object alone; the failed move leaves C stored at 3 although the reference now
    // says 1.
    refs[2]->setPos(1);
    EXPECT_THROW(repos->tracks.move(refs[2]), OrvaException);
    EXPECT_EQ(storedPositions(list->getTrackListID()), stored);
    probe->exec("DROP TRIGGER RefuseRewrite");

    // Strikes when the list row goes, so references already deleted by the same call must come
    // back.
    probe->exec("CREATE TRIGGER RefuseListDelete BEFORE DELETE ON TrackList BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(repos->tracks.deleteTrackListOf(playlist), OrvaException);
    EXPECT_EQ(storedPositions(list->getTrackListID()), stored);
    // The list also has to stay in the cache after the failure, or a later request would build a
    // second object for the same row.
    EXPECT_EQ(repos->tracks.getTrackList(playlist, false), list);
    probe->exec("DROP TRIGGER RefuseListDelete");

    repos->tracks.deleteTrackListOf(playlist);
    EXPECT_EQ(refCount(list->getTrackListID()), "0");
    EXPECT_EQ(count("TrackList", "TrackListID = " + std::to_string(list->getTrackListID())), "0");
    // Deleting a list takes its references with it but leaves the media, which other lists may
    // show.
    EXPECT_EQ(count("TrackMedia"), "3");
    EXPECT_EQ(repos->tracks.getTrackList(playlist, false), nullptr);
    // The repository has let go of this list, so the test unlinks the references itself.
    list->clear();
}

TEST_F(TrackListRepositoryTest, ListRowKeepsCurrentReferenceAndFrame)
{
    const ListPtr list = listOf(station);
    const TrackPtr track = insertTrack(nullptr, "A");
    const TrackPtr second = insertTrack(nullptr, "B");
    addRef(list, track, recordedMedia(track, "a.mp3"));
    const RefPtr current = addRef(list, second, recordedMedia(second, "b.mp3"));
    list->setCurrentTrackRef(current);
    list->setCurrentFrame(123456);
    // Current reference and frame are both written with the list row by this one call.
    repos->tracks.update(list);
    repos = restart();

    const ListPtr loaded = repos->tracks.getTrackList(station, false);
    EXPECT_EQ(currentTitleOf(loaded), "B");
    // Titles need not be unique, so the ID confirms that it is the same reference.
    EXPECT_EQ(loaded->getCurrentTrackRef()->getTrackRefID(), current->getTrackRefID());
    EXPECT_EQ(loaded->getCurrentFrame(), 123456);
}

TEST_F(TrackListRepositoryTest, AllTracksListIsReadInTitleOrderAndAddedToInOrder)
{
    for (const char* title : { "Delta", "Alpha", "Charlie" })
    {
        const TrackPtr track = insertTrack(nullptr, title);
        // While the list is not loaded there is no object to link into, so only the row is written
        // and null comes back.
        EXPECT_EQ(repos->tracks.addToAllTracksTrackList(recordedMedia(track, std::string(title) + ".mp3")), nullptr);
    }
    const int64_t allID = repos->tracks.getAllTracksTrackListID();
    // The list is ordered by title when it is read, so its references need no position of their
    // own.
    EXPECT_EQ(count("TrackRef", "TrackListID = " + std::to_string(allID) + " AND Pos = 0"), "3");

    const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(repos->tracks.isAllTracksTrackList(all->getTrackListID()));
    EXPECT_THAT(titlesOf(*all), ElementsAre("Alpha", "Charlie", "Delta"));

    const TrackPtr bravo = insertTrack(nullptr, "Bravo");
    // With the list loaded, the same call also links a reference and returns it. It lands by
    // title, between Alpha and Charlie, and not at the end.
    const RefPtr added = repos->tracks.addToAllTracksTrackList(recordedMedia(bravo, "bravo.mp3"));
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->getTrackRefID(), 0);
    EXPECT_THAT(titlesOf(*all), ElementsAre("Alpha", "Bravo", "Charlie", "Delta"));
    EXPECT_EQ(refCount(allID), "4");
}

TEST_F(TrackListRepositoryTest, AllTracksListLoadsInStepsBehindItsHeadAsAWholeLoadWould)
{
    // Alpha comes twice, so that equal titles are covered as well.
    for (const char* title : { "Delta", "Alpha", "Charlie", "Bravo", "Echo", "Alpha" })
        repos->tracks.addToAllTracksTrackList(recordedMedia(insertTrack(nullptr, title), std::string(title) + ".mp3"));
    // Stored with media but never added to the list, so it must not turn up in either kind of
    // load.
    const TrackPtr unlisted = insertTrack(nullptr, "Unlisted");
    recordedMedia(unlisted, "unlisted.mp3");
    std::filesystem::remove(storage / "medias" / "Charlie.mp3");
    repos = restart();
    // The load in one go supplies the expected result. It drops Charlie, whose file is gone, and
    // leaves five of the six references.
    const ListPtr whole = repos->tracks.getTrackList(repos->allTracks, false);
    const std::vector<std::string> wholeTitles = titlesOf(*whole);
    EXPECT_THAT(wholeTitles, ElementsAre("Alpha", "Alpha", "Bravo", "Delta", "Echo"));

    // Charlie's reference went with the first load; its file goes again for the load in steps.
    probe->exec("INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) SELECT " +
                std::to_string(repos->tracks.getAllTracksTrackListID()) +
                ", TrackID, TrackMediaID, 0 FROM TrackMedia WHERE Filename = 'medias/Charlie.mp3'");
    repos = restart();
    // Removes the line about Charlie from the first load, so that the check below counts only what
    // the steps logged.
    log.lines.clear();
    std::vector<const TrackList*> announced;
    // Set before the start, so that the end of the load cannot be missed.
    repos->tracks.setAllTracksLoadedHandler([&](const ListPtr& list) { announced.push_back(list.get()); });
    const ListPtr stepped = repos->tracks.startAllTracksTrackList(repos->allTracks, 3);
    ASSERT_NE(stepped, nullptr);
    // The first three by title are there at once. Charlie comes fourth and has not been looked at
    // yet.
    EXPECT_THAT(titlesOf(*stepped), ElementsAre("Alpha", "Alpha", "Bravo")) << "the head";
    EXPECT_TRUE(repos->tracks.isAllTracksTrackListLoading());
    // A second start during the load must hand out the list already begun and not start over.
    EXPECT_EQ(repos->tracks.startAllTracksTrackList(repos->allTracks, 3), stepped) << "one load";
    int steps = 0;
    // True means that there is more to do. The bound of 100 turns a load that never ends into a
    // failed test.
    while (repos->tracks.continueAllTracksTrackList())
        ASSERT_LT(++steps, 100);
    EXPECT_FALSE(repos->tracks.isAllTracksTrackListLoading());
    EXPECT_EQ(titlesOf(*stepped), wholeTitles);
    EXPECT_THAT(log.lines, ElementsAre("Charlie|"));
    EXPECT_EQ(refCount(repos->tracks.getAllTracksTrackListID()), "5");
    // Announced once, at the end, and not after each step.
    EXPECT_THAT(announced, ElementsAre(stepped.get()));
    // From now on the finished list is the cached one, so callers that took it at the start hold
    // the right object.
    EXPECT_EQ(repos->tracks.getTrackList(repos->allTracks, false), stepped);
}

// A half-loaded list would give wrong answers or miss a change, so a call that deals with lists
// first completes the load, including its announcement.
TEST_F(TrackListRepositoryTest, ACallOnListsDuringAStepLoadFinishesItFirst)
{
    for (const char* title : { "Delta", "Alpha", "Charlie" })
        repos->tracks.addToAllTracksTrackList(recordedMedia(insertTrack(nullptr, title), std::string(title) + ".mp3"));
    // A read, an insert, and a delete of an ID that no row has; even the delete that changes
    // nothing must finish the load.
    const std::vector<std::function<void(test::Repositories&)>> calls {
        [](test::Repositories& r) { r.tracks.getTrackList(r.allTracks, false); },
        [&](test::Repositories& r) { r.tracks.addToAllTracksTrackList(recordedMedia(insertTrack(nullptr, "Bravo"), "b.mp3")); },
        [](test::Repositories& r) { r.tracks.deleteTrackRef(int64_t { 999 }); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        repos = restart();
        int announced = 0;
        repos->tracks.setAllTracksLoadedHandler([&](const ListPtr&) { ++announced; });
        // A head of one leaves at least two references to load, so the load is sure to be still
        // running when the call comes.
        const ListPtr list = repos->tracks.startAllTracksTrackList(repos->allTracks, 1);
        ASSERT_TRUE(repos->tracks.isAllTracksTrackListLoading());
        calls[i](*repos);
        EXPECT_FALSE(repos->tracks.isAllTracksTrackListLoading()) << i;
        EXPECT_EQ(announced, 1) << i;
        EXPECT_EQ(titlesOf(*list).front(), "Alpha") << i;
        // At least three, since the second call adds Bravo for good: the rounds end with 3, 4 and
        // 4.
        EXPECT_GE(list->getCount(), 3) << i;
    }
}

// Without its row, the list is made from the stored tracks and media when the repositories start.
// A failure on the way must leave nothing behind, so that the next start can try again.
TEST_F(TrackListRepositoryTest, AllTracksListIsMadeWholeOrNotAtAll)
{
    const ArtistPtr artist = insertArtist("Foo");
    for (const char* title : { "Delta", "Alpha", "Charlie" })
    {
        const TrackPtr track = insertTrack(artist, title);
        recordedMedia(track, std::string(title) + ".mp3");
        recordedMedia(track, std::string(title) + "-2.mp3");
    }
    const int64_t withoutMedia = insertTrack(artist, "No media")->getTrackID();
    probe->exec("DELETE FROM TrackList");
    // Lets two references in and refuses the third, which breaks off the making halfway.
    probe->exec("CREATE TRIGGER RefuseThird BEFORE INSERT ON TrackRef WHEN (SELECT COUNT(*) FROM TrackRef) >= 2 "
                "BEGIN SELECT RAISE(ABORT, 'third'); END");
    repos.reset();
    EXPECT_THROW(restart(), OrvaException);
    EXPECT_EQ(count("TrackList"), "0");
    EXPECT_EQ(count("TrackRef"), "0");
    // The track without media is still there as well; it goes only with the making that succeeds.
    EXPECT_EQ(count("Track"), "4");

    probe->exec("DROP TRIGGER RefuseThird");
    // Has to exist before the restart, because the message is written while the repositories
    // start.
    const test::TraceCapture trace(CTracer::INFO);
    repos = restart();
    const int64_t allID = repos->tracks.getAllTracksTrackListID();
    EXPECT_NE(allID, 0);
    EXPECT_EQ(count("TrackList", "TrackSourceKind = 62 AND TrackSourceID = 9223372036854775806"), "1");
    // Three titles with two media each give 6; the track without media adds none.
    EXPECT_EQ(refCount(allID), "6");
    EXPECT_EQ(count("Track", "TrackID = " + std::to_string(withoutMedia)), "0");
    EXPECT_NE(trace.text().find("made the all-tracks list with 6 references"), std::string::npos);
    // Not kept from the making: loaded from the rows, by title, with their IDs.
    const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
    EXPECT_THAT(titlesOf(*all), ElementsAre("Alpha", "Alpha", "Charlie", "Charlie", "Delta", "Delta"));
    EXPECT_NE(all->getTrackRefsByTrackMediaID(1).at(0)->getTrackRefID(), 0);
}

// The order of making shows in the positions: by track as stored, then by media, numbered from 1
// to 6 throughout. Titles play no part, so Delta comes before Alpha.
TEST_F(TrackListRepositoryTest, AllTracksListIsMadeInTrackThenMediaOrderForStoredTracksOnly)
{
    const ArtistPtr artist = insertArtist("Foo");
    for (const char* title : { "Delta", "Alpha", "Charlie" })
    {
        const TrackPtr track = insertTrack(artist, title);
        recordedMedia(track, std::string(title) + ".mp3");
        recordedMedia(track, std::string(title) + "-2.mp3");
    }
    // This media stays stored while its track row is deleted below, and it must get no reference.
    const MediaPtr orphan = recordedMedia(insertTrack(artist, "Gone"), "gone.mp3");
    probe->exec("DELETE FROM Track WHERE Title = 'Gone'");
    probe->exec("DELETE FROM TrackList");
    repos = restart();
    const int64_t allID = repos->tracks.getAllTracksTrackListID();
    EXPECT_EQ(storedPositions(allID), "Delta 1, Delta 2, Alpha 3, Alpha 4, Charlie 5, Charlie 6");
    EXPECT_EQ(count("TrackRef", "TrackMediaID = " + std::to_string(orphan->getTrackMediaID())), "0");
    EXPECT_EQ(count("TrackRef", "Pinned <> 0"), "0");
}

TEST_F(TrackListRepositoryTest, ReferenceLookupsAndRowDeletesLeaveLoadedListsAlone)
{
    const TrackPtr track = insertTrack(nullptr, "A");
    const MediaPtr media = recordedMedia(track, "a.mp3");
    const RefPtr inStation = addRef(listOf(station), track, media);
    const RefPtr inPlaylist = addRef(listOf(playlist), track, media);
    // The list was loaded earlier, so the lookup has to return the very object linked in it.
    EXPECT_EQ(repos->tracks.getTrackRefByID(inPlaylist->getTrackRefID()), inPlaylist);
    EXPECT_EQ(repos->tracks.getTrackRefByID(999999), nullptr);
    // Key order: "1_17" before "5_3".
    const auto refs = repos->tracks.getTrackRefsByTrackMediaID(media->getTrackMediaID());
    ASSERT_EQ(refs.size(), 2u);
    // The returned pointers are of the interface type; the cast compares addresses of that same
    // type.
    EXPECT_EQ(refs[0].get(), static_cast<ITrackRef*>(inStation.get()));
    EXPECT_EQ(refs[1].get(), static_cast<ITrackRef*>(inPlaylist.get()));

    repos->tracks.deleteTrackRef(inStation);
    EXPECT_EQ(count("TrackRef", "TrackRefID = " + std::to_string(inStation->getTrackRefID())), "0");
    // Deleting a reference takes away its row only. The object stays in the loaded list and can
    // still be found until someone unlinks it there.
    EXPECT_EQ(repos->tracks.getTrackRefByID(inStation->getTrackRefID()), inStation);
    repos->tracks.deleteTrackRefsByTrackMediaID(media->getTrackMediaID());
    EXPECT_EQ(count("TrackRef", "TrackMediaID = " + std::to_string(media->getTrackMediaID())), "0");
    EXPECT_EQ(repos->tracks.getTrackRefsByTrackMediaID(media->getTrackMediaID()).size(), 2u);
}

TEST_F(TrackListRepositoryTest, TrackOfAMediaIsRepointedEverywhereButForTheLiveReference)
{
    const TrackPtr before = insertTrack(nullptr, "Before");
    const TrackPtr after = insertTrack(nullptr, "After");
    const MediaPtr media = recordedMedia(before, "a.mp3");
    const RefPtr ref = addRef(listOf(station), before, media);

    // Changes the rows and the references in loaded lists in one call, so the two do not drift
    // apart.
    repos->tracks.updateTrackRefsWithTrack(after, media);
    EXPECT_EQ(ref->getTrack(), after);
    EXPECT_EQ(probe->row("SELECT TrackID FROM TrackRef WHERE TrackRefID = " + std::to_string(ref->getTrackRefID())),
              std::to_string(after->getTrackID()));

    // The live reference belongs to no list that the repository holds.
    const ListPtr liveList = TrackList::New(station);
    // With ID 0 this media has no row, so the change may reach the live reference in memory but
    // not the table.
    const MediaPtr liveMedia = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    const RefPtr live = new TrackRef(liveList, before, liveMedia);
    repos->tracks.setLiveStreamingTrackRef(live);
    EXPECT_EQ(repos->tracks.getLiveStreamingTrackRef().get(), static_cast<ITrackRef*>(live.get()));
    // Gathers the track IDs of all reference rows in one text, so that a change to any of them
    // would show in the comparison.
    const std::string rows = probe->row("SELECT group_concat(TrackID) FROM TrackRef");
    repos->tracks.updateTrackRefsWithTrack(after, liveMedia);
    EXPECT_EQ(live->getTrack(), after);
    EXPECT_EQ(probe->row("SELECT group_concat(TrackID) FROM TrackRef"), rows);
    // Cleared so that the repository does not hold on to the reference beyond this test.
    repos->tracks.setLiveStreamingTrackRef(nullptr);
}

} // namespace
} // namespace oc
