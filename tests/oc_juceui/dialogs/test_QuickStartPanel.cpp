/*
 * Drives the quick start dialog against a scripted web API that answers the lookup with two
 * personal radios. The constructor registers that reply first, because opening the panel with a
 * library loaded sends the request. The list is filled asynchronously, so tests open the panel,
 * wait in rowsShown and only then touch rows. The recorded API calls show when a lookup was made,
 * and the transport listener shows which station was started.
 */
#include "oc_DialogFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/dialogs/oc_QuickStartPanel.h"
#include "oc_juceui/dialogs/oc_QuickStartTree.h"
#include "oc_juceui/library/oc_NavigationListEntry.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

constexpr const char* quickStartLookupPath = "/radios/get";

class QuickStartPanelTest : public DialogFixture
{
protected:
    QuickStartPanelTest()
    {
        // Each radio nests one feed under "feeds", yet the tests wait for 2 rows: only the outer
        // entries, 801 and 803, count as top-level rows.
        api.route(quickStartLookupPath,
                  [](const WebAPICall&)
                  {
                      return WebAPIReply { 200, "application/json",
                                           R"({"s":true,"r":{"t":0,"ti":"Recommended","entries":[)"
                                           R"({"t":4,"id":801,"tx":"Evening Jazz","feeds":[{"t":1,"id":802,"tx":"Jazz Loop"}]},)"
                                           R"({"t":4,"id":803,"tx":"Morning Pop","feeds":[{"t":1,"id":804,"tx":"Pop Loop"}]}]}})" };
                  });
        if (auto* transport = core().getTransport())
            transport->addTransportListener(&transportSources, *coreView);
    }

    // Returns without waiting for the list, so a test that needs rows must call rowsShown next.
    QuickStartPanel* open()
    {
        auto* panel = new QuickStartPanel(*coreView);
        launch(panel, true, "Welcome to OV", 460, 600, false);
        return panel;
    }

    bool rowsShown(QuickStartPanel& panel, int rows)
    {
        // The tree may not exist yet, so the pointers are checked before the count. The progress
        // wheel must be gone too, or a matching count could pass while the list is still loading.
        return pumpUntil(
            [&]
            {
                auto* tree = panel.getTree();
                return tree != nullptr && tree->getRootItem() != nullptr
                       && tree->getRootItem()->getNumSubItems() == rows && !tree->isShowingProgressWheel();
            },
            std::chrono::seconds(30));
    }
};

TEST_F(QuickStartPanelTest, TheRecommendedPersonalRadiosAreListedOnceForALibrary)
{
    auto* panel = open();
    EXPECT_EQ(dialog->getName(), Resources::JuceTranslate("Welcome to OV"));
    EXPECT_EQ(panel->getPrompt().getText(), "Please select your first station list to begin:");
    EXPECT_EQ(panel->getNoThanksButton().label.getText(), Resources::JuceTranslate("No thanks"));
    ASSERT_TRUE(rowsShown(*panel, 2));
    auto* tree = panel->getTree();
    // Only the left edge and the width are really checked, as y and height are compared with
    // themselves. A panel 460 wide gives a list 428 wide.
    EXPECT_EQ(tree->getBounds(), juce::Rectangle<int>(16, tree->getY(), panel->getWidth() - 32, tree->getHeight()));
    EXPECT_EQ(tree->getY(), static_cast<int>(panel->getPrompt().getFont().getHeight()) + 48);
    EXPECT_EQ(tree->getListView()->getEntry(0)->getName(), "Evening Jazz");

    const auto calls = api.calls(quickStartLookupPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].field("st"), "6");
    EXPECT_EQ(calls[0].field("sb"), "1");
    EXPECT_EQ(calls[0].field("ao"), "1");

    // A repeated notice for the same library must keep the same tree object and send no second
    // lookup.
    panel->onCoreLibraryLoaded(library);
    pumpBriefly();
    EXPECT_EQ(panel->getTree(), tree);
    EXPECT_EQ(api.callCount(quickStartLookupPath), 1u);
}

TEST_F(QuickStartPanelTest, ChoosingAPersonalRadioStartsItAndClosesTheDialog)
{
    auto* panel = open();
    ASSERT_TRUE(rowsShown(*panel, 2));
    auto* entry = row(*panel->getTree(), 1);
    ASSERT_NE(entry, nullptr);
    press(*entry);

    ASSERT_TRUE(dialogClosed());
    EXPECT_EQ(result, std::optional<int>(0));
    // The dialog's closing does not prove that playback has changed, so the transport notice is
    // awaited separately.
    ASSERT_TRUE(pumpUntil([&] { return !transportSources.changes.empty(); }));
    ASSERT_NE(transportSources.changes.back(), nullptr);
    EXPECT_EQ(transportSources.changes.back()->getName(), "Morning Pop");
}

TEST_F(QuickStartPanelTest, EscapeDoesNotCloseItAndNoThanksDoes)
{
    auto* panel = open();
    ASSERT_NE(dialog, nullptr);
    // The window and the panel have the key in turn, as the keyboard focus passes it up.
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    if (auto* peer = dialog->getPeer())
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpBriefly();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());

    press(panel->getNoThanksButton());
    EXPECT_TRUE(dialogClosed());
    // Choosing a radio also ends with 0, so the result does not tell the two ways of closing
    // apart.
    EXPECT_EQ(result, std::optional<int>(0));
}

TEST_F(QuickStartPanelTest, WithoutALibraryOnlyThePromptAndTheButtonShowAndALaterLibraryBuildsTheList)
{
    // The closing has to be reported before the panel opens, otherwise the panel could still find
    // a library and send its lookup.
    core().closeLibrary();
    ASSERT_TRUE(pumpUntil([&] { return loaded.library == nullptr; }));
    library = nullptr;

    auto* panel = open();
    pumpBriefly();
    EXPECT_EQ(panel->getTree(), nullptr);
    EXPECT_EQ(panel->getNumChildComponents(), 2);
    EXPECT_EQ(api.callCount(quickStartLookupPath), 0u);

    // The panel stays open here, so its list can only come from the notice about the new library.
    core().openLibrary(Options::DatabaseFile().getFullPathName());
    ASSERT_TRUE(pumpUntil([&] { return loaded.library != nullptr; }));
    library = loaded.library;
    EXPECT_TRUE(rowsShown(*panel, 2));
}

TEST_F(QuickStartPanelTest, ClosingBeforeAnyLibraryNoticeLeavesNoListenerBehind)
{
    {
        QuickStartPanel panel(*coreView);
        EXPECT_TRUE(panel.isRegistered());
        // A library is loaded, but nothing has been pumped since construction, so the notice that
        // builds the tree is still queued when the panel is destroyed.
        EXPECT_EQ(panel.getTree(), nullptr);
    }
    // The notice queued for the panel at its registration must not reach it now.
    pumpBriefly();
    EXPECT_EQ(api.callCount(quickStartLookupPath), 0u);
}

} // namespace
} // namespace oc::test
