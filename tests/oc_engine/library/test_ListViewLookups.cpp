/*
 * Drives lookup nodes through a list view against a fake web service and checks the outcome, the
 * child nodes, the requests sent and the rows stored. A test calls start() to open library and
 * view, sets replies by path, selects a node over a lookup and reads the outcome from the recorder
 * as finished, error or interrupted. prepare() wraps this for a single selection; the interruption
 * and shared-lookup tests select by hand because their selections overlap or their events add up.
 * Rows a test stores itself are written before start().
 */
#include "oc_ListViewFixture.h"
#include "oc_StoredSources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LookupNodeData.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"

#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oc::test
{
namespace
{

constexpr const char* stationsPath = "/api/stations/get";
constexpr const char* legacyPath = "/radios/get";

// The fake web service sets its origin and keys in the environment before the fixture starts the threads
// that read them.
struct WebServiceFirst
{
    FakeWebAPI api;
};

// The order of the bases is part of the design: the first listed is built first and destroyed
// last, so the fake service also outlives the fixture that uses it.
class ListViewLookupsTest : protected WebServiceFirst, public ListViewFixture
{
protected:
    ListViewLookupsTest()
    {
        WebAPI::Init("org.orvane.Orvane", "3.2", "en");
        installLookupNodeData();
    }

    // Opens the library and a view; what a test stores goes into the database before.
    void start()
    {
        createLoadedLibrary();
        view = open(plainNode(NodeKind::plain, "lookups"));
        view->addListener(&recorder);
        // Drops whatever opening the view recorded, so the event lists that tests compare start
        // with their own first selection.
        recorder.clear();
    }

    void TearDown() override
    {
        // The recorder is declared after the view and therefore destroyed before it, so it must be
        // unregistered here. The view is null when a test ends before start() has opened one.
        if (view != nullptr)
            view->removeListener(&recorder);
    }

    size_t outcomes() const
    {
        return recorder.count("finished") + recorder.count("error") + recorder.count("interrupted");
    }

    // Selects the node and returns the one outcome of its preparation.
    ListViewRecorder::Event prepare(const NodePtr& node)
    {
        recorder.clear();
        view->selectNode(node.get());
        // These checks are EXPECTs because gtest's ASSERT macros return without a value, which a
        // function with a result cannot do. Settling the view after the first outcome gives a
        // surplus second one time to appear before the count is compared with 1.
        EXPECT_TRUE(pumpUntil([&] { return outcomes() >= 1; }));
        EXPECT_TRUE(settleView(view));
        EXPECT_EQ(outcomes(), 1u) << testing::PrintToString(recorder.names());
        // The outcome is taken to be the last event recorded. When none came, an empty event is
        // returned, so the caller's check of the name fails instead of reading a mere "select" as
        // the result.
        return outcomes() > 0 ? recorder.events.back() : ListViewRecorder::Event {};
    }

    static ReferenceCountedObjectPtr<RadioStationsLookup> stationsLookup()
    {
        auto lookup = RadioStationsLookup::New("Stations", "", "", "");
        lookup->initDefaults();
        return lookup;
    }

    static ReferenceCountedObjectPtr<ServerLookup> legacyLookup(const std::string& path = legacyPath)
    {
        auto lookup = ServerLookup::New("Popular", "", "", true, false, "", 3, 0, true, false);
        lookup->setUrl(path);
        return lookup;
    }

    static std::vector<int32_t> childKinds(const ReferenceCountedObjectPtr<IOVNode>& node)
    {
        std::vector<int32_t> kinds;
        // A null node and a node that is not an OVNode both give an empty list, just like a node
        // without children. Tests that expect no children therefore check the pointer for null
        // separately.
        if (const auto* tree = dynamic_cast<const OVNode*>(node.get()))
            for (const OVNode& child : tree->getChildren())
                kinds.push_back(child.getData()->getKind());
        return kinds;
    }

    int64_t count(const std::string& sql) const
    {
        // Stays -1 when the query delivers no row. A COUNT(*) that runs yields one row even for an
        // empty table, so -1 cannot be mistaken for a real count of 0.
        int64_t value = -1;
        query(databasePath(), sql, "", [&](sqlite3_stmt* statement) { value = sqlite3_column_int64(statement, 0); });
        return value;
    }

    ViewPtr view;
    ListViewRecorder recorder;
};

// Builds one entity of a reply: station(11) gives {"t":1,"id":11,"tx":"Station 11"}. Callers add
// the commas and the surrounding array.
std::string station(int id)
{
    return R"({"t":1,"id":)" + std::to_string(id) + R"(,"tx":"Station )" + std::to_string(id) + "\"}";
}

// ---- Paged lookups

TEST_F(ListViewLookupsTest, APagedLookupAsksForOnePageAndEndsWithThePagerUnlessTheTotalIsZero)
{
    start();
    struct Case
    {
        const char* what;
        std::string reply;
        std::vector<int32_t> kinds;
    };
    // Only a total of exactly 0 keeps the pager away: a missing total gets one, and so does 3 of
    // 3. Without entities the result is a lone pager, or nothing at all when the total is 0. The
    // station ids 11 to 15 do not repeat across the cases, so the five rows counted after the loop
    // account for all the pages.
    const std::vector<Case> cases {
        { "total 0", R"({"t":11,"to":0,"entities":[)" + station(11) + "]}", { NodeKind::radioStation } },
        { "no total", R"({"t":11,"entities":[)" + station(12) + "]}", { NodeKind::radioStation, NodeKind::pager } },
        { "total 3 of 3", R"({"t":11,"to":3,"entities":[)" + station(13) + "," + station(14) + "," + station(15) + "]}",
          { NodeKind::radioStation, NodeKind::radioStation, NodeKind::radioStation, NodeKind::pager } },
        { "no entities", R"({"t":11})", { NodeKind::pager } },
        { "no entities, total 0", R"({"t":11,"to":0})", {} },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        api.reply(stationsPath, R"({"s":true,"r":)" + test.reply + "}");
        auto lookup = stationsLookup();
        // Any value other than 25 would do. Preparing the node must replace it, which the checks
        // below see both in the request's "mr" field and in the lookup itself.
        lookup->setMaxResults(7);
        const auto node = nodeOver(lookup);
        const auto outcome = prepare(node);
        ASSERT_EQ(outcome.name, "finished");
        EXPECT_EQ(outcome.first.get(), node.get());
        ASSERT_NE(outcome.second->getData(), nullptr);
        EXPECT_EQ(outcome.second->getData()->getKind(), NodeKind::radioStationsLookup);
        EXPECT_EQ(childKinds(outcome.second), test.kinds);
        const auto sent = api.calls(stationsPath);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().field("mr"), "25");
        EXPECT_EQ(lookup->getMaxResults(), 25);
        // The empty check has to come first, because back() on the empty list of the last case
        // would be undefined.
        if (!test.kinds.empty() && test.kinds.back() == NodeKind::pager)
        {
            const auto pager = dynamic_cast<const OVNode*>(outcome.second.get())->getChildren().back()->getData();
            EXPECT_EQ(pager->getName(), "");
            EXPECT_EQ(pager->getIcon(), "");
            EXPECT_EQ(pager->getTooltip(), "");
            EXPECT_EQ(pager->getAccessibilityLabel(), "");
        }
    }
    // The page's stations are the library's now.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE ServerID BETWEEN 11 AND 15"), 5);
}

TEST_F(ListViewLookupsTest, TheUsersOwnStationsAndListsComeFromTheLibraryWithoutARequest)
{
    {
        StoredSources stored(databasePath());
        stored.station("Mine");
    }
    start();
    auto stations = stationsLookup();
    // This flag turns the lookup from the web service to the library, so the one child found is
    // the station stored above. No reply is set up, and the test ends by checking that no call was
    // made at all.
    stations->setYourRadioStationsIsSelected(true);
    auto stationsOutcome = prepare(nodeOver(stations));
    ASSERT_EQ(stationsOutcome.name, "finished");
    EXPECT_EQ(childKinds(stationsOutcome.second), (std::vector<int32_t> { NodeKind::radioStation }));

    auto lists = StationListsLookup::New("Lists", "", "", "");
    lists->initDefaults();
    lists->setYourStationListsIsSelected(true);
    EXPECT_EQ(prepare(nodeOver(lists)).name, "finished");
    EXPECT_TRUE(api.calls().empty());
}

TEST_F(ListViewLookupsTest, FailedPagedRepliesAreReportedWithTheirMessage)
{
    start();
    struct Case
    {
        const char* reply;
        std::string message;
    };
    // The two replies fail at different levels. The first claims success but has no "r", so the
    // message is built from the request path; the second reports failure itself, and its "m" text
    // is passed on unchanged.
    for (const Case& test : { Case { R"({"s":true})", "/api/stations/get failed: parsing failed." },
                              Case { R"({"s":false,"m":"Directory closed"})", "Directory closed" } })
    {
        SCOPED_TRACE(test.reply);
        api.reply(stationsPath, test.reply);
        const auto node = nodeOver(stationsLookup());
        const auto outcome = prepare(node);
        EXPECT_EQ(outcome.name, "error");
        EXPECT_EQ(outcome.first.get(), node.get());
        EXPECT_EQ(outcome.text, test.message);
    }
}

TEST_F(ListViewLookupsTest, AReplyTheTreeCannotBeBuiltFromIsTracedAndReportedAndTheViewGoesOn)
{
    start();
    // The reply itself is well formed, but its entity has type 5, which the tree for a station
    // lookup does not take. The failure therefore comes up while the nodes are built, after the
    // download.
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"entities":[{"t":5,"tx":"a playlist"}]}})");
    const auto outcome = prepare(nodeOver(stationsLookup()));
    EXPECT_EQ(outcome.name, "error");
    EXPECT_NE(outcome.text.find("Node type 5 (Playlist) not supported"), std::string::npos) << outcome.text;
    EXPECT_EQ(traceLines("ERROR", "Node type 5").size(), 1u);

    // A second lookup on the same view has to finish normally, which shows that the failed build
    // did not stop the worker.
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"to":0,"entities":[]}})");
    EXPECT_EQ(prepare(nodeOver(stationsLookup())).name, "finished");
}

TEST_F(ListViewLookupsTest, AServerPersonalRadioStoresOnlyItsMembersWithAServerID)
{
    start();
    auto lookup = StationListsLookup::New("Lists", "", "", "");
    lookup->initDefaults();
    // With the flag off the lists are requested from the service and not read from the library.
    lookup->setYourStationListsIsSelected(false);
    // One list with two feeds, of which only the second has an id. Expected afterwards are one
    // personal radio row for 801, no station named "No id" and a single membership row.
    api.reply("/api/stationlists/get", R"({"s":true,"r":{"t":12,"to":0,"entities":[{"t":4,"id":801,"tx":"Server list",
        "feeds":[{"t":1,"tx":"No id"},{"t":1,"id":802,"tx":"With id"}]}]}})");
    const auto outcome = prepare(nodeOver(lookup));
    ASSERT_EQ(outcome.name, "finished");
    EXPECT_EQ(childKinds(outcome.second), (std::vector<int32_t> { NodeKind::personalRadio }));
    ASSERT_TRUE(fence());
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadio WHERE ServerID = 801"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE Name = 'No id'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadioFeed F JOIN PersonalRadio P ON P.PersonalRadioID = "
                    "F.PersonalRadioID WHERE P.ServerID = 801"),
              1);
}

// Without a web service set up the directory screens are empty pages, not failed ones, and ask nothing.
TEST_F(ListViewLookupsTest, WithoutAWebServiceTheDirectoryLookupsEndEmptyWithoutARequest)
{
    start();
    // Takes the variable away after start(), so the library and the view are already open, and
    // only until the end of the test.
    test::ScopedEnvironment noService("ORVANE_SERVICE_ORIGIN", std::nullopt);
    // A request sent in spite of the missing origin would find this station and give the first
    // node children, so the empty result below cannot come from an empty reply.
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"to":1,"entities":[)" + station(1) + "]}}");
    for (const auto& node : { nodeOver(stationsLookup()), nodeOver(legacyLookup()) })
    {
        const auto outcome = prepare(node);
        ASSERT_EQ(outcome.name, "finished");
        ASSERT_NE(outcome.second, nullptr);
        EXPECT_TRUE(childKinds(outcome.second).empty());
    }
    EXPECT_TRUE(api.calls().empty());
}

// ---- Local lookups

TEST_F(ListViewLookupsTest, LookupsWithNothingToAskForEndWithAnEmptyResult)
{
    start();
    auto favorites = FavoritesLookup::New("Favorites", "", "", "");
    favorites->initDefaults();
    // Clearing this flag leaves the lookup with no kind of source to ask for. That counts as a
    // finished preparation with an empty node, not as an error, and the playlists lookup below is
    // held to the same.
    favorites->setAllIsSelected(false);
    auto playlists = PlaylistsLookup::New("Playlists", "", "", "");
    playlists->initDefaults();
    playlists->setYourPlaylistsIsSelected(false);
    for (const auto& node : { nodeOver(favorites), nodeOver(playlists) })
    {
        SCOPED_TRACE(node->getData()->getKind());
        const auto outcome = prepare(node);
        ASSERT_EQ(outcome.name, "finished");
        EXPECT_EQ(outcome.first.get(), node.get());
        ASSERT_NE(outcome.second, nullptr);
        EXPECT_TRUE(childKinds(outcome.second).empty());
    }
    EXPECT_TRUE(api.calls().empty());
}

TEST_F(ListViewLookupsTest, TheRecentlyPlayedAndFavouritesLookupsAskTheLibraryByTheirTypeFlags)
{
    {
        StoredSources stored(databasePath());
        auto blues = Radio::New();
        blues->setName("Night Blues");
        blues->setUserStarted(true);
        blues->setFavorite(true);
        blues->setLastFeedActivity(Time(1700000000000LL));
        stored.insertStation(blues);
        auto list = OVPersonalRadio::New();
        list->setName("Blue List");
        list->setUserStarted(true);
        list->setFavorite(true);
        // This activity time is 1000 later than the station's, and the list is the one expected
        // first in the recently played result.
        list->setLastFeedActivity(Time(1700000001000LL));
        stored.insertPersonalRadio(list);
    }
    start();
    auto recents = RecentlyPlayedLookup::New("Recently Played", "", "", "");
    recents->initDefaults();
    // Matches both "Night Blues" and "Blue List", so the filter has to ignore case and find the
    // text anywhere in the name.
    recents->setFilterText("BLUE");
    EXPECT_EQ(childKinds(prepare(nodeOver(recents)).second),
              (std::vector<int32_t> { NodeKind::personalRadio, NodeKind::radioStation }));
    // The same lookup is narrowed to stations. The list still matches the text, so its absence
    // from the second result is due to the type flags alone.
    recents->setRadioStationsIsSelected(true);
    recents->setAllIsSelected(false);
    recents->setFilterText("BLUE");
    EXPECT_EQ(childKinds(prepare(nodeOver(recents)).second), (std::vector<int32_t> { NodeKind::radioStation }));

    auto favorites = FavoritesLookup::New("Favorites", "", "", "");
    favorites->initDefaults();
    favorites->setStationListsIsSelected(true);
    favorites->setAllIsSelected(false);
    EXPECT_EQ(childKinds(prepare(nodeOver(favorites)).second), (std::vector<int32_t> { NodeKind::personalRadio }));
    EXPECT_TRUE(api.calls().empty());
}

// ---- Legacy lookups

TEST_F(ListViewLookupsTest, ALegacyLookupSendsThePageSizeInACopyAndNamesItsResultByTheTitle)
{
    start();
    struct Case
    {
        const char* reply;
        std::string name;
        size_t children;
    };
    // A missing title gives an empty name, not the lookup's own "Popular", and missing entries
    // give a finished node without children. In the second case the entry that has only a type
    // still counts, which makes two.
    for (const Case& test : { Case { R"({"t":0,"ti":"Popular","entries":[{"t":0,"tx":"a"}]})", "Popular", 1 },
                              Case { R"({"t":0,"entries":[{"t":0,"tx":"a"},{"t":3}]})", "", 2 },
                              Case { R"({"t":0})", "", 0 } })
    {
        SCOPED_TRACE(test.reply);
        api.reply(legacyPath, std::string(R"({"s":true,"r":)") + test.reply + "}");
        auto lookup = legacyLookup();
        const auto outcome = prepare(nodeOver(lookup));
        ASSERT_EQ(outcome.name, "finished");
        EXPECT_EQ(outcome.second->getData()->getName(), test.name);
        EXPECT_EQ(outcome.second->getData()->getKind(), NodeKind::plain);
        EXPECT_EQ(childKinds(outcome.second).size(), test.children);
        // Unlike the paged lookup, whose own maximum becomes 25, this one stays untouched: "mr" is
        // in the request but not among the lookup's parameters afterwards.
        EXPECT_EQ(api.calls(legacyPath).back().field("mr"), "25");
        EXPECT_EQ(lookup->getParams().count("mr"), 0u);
    }
}

TEST_F(ListViewLookupsTest, ALegacyLookupReportsAMissingPayloadAndRefusesForeignPaths)
{
    start();
    api.reply(legacyPath, R"({"s":true})");
    auto outcome = prepare(nodeOver(legacyLookup()));
    EXPECT_EQ(outcome.name, "error");
    EXPECT_EQ(outcome.text, "/radios/get failed: parsing failed.");

    // A second server that has to stay silent. Put straight after an origin, a path starting with
    // "@" would turn the origin into user information and name this server as the host.
    test::LoopbackServer other;
    const std::string elsewhere = "@127.0.0.1:" + std::to_string(other.port()) + "/radios/get";
    // Besides that path these are one starting with two slashes, one with a double slash inside,
    // one without a leading slash and an empty one. Each ends as an error that repeats the path,
    // so the empty path leaves a message that begins with a space.
    for (const std::string& path : { elsewhere, std::string("//127.0.0.1/radios/get"), std::string("/a//b"),
                                     std::string("radios/get"), std::string() })
    {
        SCOPED_TRACE(path);
        outcome = prepare(nodeOver(legacyLookup(path)));
        EXPECT_EQ(outcome.name, "error");
        EXPECT_EQ(outcome.text, path + " failed: parsing failed.");
    }
    // The one call is the request with the missing payload at the top; the refused paths added
    // none.
    EXPECT_EQ(api.calls().size(), 1u);
    EXPECT_TRUE(other.requests().empty());
}

// ---- Interruption

TEST_F(ListViewLookupsTest, ANewSelectionEndsTheDownloadAndIsPrepared)
{
    start();
    api.reply(legacyPath, R"({"s":true,"r":{"t":0,"ti":"Next"}})");
    const auto stalled = nodeOver(legacyLookup("/stall"));
    const auto next = nodeOver(legacyLookup());
    view->selectNode(stalled.get());
    // Waits until the request has reached the server, so that the next selection meets a running
    // download. Without this the first node could be replaced before its download began.
    ASSERT_TRUE(eventually([&] { return api.loopback().requestCount("/stall") == 1; }));
    view->selectNode(next.get());
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
    ASSERT_TRUE(settleView(view));
    // Both "select" events come before the interruption: a selection is announced at once, while
    // the outcome of the node it replaces follows later.
    EXPECT_EQ(recorder.names(), (std::vector<std::string> { "select", "select", "interrupted", "finished" }));
    EXPECT_EQ(recorder.named("interrupted")[0].first.get(), stalled.get());
    const auto finished = recorder.named("finished")[0];
    EXPECT_EQ(finished.first.get(), next.get());
    EXPECT_EQ(finished.second->getData()->getName(), "Next");
}

TEST_F(ListViewLookupsTest, TwoSelectionsInOneDrainInterruptTheFirstAndPrepareTheSecond)
{
    start();
    const auto stalled = nodeOver(legacyLookup("/stall"));
    view->selectNode(stalled.get());
    ASSERT_TRUE(eventually([&] { return api.loopback().requestCount("/stall") == 1; }));
    // Both reach the worker while it is still in the stalled request. Should the worker take the first one
    // alone after all, that one stalls too and the second interrupts it: the outcome is the same.
    const auto first = nodeOver(legacyLookup("/stall"));
    // A plain settings node has no lookup behind it, so it can finish without any reply from the
    // service.
    const auto second = plainNode(NodeKind::settings, "second");
    view->selectNode(first.get());
    view->selectNode(second.get());
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
    ASSERT_TRUE(settleView(view));
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string> { "select", "select", "select", "interrupted", "interrupted", "finished" }));
    // The interruptions are reported in the order of selection: the node that was downloading,
    // then the one replaced while it waited.
    const auto interrupted = recorder.named("interrupted");
    EXPECT_EQ(interrupted[0].first.get(), stalled.get());
    EXPECT_EQ(interrupted[1].first.get(), first.get());
    EXPECT_EQ(recorder.named("finished")[0].first.get(), second.get());
}

// ---- The lookup shared between the GUI thread and the worker

TEST_F(ListViewLookupsTest, TheFilterChangesWhileTheWorkerCopiesTheLookup)
{
    start();
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"to":0}})");
    auto lookup = stationsLookup();
    // Set before the first selection, so even a copy taken ahead of the first edit carries a text
    // with the prefix checked at the end.
    lookup->setFilterText("filter first");
    const auto node = nodeOver(lookup);
    constexpr int rounds = 20;
    // Runs on across the rounds, so 20 rounds of 50 edits use the texts "filter 0" to "filter 999"
    // without repeating one, while the start index begins again at 0 in each round.
    int edits = 0;
    for (int round = 0; round < rounds; ++round)
    {
        view->selectNode(node.get());
        // The GUI thread goes on editing the lookup while the worker sends it.
        for (int edit = 0; edit < 50; ++edit)
        {
            lookup->setFilterText("filter " + std::to_string(edits++));
            lookup->setStartIndex(edit);
        }
        // The recorder is not cleared between rounds, so the outcomes add up and round 0 waits for
        // one, round 19 for twenty. Waiting here also keeps a selection from interrupting the one
        // before it, so all twenty can finish.
        ASSERT_TRUE(pumpUntil([&] { return outcomes() >= static_cast<size_t>(round + 1); }));
    }
    ASSERT_TRUE(settleView(view));
    EXPECT_EQ(recorder.count("finished"), static_cast<size_t>(rounds));
    // Which edit a request carries depends on timing, so only the constant part is checked. rfind
    // with position 0 matches at the very start or not at all, which makes it a prefix test.
    for (const auto& call : api.calls(stationsPath))
    {
        EXPECT_EQ(call.field("mr"), "25");
        EXPECT_EQ(call.field("tx").rfind("filter ", 0), 0u) << call.field("tx");
    }
}

} // namespace
} // namespace oc::test
