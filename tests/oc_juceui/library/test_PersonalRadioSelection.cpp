/*
 * Tests the picker that puts a station into a personal radio, from the first page to the stored
 * membership. Each opening asks the library for a selection node, waits for the answer through a
 * listener, and gives that node to the panel as the root of its stack. Clicks then go to rows
 * found by name, and lead either straight to an existing radio or to the panel that creates one.
 * Results are read both from the stack, header and call-out and from the library, which catches up
 * only while messages are pumped.
 */
#include "oc_PickerFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/library/oc_CreatePersonalRadioPanel.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionListEntry.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionPanel.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionTree.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// The library's answers to one requester.
class PreparedNodes : public ILibrary::Listener
{
public:
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                               ReferenceCountedObjectPtr<IOVNode> prepared) override
    {
        // The request carries this object's address as its context, so an answer to another
        // requester is dropped. Without the check, such an answer could end the wait in
        // selection() with the wrong node.
        if (context == this)
            nodes.push_back(prepared);
    }
    std::vector<ReferenceCountedObjectPtr<IOVNode>> nodes;
};

class PersonalRadioSelectionTest : public PickerFixture
{
protected:
    explicit PersonalRadioSelectionTest(bool light = false) : PickerFixture(light)
    {
        library->addListener(&prepared, *coreView);
    }
    // The order matters: call-outs are closed while the fixture's objects still exist, and the
    // listener is taken off before the member it points to is destroyed. The base destructor runs
    // only after this.
    ~PersonalRadioSelectionTest() override
    {
        closeCallOuts();
        library->removeListener(&prepared);
    }

    // The personal-radio selection of the station, as the library prepares it for the picker's callers.
    NodePtr selection()
    {
        // Counting first makes the wait end on a new answer even when earlier ones are kept. If
        // the wait runs out, the failure is recorded and the result is the last earlier node, or
        // null if there was none.
        const size_t before = prepared.nodes.size();
        library->getPersonalRadioSelection(&prepared, NodePtr(library->getPersonalRadioSelectionNode().get()), true);
        EXPECT_TRUE(pumpUntil([&] { return prepared.nodes.size() > before; }));
        return prepared.nodes.empty() ? nullptr : prepared.nodes.back();
    }

    PersonalRadioSelectionPanel* open(const ReferenceCountedObjectPtr<Radio>& station)
    {
        // The node is prepared before the panel is launched, so the page starts from what the
        // library held at this moment. Tests that expect a personal radio in the first list make
        // it before calling this.
        const NodePtr node = selection();
        auto* panel = launch(std::make_unique<PersonalRadioSelectionPanel>(*coreView, station), 320, 320);
        panel->selectRoot(*coreView, library, node);
        return panel;
    }

    static PersonalRadioSelectionTree* page(PersonalRadioSelectionPanel& panel)
    {
        // Index 0 is the bottom of the stack, so this still finds the first page while the create
        // panel lies on top of it. Content of another type gives null.
        return dynamic_cast<PersonalRadioSelectionTree*>(panel.getStack().getContentComponentAtIndex(0));
    }

    std::vector<std::string> names(PersonalRadioSelectionTree& tree)
    {
        std::vector<std::string> shown;
        // Reads the entries of the view and not the row components, so names scrolled out of sight
        // count as well.
        auto view = tree.getListView();
        for (size_t i = 0; i < view->getEntryCount(); ++i)
            shown.push_back(view->getEntry(i)->getName());
        return shown;
    }

    void click(PersonalRadioSelectionTree& tree, const std::string& name)
    {
        auto* entry = row<PersonalRadioSelectionListEntry>(tree, indexOfName(tree, name));
        // A failed ASSERT leaves only this helper and not the calling test, which then goes on
        // without the click.
        ASSERT_NE(entry, nullptr) << name;
        entry->triggerClick();
    }

    PreparedNodes prepared;
};

TEST_F(PersonalRadioSelectionTest, WithNoPersonalRadioYetOnlyNewPersonalRadioShowsUnderThePickersTitle)
{
    const auto jazz = addStation("Loopback Jazz");
    auto* panel = open(jazz);
    EXPECT_EQ(panel->getHeader().getComponentID(), "PersonalRadioSelectionPanel_Header");
    EXPECT_EQ(panel->getStack().getComponentID(), "PersonalRadioSelectionPanel_Stack");
    EXPECT_EQ(panel->getHeader().getBounds(), juce::Rectangle<int>(0, 0, 320, 45));
    // The header takes 45 of the 320 pixels, a gap of 15 follows, and the stack fills the rest: 60
    // + 260 = 320.
    EXPECT_EQ(panel->getStack().getBounds(), juce::Rectangle<int>(0, 60, 320, 260));
    ASSERT_EQ(panel->getStack().getStackSize(), 1);
    PersonalRadioSelectionTree* tree = page(*panel);
    ASSERT_NE(tree, nullptr);
    // The page's own node and its single entry have different kinds: the page is
    // addToPersonalRadio, the entry newPersonalRadio.
    EXPECT_EQ(tree->getListView()->getIOVNode()->getData()->getKind(), NodeKind::addToPersonalRadio);
    EXPECT_EQ(names(*tree), std::vector<std::string> { Resources::Translate("New Personal Radio...") });
    EXPECT_EQ(indexOfKind(*tree, NodeKind::newPersonalRadio), 0);
    const juce::String title = Resources::JuceTranslate("Add to Personal Radio");
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(tree), title);
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), title);
    EXPECT_FALSE(panel->getHeader().getDoneButton().isVisible());

    auto* entry = rowOfKind<PersonalRadioSelectionListEntry>(*tree, NodeKind::newPersonalRadio);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->getShowPlayButton());
    EXPECT_FALSE(entry->getShowFavoriteButton());
    EXPECT_EQ(entry->getNameLabel().findColour(juce::Label::textColourId), theme->getDialogPrimaryTextColour());
    EXPECT_EQ(entry->getDescription1().findColour(juce::Label::textColourId), theme->getDialogPrimaryTextColour());
    EXPECT_EQ(entry->getDescription2().findColour(juce::Label::textColourId), theme->getDialogSecondaryTextColour());
}

TEST_F(PersonalRadioSelectionTest, ChoosingAPersonalRadioAddsTheStationOnceAndClosesTheCallOut)
{
    const auto jazz = addStation("Loopback Jazz");
    const auto road = makePersonalRadio("Road", { jazz });
    const auto evening = makePersonalRadio("Evening", {});
    ASSERT_EQ(membershipRows(*road, *jazz), 1);

    // Already a member: the call-out closes and nothing changes.
    auto* panel = open(jazz);
    // The entry for a new one stays on top and the others follow by name: Evening stands before
    // Road although Road was made first.
    EXPECT_EQ(names(*page(*panel)),
              (std::vector<std::string> { Resources::Translate("New Personal Radio..."), "Evening", "Road" }));
    click(*page(*panel), "Road");
    ASSERT_TRUE(callOutClosed());
    // A wrong second membership would arrive through the message loop, so it gets time to show up
    // before the counts are read.
    pumpBriefly();
    EXPECT_EQ(membershipRows(*road, *jazz), 1);
    EXPECT_EQ(road->getFeedCount(), 1);

    // A new panel is needed for the second choice, since the first one belonged to the call-out
    // that has just closed.
    panel = open(jazz);
    click(*page(*panel), "Evening");
    ASSERT_TRUE(callOutClosed());
    EXPECT_TRUE(pumpUntil([&] { return membershipRows(*evening, *jazz) == 1; }));
    EXPECT_TRUE(evening->containsFeed(jazz));
}

TEST_F(PersonalRadioSelectionTest, NewPersonalRadioSlidesInTheCreatePanelWhichMakesOneHoldingTheStation)
{
    const auto jazz = addStation("Loopback Jazz");
    makePersonalRadio("Evening", {});
    auto* panel = open(jazz);
    PersonalRadioSelectionTree* tree = page(*panel);
    ASSERT_NE(tree, nullptr);
    click(*tree, Resources::Translate("New Personal Radio..."));
    ASSERT_TRUE(stackShows(panel->getStack(), 2));
    auto* create = dynamic_cast<CreatePersonalRadioPanel*>(panel->getStack().getStackFocusContent());
    ASSERT_NE(create, nullptr);
    // Both pages give the same title, so the header reads the same after the slide; the Back
    // button is what tells them apart.
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(create), TrackActionHeader::getStackContentTitle(tree));
    EXPECT_TRUE(panel->getHeader().getBackButton().isVisible());
    EXPECT_FALSE(panel->getHeader().getDoneButton().isVisible());

    // Must exist before the button is clicked, so that it is already in place when the alert comes
    // up.
    PickerAlertAnswerer answerer;
    create->getEditor().setText("Road");
    // Taken after the station and Evening were added, so the next addition reported is the
    // personal radio made by the click below.
    const size_t before = addedData.added.size();
    create->getButton().triggerClick();
    // From here on the panel, tree and create pointers must not be used, because their call-out is
    // gone.
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return !answerer.messages.empty(); }));
    // The alert's description is its title followed by its message.
    EXPECT_TRUE(answerer.messages[0].endsWith(Resources::JuceTranslate("Added '{station}' to '{stationlist}'")
                                                  .replace("{station}", "Loopback Jazz")
                                                  .replace("{stationlist}", "Road")))
        << answerer.messages[0];
    EXPECT_EQ(answerer.titles[0], Resources::JuceTranslate("Add station to personal radio"));
    ASSERT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
    const auto made = addedData.added.back()->getData();
    // The cast checks that the newest addition is a personal radio and not a station.
    auto* road = dynamic_cast<OVPersonalRadio*>(made.get());
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->getName(), "Road");
    EXPECT_TRUE(pumpUntil([&] { return membershipRows(*road, *jazz) == 1; }));
    EXPECT_TRUE(road->containsFeed(jazz));
}

TEST_F(PersonalRadioSelectionTest, BackLeavesTheCreatePanelAndTheSameLibraryKeepsThePage)
{
    const auto jazz = addStation("Loopback Jazz");
    auto* panel = open(jazz);
    PersonalRadioSelectionTree* tree = page(*panel);
    ASSERT_NE(tree, nullptr);
    // The library is the same but the node is newly prepared. The unchanged stack size and page
    // pointer show that the page is kept, neither stacked a second time nor rebuilt.
    panel->selectRoot(*coreView, library, selection());
    EXPECT_EQ(panel->getStack().getStackSize(), 1);
    EXPECT_EQ(page(*panel), tree);

    click(*tree, Resources::Translate("New Personal Radio..."));
    ASSERT_TRUE(stackShows(panel->getStack(), 2));
    panel->getHeader().getBackButton().triggerClick();
    ASSERT_TRUE(stackShows(panel->getStack(), 1));
    EXPECT_EQ(page(*panel), tree);
    EXPECT_FALSE(panel->getHeader().getBackButton().isVisible());
    EXPECT_FALSE(panel->getHeader().getDoneButton().isVisible());
    // Back goes one page down and leaves the call-out itself open.
    EXPECT_EQ(countCallOuts(), 1);
}

TEST_F(PersonalRadioSelectionTest, APreparedSelectionRefreshesThePageInPlace)
{
    const auto jazz = addStation("Loopback Jazz");
    auto* panel = open(jazz);
    PersonalRadioSelectionTree* tree = page(*panel);
    ASSERT_NE(tree, nullptr);
    // Only the entry for a new personal radio is listed so far, so finding "Later" further down
    // must be the work of the refresh.
    ASSERT_EQ(tree->getListView()->getEntryCount(), 1u);
    makePersonalRadio("Later", {});

    // Preparing the page's own kind-65 node again lists what the library holds now.
    tree->getListView()->selectNode(tree->getListView()->getIOVNode());
    // The answer comes through the message loop, hence the wait. An index below zero means that
    // the name is not listed yet.
    ASSERT_TRUE(pumpUntil([&] { return indexOfName(*tree, "Later") >= 0; }));
    EXPECT_EQ(panel->getStack().getStackSize(), 1);
    EXPECT_EQ(page(*panel), tree);
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), Resources::JuceTranslate("Add to Personal Radio"));
}

TEST_F(PersonalRadioSelectionTest, ANullLibraryLeavesTheHeaderAndNoPage)
{
    const auto jazz = addStation("Loopback Jazz");
    auto* panel = launch(std::make_unique<PersonalRadioSelectionPanel>(*coreView, jazz), 320, 320);
    // The node is a real one from the fixture's library, so the missing library argument alone
    // keeps the stack empty.
    panel->selectRoot(*coreView, nullptr, selection());
    pumpBriefly();
    EXPECT_EQ(panel->getStack().getStackSize(), 0);
    EXPECT_TRUE(panel->getHeader().isVisible());
    EXPECT_FALSE(panel->getHeader().getDoneButton().isVisible());
}

class PersonalRadioSelectionPicturesTest : public PersonalRadioSelectionTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Passes the parameter on as the theme: true is light, false is dark, matching the file names
    // and the test suffixes below.
    PersonalRadioSelectionPicturesTest() : PersonalRadioSelectionTest(GetParam()) {}
};

TEST_P(PersonalRadioSelectionPicturesTest, ThePersonalRadioPickerAndItsCreatePanelArePictured)
{
    const auto jazz = addStation("Loopback Jazz");
    makePersonalRadio("Evening Mix", {});
    makePersonalRadio("Road Trip", {});
    auto* panel = open(jazz);
    const juce::String themeName = GetParam() ? "light" : "dark";
    const juce::Image list = snapshotCallOut();
    ASSERT_TRUE(list.isValid());
    save(list, "picker-personal-radios-" + themeName + ".png");

    click(*page(*panel), Resources::Translate("New Personal Radio..."));
    ASSERT_TRUE(stackShows(panel->getStack(), 2));
    // The depth of the stack can be right while the panel is still sliding, and a snapshot taken
    // then would catch it halfway. The result is not checked, so after five seconds the picture is
    // taken anyway.
    pumpUntil([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, std::chrono::seconds(5));
    const juce::Image create = snapshotCallOut();
    ASSERT_TRUE(create.isValid());
    save(create, "picker-personal-radios-new-" + themeName + ".png");
}

INSTANTIATE_TEST_SUITE_P(Themes, PersonalRadioSelectionPicturesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test
