/*
 * Exercises the list view that the library hands to the GUI: how rows are derived from nodes, how
 * a selection is answered, how changes reach listeners and how a view ends. The "select" call and
 * the refresh after addListener() or setNode() arrive while the triggering call runs; answers such
 * as "finished" or "trackSourcePrepared" arrive when the GUI queue is pumped, so the tests wait
 * for them with pumpUntil(). Recorders are usually cleared before the step under test so that
 * counts start at zero. Stored stations have to be written before the library is loaded.
 */
#include "oc_ListViewFixture.h"
#include "oc_StoredSources.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oc::test
{
namespace
{

// Has no SetUp() of its own: each test calls createLoadedLibrary() itself, because some must first
// write stations to the database that the library then loads.
class OVListViewTest : public ListViewFixture
{
protected:
    // The user's own stations as the library holds them.
    std::vector<ReferenceCountedObjectPtr<Radio>> libraryStations()
    {
        // Counting before the request and waiting for one more notice ties the wait to this
        // request. Without the count, a notice left from an earlier call would end the wait too
        // soon.
        const size_t before = events.count("onLibraryNodePrepared");
        library->getYourRadioStations(nullptr, nullptr, false);
        EXPECT_TRUE(events.waitForCount("onLibraryNodePrepared", before + 1));
        std::vector<ReferenceCountedObjectPtr<Radio>> stations;
        // The newest notice is the answer, and its second object is the list node whose children
        // carry the stations.
        const auto list = events.named("onLibraryNodePrepared").back().objects[1];
        // The counted pointers collected here keep the stations alive after the list node has been
        // released.
        for (const OVNode& child : dynamic_cast<OVNode*>(list.get())->getChildren())
            stations.push_back(dynamic_cast<Radio*>(child.getData().get()));
        return stations;
    }

    // The desktop menu's entry of that kind.
    ReferenceCountedObjectPtr<IOVNode> desktopEntry(int32_t kind)
    {
        // The view ends with this method, but the returned reference keeps the node alive. The
        // result is null when the menu has no entry of that kind.
        auto menu = open(8);
        return menu->getChildIOVNodeByKind(kind);
    }

    // Library work and its notices to the GUI queue are through.
    void settleLibrary()
    {
        // A failing ASSERT leaves only this helper, so the calling test goes on after the failure
        // has been recorded. pump() comes last because it delivers what the two waits have let
        // into the GUI queue.
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
        pump();
    }
};

// ---- Entries

struct ExpectedRow
{
    // Shown through SCOPED_TRACE when a check of the row fails. The rows are initialised by
    // position, so a field added or moved here has to be matched in the whole table below.
    const char* what;
    std::string name;
    std::string icon;
    std::string description1;
    std::string description2;
    bool showIcon;
    bool showTypeIcon;
    bool showDisclosure;
    bool favorite;
    bool indent;
    int height;
    std::string typeIcon;
    std::string typeCaption;
    std::string format;
    std::string genre;
};

// Sets apart what depends on the type of the data and what on its kind. Plain data of kind 1 gets
// the height 66 and the caption of a station, but no descriptions or format, and it shows a
// disclosure button that a real station does not.
TEST_F(OVListViewTest, RowsAreDerivedFromTheNodeDataByKind)
{
    createLoadedLibrary();
    auto station = Radio::New();
    station->setName("Alpha");
    station->setIcon("logo.png");
    station->setGenres("Jazz");
    // Format and bitrate together make the format text, here "MP3 128 kbps", which is also the
    // station's second description. The personal radio sets neither and shows its type caption
    // there instead.
    station->Format(FeedFormat::MP3);
    station->Bitrate(128);
    station->setFavorite(true);
    auto personalRadio = OVPersonalRadio::New();
    personalRadio->setName("Mix");
    personalRadio->setGenres("Rock");
    // Like the personal radio it has no icon, so its row shows the type icon; the station with
    // logo.png does not. Without genres the first description is the type caption.
    auto playlist = OVPlaylist::New();
    playlist->setName("List");
    auto withSubtext = ServerLookup::New("Search", "search", "", true, true, "", 5, 3, true, false);
    // The subtext becomes the first description of the row. The two lookups also differ in icon
    // and constructor flags, so other differences between their rows cannot be put down to the
    // subtext alone.
    withSubtext->setSubtext("Find stations");
    auto withoutSubtext = ServerLookup::New("Genres", "", "", false, false, "", 4, 3, true, false);

    // The node's own name wins over the name in its data, so this row reads "Mine". For this kind
    // the own name also hides the icon, as the unnamed twin in the list shows; the feedback node
    // below keeps its icon despite its own name.
    auto ownPlaylists = plainNode(NodeKind::yourPlaylists, "Playlists", "Playlists@2x.png");
    ownPlaylists->setName("Mine");
    auto namedFeedback = plainNode(NodeKind::giveFeedback, "Feedback", "GiveFeedback@2x.png");
    namedFeedback->setName("Tell us");
    // With no data at all, the row falls back on the node's own name, the height 30 and the
    // station type icon.
    auto bare = OVNode::New(nullptr);
    bare->setName("Bare");

    // The order must match the rows table index by index. The nameless separator is listed because
    // it is not the first child; in first place it would drop out and shift the later rows by one.
    auto root = withChildren(plainNode(NodeKind::plain, "Root"),
                             { nodeOver(station), nodeOver(personalRadio), nodeOver(playlist), ownPlaylists,
                               plainNode(NodeKind::yourPlaylists, "Playlists", "Playlists@2x.png"),
                               nodeOver(withSubtext), nodeOver(withoutSubtext), plainNode(NodeKind::separator, ""),
                               plainNode(NodeKind::settings, "Settings", "Settings@2x.png"),
                               plainNode(NodeKind::radioStation, "Not a station", "x.png"),
                               plainNode(NodeKind::playlist, "Not a playlist", "y.png"), namedFeedback, bare });
    auto view = open(root);

    const std::string radioCaption = Resources::Translate("Radio Station");
    const std::string personalCaption = Resources::Translate("Personal Radio");
    const std::string playlistCaption = Resources::Translate("Playlist");
    const std::vector<ExpectedRow> rows {
        { "station", "Alpha", "logo.png", "Jazz", "MP3 128 kbps", false, false, false, true, false, 66, "station.svg",
          radioCaption, "MP3 128 kbps", "Jazz" },
        { "personal radio", "Mix", "", "Rock", personalCaption, false, true, false, false, false, 66,
          "personalradio.svg", personalCaption, "", "Rock" },
        { "playlist", "List", "", playlistCaption, "", false, true, false, false, false, 44, "playlist.svg",
          playlistCaption, "", "" },
        { "own playlists with a name", "Mine", "Playlists@2x.png", "", "", false, false, true, false, false, 30,
          "station.svg", "", "", "" },
        { "own playlists without a name", "Playlists", "Playlists@2x.png", "", "", true, false, true, false, false,
          30, "station.svg", "", "", "" },
        { "lookup with subtext", "Search", "search", "Find stations", "", true, false, true, false, true, 44,
          "station.svg", "", "", "" },
        { "lookup without subtext", "Genres", "", "", "", false, false, true, false, false, 30, "station.svg", "", "",
          "" },
        { "separator", "", "", "", "", false, false, false, false, false, 22, "station.svg", "", "", "" },
        { "menu entry", "Settings", "Settings@2x.png", "", "", true, false, true, false, false, 30, "station.svg", "",
          "", "" },
        { "plain data of kind 1", "Not a station", "x.png", "", "", true, false, true, false, false, 66,
          "station.svg", radioCaption, "", "" },
        { "plain data of kind 5", "Not a playlist", "y.png", "", "", true, false, true, false, false, 44,
          "playlist.svg", playlistCaption, "", "" },
        { "own name over the data's", "Tell us", "GiveFeedback@2x.png", "", "", true, false, false, false, false, 30,
          "station.svg", "", "", "" },
        { "node without data", "Bare", "", "", "", true, false, true, false, false, 30, "station.svg", "", "", "" },
    };
    // Has to stop the test on a mismatch, because the loop uses one index for both the entries and
    // the table.
    ASSERT_EQ(view->getEntryCount(), rows.size());
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const ExpectedRow& row = rows[index];
        const IOVListView::Entry& entry = *view->getEntry(index);
        SCOPED_TRACE(row.what);
        // The rows here stand for direct children of the root, and those count as sections.
        EXPECT_TRUE(entry.isSection());
        EXPECT_EQ(entry.getName(), row.name);
        EXPECT_EQ(entry.getIcon(), row.icon);
        EXPECT_EQ(entry.getDescription1(), row.description1);
        EXPECT_EQ(entry.getDescription2(), row.description2);
        EXPECT_EQ(entry.getShowIcon(), row.showIcon);
        EXPECT_EQ(entry.getShowTypeIcon(), row.showTypeIcon);
        EXPECT_EQ(entry.getShowDisclosureButton(), row.showDisclosure);
        EXPECT_EQ(entry.getIsFavorite(), row.favorite);
        EXPECT_EQ(entry.getIndent(), row.indent);
        EXPECT_EQ(entry.getHeight(), row.height);
        EXPECT_EQ(entry.getTypeIcon(), row.typeIcon);
        EXPECT_EQ(entry.getTypeCaption(), row.typeCaption);
        EXPECT_EQ(entry.getFormat(), row.format);
        EXPECT_EQ(entry.getGenre(), row.genre);
        EXPECT_FALSE(entry.getShowFavoriteButton());
        EXPECT_FALSE(entry.getShowPlayButton());
        // Holds for the separator row too, although the separators of the desktop menu are
        // disabled. The separator kind alone therefore does not disable a row.
        EXPECT_FALSE(entry.getIsDisabled());
    }
}

// ---- Listing

TEST_F(OVListViewTest, ChildrenAreInterleavedWithTheirGrandchildren)
{
    createLoadedLibrary();
    auto a = plainNode(NodeKind::settings, "a");
    auto b = plainNode(NodeKind::settings, "b");
    auto c = plainNode(NodeKind::giveFeedback, "c");
    auto d = plainNode(NodeKind::settings, "d");
    // Root, c, d and deeper form a chain of three levels below each other. The view lists two
    // levels under the root and puts the children of an entry directly behind it, so deeper stays
    // out.
    auto section = withChildren(plainNode(NodeKind::separator, "Section"), { a, b });
    auto later = plainNode(NodeKind::separator, "");
    auto deeper = plainNode(NodeKind::settings, "too deep");
    d->addChild(deeper);
    auto view = open(withChildren(plainNode(NodeKind::plain, "Root"), { section, withChildren(c, { d }), later }));

    std::vector<IOVNode*> listed;
    // Plain pointers are enough for the comparison, since the tree keeps its nodes alive while the
    // view is open.
    for (size_t index = 0; index < view->getEntryCount(); ++index)
        listed.push_back(view->getEntry(index)->getIOVNode().get());
    EXPECT_EQ(listed, (std::vector<IOVNode*> { section.get(), a.get(), b.get(), c.get(), d.get(), later.get() }));

    // Three listed nodes have this kind: a at 1, b at 2 and d at 4. The last one is returned, so a
    // caller that needs a certain node should look for a kind that occurs once.
    EXPECT_EQ(view->getChildIOVNodeByKind(NodeKind::settings).get(), d.get());
    EXPECT_EQ(view->getChildIOVNodeByKind(NodeKind::sleepTimer), nullptr);
    EXPECT_EQ(view->findIndexOfNode(c.get()), 3);
    EXPECT_EQ(view->findIndexOfNode(deeper.get()), -1);
    // The search goes by node identity: a node of a listed kind that is not in the tree itself
    // gives -1.
    EXPECT_EQ(view->findIndexOfNode(plainNode(NodeKind::settings, "elsewhere").get()), -1);
}

TEST_F(OVListViewTest, ANamelessFirstSeparatorIsNotListedButItsChildrenAre)
{
    createLoadedLibrary();
    auto x = plainNode(NodeKind::settings, "x");
    auto y = plainNode(NodeKind::settings, "y");
    // The separator drops out, but its child x moves up to index 0. The first separator in the
    // test above has a name and is listed.
    auto view = open(withChildren(plainNode(NodeKind::plain, "Root"),
                                  { withChildren(plainNode(NodeKind::separator, ""), { x }), y }));
    ASSERT_EQ(view->getEntryCount(), 2u);
    EXPECT_EQ(view->getEntry(0)->getIOVNode().get(), x.get());
    EXPECT_EQ(view->getEntry(1)->getIOVNode().get(), y.get());
}

TEST_F(OVListViewTest, ListenersAreRefreshedWhenAddedAndAfterSetNode)
{
    createLoadedLibrary();
    auto view = open(8);
    ListViewRecorder first;
    ListViewRecorder second;
    view->addListener(&first);
    // Adding a listener again refreshes it again but does not register it twice: after setNode()
    // its count is 3 and not 4, and one removeListener() is enough at the end.
    view->addListener(&first);
    view->addListener(&second);
    // A null listener is ignored, and the listeners already present are not told.
    view->addListener(nullptr);
    EXPECT_EQ(first.names(), (std::vector<std::string> { "refresh", "refresh" }));
    EXPECT_EQ(second.names(), (std::vector<std::string> { "refresh" }));

    const auto node = view->getIOVNode();
    view->selectNode(view->getEntry(16)->getIOVNode());
    // Setting the node that is already shown still counts as a change: the selection is dropped
    // and each listener gets one more refresh.
    view->setNode(node);
    EXPECT_EQ(view->getSelectedNode(), nullptr);
    EXPECT_EQ(view->getEntryCount(), 18u);
    EXPECT_EQ(first.count("refresh"), 3u);
    EXPECT_EQ(second.count("refresh"), 2u);
    view->removeListener(&first);
    view->removeListener(&second);
    EXPECT_TRUE(settleView(view));
}

// Removes itself and the other listener when refreshed.
class RemovingListener : public ListViewRecorder
{
public:
    // Records the refresh first, so the call is counted even though the listener then takes itself
    // out while the view is still going through its listeners.
    void onOVListViewRefresh() override
    {
        ListViewRecorder::onOVListViewRefresh();
        if (view == nullptr)
            return;
        view->removeListener(this);
        view->removeListener(other);
    }

    // Not owned. It has to stay null until the listener has been added, because addListener()
    // already sends a refresh and that one must not start the removal.
    IOVListView* view = nullptr;
    IOVListView::Listener* other = nullptr;
};

TEST_F(OVListViewTest, AListenerMayRemoveItselfAndOthersDuringAnEvent)
{
    createLoadedLibrary();
    auto view = open(8);
    ListViewRecorder first;
    ListViewRecorder second;
    RemovingListener remover;
    view->addListener(&first);
    view->addListener(&second);
    view->addListener(&remover);
    // Set only now, after the three initial refreshes. The recorders are then cleared so that the
    // counts below belong to setNode() alone.
    remover.view = view.get();
    remover.other = &second;
    first.clear();
    second.clear();
    remover.clear();

    // The last added is told first; the removed one is skipped, the first still reached.
    view->setNode(view->getIOVNode());
    // The listeners were added as first, second, remover and are told in reverse. The remover runs
    // at once and takes out second before its turn, which leaves second at 0 and first at 1.
    EXPECT_EQ(remover.count("refresh"), 1u);
    EXPECT_EQ(second.count("refresh"), 0u);
    EXPECT_EQ(first.count("refresh"), 1u);
    // A second round shows that the removal lasts: the remover stays at 1 while first goes on to
    // 2.
    view->setNode(view->getIOVNode());
    EXPECT_EQ(remover.count("refresh"), 1u);
    EXPECT_EQ(first.count("refresh"), 2u);
    view->removeListener(&first);
}

// ---- Selection

TEST_F(OVListViewTest, ANodeWithoutPreparationIsFinishedThroughTheGuiQueue)
{
    createLoadedLibrary();
    auto view = open(8);
    ListViewRecorder recorder;
    view->addListener(&recorder);
    recorder.clear();
    const auto settings = view->getChildIOVNodeByKind(NodeKind::settings);
    view->selectNode(settings);
    // Checked before the queue is pumped, so this shows that selectNode() tells "select" directly
    // and leaves "finished" for later.
    EXPECT_EQ(recorder.names(), (std::vector<std::string> { "select" }));
    EXPECT_EQ(view->getSelectedNode(), settings);

    ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
    const auto finished = recorder.named("finished")[0];
    // The entry needs no answer from the library, so the selected node and the result are the same
    // node.
    EXPECT_EQ(finished.first, settings);
    EXPECT_EQ(finished.second, settings);
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, SelectingNothingPreparesNothing)
{
    createLoadedLibrary();
    auto view = open(8);
    ListViewRecorder recorder;
    view->addListener(&recorder);
    recorder.clear();
    view->selectNode(nullptr);
    // Both waits are needed before the names are compared; otherwise a late "finished" would go
    // unnoticed and the test would pass too early.
    ASSERT_TRUE(settleView(view));
    settleLibrary();
    ASSERT_EQ(recorder.names(), (std::vector<std::string> { "select" }));
    EXPECT_EQ(recorder.events[0].first, nullptr);
    EXPECT_EQ(view->getSelectedNode(), nullptr);
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, EachKindEndsInTheLibrarysAnswer)
{
    {
        // The inner block closes the store before createLoadedLibrary() opens the library on the
        // same database.
        StoredSources stored(databasePath());
        stored.station("Alpha");
    }
    createLoadedLibrary();
    struct Case
    {
        int32_t kind;
        // The counted pointer keeps the node alive for the whole table, also where the view that
        // supplied it has already gone.
        ReferenceCountedObjectPtr<IOVNode> node;
        // The kind of the answer's first child; -1 for an answer without children.
        int32_t firstChildKind;
    };
    // With one stored station, only the list of kind 60 starts with a radioStation. The two
    // selection nodes, 65 and 66, start with an entry for a new item, and the browse entries start
    // with a separator.
    const std::vector<Case> cases {
        { 6, library->getFavoritesNode().get(), -1 },
        { 8, desktopEntry(8), NodeKind::separator },
        { 14, desktopEntry(14), NodeKind::separator },
        { 16, desktopEntry(16), NodeKind::separator },
        { 59, library->getYourPersonalRadiosNode().get(), -1 },
        { 60, library->getYourRadioStationsNode().get(), NodeKind::radioStation },
        { 61, library->getYourPlaylistsNode().get(), -1 },
        { 65, library->getPersonalRadioSelectionNode().get(), NodeKind::newPersonalRadio },
        { 66, library->getPlaylistSelectionNode().get(), NodeKind::newPlaylist },
        { 89, desktopEntry(89), NodeKind::separator },
    };
    auto view = open(8);
    ListViewRecorder recorder;
    view->addListener(&recorder);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.kind);
        ASSERT_NE(test.node, nullptr);
        // Guards the table: a kind number that does not fit its node stops the test here, before a
        // wrong answer could be blamed on the view.
        ASSERT_EQ(test.node->getData()->getKind(), test.kind);
        // Without this, the "finished" of the previous case would satisfy the wait below at once.
        recorder.clear();
        view->selectNode(test.node);
        ASSERT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; }));
        const auto finished = recorder.named("finished")[0];
        EXPECT_EQ(finished.first, test.node);
        auto* result = dynamic_cast<OVNode*>(finished.second.get());
        ASSERT_NE(result, nullptr);
        // For these kinds the answer is a node of its own, unlike the settings entry above, which
        // is returned as its own result.
        EXPECT_NE(finished.second, test.node);
        if (test.firstChildKind >= 0)
        {
            ASSERT_FALSE(result->getChildren().empty());
            EXPECT_EQ(result->getChildren().front()->getData()->getKind(), test.firstChildKind);
        }
        if (test.kind == NodeKind::browseFavorites)
        {
            EXPECT_EQ(result->getChildren().size(), 13u);
        }
    }
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, AStationIsPreparedForTheViewThatAskedOnly)
{
    {
        StoredSources stored(databasePath());
        stored.station("Alpha");
    }
    createLoadedLibrary();
    // at() throws if the library holds no station, so the test cannot go on with a missing one.
    const auto station = libraryStations().at(0);
    const auto node = nodeOver(station);
    auto asking = open(withChildren(plainNode(NodeKind::plain, "Root"), { node }));
    // A second view on the same library with nothing to list. It serves to show that the answer is
    // not sent to views in general.
    auto other = open(withChildren(plainNode(NodeKind::plain, "Root"), {}));
    ListViewRecorder askingEvents;
    ListViewRecorder otherEvents;
    asking->addListener(&askingEvents);
    other->addListener(&otherEvents);

    asking->selectNode(node.get());
    ASSERT_TRUE(pumpUntil([&] { return askingEvents.count("trackSourcePrepared") == 1; }));
    const auto prepared = askingEvents.named("trackSourcePrepared")[0];
    // The view passes its own address as the context of the request, and the answer brings it
    // back.
    EXPECT_EQ(prepared.context, static_cast<void*>(asking.get()));
    EXPECT_EQ(prepared.first.get(), node.get());
    EXPECT_EQ(prepared.source.get(), station.get());
    // For a station "trackSourcePrepared" takes the place of "finished".
    EXPECT_EQ(askingEvents.count("finished"), 0u);
    // The other view can be judged only after outstanding notices have been delivered; an earlier
    // check would pass even if one were still on its way.
    settleLibrary();
    EXPECT_EQ(otherEvents.count("trackSourcePrepared"), 0u);
    asking->removeListener(&askingEvents);
    other->removeListener(&otherEvents);
}

// ---- Library and stream-manager callbacks

TEST_F(OVListViewTest, AChangedStationReDerivesOnlyItsRow)
{
    {
        StoredSources stored(databasePath());
        stored.station("Alpha");
        stored.station("Beta");
    }
    createLoadedLibrary();
    const auto stations = libraryStations();
    // Both stations are used by index below, so the test has to stop if one is missing.
    ASSERT_EQ(stations.size(), 2u);
    auto view =
        open(withChildren(plainNode(NodeKind::plain, "Root"), { nodeOver(stations[0]), nodeOver(stations[1]) }));
    ListViewRecorder recorder;
    view->addListener(&recorder);
    // Delivers what loading and opening have queued, so that clear() removes it and the list of
    // names below holds just the effects of the toggle.
    pump();
    recorder.clear();
    // Copied as strings before the toggle, so the later comparison is with the old text and not
    // with the entry itself.
    const std::string name = view->getEntry(0)->getName();
    const std::string description2 = view->getEntry(0)->getDescription2();
    ASSERT_FALSE(view->getEntry(0)->getIsFavorite());

    view->toggleFavorite(stations[0]);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("updateRow") == 1; }));
    // Lets further notices arrive, so the comparison of names also shows that no refresh and no
    // second row update follows.
    settleLibrary();
    ASSERT_EQ(recorder.names(), (std::vector<std::string> { "updateRow" }));
    EXPECT_EQ(recorder.events[0].row, 0);
    EXPECT_TRUE(view->getEntry(0)->getIsFavorite());
    EXPECT_EQ(view->getEntry(0)->getName(), name);
    EXPECT_EQ(view->getEntry(0)->getDescription2(), description2);
    EXPECT_FALSE(view->getEntry(0)->getShowDisclosureButton());
    EXPECT_FALSE(view->getEntry(1)->getIsFavorite());
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, ASourceAboutToGoIsRemovedFromTheListedTree)
{
    createLoadedLibrary();
    auto shared = Radio::New();
    shared->setName("Shared");
    auto direct = Radio::New();
    direct->setName("Direct");
    auto sharedUnderFirst = nodeOver(shared);
    auto sharedUnderSecond = nodeOver(shared);
    auto keep = plainNode(NodeKind::settings, "keep");
    auto first = withChildren(plainNode(NodeKind::giveFeedback, "first"), { sharedUnderFirst, keep });
    auto second = withChildren(plainNode(NodeKind::giveFeedback, "second"), { sharedUnderSecond });
    auto directFirst = nodeOver(direct);
    auto directSecond = nodeOver(direct);
    // Seven rows at first: first, sharedUnderFirst, keep, second, sharedUnderSecond, directFirst,
    // directSecond.
    auto view = open(withChildren(plainNode(NodeKind::plain, "Root"), { first, second, directFirst, directSecond }));
    ListViewRecorder recorder;
    view->addListener(&recorder);
    view->selectNode(sharedUnderSecond.get());
    // The preparation has to be over before clear(), or its events would mix with those of the
    // deletions.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("trackSourcePrepared") == 1; }));
    recorder.clear();

    view->deleteTrackSource(shared);
    // One refresh covers both removed nodes, because the shared station goes from first and from
    // second in one step. Five of the seven rows are left, and the selection goes with its node.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("refresh") == 1; }));
    EXPECT_TRUE(sharedUnderFirst->isRemoved());
    EXPECT_TRUE(sharedUnderSecond->isRemoved());
    EXPECT_EQ(first->getChildren().size(), 1u);
    EXPECT_EQ(view->getSelectedNode(), nullptr);
    EXPECT_EQ(view->findIndexOfNode(sharedUnderFirst.get()), -1);
    EXPECT_EQ(view->getEntryCount(), 5u);

    view->deleteTrackSource(direct);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("refresh") == 2; }));
    // Among the direct children of the root only the first node over the source is removed. The
    // rest is first, keep, second, directSecond, which puts directSecond at index 3.
    EXPECT_TRUE(directFirst->isRemoved());
    EXPECT_FALSE(directSecond->isRemoved());
    EXPECT_EQ(view->findIndexOfNode(directSecond.get()), 3);

    // A source that is not listed still leads to a refresh, but the four rows stay as they are.
    view->deleteTrackSource(Radio::New());
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("refresh") == 3; }));
    EXPECT_EQ(view->getEntryCount(), 4u);
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, AStationThatStopsGetsOneMoreUpdateThenNone)
{
    createLoadedLibrary();
    auto alpha = Radio::New();
    auto beta = Radio::New();
    auto view = open(withChildren(plainNode(NodeKind::plain, "Root"), { nodeOver(alpha), nodeOver(beta) }));
    ListViewRecorder recorder;
    view->addListener(&recorder);
    pump();
    recorder.clear();

    auto stateWith = [](const ReferenceCountedObjectPtr<Radio>& station)
    {
        // The map key is a plain pointer; the value holds the counted reference to the same
        // station.
        IStreamManager::StreamManagerState state;
        state.activeTrackSources[station.get()] =
            IStreamManager::ActiveTrackSource(station, nullptr, true, true, false, false);
        return state;
    };
    auto rowsOf = [&](int row)
    {
        // Counts the updates of a single row, since recorder.count() would add up the rows of both
        // stations.
        size_t rows = 0;
        for (const auto& event : recorder.named("updateRow"))
            rows += event.row == row ? 1 : 0;
        return rows;
    };
    streamManager.postState(stateWith(alpha));
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(0) == 1; }));
    // The empty state does not name alpha. The second update of row 0 therefore depends on the
    // view remembering which station was active before.
    streamManager.postState(IStreamManager::StreamManagerState());
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(0) == 2; }));
    // This second empty state should cause no update, which cannot be waited for. The state with
    // beta is posted behind it as a marker: once row 1 is updated, the empty one has been dealt
    // with, and row 0 must still be at 2.
    streamManager.postState(IStreamManager::StreamManagerState());
    streamManager.postState(stateWith(beta));
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(1) == 1; }));
    EXPECT_EQ(rowsOf(0), 2u);
    EXPECT_EQ(recorder.count("updateRow"), 3u);
    view->removeListener(&recorder);
}

TEST_F(OVListViewTest, EveryActivationReachesTheListeners)
{
    // Kept outside the block because the store is closed before the IDs are needed.
    int64_t alphaID = 0;
    int64_t betaID = 0;
    {
        StoredSources stored(databasePath());
        alphaID = stored.station("Alpha")->getID();
        betaID = stored.station("Beta")->getID();
    }
    createLoadedLibrary();
    // The view shows the desktop menu, which does not list the two stations. The notice of an
    // activation does not depend on a row for the station.
    auto view = open(8);
    ListViewRecorder recorder;
    view->addListener(&recorder);
    library->setActive(alphaID, 1, false, true, false, false);
    // Waiting for the first activation before starting the second keeps the two notices apart and
    // in a known order.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("activated") == 1; }));
    library->setActive(betaID, 1, false, true, false, false);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("activated") == 2; }));
    const auto activations = recorder.named("activated");
    EXPECT_EQ(activations[0].source->getID(), alphaID);
    EXPECT_EQ(activations[1].source->getID(), betaID);
    view->removeListener(&recorder);
}

// ---- Closing

TEST_F(OVListViewTest, ClosingWhilePreparationsArePendingEndsCleanly)
{
    createLoadedLibrary();
    // Taken before the view exists. The view holds references to the library while it lives, so a
    // return to this number shows that it has gone.
    const int libraryReferences = library->getReferenceCount();
    // Declared outside the block because it stays registered and can still be called after the
    // local reference to the view has been dropped.
    ListViewRecorder recorder;
    {
        auto view = library->createIListView(gui, 8, false);
        view->addListener(&recorder);
        // Three selections follow each other without pumping, so their preparations are still open
        // when aboutToClose() is called. Two of them need the library, the settings entry does
        // not.
        view->selectNode(view->getChildIOVNodeByKind(NodeKind::browseFavorites));
        view->selectNode(view->getChildIOVNodeByKind(NodeKind::settings));
        view->selectNode(view->getChildIOVNodeByKind(NodeKind::browseLog));
        view->aboutToClose();
    }
    // The worker's outcome still reaches the listener that stayed, then the view goes on this thread.
    ASSERT_TRUE(pumpUntil([&] { return library->getReferenceCount() == libraryReferences; }));
    settleLibrary();
    // The "select" calls came directly from selectNode(), so the three are there however the
    // preparations ended.
    EXPECT_EQ(recorder.count("select"), 3u);
}

TEST_F(OVListViewTest, ADestroyedViewThatWasNeverClosedUnregisters)
{
    createLoadedLibrary();
    {
        // Created without the open() helper so that the last reference goes at the end of the
        // block, with no call to aboutToClose().
        auto view = library->createIListView(gui, 8, false);
        // Delivers queued messages while the view still exists, so that they do not take part in
        // what is checked afterwards.
        pump();
    }
    const auto calls = streamManager.calls.snapshot();
    // Exactly one call: the destructor has to unregister from the stream manager, and must not do
    // so twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "removeListener"), 1);
    // Triggers a library notice after the view has gone. There is no expectation to go with it; a
    // view still registered would be called here after its destruction.
    library->setActive(library->getAllTracksNode().get(), false, true, false, false);
    settleLibrary();
}

} // namespace
} // namespace oc::test
