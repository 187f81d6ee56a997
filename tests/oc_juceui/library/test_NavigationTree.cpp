/*
 * Tests how a navigation tree turns a list view into rows and what it does when a selected node
 * has been prepared. Selecting a node shows the row or page as busy and starts a preparation; its
 * answer then pushes a new page, refreshes the shown one, replaces the content of a browse page or
 * is dropped, depending on the tree and its place in the stack. Spies record the tree's notices
 * and a counter records started and finished requests. Many tests end by checking that the two are
 * balanced, since an open request would leave the loading bar up. Answers arrive through the
 * message loop, so the tests wait for a notice before judging the stack.
 */
#include "oc_NavigationFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"

#include <typeinfo>

namespace oc::test
{
namespace
{

class NavigationTreeTest : public NavigationFixture
{
protected:
    // A tree that counts the rebuilds its view asks for.
    class CountingTree : public NavigationTree
    {
    public:
        using NavigationTree::NavigationTree;
        // Counts first and then passes the call on, so the tree still rebuilds its rows as usual.
        void onOVListViewRefresh() override
        {
            ++refreshes;
            NavigationTree::onOVListViewRefresh();
        }
        int refreshes = 0;
    };

    // Clicks the row as the user does and waits until the stack shows another page.
    NavigationTree* drillInto(NavigationTree& tree, int32_t kind)
    {
        // A missing row is reported with EXPECT and a null result, because an ASSERT cannot be
        // used in a function that returns a value. Callers must check the result for null.
        NavigationListEntry* entry = rowOfKind(tree, kind);
        EXPECT_NE(entry, nullptr) << "no row of kind " << kind;
        if (entry == nullptr)
            return nullptr;
        entry->triggerClick();
        return focusedPageOtherThan(&tree);
    }

    // Returns null when the tree has no entry of that kind.
    NodePtr nodeOfKind(NavigationTree& tree, int32_t kind)
    {
        const int index = indexOfKind(tree, kind);
        return index >= 0 ? tree.getListView()->getEntry(index)->getIOVNode() : nullptr;
    }
};

class NavigationTreeRowsTest : public NavigationFixture, public ::testing::WithParamInterface<bool>
{
protected:
    NavigationTreeRowsTest() : NavigationFixture(GetParam()) {}
};

// Makes lookup nodes that differ only in name and subtext, so a difference in row height between
// two of them comes from the subtext.
ReferenceCountedObjectPtr<IOVNode> lookupNode(const std::string& name, const std::string& subtext)
{
    auto lookup = ServerLookup::New(name, "", "", false, false, "", 3, 0, true, false);
    lookup->setSubtext(subtext);
    return ReferenceCountedObjectPtr<IOVNode>(OVNode::New(lookup).get());
}

TEST_P(NavigationTreeRowsTest, OneRowPerEntryWithTheHeightOfItsKind)
{
    auto station = addStation("Loopback FM");
    addPersonalRadio("Evening Mix", { station });
    const NodePtr personalRadio = addedData.added.back();
    addPlaylist("Road Trip");
    const NodePtr playlist = addedData.added.back();

    NavigationTree& tree = openRoot(viewOver({
        NodePtr(OVNode::New(station).get()),
        personalRadio,
        playlist,
        lookupNode("With Subtext", "Stations near you"),
        lookupNode("Without Subtext", ""),
        plainNode(NodeKind::separator, ""),
        plainNode(NodeKind::groupHeader, "Radio Stations"),
        plainNode(NodeKind::yourPlaylists, "Playlists"),
    }));

    const int threeLines = theme->getThreeLinesNavigationEntryHeight();
    const int caption = theme->getCaptionNavigationEntryHeight();
    // Same order as the nodes above. The station and the personal radio get three lines, the
    // playlist 50, the lookup 50 with a subtext and 30 without, the separator 22, the header the
    // caption height and the plain list 30. Only the three-line and caption heights come from the
    // theme.
    const std::vector<int> expected { threeLines, threeLines, 50, 50, 30, 22, caption, 30 };
    juce::TreeViewItem* root = tree.getRootItem();
    ASSERT_NE(root, nullptr);
    // Must stop the test on a mismatch, since the loop below indexes the expected heights by row.
    ASSERT_EQ(root->getNumSubItems(), static_cast<int>(expected.size()));
    EXPECT_FALSE(tree.isRootItemVisible());
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        EXPECT_EQ(root->getSubItem(i)->getItemHeight(), expected[static_cast<size_t>(i)]) << "row " << i;
        // The unique name is the row's position, so it changes when rows are inserted above.
        EXPECT_EQ(root->getSubItem(i)->getUniqueName(), juce::String(i));
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, NavigationTreeRowsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

TEST_F(NavigationTreeTest, AViewWithoutEntriesGivesNoRootItemAndALaterRefreshBuildsTheRows)
{
    auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "Empty", "", "", ""));
    auto view = library->createIListView(*coreView, NodePtr(root.get()), false);
    NavigationTree& tree = openRoot(view);
    // No entries means no root item at all, so code that uses the root must allow for null.
    EXPECT_EQ(tree.getRootItem(), nullptr);

    root->addChild(OVNode::New(OVNodeData::New(NodeKind::yourPlaylists, "Playlists", "", "", "")));
    root->addChild(OVNode::New(OVNodeData::New(NodeKind::yourPersonalRadios, "Personal Radios", "", "", "")));
    // Passing the same node again makes the view read its children anew and tells the tree to
    // rebuild its rows.
    view->setNode(NodePtr(root.get()));

    ASSERT_NE(tree.getRootItem(), nullptr);
    EXPECT_EQ(tree.getRootItem()->getNumSubItems(), 2);
    NavigationListEntry* second = row(tree, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getEntry().getName(), "Personal Radios");
}

TEST_F(NavigationTreeTest, SettingTheSameViewAgainKeepsItAttachedToTheLibrary)
{
    auto station = addStation("Same View FM");
    auto view = viewOver({ NodePtr(OVNode::New(station).get()) });
    NavigationTree& tree = openRoot(view);
    tree.addListener(&spy);

    // The old and the new view are one object here. A swap that closed the old view after
    // attaching the new one would cut off the view just set.
    tree.setListView(view);
    EXPECT_TRUE(tree.isRegisteredWithListView());
    ASSERT_NE(tree.getRootItem(), nullptr);
    EXPECT_EQ(tree.getRootItem()->getNumSubItems(), 1);

    // A favourite change reaches the row only through a view that still listens to the library.
    library->toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
    EXPECT_TRUE(pumpUntil([&] { return spy.count("changed") > 0; }));
    EXPECT_TRUE(view->getEntry(0)->getIsFavorite());
}

TEST_F(NavigationTreeTest, SelectingYourPersonalRadiosPushesAPlainTreeTitledAfterThePreparedList)
{
    auto station = addStation("Member FM");
    addPersonalRadio("Evening Mix", { station });
    NavigationTree& root = openRoot(5);
    EXPECT_FALSE(window->header.isBackButtonShown());

    NavigationTree* page = drillInto(root, NodeKind::yourPersonalRadios);

    ASSERT_NE(page, nullptr);
    // Compares the exact type, because a BrowseTree is a NavigationTree too and would pass a
    // dynamic_cast.
    EXPECT_EQ(typeid(*page), typeid(NavigationTree));
    EXPECT_EQ(window->stack.getStackSize(), 2);
    EXPECT_EQ(page->getLibrary(), library);
    // The title must come from the node the new page shows, not from the text of the clicked row.
    const auto shown = page->getListView()->getIOVNode();
    EXPECT_EQ(NavigationHeader::getTitle(page), juce::String(shown->getData()->getName()));
    EXPECT_GE(indexOfName(*page, "Evening Mix"), 0);
    EXPECT_TRUE(window->header.isBackButtonShown());
    EXPECT_EQ(window->header.getTitleButton().getButtonText(), NavigationHeader::getTitle(page));
    // The row's request must have ended although its page is now covered by the new one.
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(NavigationTreeTest, SelectingTheRadioStationListPushesABrowsePage)
{
    addStation("Alpha FM");
    addStation("Beta FM");
    NavigationTree& root = openRoot(3);

    NavigationTree* page = drillInto(root, NodeKind::yourRadioStations);

    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<BrowseTree*>(page), nullptr);
    EXPECT_GE(indexOfName(*page, "Alpha FM"), 0);
    EXPECT_GE(indexOfName(*page, "Beta FM"), 0);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(NavigationTreeTest, SelectingAServerStationListPushesABrowsePageOfItsStations)
{
    FakeWebAPI api;
    WebAPI::Init("org.orvane.Orvane", "3.2", "en");
    // The canned answer holds one station with id 71, and its name is what the test later looks
    // for on the page.
    api.reply("/radios/get", R"({"s":true,"r":{"t":0,"ti":"Popular","entries":[{"t":1,"id":71,"tx":"Server FM"}]}})");
    NavigationTree& root = openRoot(3);
    // The row is found by its translated name, so the lookup follows the language in use.
    const int popular = indexOfName(root, Resources::Translate("Popular Radios"));
    ASSERT_GE(popular, 0);
    NavigationListEntry* entry = row(root, popular);
    ASSERT_NE(entry, nullptr);

    entry->triggerClick();
    NavigationTree* page = focusedPageOtherThan(&root);

    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<BrowseTree*>(page), nullptr);
    // The page may be up before its stations are, so the row is awaited separately.
    EXPECT_TRUE(pumpUntil([&] { return indexOfName(*page, "Server FM") >= 0; }));
    // One click may cause only one call to the server, even though both a selection and a new page
    // are involved.
    EXPECT_EQ(api.calls("/radios/get").size(), 1u);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(NavigationTreeTest, APreparationThatReturnsTheShownNodeRefreshesThePageInPlace)
{
    auto* tree = new CountingTree(*coreView);
    openRoot(library->createIListView(*coreView, 5, false), tree);
    tree->addListener(&spy);
    // Opening the tree may already have refreshed it, so only the difference counts.
    const int before = tree->refreshes;
    auto view = tree->getListView();

    // Selects the node the view already shows, so there is no deeper level to push.
    view->selectNode(view->getIOVNode());

    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished") == 1; }));
    EXPECT_EQ(tree->refreshes, before + 1);
    EXPECT_EQ(window->stack.getStackSize(), 1);
    // The same tree object must still be on top, not a new one with equal content.
    EXPECT_EQ(window->stack.getStackFocusContent(), tree);
}

TEST_F(NavigationTreeTest, ATreeThatIsNotTheFocusedPageOrNotInAStackNeverPushes)
{
    addPersonalRadio("Hidden Mix", {});
    NavigationTree& back = openRoot(5);
    back.addListener(&spy);
    auto* front = new juce::Component();
    window->stack.push(front, true, true, false);
    ASSERT_EQ(window->stack.getStackFocusIndex(), 1);

    // Selects through the view, as the row of a covered page cannot be clicked by a user.
    back.getListView()->selectNode(nodeOfKind(back, NodeKind::yourPersonalRadios));
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished") == 1; }));
    // The notice may come before a push would, so the loop runs a little longer before the stack
    // is checked.
    pumpBriefly();
    EXPECT_EQ(window->stack.getStackSize(), 2);
    EXPECT_EQ(window->stack.getStackFocusContent(), front);

    // Outside any stack the prepared list is dropped as well.
    juce::Component holder;
    // Declared after its holder, so the tree is destroyed first while its parent still exists.
    NavigationTree loose(*coreView);
    holder.addAndMakeVisible(loose);
    loose.setLibrary(library);
    loose.setListView(library->createIListView(*coreView, 5, false));
    // A second spy keeps these notices apart from those of the tree in the stack.
    loose.addListener(&otherSpy);
    loose.getListView()->selectNode(nodeOfKind(loose, NodeKind::yourPersonalRadios));
    EXPECT_TRUE(pumpUntil([&] { return otherSpy.count("finished") == 1; }));
    // The tree itself is the only child; a pushed page would have made it two.
    EXPECT_EQ(holder.getNumChildComponents(), 1);
    // Closed by hand, as no stack does it for a tree that stands alone.
    loose.aboutToClose();
}

TEST_F(NavigationTreeTest, APreparedTrackSourceAndAPrepareErrorBothEndTheRowsBusyState)
{
    addStation("Busy FM");
    NavigationTree& root = openRoot(3);
    NavigationTree* page = drillInto(root, NodeKind::yourRadioStations);
    ASSERT_NE(page, nullptr);
    page->addListener(&spy);
    NavigationListEntry* entry = row(*page, indexOfName(*page, "Busy FM"));
    ASSERT_NE(entry, nullptr);

    // Calls the handler directly instead of posting a click, so the wheel can be checked on the
    // very next line.
    entry->buttonClicked(entry);
    EXPECT_TRUE(entry->isShowingProgressWheel());
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished empty") == 1; }));
    EXPECT_FALSE(entry->isShowingProgressWheel());
    EXPECT_TRUE(requestsBalanced());

    // The list view reports an error the tree does not show; the row stops being busy all the same.
    entry->buttonClicked(entry);
    EXPECT_TRUE(entry->isShowingProgressWheel());
    // The error is handed in by hand while the real preparation of the same row is still on its
    // way.
    page->onOVListViewPrepareError(entry->getEntry().getIOVNode(), "Lookup failed");
    EXPECT_FALSE(entry->isShowingProgressWheel());
    // Only one click was made since the count was 1, yet it rises by two to 3: the injected error
    // is answered as well as the click's own preparation. The requests must balance all the same.
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished empty") == 3; }));
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(NavigationTreeTest, AfterAnInterruptedSelectionEveryStartedRequestIsFinishedAndTheLoadingBarHides)
{
    addStation("First FM");
    addStation("Second FM");
    NavigationTree& root = openRoot(3);
    NavigationTree* page = drillInto(root, NodeKind::yourRadioStations);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(requestsBalanced());
    page->addListener(&spy);
    NavigationListEntry* first = row(*page, indexOfName(*page, "First FM"));
    NavigationListEntry* second = row(*page, indexOfName(*page, "Second FM"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Two selections in a row: the first is interrupted unless its preparation was quicker.
    first->buttonClicked(first);
    // No pumping in between, so the second selection usually meets the first one still in
    // progress.
    second->buttonClicked(second);
    // The sum accepts both outcomes: one interrupted and one finished when the second click came
    // in time, or two finished when the first was quicker.
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished empty") + spy.count("interrupted") == 2; }));
    EXPECT_FALSE(first->isShowingProgressWheel());
    EXPECT_FALSE(second->isShowingProgressWheel());
    EXPECT_TRUE(requestsBalanced());

    // An interruption notice on its own ends the row's request.
    const size_t finishedBefore = spy.count("finished empty");
    first->buttonClicked(first);
    page->onOVListViewPrepareInterrupted(first->getEntry().getIOVNode());
    EXPECT_FALSE(first->isShowingProgressWheel());
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished empty") == finishedBefore + 1; }));
    EXPECT_TRUE(requestsBalanced());
    // Three clicks were made in this test, so a lower count would mean the balance held only
    // because requests were never opened.
    EXPECT_GE(requests.started, 3);
}

TEST_F(NavigationTreeTest, ARowRebuiltOrATreeClosedWhileBusyFinishesItsRequestOnce)
{
    addStation("Rebuilt FM");
    NavigationTree& root = openRoot(3);
    NavigationTree* page = drillInto(root, NodeKind::yourRadioStations);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(requestsBalanced());
    page->addListener(&spy);
    const int index = indexOfName(*page, "Rebuilt FM");
    NavigationListEntry* entry = row(*page, index);
    ASSERT_NE(entry, nullptr);

    entry->buttonClicked(entry);
    // Rebuilds the rows while one is busy. The old row component may be gone afterwards, so the
    // pointer must not be used again before it is fetched anew below.
    page->refreshEntries();
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished empty") == 1; }));
    EXPECT_TRUE(requestsBalanced());
    // The counter hears the navigation model's notices a worker's hop after the rows send them: it may still
    // be short of the first click's, so what follows counts from here upwards.
    const int afterRebuild = requests.started;

    entry = row(*page, index);
    ASSERT_NE(entry, nullptr);
    // Taken before the click, since the first click has already left its own notices in the spy.
    const size_t selectsBefore = spy.count("select");
    entry->buttonClicked(entry);
    // The row opens its request when the view's worker answers the click; the tree closes as soon as the
    // rows have heard that answer (under load the station's prepared answer can come in the same pass and
    // close the request first: either way the close must leave no request open and finish none twice).
    ASSERT_TRUE(pumpUntil([&] { return spy.count("select") > selectsBefore; }));
    page->aboutToClose();
    // Makes sure the second request has been counted as started. Without this wait the balance
    // could be judged on the first request alone and hold for nothing.
    EXPECT_TRUE(pumpUntil([&] { return requests.started > afterRebuild; }));
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(NavigationTreeTest, ABrowsePageShowsItsWheelOnlyWhileItsListIsEmptyAndOpensDeeperLevelsInPlace)
{
    addStation("Deep FM");
    // A node without children gives the page an empty list, the only state in which it shows its
    // wheel.
    auto empty = OVNode::New(OVNodeData::New(NodeKind::plain, "Empty", "", "", ""));
    auto* page = new BrowseTree(*coreView);
    openRoot(library->createIListView(*coreView, NodePtr(empty.get()), false), page);
    page->addListener(&spy);
    auto view = page->getListView();

    auto yourStations = plainNode(NodeKind::yourRadioStations, "Your Radio Stations");
    // The node is made for this call and is not among the page's entries, as a selection need not
    // come from a row.
    view->selectNode(yourStations);
    // Checked without pumping, so the wheel must appear within the selection and not only with the
    // answer.
    EXPECT_TRUE(page->isShowingProgressWheel());
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished") == 1; }));
    EXPECT_FALSE(page->isShowingProgressWheel());
    // The prepared list replaced the page's content and title; nothing was pushed.
    EXPECT_EQ(window->stack.getStackSize(), 1);
    EXPECT_GE(indexOfName(*page, "Deep FM"), 0);
    // The view now holds another node than at the start, and page title and header text both have
    // to follow it.
    EXPECT_EQ(NavigationHeader::getTitle(page), juce::String(view->getIOVNode()->getData()->getName()));
    EXPECT_EQ(window->header.getTitleButton().getButtonText(), NavigationHeader::getTitle(page));

    // With entries there is no wheel.
    view->selectNode(plainNode(NodeKind::yourPlaylists, "Playlists"));
    // The list was filled by the first selection, so the rows stay visible while the next one is
    // prepared.
    EXPECT_FALSE(page->isShowingProgressWheel());
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished") == 2; }));
}

TEST_F(NavigationTreeTest, ABrowsePageThatIsNotVisibleIgnoresPreparedLists)
{
    addStation("Ignored FM");
    auto* page = new BrowseTree(*coreView);
    openRoot(library->createIListView(*coreView, 5, false), page);
    page->addListener(&spy);
    // Covers the page, so the answer finds it out of sight.
    window->stack.push(new juce::Component(), true, true, false);
    auto view = page->getListView();
    const auto shownBefore = view->getIOVNode();

    view->selectNode(plainNode(NodeKind::yourRadioStations, "Your Radio Stations"));

    // The preparation still runs to its end and is reported; only its result is not shown.
    EXPECT_TRUE(pumpUntil([&] { return spy.count("finished") == 1; }));
    EXPECT_EQ(view->getIOVNode(), shownBefore);
    // The title is left alone too, so header and content stay in step when the page is uncovered.
    EXPECT_EQ(NavigationHeader::getTitle(page), "Library");
}

TEST_F(NavigationTreeTest, AThemeSwitchRebuildsTheRowsInTheNewThemeAndKeepsTheScrollPosition)
{
    // Thirty rows make the list taller than the window, so it can be scrolled. Counting from 100
    // keeps the names equally long, \"Station 100\" to \"Station 129\", so sorting them as text
    // gives the order of their numbers.
    for (int i = 0; i < 30; ++i)
        addStation("Station " + std::to_string(100 + i));
    NavigationTree& root = openRoot(3);
    NavigationTree* page = drillInto(root, NodeKind::yourRadioStations);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(row(*page, 0), nullptr);
    page->getViewport()->setViewPosition(0, 200);
    const juce::Point<int> position = page->getViewport()->getViewPosition();
    // A viewport limits the position to its content, so a list too short to scroll would fail here
    // and not blur the check after the switch.
    ASSERT_EQ(position.y, 200);

    OVLookAndFeelLight light;
    juce::LookAndFeel::setDefaultLookAndFeel(&light);
    // Changing the default look and feel does not by itself tell existing components, so the page
    // is notified by hand.
    page->sendLookAndFeelChange();

    EXPECT_EQ(page->getViewport()->getViewPosition(), position);
    ASSERT_NE(page->getRootItem(), nullptr);
    // The height is compared with the new theme's value, which shows that the items were rebuilt
    // and not just repainted.
    EXPECT_EQ(page->getRootItem()->getSubItem(0)->getItemHeight(), light.getThreeLinesNavigationEntryHeight());
    NavigationListEntry* shown = row(*page, 5);
    ASSERT_NE(shown, nullptr);
    // The name label is the row's first child; its colour shows that the row component was made
    // anew or updated as well.
    EXPECT_EQ(dynamic_cast<juce::Label*>(shown->getChildComponent(0))->findColour(juce::Label::textColourId),
              light.getPrimaryTextColor());
    // The light theme is a local object. The components using it must be gone, and the default
    // must point elsewhere, before it leaves scope.
    closeWindow();
    juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
}

} // namespace
} // namespace oc::test
