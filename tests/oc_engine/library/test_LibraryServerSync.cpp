/*
 * Gives the library trees of nodes holding stations and personal radios as a server would describe
 * them, and checks how they are merged with what is stored. A server id that is already known
 * makes the node carry the library's own object, an unknown one is inserted, and an entity with
 * server id 0 is left alone. The results are read from the tree itself, from the database and from
 * the events. sync() waits for the answer only, so tests that read members also call fence(), and
 * those that count events call flushListener().
 */
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

using NodePtr = ReferenceCountedObjectPtr<OVNode>;
using RadioPtr = ReferenceCountedObjectPtr<Radio>;
using PersonalRadioPtr = ReferenceCountedObjectPtr<OVPersonalRadio>;

// Only the server id and the name are set. The local id is given when the station is stored, which
// is why the tests look for getID() above 0. A server id of 0 means that the station has none.
RadioPtr serverStation(int64_t serverID, const std::string& name)
{
    auto station = Radio::New();
    station->setServerID(serverID);
    station->setName(name);
    return station;
}

// The feeds are added in the order given, and the members are later compared in that order.
PersonalRadioPtr serverPersonalRadio(int64_t serverID, const std::string& name, std::initializer_list<RadioPtr> feeds)
{
    auto personalRadio = OVPersonalRadio::New();
    personalRadio->setServerID(serverID);
    personalRadio->setName(name);
    for (const auto& feed : feeds)
        personalRadio->addFeed(feed);
    return personalRadio;
}

NodePtr page(std::initializer_list<NodePtr> children)
{
    auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "page", "", "", ""));
    for (const auto& child : children)
        root->addChild(child);
    return root;
}

// The entity itself is the node's data, so a sync that puts the library's object in its place
// shows up as a different getData() pointer.
NodePtr nodeOf(const ReferenceCountedObjectPtr<OVNodeData>& data)
{
    return OVNode::New(data);
}

// The tree hands out const references; the cast is needed to hold the children in counted
// pointers, which keep them alive while a test looks at them.
std::vector<NodePtr> children(const OVNode& node)
{
    std::vector<NodePtr> result;
    for (const OVNode& child : node.getChildren())
        result.emplace_back(const_cast<OVNode*>(&child));
    return result;
}

class LibraryServerSyncTest : public LibraryFixture
{
protected:
    // Syncs the page and waits for the answer, which must carry the same node back.
    void sync(const NodePtr& root)
    {
        // Counted first, so that a second sync in the same test waits for its own answer and not
        // for the earlier one.
        const size_t before = events.count("onLibraryNodePrepared");
        auto request = OVNode::New(OVNodeData::New(NodeKind::radioStationsLookup, "request", "", "", ""));
        library->syncRadioState(this, request.get(), root.get());
        ASSERT_TRUE(events.waitForCount("onLibraryNodePrepared", before + 1));
        const auto answered = events.named("onLibraryNodePrepared").back();
        EXPECT_EQ(answered.context, this);
        EXPECT_EQ(answered.objects[0].get(), request.get());
        // The page is changed in place: the answer returns the caller's root, so the tests go on
        // reading the tree they built.
        EXPECT_EQ(answered.objects[1].get(), root.get());
    }

    int64_t count(const std::string& sql) const
    {
        // A COUNT query yields a row even when it counts nothing, so -1 in a failure message means
        // that the query gave no row at all.
        int64_t value = -1;
        query(databasePath(), sql, "", [&](sqlite3_stmt* statement) { value = sqlite3_column_int64(statement, 0); });
        return value;
    }

    std::string stationName(int64_t radioID) const
    {
        // Kept when no row has the id, so a missing station cannot be mistaken for one with an
        // empty name.
        std::string name = "<none>";
        query(databasePath(), "SELECT Name FROM Radio WHERE RadioID = " + std::to_string(radioID), "",
              [&](sqlite3_stmt* statement) { name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)); });
        return name;
    }

    // The server ids of the personal radio's stored members, in row order.
    std::vector<int64_t> storedFeeds(int64_t personalRadioID) const
    {
        std::vector<int64_t> ids;
        // The join leaves out members whose id has no station row, so links of that sort have to
        // be counted on PersonalRadioFeed directly. The order by rowid is the order of insertion
        // for rows added one after another.
        query(databasePath(),
              "SELECT R.ServerID FROM PersonalRadioFeed F JOIN Radio R ON R.RadioID = F.FeedID WHERE F.PersonalRadioID = "
                  + std::to_string(personalRadioID) + " ORDER BY F.rowid",
              "", [&](sqlite3_stmt* statement) { ids.push_back(sqlite3_column_int64(statement, 0)); });
        return ids;
    }

    static std::vector<int64_t> serverIDs(const std::vector<RadioPtr>& feeds)
    {
        std::vector<int64_t> ids;
        for (const auto& feed : feeds)
            ids.push_back(feed->getServerID());
        return ids;
    }
};

TEST_F(LibraryServerSyncTest, APageSyncedTwiceStoresEachUnknownStationOnce)
{
    createLoadedLibrary();
    auto first = page({ nodeOf(serverStation(101, "One")), nodeOf(serverStation(102, "Two")) });
    sync(first);
    // Read after the sync, because that is when the nodes have got their stored objects.
    const auto stored = children(*first);
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& node : stored)
        EXPECT_GT(dynamic_cast<Radio*>(node->getData().get())->getID(), 0);

    // New objects with the same server ids: the pointer comparisons below can hold only if the
    // sync replaced them with the objects of the first page.
    auto second = page({ nodeOf(serverStation(101, "One")), nodeOf(serverStation(102, "Two")) });
    sync(second);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE ServerID IN (101, 102)"), 2);
    const auto synced = children(*second);
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0]->getData(), stored[0]->getData());
    EXPECT_EQ(synced[1]->getData(), stored[1]->getData());
}

TEST_F(LibraryServerSyncTest, AMergeThatChangesAStationStoresAndAnnouncesIt)
{
    int64_t localID = 0;
    {
        StoredSources sources(databasePath());
        // The local id is kept to show that the server's station is merged into this row and not
        // inserted as a second one.
        localID = sources.station("Old Name", 201)->getID();
    }
    createLoadedLibrary();
    auto root = page({ nodeOf(serverStation(201, "New Name")) });
    sync(root);
    // The node was built around the server's station but now holds the library's object, with the
    // old id and the new name.
    auto* local = dynamic_cast<Radio*>(children(*root)[0]->getData().get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->getID(), localID);
    EXPECT_EQ(stationName(localID), "New Name");
    ASSERT_TRUE(flushListener());
    const auto changed = events.named("onLibraryDataChanged");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].objects[0].get(), local);

    // The same state again changes nothing and says nothing.
    sync(page({ nodeOf(serverStation(201, "New Name")) }));
    ASSERT_TRUE(flushListener());
    EXPECT_EQ(events.count("onLibraryDataChanged"), 1u);
}

TEST_F(LibraryServerSyncTest, OnlyAPersonalRadioTheUserHasNotStartedFollowsTheServersMembers)
{
    int64_t startedID = 0;
    int64_t freshID = 0;
    {
        StoredSources sources(databasePath());
        auto a = sources.station("A", 301);
        auto b = sources.station("B", 302);
        // Stored but in neither list, so the sync only has to link C to the fresh list and not to
        // create it.
        sources.station("C", 303);
        auto started = OVPersonalRadio::New();
        started->setName("Started");
        started->setServerID(401);
        started->setUserStarted(true);
        sources.insertPersonalRadio(started);
        sources.addFeed(started, a);
        sources.addFeed(started, b);
        auto fresh = OVPersonalRadio::New();
        fresh->setName("Fresh");
        fresh->setServerID(402);
        sources.insertPersonalRadio(fresh);
        sources.addFeed(fresh, a);
        sources.addFeed(fresh, b);
        startedID = started->getID();
        freshID = fresh->getID();
    }
    createLoadedLibrary();
    // Both lists hold 301 and 302 while the server names 302 and 303. The started one keeps its
    // members; the fresh one loses 301 and gains 303.
    auto root = page({
        nodeOf(serverPersonalRadio(401, "Started", { serverStation(302, "B"), serverStation(303, "C") })),
        nodeOf(serverPersonalRadio(402, "Fresh", { serverStation(302, "B"), serverStation(303, "C") })),
    });
    sync(root);
    // The answer to the sync may come before the members are settled, so the test waits for the
    // library before it reads them.
    ASSERT_TRUE(fence());
    const auto nodes = children(*root);
    auto* started = dynamic_cast<OVPersonalRadio*>(nodes[0]->getData().get());
    auto* fresh = dynamic_cast<OVPersonalRadio*>(nodes[1]->getData().get());
    ASSERT_NE(started, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(started->getID(), startedID);
    EXPECT_EQ(fresh->getID(), freshID);

    EXPECT_EQ(storedFeeds(startedID), (std::vector<int64_t> { 301, 302 }));
    EXPECT_EQ(serverIDs(started->getFeeds()), (std::vector<int64_t> { 301, 302 }));
    EXPECT_EQ(storedFeeds(freshID), (std::vector<int64_t> { 302, 303 }));
    EXPECT_EQ(serverIDs(fresh->getFeeds()), (std::vector<int64_t> { 302, 303 }));
    // The members are the library's own station objects.
    for (const auto& feed : fresh->getFeeds())
        EXPECT_GT(feed->getID(), 0);
    ASSERT_TRUE(flushListener());
    // One addition (303) and one removal (301), both from the fresh list. 302 is in both versions
    // and causes no event, and the started list adds none.
    EXPECT_EQ(events.count("onLibraryAddFeed"), 1u);
    EXPECT_EQ(events.count("onLibraryRemoveFeed"), 1u);
}

TEST_F(LibraryServerSyncTest, ANestedGroupIsSyncedAtEveryDepth)
{
    createLoadedLibrary();
    // This node is kept because its data is compared again after a second page has brought the
    // same station.
    auto deep = nodeOf(serverStation(503, "Deep"));
    auto inner = OVNode::New(OVNodeData::New(NodeKind::groupHeader, "inner", "", "", ""));
    inner->addChild(deep);
    auto outer = OVNode::New(OVNodeData::New(NodeKind::plain, "outer", "", "", ""));
    outer->addChild(nodeOf(serverStation(502, "Middle")));
    outer->addChild(inner);
    // A station's own children are walked as well.
    auto top = nodeOf(serverStation(501, "Top"));
    top->addChild(nodeOf(serverStation(504, "Below a station")));
    sync(page({ top, outer }));
    // All four are stored: 501 directly on the page, 504 below that station, 502 in the outer
    // group and 503 in the group nested inside it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE ServerID BETWEEN 501 AND 504"), 4);

    // The same station at another depth and in another group still ends up as the object stored by
    // the first sync.
    auto again = nodeOf(serverStation(503, "Deep"));
    auto group = OVNode::New(OVNodeData::New(NodeKind::plain, "group", "", "", ""));
    group->addChild(again);
    sync(page({ group }));
    EXPECT_EQ(again->getData(), deep->getData());
}

TEST_F(LibraryServerSyncTest, EntitiesWithoutServerIDAreNeitherMatchedNorStored)
{
    int64_t ownID = 0;
    {
        StoredSources sources(databasePath());
        // A station of the user's own, with server id 0. If 0 were matched like any other id, the
        // sync below would rename it to "Intruder".
        ownID = sources.station("My Own Station", 0)->getID();
    }
    createLoadedLibrary();
    const int64_t stationsBefore = count("SELECT COUNT(*) FROM Radio");
    auto intruder = serverStation(0, "Intruder");
    auto member = serverStation(0, "Member without id");
    auto root = page({
        nodeOf(intruder),
        nodeOf(serverPersonalRadio(601, "Server list", { member, serverStation(602, "Member") })),
    });
    sync(root);
    ASSERT_TRUE(fence());
    const auto nodes = children(*root);
    // The node keeps the object it was built with, since nothing was looked up or stored for it.
    EXPECT_EQ(nodes[0]->getData().get(), intruder.get());
    EXPECT_EQ(stationName(ownID), "My Own Station");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE Name IN ('Intruder', 'Member without id')"), 0);
    // Just one more row than before: the member with server id 602. Neither of the stations
    // without an id adds one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio"), stationsBefore + 1);

    auto* stored = dynamic_cast<OVPersonalRadio*>(nodes[1]->getData().get());
    ASSERT_NE(stored, nullptr);
    ASSERT_GT(stored->getID(), 0);
    // The list itself is stored under its id 601, but only with the member that has an id; the
    // other is left out of both the rows and the object.
    EXPECT_EQ(storedFeeds(stored->getID()), (std::vector<int64_t> { 602 }));
    // Counted without the join, because a link to id 0 would not show up in storedFeeds().
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadioFeed WHERE FeedID = 0"), 0);
    EXPECT_EQ(serverIDs(stored->getFeeds()), (std::vector<int64_t> { 602 }));
    ASSERT_TRUE(flushListener());
    EXPECT_EQ(events.count("onLibraryDataChanged"), 0u);
}

TEST_F(LibraryServerSyncTest, OnlyRealStationAndPersonalRadioDataIsWritten)
{
    createLoadedLibrary();
    // Node data of the station and personal-radio kinds that is neither object.
    auto fakeStation = OVNode::New(OVNodeData::New(NodeKind::radioStation, "Not a station", "", "", ""));
    // The walk still goes on below a node that is not written itself, so this real station has to
    // be stored.
    fakeStation->addChild(nodeOf(serverStation(701, "Below")));
    auto fakeList = OVNode::New(OVNodeData::New(NodeKind::personalRadio, "Not a list", "", "", ""));
    sync(page({ fakeStation, fakeList }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Radio WHERE ServerID = 701"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadio"), 0);
}

} // namespace
} // namespace oc::test
