/*
 * Drives the page that lists tracks by title, artist, recording time or source, and checks what it
 * shows and what it asks of its track view. Clicks, key presses and focus changes go in at the
 * rows and the search field; the resulting filter and sort calls are read back from
 * watched->requests and the filter text from params. openScreen() has to run before the page is
 * touched, except in the closing test, which builds panels itself. Results may arrive later, so
 * they are pumped for, and requestsBalanced() checks the requests at the end.
 */
#include "oc_AllTracksFixture.h"

#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationTreeItem.h"

namespace oc::test
{
namespace
{

using Request = WatchedTrackView::Request;

// The same four tracks in two orders. One title holds a percent sign and another an underscore,
// which the search test needs to tell literal matching from wildcards. byArtist lists titles too,
// in the order of the artists.
const std::vector<std::string> byTitle { "Afternoon", "Evening Night", "Morning 100%", "Night_Drive" };
const std::vector<std::string> byArtist { "Night_Drive", "Evening Night", "Afternoon", "Morning 100%" };

class BrowseAllTracksScreenTest : public AllTracksFixture
{
protected:
    // The on colours for the chosen sort row, the plain ones for the others.
    void expectOnlyChosen(const std::string& chosenKey)
    {
        OVLookAndFeelBase& lf = *theme;
        for (const char* key : { "Sort By Title", "Sort By Artist", "Sort By Recorded", "Sort By Source" })
        {
            SCOPED_TRACE(key);
            auto* row = rowNamed(key);
            ASSERT_NE(row, nullptr);
            const bool chosen = chosenKey == key;
            EXPECT_EQ(row->getToggleState(), chosen);
            EXPECT_EQ(row->getLabel().findColour(juce::Label::textColourId),
                      chosen ? lf.getHighlightTextColour() : lf.getPrimaryTextColor());
        }
    }
};

TEST_F(BrowseAllTracksScreenTest, OpensTitledTracksSortedByTitleWithOnlyTitleChosenAndNoNewSortOnBinding)
{
    openScreen();
    EXPECT_EQ(allTracks->getTitle().getText(), Resources::JuceTranslate("Tracks"));
    EXPECT_TRUE(showsTitles(byTitle));
    expectOnlyChosen("Sort By Title");
    EXPECT_EQ(rowNamed("Sort By Title")->getName(), "Browse All Tracks Button");
    EXPECT_EQ(rowNamed("Sort By Title")->getLabel().getText(), Resources::JuceTranslate("Sort By Title"));

    // Binding the table resets its (empty) search: nothing is filtered or sorted anew, so the view keeps the
    // shell's sort by title.
    pumpBriefly();
    EXPECT_TRUE(watched->requests.empty());
    EXPECT_EQ(table().getTrackView()->getSortColumnId(), TrackRefColumn::title);
    EXPECT_TRUE(table().getTrackView()->getSortAscending());
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseAllTracksScreenTest, LaysOutTitleColumnAndTableWithThirtyPixelColumnRows)
{
    openScreen(1000, 700);
    OVLookAndFeelBase& lf = *theme;
    const auto titleBounds = allTracks->getTitle().getBounds();
    EXPECT_EQ(titleBounds.getPosition(), juce::Point<int>(10, 15));
    // The title starts at x 10, so a window of 1000 leaves it at most 990; a text that fits keeps
    // its own width.
    EXPECT_EQ(titleBounds.getWidth(), std::min(lf.getWidthToFitText(allTracks->getTitle()), 990));
    EXPECT_EQ(titleBounds.getHeight(), static_cast<int>(std::ceil(allTracks->getTitle().getFont().getHeight())));
    // Both parts start at y 60 and are 700 - 60 = 640 high. The column takes 220 of the width and
    // the panel the other 780; inside the panel the table leaves 7 on the left and 780 - 7 - 750 =
    // 23 on the right.
    EXPECT_EQ(column().getBounds(), juce::Rectangle<int>(0, 60, 220, 640));
    EXPECT_EQ(allTracks->getDetailsPanel().getBounds(), juce::Rectangle<int>(220, 60, 780, 640));
    EXPECT_EQ(table().getBounds(), juce::Rectangle<int>(7, 0, 750, 640));

    // The separator under the search, the "Sort By" header and the column's own rows (the page's nameless
    // first separator is not listed).
    auto view = column().getListView();
    ASSERT_EQ(view->getEntryCount(), 7u);
    for (int i = 0; i < static_cast<int>(view->getEntryCount()); ++i)
    {
        SCOPED_TRACE(view->getEntry(static_cast<size_t>(i))->getName());
        EXPECT_EQ(column().getRootItem()->getSubItem(i)->getItemHeight(), 30);
    }
    EXPECT_NE(searchRow(), nullptr);
    EXPECT_EQ(searchRow()->getTextField().getBounds(), juce::Rectangle<int>(10, 0, 200, 30));
}

TEST_F(BrowseAllTracksScreenTest, SortChoicesSortTheirColumnAscendingAndAClickOnTheChosenOneReappliesIt)
{
    openScreen();
    struct Case
    {
        const char* key;
        int column;
    };
    // Source stands twice in a row, so the second click lands on the row already chosen and must
    // send the same request again, still ascending and not reversed. The last click goes back to
    // title, the sort the page opened with.
    for (const Case& c : { Case { "Sort By Source", 5 }, Case { "Sort By Source", 5 }, Case { "Sort By Artist", 3 },
                           Case { "Sort By Recorded", 8 }, Case { "Sort By Title", 1 } })
    {
        SCOPED_TRACE(c.key);
        const size_t before = watched->requests.size();
        auto* row = rowNamed(c.key);
        ASSERT_NE(row, nullptr);
        row->triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return watched->requests.size() == before + 1; }));
        EXPECT_EQ(watched->requests.back(), Request("", false, c.column, true));
        expectOnlyChosen(c.key);
    }

    rowNamed("Sort By Source")->triggerClick();
    // Two tracks share each station, so their order within a station is open; comparing the
    // station names leaves that tie out.
    ASSERT_TRUE(pumpUntil([&] { return stations() == std::vector<std::string> { "Alpha FM", "Alpha FM", "Bravo FM", "Bravo FM" }; }));
    rowNamed("Sort By Artist")->triggerClick();
    EXPECT_TRUE(showsTitles(byArtist));
    // The recordings were made in the order of the fixture's list.
    rowNamed("Sort By Recorded")->triggerClick();
    EXPECT_TRUE(showsTitles({ "Morning 100%", "Night_Drive", "Afternoon", "Evening Night" }));
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseAllTracksScreenTest, SearchFiltersOnReturnOnlyKeepsTextOnFocusLossAndMatchesWildcardsLiterally)
{
    openScreen();
    auto* search = searchRow();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->getTextField().getTextToShowWhenEmpty(), Resources::JuceTranslate("Search"));

    // Typed, not sent.
    search->getTextField().insertTextAtCaret("night");
    pumpBriefly();
    EXPECT_TRUE(watched->requests.empty());
    EXPECT_EQ(params->getFilterText(), "");
    EXPECT_EQ(titles(), byTitle);

    search->getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(showsTitles({ "Evening Night", "Night_Drive" }));
    // Request lists its values in the order of the filterAndSort() arguments: filter text, a flag,
    // the column and ascending. The search thus keeps the title sort, column 1.
    EXPECT_EQ(watched->requests.back(), Request("night", false, 1, true));

    // Leaving the field stores the text; the next sort click applies it.
    search->getTextField().setText("after", false);
    search->getTextField().focusLost(juce::Component::focusChangedDirectly);
    pumpBriefly();
    EXPECT_EQ(params->getFilterText(), "after");
    EXPECT_EQ(watched->requests.size(), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Evening Night", "Night_Drive" }));
    rowNamed("Sort By Artist")->triggerClick();
    EXPECT_TRUE(showsTitles({ "Afternoon" }));
    EXPECT_EQ(watched->requests.back(), Request("after", false, 3, true));

    struct Case
    {
        const char* text;
        std::vector<std::string> titles;
    };
    // As a wildcard, % or _ would match all four titles; taken literally, each finds the one title
    // holding it. The empty text lifts the filter and brings all rows back in artist order, the
    // sort of the last click.
    for (const Case& c : { Case { "%", { "Morning 100%" } }, Case { "_", { "Night_Drive" } },
                           Case { "", byArtist } })
    {
        SCOPED_TRACE(c.text);
        pressReturn(*search, c.text);
        EXPECT_TRUE(showsTitles(c.titles));
    }
}

TEST_F(BrowseAllTracksScreenTest, TheTableOffersNoSearchButtonAndNoDrag)
{
    openScreen();
    EXPECT_FALSE(table().getTracksHeader().getSearchButton().isVisible());
    EXPECT_TRUE(table().getTracksHeader().isVisible());

    table().selectRangeOfRows(0, 2);
    // JUCE starts no drag from a list box when this description is void.
    EXPECT_TRUE(table().getDragSourceDescription(table().getSelectedRows()).isVoid());
    juce::DragAndDropData payload;
    payload.add(table().getTrackView()->getTrackRefs({ 0 }));
    // The payload carries a track of this very table, so the refusal cannot come from an empty
    // payload.
    EXPECT_FALSE(table().isInterestedInDragSource(payload, { juce::var(), &table(), { 10, 10 } }));
}

TEST_F(BrowseAllTracksScreenTest, APrepareErrorShowsTheDatabaseMessageWithAnUntranslatedOk)
{
    openScreen();
    answerer.pressNext("OK");
    // The error callback is called directly, so no broken database is needed. Its text "anything"
    // must not reach the dialog, which shows a fixed message.
    column().onOVListViewPrepareError(NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(params.get())).get()),
                                      "anything");
    ASSERT_TRUE(answerer.waitForCount(1));
    const auto shown = answerer.shown()[0];
    EXPECT_EQ(shown.title, Resources::Translate("Error"));
    EXPECT_EQ(shown.message, Resources::Translate("Can't connect to radio database"));
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "OK" }));
}

TEST_F(BrowseAllTracksScreenTest, ClosingBeforeTheAnswerFinishesTheRequestOnceAndTheBarCompletesAgain)
{
    prepareAllTracksPage();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        auto trackView = library->createITrackView(*coreView, core().getIMixerPtr());
        trackView->filterAndSort("", false, TrackRefColumn::title, true);
        auto made = ShellScreens::get().createBrowseAllTracksPanel(
            *coreView, library, library->createIListView(*coreView, page, false), trackView, params);
        auto* made_ = dynamic_cast<BrowseAllTracksPanel*>(made.get());
        ASSERT_NE(made_, nullptr);
        // Started at once, answered only through the GUI queue: still open here.
        EXPECT_EQ(made_->getOpenRequests(), 1);
        // Nothing is pumped between the two counts, so the drop from 1 to 0 comes from closing
        // itself and not from the answer.
        made->aboutToClose();
        EXPECT_EQ(made_->getOpenRequests(), 0);
        made.reset();
        EXPECT_TRUE(requestsBalanced());
        // The answer may still come in after the panel is gone; were it to finish the request
        // again, finished would run ahead of started.
        EXPECT_EQ(requests.started, requests.finished);
    }
    // A screen left open gets its answer and the bar is idle as well.
    openScreen();
    EXPECT_TRUE(requestsBalanced());
}

} // namespace
} // namespace oc::test
