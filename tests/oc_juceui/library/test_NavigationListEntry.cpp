/*
 * Tests a single row of the navigation list: its play and favorite buttons, clicks and double
 * clicks, the inline search editor, the busy wheel, label layout and group headers. A test builds
 * nodes, opens a tree over them, fetches the row component by index and acts on it, then reads the
 * outcome from the transport, the library item or the recorders for notices and commands. Much of
 * that outcome arrives later through the message loop, so positive checks wait with pumpUntil, and
 * checks that nothing happened first pump briefly.
 */
#include "oc_NavigationFixture.h"

#include "oc_PlayableTree.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include "../general/oc_UiTestImages.h"

namespace oc::test
{
namespace
{

// Searches direct children only and stops at the first one with the name. The result is null when
// no child has the name, and also when that child is not of the requested type.
template <typename Part = juce::Component> Part* childNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return dynamic_cast<Part*>(child);
    return nullptr;
}

// The name label comes first, then the two description labels.
juce::Label& label(juce::Component& row, int index)
{
    // The index must be 0, 1 or 2 and the child there a label, as the cast is dereferenced without
    // a check. The order of the children in the row is therefore part of what these tests rely on.
    return *dynamic_cast<juce::Label*>(row.getChildComponent(index));
}

// Builds the event by hand: both positions are the component's centre, both times are now, the
// click count is 2 and nothing was dragged. The tests pass it straight to mouseDoubleClick, so no
// real mouse input is involved.
juce::MouseEvent doubleClickOn(juce::Component& component)
{
    const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, centre, now, 2, false);
}

class NavigationListEntryTest : public NavigationFixture
{
protected:
    NavigationListEntryTest() { transport().addTransportListener(&transportSources, *coreView); }

    // Shows the station as the only entry of a PlayableTree and returns its row. The row can be
    // null, so callers assert it before use.
    PlayableRow* playableRowOf(const ReferenceCountedObjectPtr<Radio>& station)
    {
        auto* tree = new PlayableTree(*coreView);
        openRoot(viewOver({ NodePtr(OVNode::New(station).get()) }), tree);
        tree->addListener(&spy);
        return row<PlayableRow>(*tree, 0);
    }
};

// The parameter chooses the theme: true is light and false is dark, as the names at the end of
// this file show.
class GroupHeaderRowTest : public NavigationFixture, public ::testing::WithParamInterface<bool>
{
protected:
    GroupHeaderRowTest() : NavigationFixture(GetParam()) {}
};

TEST_F(NavigationListEntryTest, ThePlayButtonPlaysTheStationThenShowsStopAndRestartsItOnlyAfterTheTransportStopped)
{
    auto station = addStation("Play FM");
    PlayableRow* entry = playableRowOf(station);
    ASSERT_NE(entry, nullptr);
    auto* play = childNamed<juce::DrawableButton>(*entry, "Play Button");
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isVisible());
    EXPECT_EQ(play->getTooltip(), "Play");

    play->triggerClick();
    // The source, the tooltip and the running state are awaited one by one, as they need not
    // change in the same pass of the loop.
    EXPECT_TRUE(pumpUntil([&] { return transport().getCurrentTrackSource().get() == station.get(); }));
    EXPECT_TRUE(pumpUntil([&] { return play->getTooltip() == "Stop"; }));
    ASSERT_TRUE(pumpUntil([&] { return !transport().getIsStopped(); }));
    // Counted only once playback runs, so that changes from the start itself are not mistaken for
    // an effect of the second click.
    const size_t changes = transportSources.changes.size();

    // While it plays, a click changes nothing.
    play->triggerClick();
    pumpBriefly();
    EXPECT_EQ(transportSources.changes.size(), changes);
    // The button reads Stop by now, but the click must not stop the transport either.
    EXPECT_FALSE(transport().getIsStopped());

    transport().stop();
    ASSERT_TRUE(pumpUntil([&] { return transport().getIsStopped(); }));
    play->triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return !transport().getIsStopped(); }));
    EXPECT_EQ(transport().getCurrentTrackSource().get(), station.get());
}

TEST_F(NavigationListEntryTest, ADoubleClickPlaysATrackSourceRowAndDoesNothingOnAnyOtherRow)
{
    auto station = addStation("Double FM");
    NavigationTree& tree = openRoot(
        viewOver({ plainNode(NodeKind::yourPersonalRadios, "Personal Radios"), NodePtr(OVNode::New(station).get()) }));
    tree.addListener(&spy);
    NavigationListEntry* list = row(tree, 0);
    NavigationListEntry* stationRow = row(tree, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(stationRow, nullptr);

    // Lets notices from opening the tree arrive before the count is taken.
    pumpBriefly();
    const size_t changes = transportSources.changes.size();
    list->mouseDoubleClick(doubleClickOn(*list));
    pumpBriefly();
    // Three things are ruled out for the list row: a current source, a transport change and a
    // selection of the row.
    EXPECT_EQ(transport().getCurrentTrackSource(), nullptr);
    EXPECT_EQ(transportSources.changes.size(), changes);
    EXPECT_EQ(spy.count("select"), 0u);

    stationRow->mouseDoubleClick(doubleClickOn(*stationRow));
    EXPECT_TRUE(pumpUntil([&] { return transport().getCurrentTrackSource().get() == station.get(); }));
}

TEST_F(NavigationListEntryTest, TheNewItemRowsRunTheirCommandAndSelectNothing)
{
    NavigationTree& tree = openRoot(viewOver({ plainNode(NodeKind::newRadioStation, "New Radio Station..."),
                                               plainNode(NodeKind::newPersonalRadio, "New Personal Radio..."),
                                               plainNode(NodeKind::newPlaylist, "New Playlist...") }));
    tree.addListener(&spy);
    // Listed in row order, which is not numeric order: row 0 runs 0x203030, row 1 0x203000 and row
    // 2 0x203010.
    const std::vector<int> expected { 0x203030, 0x203000, 0x203010 };

    for (int i = 0; i < 3; ++i)
    {
        NavigationListEntry* entry = row(tree, i);
        ASSERT_NE(entry, nullptr);
        entry->triggerClick();
        // Waits for i + 1 commands before the next click, so the recorded order is the order of
        // the rows.
        EXPECT_TRUE(pumpUntil([&] { return commandTarget.performed.size() == static_cast<size_t>(i + 1); }));
        EXPECT_FALSE(entry->isShowingProgressWheel());
    }
    EXPECT_EQ(commandTarget.performed, expected);
    EXPECT_EQ(tree.getListView()->getSelectedNode(), nullptr);
    EXPECT_EQ(spy.count("select"), 0u);
    // These rows only run a command, so no loading request may be opened for them.
    EXPECT_EQ(requests.started, 0);
}

TEST_F(NavigationListEntryTest, TheFavoriteButtonFlipsTheStationsFlagInTheLibraryAndTheRowFollows)
{
    auto station = addStation("Star FM");
    PlayableRow* entry = playableRowOf(station);
    ASSERT_NE(entry, nullptr);
    auto* favorite = childNamed<juce::DrawableButton>(*entry, "Favorite Button");
    ASSERT_NE(favorite, nullptr);
    EXPECT_EQ(favorite->getTooltip(), "No Favorite");

    favorite->triggerClick();
    // Both halves must hold at once: the flag in the station and the tooltip of the row that
    // follows it.
    EXPECT_TRUE(pumpUntil([&] { return station->getFavorite() && favorite->getTooltip() == "Favorite"; }));

    favorite->triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return !station->getFavorite() && favorite->getTooltip() == "No Favorite"; }));
    // Two clicks give exactly two change notices; adding the station beforehand is not counted as
    // a change.
    EXPECT_EQ(addedData.changes, 2);
}

TEST_F(NavigationListEntryTest, TheFirstClickOnTheSearchRowOpensItsEditorAndACommittedTextRunsTheSearch)
{
    NavigationTree& tree = openRoot(3);
    tree.addListener(&spy);
    // Stays -1 until a lookup of kind 5 is found. That ends the loop at the first match and lets
    // the assertion below catch a tree without one.
    int index = -1;
    for (size_t i = 0; i < tree.getListView()->getEntryCount() && index < 0; ++i)
    {
        const auto data = tree.getListView()->getEntry(i)->getIOVNode()->getData();
        const auto* candidate = dynamic_cast<const ServerLookup*>(data.get());
        if (candidate != nullptr && candidate->getLookupKind() == 5)
            index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0);
    NavigationListEntry* entry = row(tree, index);
    ASSERT_NE(entry, nullptr);
    // Keeps the node itself, so the selection can be compared with it after the search has
    // started.
    const auto node = entry->getEntry().getIOVNode();
    auto* lookup = dynamic_cast<ServerLookup*>(node->getData().get());
    ASSERT_NE(lookup, nullptr);
    juce::Label& name = label(*entry, 0);

    entry->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return name.isBeingEdited(); }));
    // Opening the editor must not count as selecting the row; that happens only when the text is
    // committed.
    EXPECT_EQ(spy.count("select"), 0u);

    name.getCurrentTextEditor()->setText("jazz", true);
    // False means the typed text is kept, not discarded. The checks below follow without pumping,
    // so the search has to start within this call.
    name.hideEditor(false);

    EXPECT_EQ(lookup->getFilterText(), "jazz");
    EXPECT_EQ(tree.getListView()->getSelectedNode(), node);
    EXPECT_EQ(spy.count("select"), 1u);
    EXPECT_TRUE(entry->isShowingProgressWheel());
}

TEST_F(NavigationListEntryTest, AnEmptySecondDescriptionHidesItsLabelAndTheOtherLinesAreCentred)
{
    addPlaylist("Road Trip");
    // The node of the item added last is at the back of the recorder's list.
    NavigationTree& tree = openRoot(viewOver({ addedData.added.back() }));
    NavigationListEntry* entry = row(tree, 0);
    ASSERT_NE(entry, nullptr);

    juce::Label& name = label(*entry, 0);
    juce::Label& first = label(*entry, 1);
    juce::Label& second = label(*entry, 2);
    EXPECT_EQ(name.getText(), "Road Trip");
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(first.getText(), "Playlist");
    EXPECT_FALSE(second.isVisible());
    // The two visible lines are centred as one block. If they were 20 and 16 high, the block would
    // be 36, the name would start at (50 - 36) / 2 = 7 and the first description at 27.
    const int block = name.getHeight() + first.getHeight();
    EXPECT_EQ(entry->getHeight(), 50);
    EXPECT_EQ(name.getY(), (entry->getHeight() - block) / 2);
    EXPECT_EQ(first.getY(), name.getBottom());
    // The type icon opens the first line, and the label follows it.
    auto* type = childNamed(*entry, "Type Icon");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isVisible());
    EXPECT_EQ(type->getY(), first.getY() + 3);
    EXPECT_EQ(first.getX(), type->getRight() + 4);
}

TEST_F(NavigationListEntryTest, APersonalRadiosTypeIconOpensTheSecondLine)
{
    addPersonalRadio("Evening Mix", {});
    NavigationTree& tree = openRoot(viewOver({ addedData.added.back() }));
    NavigationListEntry* entry = row(tree, 0);
    ASSERT_NE(entry, nullptr);

    juce::Label& second = label(*entry, 2);
    auto* type = childNamed(*entry, "Type Icon");
    ASSERT_TRUE(second.isVisible());
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isVisible());
    EXPECT_EQ(type->getY(), second.getY() + 3);
    EXPECT_EQ(type->getHeight(), second.getHeight() - 6);
    EXPECT_EQ(second.getX(), type->getRight() + 4);
    // The icon takes its room from the left end of the label only; the right edge stays in line
    // with the name.
    EXPECT_EQ(second.getRight(), label(*entry, 0).getRight());
}

TEST_F(NavigationListEntryTest, TheBusyWheelStandsInForThePlayAndDisclosureButtons)
{
    auto* tree = new PlayableTree(*coreView);
    openRoot(viewOver({ plainNode(NodeKind::yourPersonalRadios, "Personal Radios") }), tree);
    PlayableRow* entry = row<PlayableRow>(*tree, 0);
    ASSERT_NE(entry, nullptr);
    auto* play = childNamed(*entry, "Play Button");
    auto* disclosure = childNamed(*entry, "Disclosure Button");
    EXPECT_TRUE(play->isVisible());
    EXPECT_TRUE(disclosure->isVisible());

    // The wheel is switched directly on the row, so neither a selection nor a request takes part
    // in this test.
    entry->showProgressWheel(true);
    EXPECT_TRUE(entry->isShowingProgressWheel());
    EXPECT_FALSE(play->isVisible());
    EXPECT_FALSE(disclosure->isVisible());

    entry->showProgressWheel(false);
    EXPECT_FALSE(entry->isShowingProgressWheel());
    EXPECT_TRUE(play->isVisible());
    EXPECT_TRUE(disclosure->isVisible());
}

TEST_F(NavigationListEntryTest, ADisabledEntryIgnoresClicks)
{
    auto data = OVNodeData::New(NodeKind::yourPersonalRadios, "Personal Radios", "", "", "");
    // Set before the tree is opened, so the row is built from data that is already disabled.
    data->setIsDisabled(true);
    NavigationTree& tree = openRoot(viewOver({ NodePtr(OVNode::New(data).get()) }));
    tree.addListener(&spy);
    NavigationListEntry* entry = row(tree, 0);
    ASSERT_NE(entry, nullptr);

    entry->triggerClick();
    // The click is only posted, so without this the checks below would hold even for a row that
    // reacts.
    pumpBriefly();
    EXPECT_EQ(spy.count("select"), 0u);
    EXPECT_EQ(tree.getListView()->getSelectedNode(), nullptr);
}

TEST_P(GroupHeaderRowTest, AGroupHeaderPaintsNoBackgroundIgnoresClicksAndFollowsTheThemesCapitals)
{
    NavigationTree& tree = openRoot(0);
    tree.addListener(&spy);
    const int index = indexOfKind(tree, NodeKind::groupHeader);
    ASSERT_GE(index, 0);
    NavigationListEntry* header = row(tree, index);
    ASSERT_NE(header, nullptr);
    const juce::String name(header->getEntry().getName());

    // Both outcomes are covered because the expected text asks the theme whether it wants
    // capitals.
    EXPECT_EQ(label(*header, 0).getText(), theme->getCapitalizeSecondaryHeaders() ? name.toUpperCase() : name);
    EXPECT_EQ(label(*header, 0).getFont().getHeight(), theme->getSecondaryHeaderFont().getHeight());

    juce::Image image = blankImage(header->getWidth(), header->getHeight());
    {
        // The block ends the Graphics object before the pixels are counted.
        juce::Graphics g(image);
        // Painted as hovered and pressed at once, the case in which another row would be most
        // likely to draw something.
        header->paintButton(g, true, true);
    }
    EXPECT_EQ(countVisiblePixels(image), 0);

    // Any other row draws its background when the mouse is over it.
    NavigationListEntry* plain = row(tree, indexOfKind(tree, NodeKind::allFavorites));
    ASSERT_NE(plain, nullptr);
    juce::Image other = blankImage(plain->getWidth(), plain->getHeight());
    {
        juce::Graphics g(other);
        plain->paintButton(g, true, false);
    }
    EXPECT_GT(countVisiblePixels(other), 0);

    header->triggerClick();
    pumpBriefly();
    EXPECT_EQ(spy.count("select"), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, GroupHeaderRowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test
