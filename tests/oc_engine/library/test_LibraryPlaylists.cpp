/*
 * Checks how the library creates playlists and personal radios, in their plain and their selection
 * forms, and how it answers requests for a node's track source. Calls are made with a context
 * pointer and followed by settle(); the test then reads the recorded events in order, together
 * with counts from the database. SetUp prepares a second station and two recordings and notes how
 * many events exist by then, and since() and the helpers built on it leave those out. List nodes
 * are compared as short texts of kind and name.
 */
#include "oc_StoredSources.h"
#include "oc_TrackMediaScenario.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;
using ListNodePtr = ReferenceCountedObjectPtr<IOVNode>;
using Event = LibraryEventRecorder::Event;

// The station "Feed" with recordings A and B in its list, and a second stored station "Second".
class LibraryPlaylistsTest : public TrackMediaScenario
{
protected:
    // The second station is written to the database before the base SetUp runs, and the inner
    // block ends the writing helper by then. The recordings have to come afterwards, as they need
    // the library and the list that the base provides.
    void SetUp() override
    {
        {
            StoredSources stored(databasePath());
            second = stored.station("Second", 8);
        }
        TrackMediaScenario::SetUp();
        for (const char* title : { "A", "B" })
        {
            const auto media = newMedia(std::string("medias/") + title + ".mp3");
            add(media, "Band", title);
            // Adding the recording puts exactly one reference on the station's list; it is kept as
            // input for the playlist calls.
            const auto found = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
            ASSERT_EQ(found.size(), 1u);
            refs.push_back(found[0]);
        }
        // Events up to here belong to the preparation; since() starts at this index.
        start = events.events().size();
    }

    RefPtr ref(size_t index) const { return RefPtr(refs[index].get()); }

    std::vector<Event> since() const
    {
        // One local copy supplies both iterators; two calls of events() could give iterators of
        // different vectors.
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
    // Keeps the order of arrival and is empty if no such event came; at(0) on the result then
    // throws instead of reading past the end.
    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> result;
        for (const auto& event : since())
            if (event.name == name)
                result.push_back(event);
        return result;
    }

    // Null for an empty pointer and for an object that is not an OVNode. listTexts turns that into
    // a text, so that a comparison fails readably.
    static OVNode* asNode(const LibraryEventRecorder::ObjectPtr& object) { return dynamic_cast<OVNode*>(object.get()); }

    // The list node's kind, then the kind and name of each child.
    static std::vector<std::string> listTexts(const LibraryEventRecorder::ObjectPtr& listNode)
    {
        const OVNode* node = asNode(listNode);
        if (node == nullptr)
            return { "no node" };
        // A playlist node with one entry gives "61" and "5 Mix": the node's own name is left out,
        // and the children keep their order.
        std::vector<std::string> texts { std::to_string(node->getData()->getKind()) };
        for (const OVNode& child : node->getChildren())
            texts.push_back(std::to_string(child.getData()->getKind()) + " " + child.getData()->getName());
        return texts;
    }

    // The new-entry items, as the current language names them.
    static std::string newPlaylistItem() { return "72 " + Resources::Translate("New Playlist..."); }
    static std::string newPersonalRadioItem() { return "71 " + Resources::Translate("New Personal Radio..."); }

    // A query without a row gives -1, which no COUNT(*) yields, so it cannot pass for a count of
    // 0.
    int64_t count(const std::string& sql) const
    {
        const auto values = column(sql);
        return values.empty() ? -1 : std::stoll(values[0]);
    }

    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
    ReferenceCountedObjectPtr<Radio> second;
    size_t start = 0;
};

TEST_F(LibraryPlaylistsTest, AddPlaylistAnnouncesAppendsWithDuplicatesThenLoadsAndActivates)
{
    // Recordings checked for their length, so that the playlist switches that off.
    for (const auto& r : refs)
        r->getITrackMedia()->setNoTrackLengthCheck(false);
    // Only the address counts: the library hands it back in its events, where it shows which call
    // they answer.
    int context = 0;
    const auto requestNode = OVNode::New(OVNodeData::New(NodeKind::yourPlaylists, "Playlists", "", "", ""));
    // A is given twice and B once. That makes three references but only two media updates: the
    // length check of A is switched off with its first reference, and the second one finds that
    // done already.
    library->addPlaylist(&context, ListNodePtr(requestNode.get()), false, "Mix", { ref(0), ref(0), ref(1) }, true, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryDataAdded", "onLibraryAddTrackRef",
                                                  "onLibraryTrackMediaUpdated", "onLibraryAddTrackRef",
                                                  "onLibraryAddTrackRef", "onLibraryTrackMediaUpdated",
                                                  "onLibraryAppendTracksFinished", "onLibraryTrackSourcePrepared",
                                                  "onLibraryTrackSourceActivated" }));

    const auto added = named("onLibraryDataAdded").at(0);
    EXPECT_EQ(added.context, &context);
    EXPECT_EQ(added.objects[0].get(), requestNode.get());
    EXPECT_EQ(listTexts(added.objects[1]), std::vector<std::string>({ "61", "5 Mix" }));
    const ReferenceCountedObjectPtr<OVPlaylist> playlist = dynamic_cast<OVPlaylist*>(asNode(added.objects[2])->getData().get());
    ASSERT_NE(playlist, nullptr);
    EXPECT_NE(playlist->getID(), 0);
    EXPECT_TRUE(playlist->getUserStarted());
    // The list node's entry is the new playlist itself.
    EXPECT_EQ(asNode(added.objects[1])->getChildren().front()->getData().get(), static_cast<IOVNodeData*>(playlist.get()));

    const auto finished = named("onLibraryAppendTracksFinished").at(0);
    EXPECT_EQ(finished.context, &context);
    // The three new references, with the duplicate, come first and the playlist last.
    ASSERT_EQ(finished.objects.size(), 4u);
    EXPECT_EQ(finished.objects[3].get(), static_cast<ReferenceCountedObject*>(playlist.get()));
    const auto prepared = named("onLibraryTrackSourcePrepared").at(0);
    EXPECT_EQ(prepared.context, &context);
    EXPECT_EQ(prepared.objects[0].get(), requestNode.get());
    EXPECT_EQ(prepared.objects[1].get(), static_cast<ReferenceCountedObject*>(playlist.get()));
    const ReferenceCountedObjectPtr<TrackList> playlistList = dynamic_cast<TrackList*>(prepared.objects[2].get());
    ASSERT_NE(playlistList, nullptr);
    EXPECT_EQ(playlistList->getCount(), 3);
    // The appended references must belong to the very list that the prepared event delivers, so
    // both events speak of the same loaded list.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<ITrackRef*>(finished.objects[i].get())->getITrackList().get(),
                  static_cast<ITrackList*>(playlistList.get()));

    const auto activated = named("onLibraryTrackSourceActivated").at(0);
    EXPECT_EQ(activated.objects[0].get(), added.objects[2].get());
    EXPECT_EQ(activated.objects[2].get(), playlistList.get());
    const std::string source = "source 5/" + std::to_string(playlist->getID()) + " \"Mix\"";
    EXPECT_EQ(activated.text, "onLibraryTrackSourceActivated(node(" + source + "), " + source + ", list, null, -1, 1, 0, 1, 0)");

    EXPECT_EQ(count("SELECT COUNT(*) FROM Playlist WHERE Name = 'Mix' AND UserStarted = 1"), 1);
    // The duplicate has a row of its own: 3 rows for two recordings.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackRef WHERE TrackListID = " + std::to_string(playlistList->getTrackListID())),
              3);
}

TEST_F(LibraryPlaylistsTest, PlaylistsWithoutReferencesAndWithTheSameEmptyNameAreAllStored)
{
    int context = 0;
    // The third argument decides on the new-entry item: false lists only the playlists, true puts
    // the item in front of them. Equal, empty names neither merge the two playlists nor get one of
    // them refused.
    library->addPlaylist(&context, nullptr, false, "", {}, false, false);
    library->addPlaylist(&context, nullptr, true, "", {}, false, false);
    library->getYourPlaylists(&context, nullptr, false);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryDataAdded", "onLibraryDataAdded", "onLibraryNodePrepared" }));
    EXPECT_EQ(listTexts(named("onLibraryDataAdded").at(0).objects[1]), std::vector<std::string>({ "61", "5 " }));
    EXPECT_EQ(listTexts(named("onLibraryDataAdded").at(1).objects[1]),
              std::vector<std::string>({ "61", newPlaylistItem(), "5 ", "5 " }));
    const auto listed = named("onLibraryNodePrepared").at(0);
    EXPECT_EQ(listed.context, &context);
    EXPECT_EQ(listTexts(listed.objects[1]), std::vector<std::string>({ "61", "5 ", "5 " }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Playlist WHERE Name = ''"), 2);
}

TEST_F(LibraryPlaylistsTest, AddPersonalRadioSkipsNullStationsAndLoadsBeforeActivating)
{
    int context = 0;
    // The null between the stations is passed over, which leaves two feed events, station before
    // second, and two rows in the database.
    library->addPersonalRadio(&context, nullptr, true, "Duo", { station, nullptr, second }, true, true);
    settle();
    EXPECT_EQ(names(), std::vector<std::string>({ "onLibraryDataAdded", "onLibraryAddFeed", "onLibraryAddFeed",
                                                  "onLibraryTrackSourcePrepared", "onLibraryTrackSourceActivated" }));
    const auto added = named("onLibraryDataAdded").at(0);
    EXPECT_EQ(listTexts(added.objects[1]), std::vector<std::string>({ "59", newPersonalRadioItem(), "4 Duo" }));
    const ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio =
        dynamic_cast<OVPersonalRadio*>(asNode(added.objects[2])->getData().get());
    ASSERT_NE(personalRadio, nullptr);
    const auto feeds = named("onLibraryAddFeed");
    EXPECT_EQ(feeds[0].objects[1].get(), station.get());
    EXPECT_EQ(feeds[1].objects[1].get(), second.get());
    EXPECT_TRUE(personalRadio->containsFeed(station));
    EXPECT_TRUE(personalRadio->containsFeed(second));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadioFeed WHERE PersonalRadioID = "
                    + std::to_string(personalRadio->getID())),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PersonalRadio WHERE Name = 'Duo' AND UserStarted = 1"), 1);
    // Loading and activation must name the same object that the first event announced, not another
    // one with equal data.
    EXPECT_EQ(named("onLibraryTrackSourcePrepared").at(0).objects[1].get(),
              static_cast<ReferenceCountedObject*>(personalRadio.get()));
    EXPECT_EQ(named("onLibraryTrackSourceActivated").at(0).objects[1].get(),
              static_cast<ReferenceCountedObject*>(personalRadio.get()));
}

TEST_F(LibraryPlaylistsTest, SelectionFormsAnswerWithTheirSelectionListAndAppendNothing)
{
    int context = 0;
    // Without a station the personal radio is still made, but no feed event follows it; with a
    // station there is exactly one.
    library->addPersonalRadioInSelection(&context, nullptr, "Solo", nullptr);
    library->addPersonalRadioInSelection(&context, nullptr, "Pair", second);
    library->addPlaylistInSelection(&context, nullptr, "Picked");
    settle();
    EXPECT_EQ(names(), std::vector<std::string>(
                           { "onLibraryDataAdded", "onLibraryDataAdded", "onLibraryAddFeed", "onLibraryDataAdded" }));
    const auto added = named("onLibraryDataAdded");
    EXPECT_EQ(listTexts(added[0].objects[1]), std::vector<std::string>({ "65", newPersonalRadioItem(), "4 Solo" }));
    // "Pair" stands before "Solo" although it was made later, so the entries are not listed in the
    // order of their creation.
    EXPECT_EQ(listTexts(added[1].objects[1]),
              std::vector<std::string>({ "65", newPersonalRadioItem(), "4 Pair", "4 Solo" }));
    // The feed event belongs to "Pair", the second answer, and not to "Solo".
    EXPECT_EQ(named("onLibraryAddFeed").at(0).objects[0].get(), asNode(added[1].objects[2])->getData().get());
    // No new-entry item: the caller selects tracks for the playlist it just made.
    EXPECT_EQ(listTexts(added[2].objects[1]), std::vector<std::string>({ "66", "5 Picked" }));
    for (const auto& event : added)
        EXPECT_EQ(event.context, &context);
    // A and B have their references in lists of kinds 1 and 62. "Picked" is of kind 5, so a count
    // of 0 shows that it got none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TrackRef WHERE TrackListID NOT IN (SELECT TrackListID FROM TrackList "
                    "WHERE TrackSourceKind IN (1, 62))"),
              0);
}

TEST_F(LibraryPlaylistsTest, TrackSourceOfANodeIsAnsweredWithItsListOrWithNothing)
{
    struct Case
    {
        const char* what;
        ListNodePtr node;
        bool hasSource;
    };
    const auto allTracksNode = library->getAllTracksNode();
    // The kind alone does not make a source: plain data that carries a playlist's kind has none,
    // while the station and the all-tracks node each lead to a list.
    const std::vector<Case> cases {
        { "no node", nullptr, false },
        { "plain data of a playlist's kind",
          ListNodePtr(OVNode::New(OVNodeData::New(NodeKind::playlist, "Fake", "", "", "")).get()), false },
        { "a list node",
          ListNodePtr(OVNode::New(OVNodeData::New(NodeKind::yourPlaylists, "Playlists", "", "", "")).get()), false },
        { "the station", ListNodePtr(OVNode::New(station.get()).get()), true },
        { "all tracks", ListNodePtr(allTracksNode.get()), true },
    };
    int context = 0;
    // Requests without a source are answered too, with null for source and list, and the answers
    // come in the order of the calls. That lets index i stand for the same case in both vectors,
    // once their sizes are found equal.
    for (const auto& c : cases)
        library->getTrackSource(&context, c.node);
    settle();
    const auto prepared = named("onLibraryTrackSourcePrepared");
    ASSERT_EQ(prepared.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(prepared[i].context, &context);
        EXPECT_EQ(prepared[i].objects[0].get(), cases[i].node.get());
        EXPECT_EQ(prepared[i].objects[1] != nullptr, cases[i].hasSource);
        EXPECT_EQ(prepared[i].objects[2] != nullptr, cases[i].hasSource);
    }
    // The library's own list of the station.
    EXPECT_EQ(prepared[3].objects[2].get(), list.get());
    allTracks = dynamic_cast<TrackList*>(prepared[4].objects[2].get());
    ASSERT_NE(allTracks, nullptr);
    EXPECT_EQ(allTracks->getCount(), 2);
}

} // namespace
} // namespace oc::test
