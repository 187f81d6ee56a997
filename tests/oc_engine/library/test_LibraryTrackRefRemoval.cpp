/*
 * Checks how references leave the lists: a request for removal is just announced, and a second,
 * confirming call does the deleting. Removal from the whole library is also a request, and has to
 * find the media's references in all lists, loading those that are not in memory. Tests queue
 * calls, wait with settle() and look at the events behind a start marker, at the station list's
 * rows and at the log. Requests map references to reasons, and the events are checked for both.
 * Lists found along the way are compared by pointer with the station's list.
 */
#include "oc_TrackMediaScenario.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;
using RemovalMap = std::map<RefPtr, std::string>;

// Three recordings A, B, C of the station, at positions 1, 2 and 3 of its list.
class LibraryTrackRefRemovalTest : public TrackMediaScenario
{
protected:
    // After this refs[0] to refs[2] are A, B and C, and the events of the adds lie before the
    // start marker.
    void SetUp() override
    {
        TrackMediaScenario::SetUp();
        for (const char* title : { "A", "B", "C" })
        {
            const auto media = newMedia(std::string("medias/") + title + ".mp3");
            add(media, "Band", title);
            const auto found = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
            ASSERT_EQ(found.size(), 1u);
            refs.push_back(found[0]);
        }
        restart();
    }

    // Only the events from here on count.
    void restart() { start = events.events().size(); }
    // Copies the events, so the result stays valid while the library goes on recording.
    std::vector<LibraryEventRecorder::Event> named(const std::string& name) const
    {
        std::vector<LibraryEventRecorder::Event> result;
        const auto all = events.events();
        for (size_t i = start; i < all.size(); ++i)
            if (all[i].name == name)
                result.push_back(all[i]);
        return result;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        const auto all = events.events();
        for (size_t i = start; i < all.size(); ++i)
            result.push_back(all[i].name);
        return result;
    }

    RefPtr ref(size_t index) const { return RefPtr(refs[index].get()); }

    // Positions as stored; compared with getPos() they show whether memory and database agree.
    std::vector<std::string> stationRows() const
    {
        return column("SELECT Pos FROM TrackRef WHERE TrackListID = " + std::to_string(list->getTrackListID())
                      + " ORDER BY Pos");
    }

    // The references of one event, in the order it carried them.
    std::vector<ReferenceCountedObject*> objectsOf(const std::string& name, size_t index = 0) const
    {
        std::vector<ReferenceCountedObject*> objects;
        const auto all = named(name);
        if (index < all.size())
            for (const auto& object : all[index].objects)
                objects.push_back(object.get());
        return objects;
    }

    // Looks for the closing quote of the track's name before the word, so that entries with and
    // without a reason both count.
    size_t removedLogEntries() const
    {
        const auto all = logMessages();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [](const std::string& message)
                                                 { return message.find("\" removed") != std::string::npos; }));
    }

    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
    size_t start = 0;
};

TEST_F(LibraryTrackRefRemovalTest, RemoveRequestOnlyAnnouncesConfirmedDeleteRemovesLogsAndReportsInMapOrder)
{
    // One entry with a reason and one without, to see both forms of the log line.
    const RemovalMap removal { { ref(0), "Skipped" }, { ref(2), "" } };
    library->removeTrackRefsFromPlaylist(removal);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryWantRemoveTrackRefs" }));
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(stationRows(), std::vector<std::string>({ "1", "2", "3" }));

    restart();
    library->deleteTrackRefsFromPlaylist(removal);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryRemoveTrackRefs" }));
    // The map orders its keys in its own way, not necessarily A before C, so the expected order is
    // read from the map itself.
    std::vector<ReferenceCountedObject*> inMapOrder;
    for (const auto& entry : removal)
        inMapOrder.push_back(entry.first.get());
    EXPECT_EQ(objectsOf("onLibraryRemoveTrackRefs"), inMapOrder);
    EXPECT_EQ(list->getCount(), 1);
    // The reference that stays keeps its position.
    EXPECT_EQ(refs[1]->getPos(), 2);
    EXPECT_EQ(stationRows(), std::vector<std::string>({ "2" }));
    // The reason is added as a sentence of its own after "removed"; an empty reason adds nothing.
    EXPECT_TRUE(logHolds("\"A - Band\" removed. Skipped."));
    EXPECT_TRUE(logHolds("\"C - Band\" removed"));
    // Both entries must have arrived before the second deletion, or a late one could pass for a
    // repeated removal.
    ASSERT_TRUE(eventually([&] { return removedLogEntries() == 2; }));

    // Already gone: reported as nothing and not logged again.
    restart();
    library->deleteTrackRefsFromPlaylist(removal);
    settle();
    ASSERT_EQ(named("onLibraryRemoveTrackRefs").size(), 1u);
    EXPECT_TRUE(objectsOf("onLibraryRemoveTrackRefs").empty());
    // Gives the library one more piece of work to finish, so that a wrongly repeated log entry
    // would have had time to appear before the count.
    library->storeProperty("settled", true);
    settle();
    EXPECT_EQ(removedLogEntries(), 2u);
}

TEST_F(LibraryTrackRefRemovalTest, DeletingTheCurrentReferenceMakesTheNextCurrentAndTheLastLeavesNone)
{
    // With B current, deleting it passes the role on to C, the next by position. Deleting C then
    // leaves nothing behind it, and A, which lies before it, does not take over.
    list->setCurrentTrackRef(refs[1]);
    library->deleteTrackRefsFromPlaylist({ { ref(1), "" } });
    settle();
    EXPECT_EQ(list->getCurrentTrackRef().get(), refs[2].get());
    library->deleteTrackRefsFromPlaylist({ { ref(2), "" } });
    settle();
    EXPECT_EQ(list->getCurrentTrackRef(), nullptr);
    EXPECT_EQ(refs[0]->getPos(), 1);
    EXPECT_EQ(stationRows(), std::vector<std::string>({ "1" }));
}

// The event still comes, with no objects, so a caller hears that the request is done.
TEST_F(LibraryTrackRefRemovalTest, NullAndForeignReferencesAreSkippedAndAListlessOneLosesOnlyItsRow)
{
    // A reference of no list: its row goes, but it is no removal to report.
    ReferenceCountedObjectPtr<TrackRef> listless = new TrackRef(nullptr, refs[0]->getTrack(), nullptr);
    library->deleteTrackRefsFromPlaylist({ { RefPtr(), "" }, { RefPtr(listless.get()), "" } });
    settle();
    ASSERT_EQ(named("onLibraryRemoveTrackRefs").size(), 1u);
    EXPECT_TRUE(objectsOf("onLibraryRemoveTrackRefs").empty());
    EXPECT_EQ(list->getCount(), 3);
}

TEST_F(LibraryTrackRefRemovalTest, RemoveByIdentifiersDropsUnknownOnes)
{
    // A known and an unknown number together: the announcement keeps the known one with its
    // reason.
    library->removeTrackRefsFromPlaylist(
        std::map<int64_t, std::string> { { refs[1]->getTrackRefID(), "Why" }, { 987654, "Lost" } });
    library->removeTrackRefsFromPlaylist(std::map<int64_t, std::string> { { 987654, "Lost" } });
    settle();
    const auto wanted = named("onLibraryWantRemoveTrackRefs");
    ASSERT_EQ(wanted.size(), 2u);
    ASSERT_EQ(wanted[0].objects.size(), 1u);
    EXPECT_EQ(wanted[0].objects[0].get(), refs[1].get());
    EXPECT_NE(wanted[0].text.find(": Why"), std::string::npos);
    // With no known number at all the announcement is still sent, but empty.
    EXPECT_TRUE(wanted[1].objects.empty());
    EXPECT_EQ(list->getCount(), 3);
}

TEST_F(LibraryTrackRefRemovalTest, RemoveFromLibraryAsksForEveryListsReferenceWithEmptyReasons)
{
    // The all-tracks list is not loaded: the request loads it to find its reference.
    library->removeTrackRefsFromLibrary({ ref(0), RefPtr() });
    settle();
    const auto wanted = named("onLibraryWantRemoveTrackRefs");
    ASSERT_EQ(wanted.size(), 1u);
    // A stands in the station's list and in the all-tracks list, which makes two references for
    // one request; the null entry adds none.
    ASSERT_EQ(wanted[0].objects.size(), 2u);
    std::vector<ITrackList*> lists;
    for (const auto& object : wanted[0].objects)
    {
        auto* wantedRef = dynamic_cast<ITrackRef*>(object.get());
        ASSERT_NE(wantedRef, nullptr);
        EXPECT_EQ(wantedRef->getITrackMedia().get(), refs[0]->getITrackMedia().get());
        lists.push_back(wantedRef->getITrackList().get());
    }
    EXPECT_NE(std::find(lists.begin(), lists.end(), list.get()), lists.end());
    // The order of the references is not fixed, so the all-tracks list is found as the one that is
    // not the station's.
    const auto allTracksList = std::find_if(lists.begin(), lists.end(), [&](ITrackList* l) { return l != list.get(); });
    ASSERT_NE(allTracksList, lists.end());
    // Handed to the base class's field, as the list was loaded by the request and no test variable
    // holds it yet.
    allTracks = dynamic_cast<TrackList*>(*allTracksList);
    // Rebuilds the event's text from the objects in the order they came, with nothing behind each
    // colon, which shows that every reason is empty.
    std::string emptyReasons;
    for (const auto& object : wanted[0].objects)
        emptyReasons += (emptyReasons.empty() ? "" : ", ")
                        + LibraryEventRecorder::describeRef(RefPtr(dynamic_cast<ITrackRef*>(object.get()))) + ": ";
    EXPECT_EQ(wanted[0].text, "onLibraryWantRemoveTrackRefs(" + emptyReasons + ")");
    EXPECT_EQ(list->getCount(), 3);
}

TEST_F(LibraryTrackRefRemovalTest, RemoveFromLibraryLoadsEveryListOfTheMediaFromTheDatabase)
{
    // A in two playlists and all tracks, no longer in the station's list.
    library->addPlaylist(nullptr, nullptr, false, "One", { ref(0) }, false, false);
    library->addPlaylist(nullptr, nullptr, false, "Two", { ref(0) }, false, false);
    // Takes A out of the station's list, so the three rows counted below are those of the two
    // playlists and of all tracks.
    library->deleteTrackRefsFromPlaylist({ { ref(0), "" } });
    settle();
    const int64_t mediaID = refs[0]->getITrackMedia()->getTrackMediaID();
    ASSERT_EQ(column("SELECT COUNT(*) FROM TrackRef WHERE TrackMediaID = " + std::to_string(mediaID)),
              std::vector<std::string>({ "3" }));

    // A fresh library holds none of these lists until asked.
    refs.clear();
    list = nullptr;
    // The test's own pointers are dropped first, so that they do not keep lists of the old library
    // alive into the new one.
    releaseLibrary();
    createLoadedLibrary();
    // Counted before the call, so the wait is for its answer and not for an earlier event of the
    // same name.
    const size_t prepared = events.count("onLibraryNodePrepared");
    library->getYourPlaylists(nullptr, nullptr, false);
    ASSERT_TRUE(events.waitForCount("onLibraryNodePrepared", prepared + 1));
    const auto playlists = events.named("onLibraryNodePrepared").back().objects[1];
    // May be either of the two playlists; the checks below hold for both.
    OVNode* first = dynamic_cast<OVNode*>(playlists.get())->getChildren().front();
    ASSERT_NE(first, nullptr);
    const size_t loaded = events.count("onLibraryTrackSourcePrepared");
    library->getTrackSource(nullptr, ReferenceCountedObjectPtr<IOVNode>(first));
    ASSERT_TRUE(events.waitForCount("onLibraryTrackSourcePrepared", loaded + 1));
    const ReferenceCountedObjectPtr<TrackList> one =
        dynamic_cast<TrackList*>(events.named("onLibraryTrackSourcePrepared").back().objects[2].get());
    ASSERT_NE(one, nullptr);
    const auto inOne = one->getTrackRefsByTrackMediaID(mediaID);
    ASSERT_EQ(inOne.size(), 1u);

    // Loading the playlist has its own events; they are left out.
    restart();
    // Names the media through one loaded list. The other playlist and the all-tracks list have to
    // be found through the database and loaded.
    library->removeTrackRefsFromLibrary({ RefPtr(inOne[0].get()) });
    settle();
    const auto wanted = named("onLibraryWantRemoveTrackRefs");
    ASSERT_EQ(wanted.size(), 1u);
    ASSERT_EQ(wanted[0].objects.size(), 3u);
    std::vector<int> kinds;
    std::vector<ITrackList*> lists;
    std::string emptyReasons;
    for (const auto& object : wanted[0].objects)
    {
        auto* wantedRef = dynamic_cast<ITrackRef*>(object.get());
        ASSERT_NE(wantedRef, nullptr);
        EXPECT_EQ(wantedRef->getITrackMedia()->getTrackMediaID(), mediaID);
        lists.push_back(wantedRef->getITrackList().get());
        kinds.push_back(wantedRef->getITrackList()->getOwner()->getKind());
        emptyReasons += (emptyReasons.empty() ? "" : ", ") + LibraryEventRecorder::describeRef(RefPtr(wantedRef)) + ": ";
    }
    // Sorted because the order in which the lists are found is not part of the check; what counts
    // is two playlists and all tracks.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, std::vector<int>({ NodeKind::playlist, NodeKind::playlist, NodeKind::allTracks }));
    std::sort(lists.begin(), lists.end());
    // On sorted pointers unique() finds equal neighbours, so reaching the end means that no list
    // was reported or loaded twice.
    EXPECT_EQ(std::unique(lists.begin(), lists.end()), lists.end());
    // The playlist already in memory has to be used again, not loaded as a second object.
    EXPECT_NE(std::find(lists.begin(), lists.end(), static_cast<ITrackList*>(one.get())), lists.end());
    EXPECT_EQ(wanted[0].text, "onLibraryWantRemoveTrackRefs(" + emptyReasons + ")");
}

TEST_F(LibraryTrackRefRemovalTest, RemoveFromLibraryOfNothingGivesAnEmptyMap)
{
    // An empty request is answered with an empty event, not with silence.
    library->removeTrackRefsFromLibrary({});
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryWantRemoveTrackRefs" }));
    EXPECT_TRUE(named("onLibraryWantRemoveTrackRefs")[0].objects.empty());
}

TEST_F(LibraryTrackRefRemovalTest, RemoveFromLibraryOfFortyThousandMediaIsAnswered)
{
    // More media than SQLite takes bound parameters in one statement.
    std::vector<RefPtr> request { ref(1) };
    // The invented media have numbers from 1000001 to 1040000, far from those given to A, B and C,
    // so they match no row. B comes first in the request and is the one media that can be found.
    for (int64_t id = 1; id <= 40000; ++id)
        request.emplace_back(new TrackRef(nullptr, refs[1]->getTrack(),
                                          TrackMedia::New(1000000 + id, nullptr, "", "", "none.mp3", "audio/mpeg")));
    library->removeTrackRefsFromLibrary(request);
    settle();
    const auto wanted = named("onLibraryWantRemoveTrackRefs");
    ASSERT_EQ(wanted.size(), 1u);
    // The station's and the all-tracks list's reference of B.
    ASSERT_EQ(wanted[0].objects.size(), 2u);
    for (const auto& object : wanted[0].objects)
    {
        auto* wantedRef = dynamic_cast<ITrackRef*>(object.get());
        ASSERT_NE(wantedRef, nullptr);
        // The other reference's list is the all-tracks list, loaded by this request; the base
        // class's field takes it over.
        if (wantedRef->getITrackList().get() != list.get())
            allTracks = dynamic_cast<TrackList*>(wantedRef->getITrackList().get());
    }
}

} // namespace
} // namespace oc::test
