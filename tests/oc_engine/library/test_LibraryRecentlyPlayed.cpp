/*
 * Stores a small set of sources with distinct activity times, loads the library over that database
 * and checks which names come back and in which order. Two routes are covered: direct requests on
 * the library, answered by an onLibraryNodePrepared event, and the selection of a node in an
 * opened list view, answered by a "finished" event on a recorder. Apart from the empty case, the
 * tests share the same stored set, so their expected lists can be compared with each other.
 */
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_ListViewFixture.h"
#include "oc_StoredSources.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oc::test
{
namespace
{

// The argument is an offset in seconds from a fixed instant in milliseconds: at(40) lies 10,000 ms
// after at(30), so a larger argument is a later time and the order never depends on the clock.
Time at(int64_t seconds)
{
    return Time(1700000000000LL + seconds * 1000);
}

// Takes the direct children only, in tree order. A null node and one that is no OVNode also give
// an empty list, so a test that expects no names has to check for null separately.
std::vector<std::string> childNames(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    std::vector<std::string> names;
    if (const auto* tree = dynamic_cast<const OVNode*>(node.get()))
        for (const OVNode& child : tree->getChildren())
            names.push_back(child.getData()->getName());
    return names;
}

class LibraryRecentlyPlayedTest : public ListViewFixture
{
protected:
    // Started sources of every type at distinct times, two started favourite stations and a station never
    // started (which is no favourite either: favourites are started sources).
    void storeSources()
    {
        // The store object ends with this function, before the tests create the library on the
        // same database.
        StoredSources stored(databasePath());
        // The rows go in neither by time nor by name. By time, 40, 30, 20, 10 and 5 give Night
        // Blues, BLUE SKY, Morning Mix, Jazz Corner and Aardvark Radio, so an answer in row order
        // would fail.
        stored.insertStation(station("Night Blues", true, false, at(40)));
        stored.insertStation(station("Jazz Corner", true, true, at(10)));
        // Has the latest time, matches the filter "blue" and is flagged as a favourite, so it
        // would turn up in the lists if the started flag were not looked at.
        stored.insertStation(station("Blue Unplayed", false, true, at(50)));
        stored.insertStation(station("Aardvark Radio", true, true, at(5)));
        auto personalRadio = OVPersonalRadio::New();
        personalRadio->setName("BLUE SKY");
        personalRadio->setUserStarted(true);
        personalRadio->setLastFeedActivity(at(30));
        stored.insertPersonalRadio(personalRadio);
        auto playlist = OVPlaylist::New();
        playlist->setName("Morning Mix");
        playlist->setUserStarted(true);
        playlist->setLastFeedActivity(at(20));
        stored.insertPlaylist(playlist);
    }

    static ReferenceCountedObjectPtr<Radio> station(const std::string& name, bool started, bool favorite, Time activity)
    {
        auto radio = Radio::New();
        radio->setName(name);
        radio->setUserStarted(started);
        radio->setFavorite(favorite);
        radio->setLastFeedActivity(activity);
        return radio;
    }

    // The library's answer to the request that the call makes with the context.
    ReferenceCountedObjectPtr<IOVNode> answer(const std::function<void(void*)>& request)
    {
        void* const context = this;
        // Counted before the request goes out, so that an answer to an earlier request is not
        // taken for this one: with two events recorded, the wait is for the third.
        const size_t before = events.count("onLibraryNodePrepared");
        request(context);
        EXPECT_TRUE(events.waitForCount("onLibraryNodePrepared", before + 1));
        // The newest event belongs to this request because the tests make one request at a time.
        const auto answered = events.named("onLibraryNodePrepared").back();
        EXPECT_EQ(answered.context, context);
        // Index 1 holds the prepared parent node. Anything that is no IOVNode becomes null here,
        // which the callers check.
        return dynamic_cast<IOVNode*>(answered.objects[1].get());
    }
};

TEST_F(LibraryRecentlyPlayedTest, TheFilterAndTheTypeFlagsChooseTheStartedSourcesLatestFirst)
{
    storeSources();
    createLoadedLibrary();
    struct Case
    {
        const char* filter;
        bool stations;
        // Chooses the personal radios: with this flag and playlists set, "BLUE SKY" and "Morning
        // Mix" are expected and no station.
        bool stationLists;
        bool playlists;
        std::vector<std::string> expected;
    };
    // The filter matches inside a name and regardless of case: "blue" finds "Night Blues" (40) and
    // then "BLUE SKY" (30). An empty filter lets every started source through, and with no type
    // flag set the list is empty.
    const std::vector<Case> cases {
        { "blue", true, true, true, { "Night Blues", "BLUE SKY" } },
        { "", true, true, true, { "Night Blues", "BLUE SKY", "Morning Mix", "Jazz Corner", "Aardvark Radio" } },
        { "", true, false, false, { "Night Blues", "Jazz Corner", "Aardvark Radio" } },
        { "", false, true, true, { "BLUE SKY", "Morning Mix" } },
        { "MIX", false, false, true, { "Morning Mix" } },
        { "blue", false, false, false, {} },
        { "", false, false, false, {} },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.filter) + (test.stations ? " S" : "") + (test.stationLists ? " L" : "")
                     + (test.playlists ? " P" : ""));
        const auto result = answer([&](void* context)
                                   { library->getRecentlyPlayed(context, nullptr, test.filter, test.stations,
                                                                test.stationLists, test.playlists); });
        // Holds for the cases without names too: no match is answered by a parent without
        // children, not by null.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(childNames(result), test.expected);
        // The parent shares the fixed all-recently-played node's data.
        ASSERT_NE(result->getData(), nullptr);
        EXPECT_EQ(result->getData()->getKind(), NodeKind::allRecentlyPlayed);
    }
}

// The two expected lists tell the orders apart: by name Aardvark Radio (time 5) precedes Jazz
// Corner (time 10), while the recently played list has them the other way round.
TEST_F(LibraryRecentlyPlayedTest, SelectionNodesListFavouriteStationsByNameAndStartedStationsLatestFirst)
{
    storeSources();
    createLoadedLibrary();
    auto selection = open(3);
    ListViewRecorder recorder;
    selection->addListener(&recorder);
    struct Case
    {
        int32_t kind;
        std::vector<std::string> expected;
    };
    for (const Case& test : { Case { NodeKind::selectionFavorites, { "Aardvark Radio", "Jazz Corner" } },
                              Case { NodeKind::selectionRecentlyPlayed, { "Night Blues", "Jazz Corner", "Aardvark Radio" } } })
    {
        SCOPED_TRACE(test.kind);
        const auto node = selection->getChildIOVNodeByKind(test.kind);
        ASSERT_NE(node, nullptr);
        // Drops what was recorded so far, so the count of 1 below belongs to this selection and
        // the second round starts from zero again.
        recorder.clear();
        selection->selectNode(node);
        ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
        const auto finished = recorder.named("finished")[0];
        EXPECT_EQ(finished.first, node);
        EXPECT_EQ(childNames(finished.second), test.expected);
        // The parent is a new node over the selected node's own data.
        EXPECT_NE(finished.second, node);
        EXPECT_EQ(finished.second->getData(), node->getData());
    }
    // The recorder is a local object, so it is taken off the view before it goes out of scope.
    selection->removeListener(&recorder);
}

TEST_F(LibraryRecentlyPlayedTest, TheAllRecentlyPlayedNodeListsEveryStartedSource)
{
    storeSources();
    createLoadedLibrary();
    auto stations = open(0);
    ListViewRecorder recorder;
    stations->addListener(&recorder);
    const auto node = stations->getChildIOVNodeByKind(NodeKind::allRecentlyPlayed);
    ASSERT_NE(node, nullptr);
    recorder.clear();
    stations->selectNode(node);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
    // The same five names as the direct request with an empty filter and all three type flags.
    EXPECT_EQ(childNames(recorder.named("finished")[0].second),
              (std::vector<std::string> { "Night Blues", "BLUE SKY", "Morning Mix", "Jazz Corner", "Aardvark Radio" }));
    stations->removeListener(&recorder);
}

TEST_F(LibraryRecentlyPlayedTest, EmptyCollectionsStillAnswer)
{
    createLoadedLibrary();
    // Nothing is stored in this test and the request node carries no data; the answer to the
    // favourites request has null data as well.
    auto request = OVNode::New(nullptr);
    const auto favorites = answer([&](void* context) { library->getInternetRadioFavorites(context, request.get()); });
    ASSERT_NE(favorites, nullptr);
    EXPECT_TRUE(childNames(favorites).empty());
    EXPECT_EQ(favorites->getData(), nullptr);
    const auto recents =
        answer([&](void* context) { library->getInternetRadioRecentlyPlayed(context, request.get()); });
    ASSERT_NE(recents, nullptr);
    EXPECT_TRUE(childNames(recents).empty());
}

} // namespace
} // namespace oc::test
