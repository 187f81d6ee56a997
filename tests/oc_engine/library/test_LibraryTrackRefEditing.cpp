/*
 * Copies and moves references within the station's list and into a playlist, and checks positions,
 * rows and the exact order of events. The setup stores the playlist before the library opens, then
 * adds three recordings through the library. Tests queue one or more calls, wait with settle() and
 * compare the events since a marker that they move forward between steps. Positions are checked in
 * memory and in the TrackRef table, because both have to agree after each edit. Two families of
 * calls are compared: the plain ones, which store or skip, and the asking ones, which stop with a
 * question when a track is already listed.
 */
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_StoredSources.h"
#include "oc_TrackMediaScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;

// The station's list holds recordings A, B and C at positions 1 to 3; the playlist "Mix" starts empty.
class LibraryTrackRefEditingTest : public TrackMediaScenario
{
protected:
    // The inner block closes the stored sources before the base class opens the library on the
    // same database, so the playlist is already there when the library reads it.
    void SetUp() override
    {
        {
            StoredSources stored(databasePath());
            playlist = stored.playlist("Mix");
        }
        TrackMediaScenario::SetUp();
        for (const char* title : { "A", "B", "C" })
        {
            const auto media = newMedia(std::string("medias/") + title + ".mp3");
            add(media, "Band", title);
            const auto found = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
            // Later code takes found[0], so exactly one reference per media is required. refs[i]
            // then stands at position i + 1.
            ASSERT_EQ(found.size(), 1u);
            refs.push_back(found[0]);
        }
        // Leaves out the events of the three adds.
        start = events.events().size();
    }

    // The playlist's list is one a test picked out of an event, so the base class does not know
    // it; it is cleared here, before the base class takes down the rest.
    void TearDown() override
    {
        if (playlistList != nullptr)
            playlistList->clear();
        TrackMediaScenario::TearDown();
    }

    // The editing calls take references through their interface; this turns the stored TrackRef
    // pointer into one.
    RefPtr ref(size_t index) const { return RefPtr(refs[index].get()); }

    // The events are held in a local copy first, so that both iterators belong to the same vector.
    std::vector<LibraryEventRecorder::Event> since() const
    {
        const auto all = events.events();
        return { all.begin() + static_cast<std::ptrdiff_t>(start), all.end() };
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& event : since())
            result.push_back(event.name);
        return result;
    }

    // Reads "media:position" pairs from the database rather than from memory. Media numbers are
    // used because a copied reference gets a row of its own but shares the media.
    std::vector<std::string> rowsOf(const ReferenceCountedObjectPtr<TrackList>& trackList) const
    {
        return column("SELECT TrackMediaID || ':' || Pos FROM TrackRef WHERE TrackListID = "
                      + std::to_string(trackList->getTrackListID()) + " ORDER BY Pos");
    }

    // The expected pair for rowsOf(). The position is passed in and not taken from the reference,
    // since a copy of it stands elsewhere.
    std::string row(const ReferenceCountedObjectPtr<TrackRef>& r, int pos) const
    {
        return std::to_string(r->getITrackMedia()->getTrackMediaID()) + ":" + std::to_string(pos);
    }

    // Walks the list under its read lock and hands out counted pointers, which stay usable after
    // the lock is released at the end.
    static std::vector<ReferenceCountedObjectPtr<TrackRef>> inOrder(const ReferenceCountedObjectPtr<TrackList>& trackList)
    {
        std::vector<ReferenceCountedObjectPtr<TrackRef>> result;
        TrackList::SharedState::ReadAccess state(trackList->getState());
        for (const TrackRef& r : state->trackRefs)
            result.emplace_back(const_cast<TrackRef*>(&r));
        return result;
    }

    // The playlist's track list is not known before something is stored in it; the first fitting
    // event carries the new reference, and that leads to its list. Gives null if there is no such
    // event, and looks no further back than the start marker, so call it before moving the marker.
    ReferenceCountedObjectPtr<TrackList> listOfFinished(const std::string& name) const
    {
        for (const auto& event : since())
            if (event.name == name && !event.objects.empty())
                if (auto* placed = dynamic_cast<TrackRef*>(event.objects[0].get()))
                    return placed->getTrackList();
        return nullptr;
    }

    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    // Set by the tests that store something in the playlist and null in the others, which is why
    // the teardown asks first.
    ReferenceCountedObjectPtr<TrackList> playlistList;
    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
    // Number of events to leave out; since() begins here.
    size_t start = 0;
};

// Each item goes directly behind the anchor and pushes the earlier ones on. From A1 B2 C3, copying
// B gives A B' B C, and copying C then gives A C' B' B C, so the originals of B and C end at 4 and
// 5.
TEST_F(LibraryTrackRefEditingTest, InsertingABCAfterXGivesXCBAAndShiftsLaterPositions)
{
    // Copies of B and C after A: the last one lands next to the anchor.
    library->insertTracksAfter(nullptr, { ref(1), ref(2) }, RefPtr(ref(0))->getITrackList(), ref(0), false, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>(
                           { "onLibraryAddTrackRef", "onLibraryAddTrackRef", "onLibraryInsertTracksAfterFinished" }));
    EXPECT_EQ(list->getCount(), 5);
    EXPECT_EQ(refs[1]->getPos(), 4);
    EXPECT_EQ(refs[2]->getPos(), 5);
    EXPECT_EQ(rowsOf(list), std::vector<std::string>({ row(refs[0], 1), row(refs[2], 2), row(refs[1], 3),
                                                        row(refs[1], 4), row(refs[2], 5) }));
    // The finished event names the references that were passed in, not the new copies, followed by
    // the anchor.
    const auto finished = since().back();
    ASSERT_EQ(finished.objects.size(), 3u);
    EXPECT_EQ(finished.objects[0].get(), refs[1].get());
    EXPECT_EQ(finished.objects[1].get(), refs[2].get());
}

TEST_F(LibraryTrackRefEditingTest, InsertingAfterTheLastReferenceAppendsAndWithoutAnchorGoesToTheFront)
{
    // A gap after B: the end is the last position plus 1, not the count plus 1.
    library->deleteTrackRefsFromPlaylist({ { ref(1), "" } });
    settle();
    // The deletion has its own events, which must not count for the insert.
    start = events.events().size();
    // The list now holds A at 1 and C at 3. Behind C comes 3 + 1 = 4; the count plus 1 would give
    // 3 and collide with C.
    library->insertTracksAfter(nullptr, { ref(0) }, RefPtr(ref(0))->getITrackList(), ref(2), false, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAddTrackRef", "onLibraryInsertTracksAfterFinished" }));
    ASSERT_EQ(list->getCount(), 3);
    const auto atEnd = inOrder(list).back();
    EXPECT_EQ(atEnd->getPos(), 4);
    EXPECT_EQ(rowsOf(list), std::vector<std::string>({ row(refs[0], 1), row(refs[2], 3), row(refs[0], 4) }));

    // Without anchor: the front, and every later position one up.
    library->insertTracksAfter(nullptr, { ref(2) }, RefPtr(ref(0))->getITrackList(), RefPtr(), false, true);
    settle();
    ASSERT_EQ(list->getCount(), 4);
    const auto atFront = inOrder(list).front();
    // The front entry is a new reference to the same media, not the original moved there.
    EXPECT_NE(atFront.get(), refs[2].get());
    EXPECT_EQ(atFront->getITrackMedia().get(), refs[2]->getITrackMedia().get());
    EXPECT_EQ(atFront->getPos(), 1);
    EXPECT_EQ(refs[0]->getPos(), 2);
    EXPECT_EQ(refs[2]->getPos(), 4);
    EXPECT_EQ(atEnd->getPos(), 5);
    // Shifting adds one to the positions as they are: 1, 3, 4 become 2, 4, 5, and the gap moves
    // along from 2 to 3 instead of being closed.
    EXPECT_EQ(rowsOf(list), std::vector<std::string>({ row(refs[2], 1), row(refs[0], 2), row(refs[2], 4),
                                                        row(refs[0], 5) }));
}

TEST_F(LibraryTrackRefEditingTest, MediaMarkedForDeletionIsADuplicateOnlyForTheAskingAppend)
{
    // A listed track with a sound media is skipped by the plain append.
    library->appendTracks(nullptr, { ref(0) }, station, false, false);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAppendTracksFinished" }));
    EXPECT_EQ(list->getCount(), 3);

    // The reference stays in the list; just its media is marked. The two kinds of append then
    // judge the same track differently.
    refs[0]->getITrackMedia()->setDeleted(true, "Too short");
    start = events.events().size();
    library->appendTracksAskOnDuplicates(nullptr, { ref(0) }, station, false);
    library->appendTracks(nullptr, { ref(0) }, station, false, false);
    settle();
    // The asking append still sees a listed track and stores nothing. The plain append no longer
    // counts the marked media, so it stores a second reference at position 4.
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAppendTracksShouldAddDuplicates", "onLibraryAddTrackRef",
                                                  "onLibraryAppendTracksFinished" }));
    EXPECT_EQ(list->getCount(), 4);
    EXPECT_EQ(rowsOf(list).back(), row(refs[0], 4));
}

TEST_F(LibraryTrackRefEditingTest, PartialRecordingInAPlaylistGetsBothChecksOffOnce)
{
    const auto media = refs[1]->getITrackMedia();
    // A partial recording with both checks on is the state in which it could be removed later;
    // storing it in a playlist has to switch both off.
    media->setPartial(true);
    media->setNoPartialTrackCheck(false);
    media->setNoTrackLengthCheck(false);
    library->appendTracks(nullptr, { ref(1) }, playlist, false, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>(
                           { "onLibraryAddTrackRef", "onLibraryTrackMediaUpdated", "onLibraryAppendTracksFinished" }));
    // Fetched before the start marker moves on below, as the search would then begin behind this
    // event.
    playlistList = listOfFinished("onLibraryAddTrackRef");
    EXPECT_TRUE(media->getNoPartialTrackCheck());
    EXPECT_TRUE(media->getNoTrackLengthCheck());
    EXPECT_FALSE(media->markedForDeletion());
    // In SQL || joins text, so the three flags come back as one string: "111" means that all are
    // set.
    EXPECT_EQ(column("SELECT Partial || NoPartialTrackCheck || NoTrackLengthCheck FROM TrackMedia WHERE TrackMediaID = "
                     + std::to_string(media->getTrackMediaID())),
              std::vector<std::string>({ "111" }));

    start = events.events().size();
    library->appendTracks(nullptr, { ref(1) }, playlist, false, true);
    settle();
    // The media is stored again because duplicates are allowed, but its checks are already off, so
    // no second media event follows.
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAddTrackRef", "onLibraryAppendTracksFinished" }));
}

TEST_F(LibraryTrackRefEditingTest, AnchorOfAnotherListOrForeignListEndsWithAnEmptyFinishedEvent)
{
    // Belongs to no list and has no media, so it can never be found as an anchor in the station's
    // list.
    ReferenceCountedObjectPtr<TrackRef> stray = new TrackRef(nullptr, refs[0]->getTrack(), nullptr);
    library->insertTracksAfter(nullptr, { ref(1) }, RefPtr(ref(0))->getITrackList(), RefPtr(stray.get()), false, true);
    library->insertTracksAfter(nullptr, { ref(1) }, nullptr, ref(0), false, true);
    settle();
    // Both calls still end with their event, so that a waiting caller gets an answer even though
    // nothing was stored.
    EXPECT_EQ(names(), std::vector<std::string>(2, "onLibraryInsertTracksAfterFinished"));
    for (const auto& event : since())
        EXPECT_EQ(event.objects.size(), 1u); // the anchor only
    EXPECT_EQ(list->getCount(), 3);
}

TEST_F(LibraryTrackRefEditingTest, PlainAppendStoresATrackOnceAndProtectsItsPlaylistMedia)
{
    // A recording checked for its length, as one that was cut short.
    refs[0]->getITrackMedia()->setNoTrackLengthCheck(false);
    ASSERT_TRUE(playlist->isPlaylist());
    // The same reference twice and a null one: the repeat is skipped because duplicates are not
    // allowed, and the null is passed over, which leaves one row.
    library->appendTracks(nullptr, { ref(0), ref(0), RefPtr() }, playlist, false, false);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>(
                           { "onLibraryAddTrackRef", "onLibraryTrackMediaUpdated", "onLibraryAppendTracksFinished" }));
    playlistList = listOfFinished("onLibraryAddTrackRef");
    ASSERT_NE(playlistList, nullptr);
    EXPECT_EQ(rowsOf(playlistList), std::vector<std::string>({ row(refs[0], 1) }));
    EXPECT_TRUE(refs[0]->getTrackMedia()->getNoTrackLengthCheck());
    EXPECT_EQ(column("SELECT NoTrackLengthCheck FROM TrackMedia WHERE TrackMediaID = "
                     + std::to_string(refs[0]->getITrackMedia()->getTrackMediaID())),
              std::vector<std::string>({ "1" }));

    // Again, with duplicates: stored, but the media's flags are already off.
    start = events.events().size();
    library->appendTracks(nullptr, { ref(0) }, playlist, false, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAddTrackRef", "onLibraryAppendTracksFinished" }));
    EXPECT_EQ(rowsOf(playlistList), std::vector<std::string>({ row(refs[0], 1), row(refs[0], 2) }));
}

TEST_F(LibraryTrackRefEditingTest, AskingAppendWithAListedTrackOnlyAsks)
{
    library->appendTracks(nullptr, { ref(0) }, playlist, false, false);
    settle();
    playlistList = listOfFinished("onLibraryAddTrackRef");
    start = events.events().size();
    // B is new to the playlist and A is not. One listed track is enough to hold back the whole
    // request: B is not stored either.
    library->appendTracksAskOnDuplicates(nullptr, { ref(1), ref(0) }, playlist, false);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAppendTracksShouldAddDuplicates" }));
    EXPECT_EQ(since()[0].objects.size(), 3u); // both references and the source
    library->appendTracksAskOnDuplicates(nullptr, {}, playlist, false);
    settle();
    // An empty request has nothing to ask about and so goes straight to the finished event.
    EXPECT_EQ(names().back(), "onLibraryAppendTracksFinished");
}

TEST_F(LibraryTrackRefEditingTest, MovingToTheEndOfItsOwnListLeavesAGap)
{
    // Reordering within one list is no duplicate, even for the asking append.
    library->appendTracksAskOnDuplicates(nullptr, { ref(0) }, station, true);
    settle();
    // The last argument asks for a move: the same reference goes from 1 to 4, behind C at 3, and
    // the count stays 3. Position 1 is left empty.
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryAddTrackRef", "onLibraryAppendTracksFinished" }));
    EXPECT_EQ(refs[0]->getPos(), 4);
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(rowsOf(list), std::vector<std::string>({ row(refs[1], 2), row(refs[2], 3), row(refs[0], 4) }));
}

TEST_F(LibraryTrackRefEditingTest, AskingInsertAsksForAListedTrackAndEndsEmptyWithoutAnchor)
{
    // B is already in the station's list, so this call ends in the question.
    library->insertTracksAfterAskOnDuplicates(nullptr, { ref(1) }, ref(0), false);
    // Unlike insertTracksAfter, which puts the tracks at the front when there is no anchor, the
    // asking form stores nothing.
    library->insertTracksAfterAskOnDuplicates(nullptr, { ref(1) }, RefPtr(), false);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryInsertTracksAfterShouldAddDuplicates",
                                                  "onLibraryInsertTracksAfterFinished" }));
    // Nothing stored: the event carries only its (empty) anchor.
    ASSERT_EQ(since()[1].objects.size(), 1u);
    EXPECT_EQ(since()[1].objects[0], nullptr);
    EXPECT_EQ(list->getCount(), 3);
}

TEST_F(LibraryTrackRefEditingTest, AppendByIdentifiersDropsUnknownOnesAndAnUnknownSourceSendsNothing)
{
    // The source number is unknown here, while the reference is a valid one.
    library->appendTracks(nullptr, std::vector<int64_t> { refs[2]->getTrackRefID() }, 987654, 5, false, true);
    library->appendTracks(nullptr, std::vector<int64_t> { 987654 }, playlist->getID(), 5, false, true);
    // The unknown number comes first, to show that it is dropped without stopping the known one
    // behind it.
    library->appendTracks(nullptr, std::vector<int64_t> { 987654, refs[2]->getTrackRefID() }, playlist->getID(), 5,
                          false, true);
    settle();
    const auto got = names();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "onLibraryAppendTracksFinished");
    EXPECT_EQ(std::count(got.begin(), got.end(), "onLibraryAddTrackRef"), 1);
    // Three calls but one finished event: the unknown source and the request left empty by its
    // unknown number do not add one.
    EXPECT_EQ(std::count(got.begin(), got.end(), "onLibraryAppendTracksFinished"), 1);
    playlistList = listOfFinished("onLibraryAddTrackRef");
    ASSERT_NE(playlistList, nullptr);
    EXPECT_EQ(rowsOf(playlistList), std::vector<std::string>({ row(refs[2], 1) }));
}

} // namespace
} // namespace oc::test
