/*
 * Drives the column of search, sort, bitrate and genre rows on the radio-stations page, next to
 * the result list that shows what the rows ask for. Column and list share one RadioStationsLookup:
 * a click on a row changes it, and the tests read the effect from the lookup, from the calls
 * recorded for stationsPath and from the counters of a listener on the column's list view. open()
 * has to run first, since the row helpers dereference the column it creates.
 */
#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationTreeItem.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetails.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsEntries.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

#include <typeinfo>

namespace oc::test
{
namespace
{

// Holds the column, the result list and their shared lookup for one test. The two panel pointers
// only observe; showPart takes the panels over.
class BrowseRadioStationsColumnTest : public BrowseFixture
{
protected:
    // The column on the library's radio-stations page beside the result list, sharing one lookup.
    void open()
    {
        params = lookup<RadioStationsLookup>("Radio Stations");
        openHost(1000, 900);
        column = &showPart(std::make_unique<BrowseRadioStationsNavigationPanel>(
                               *coreView, library, pageView(&ILibrary::getBrowseRadioStations), params),
                           250);
        list = &showPart(std::make_unique<BrowseRadioStationsDetailsPanel>(*coreView, library, params));
        column->getListView()->addListener(&results);
        ASSERT_TRUE(pumpUntil([&] { return column->getRootItem() != nullptr; }));
    }

    void TearDown() override
    {
        // The listener is a member of this fixture and is destroyed before anything BrowseFixture
        // holds, so it must be detached while the list view still exists. A test that never
        // reached open() has no column.
        if (column != nullptr && column->getListView() != nullptr)
            column->getListView()->removeListener(&results);
    }

    int rowIndex(const std::string& key) { return indexOfEntry(column->getListView(), Resources::Translate(key)); }

    // Finds the row by its translated name; occurrence counts equal names from 0. For "All" with
    // occurrence 1, the bitrate row compares 0 == 1 and only raises seen, then the genre row
    // compares 1 == 1 and is returned. Gives null when there are too few matches.
    template <typename Row = BrowseRadioStationsEntry> Row* rowNamed(const std::string& key, int occurrence = 0)
    {
        auto view = column->getListView();
        int seen = 0;
        for (size_t i = 0; i < view->getEntryCount(); ++i)
            if (view->getEntry(i)->getName() == Resources::Translate(key) && seen++ == occurrence)
            {
                // A tree view makes components only for rows in or near its visible part, so the
                // row is scrolled in before its component is fetched.
                column->scrollToKeepItemVisible(column->getRootItem()->getSubItem(static_cast<int>(i)));
                return treeRow<Row>(*column, static_cast<int>(i));
            }
        return nullptr;
    }

    // Clicks the row and waits until the screen would have its answer, when a query starts.
    void click(juce::Button& row)
    {
        // Read before the click so that the answer to this click is what ends the wait. The wait's
        // result is ignored: a row that starts no query just costs the five seconds.
        const size_t before = results.answers;
        row.triggerClick();
        pumpUntil([&] { return results.answers > before; }, std::chrono::seconds(5));
    }

    // Counts what the list view reports. Success and failure both raise answers, so click() also
    // returns when a query fails.
    struct Answers : IOVListView::Listener
    {
        void onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode>) override { ++selections; }
        void onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>) override
        {
            ++answers;
        }
        void onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode>, std::string) override { ++answers; }
        size_t selections = 0;
        size_t answers = 0;
    };

    ReferenceCountedObjectPtr<RadioStationsLookup> params;
    BrowseRadioStationsNavigationPanel* column = nullptr;
    BrowseRadioStationsDetailsPanel* list = nullptr;
    Answers results;
};

TEST_F(BrowseRadioStationsColumnTest, RowsFollowThePageWithTheirClassesAndTheDefaultsAreOn)
{
    open();
    auto view = column->getListView();
    ASSERT_GT(view->getEntryCount(), 18u);
    std::vector<std::string> onRows;
    for (size_t i = 0; i < view->getEntryCount(); ++i)
    {
        const auto data = view->getEntry(i)->getIOVNode()->getData();
        SCOPED_TRACE("row " + std::to_string(i) + " " + data->getName());
        column->scrollToKeepItemVisible(column->getRootItem()->getSubItem(static_cast<int>(i)));
        auto* component = treeRow<juce::Component>(*column, static_cast<int>(i));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getHeight(), 30);
        if (data->getKind() != NodeKind::radioStationsNavigation)
        {
            EXPECT_EQ(dynamic_cast<BrowseNavigationEntry*>(component), nullptr);
            continue;
        }
        const int navigationKind = dynamic_cast<const OVBrowseNavigation&>(*data).getNavigationKind();
        const std::map<int, const std::type_info*> classes {
            { 0, &typeid(BrowseRadioStationsSearchEntry) },       { 1, &typeid(BrowseRadioStationsSortByEntry) },
            { 2, &typeid(BrowseRadioStationsBitrateFilterEntry) }, { 3, &typeid(BrowseRadioStationsGenreFilterEntry) },
            { 4, &typeid(BrowseRadioStationsYoursEntry) },        { 5, &typeid(BrowseRadioStationsNewEntry) },
        };
        // Compares the exact dynamic type, so a subclass of the expected row would fail; at()
        // throws for a kind the table lacks.
        EXPECT_EQ(typeid(*component), *classes.at(navigationKind));
        if (auto* row = dynamic_cast<BrowseRadioStationsEntry*>(component))
        {
            // The sort rows carry the directory's pictures.
            EXPECT_EQ(row->getIcon().isVisible(), navigationKind == 1);
            // With a picture the label starts at 48: 20 of margin, 20 of icon and 8 of gap.
            // Without one it starts at the margin.
            if (row->getIcon().isVisible())
            {
                EXPECT_EQ(row->getIcon().getBounds(), juce::Rectangle<int>(20, 5, 20, 20));
                EXPECT_EQ(row->getLabel().getX(), 48);
            }
            else
            {
                EXPECT_EQ(row->getLabel().getX(), 20);
            }
            if (row->getToggleState())
                onRows.push_back(data->getName() + "/" + std::to_string(navigationKind));
        }
    }
    // One row is on in each group, in the order of the rows. The kind after the slash tells the
    // bitrate "All" from the genre "All".
    EXPECT_EQ(onRows, (std::vector<std::string> { Resources::Translate("Popular Radios") + "/1",
                                                  Resources::Translate("All") + "/2", Resources::Translate("All") + "/3" }));
}

TEST_F(BrowseRadioStationsColumnTest, ARowChangesOnlyItsParameterFromTheFirstPageWithOneQuery)
{
    serveStations(60);
    open();
    struct Case
    {
        const char* key;
        int occurrence;
        const char* field;
        std::string value;
    };
    // The genre list of a fresh library is empty: the genre "All" row stands for the genre rows.
    for (const Case& test : { Case { "Recommended Radios", 0, "sb", "1" }, Case { "128 kbps", 0, "mb", "128" },
                              Case { "New Radios", 0, "sb", "2" }, Case { "All", 1, "ge", "0" } })
    {
        SCOPED_TRACE(test.key);
        // A later page and a bitrate that no row in the table selects make both the reset and an
        // unwanted change visible. The sort order is not reset between rounds: the bitrate round
        // starts from the 1 that the first round set and must leave it.
        params->setStartIndex(50);
        params->setMinimumBitrate(192);
        const int sortBefore = params->getSortBy();
        const int bitrateBefore = params->getMinimumBitrate();
        auto* row = rowNamed(test.key, test.occurrence);
        ASSERT_NE(row, nullptr);
        const size_t calls = api.callCount(stationsPath);
        click(*row);
        ASSERT_TRUE(pumpUntil([&] { return api.callCount(stationsPath) > calls; }));
        // Leaves time for a surplus query to show up before the count is checked for exactly one.
        pumpBriefly();
        EXPECT_EQ(api.callCount(stationsPath), calls + 1);
        const WebAPICall sent = api.calls(stationsPath).back();
        EXPECT_EQ(sent.field(test.field), test.value);
        // The service counts stations from 1, the lookup from 0.
        EXPECT_EQ(sent.field("si"), "1");
        EXPECT_EQ(params->getStartIndex(), 0);
        EXPECT_FALSE(params->getYourRadioStationsIsSelected());
        if (std::string(test.field) != "sb")
        {
            EXPECT_EQ(params->getSortBy(), sortBefore);
        }
        if (std::string(test.field) != "mb")
        {
            EXPECT_EQ(params->getMinimumBitrate(), bitrateBefore);
        }
        EXPECT_TRUE(rowNamed(test.key, test.occurrence)->getToggleState());
    }
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsColumnTest, YourStationsRestoreTheDefaultsAndAreAnsweredByTheLibrary)
{
    serveStations(60);
    addStation("Mine FM");
    open();
    // These values are moved away from their defaults, so that the checks below can only pass
    // through the click.
    params->setSortBy(2);
    params->setMinimumBitrate(128);
    params->setGenreID(7);
    params->setFilterText("jazz");
    params->setStartIndex(25);
    auto* yours = rowNamed("Your Radio Stations");
    ASSERT_NE(yours, nullptr);
    click(*yours);
    EXPECT_TRUE(params->getYourRadioStationsIsSelected());
    EXPECT_EQ(params->getSortBy(), 0);
    EXPECT_EQ(params->getMinimumBitrate(), 0);
    EXPECT_EQ(params->getGenreID(), 0);
    EXPECT_EQ(params->getFilterText(), "");
    EXPECT_EQ(params->getStartIndex(), 0);
    EXPECT_TRUE(rowNamed("Your Radio Stations")->getToggleState());
    EXPECT_FALSE(rowNamed("Popular Radios")->getToggleState());
    EXPECT_FALSE(rowNamed("All")->getToggleState());
    // Neither opening the column nor this click reaches the web service; the single answer is the
    // library's.
    EXPECT_EQ(api.callCount(stationsPath), 0u);
    EXPECT_EQ(results.answers, 1u);
}

TEST_F(BrowseRadioStationsColumnTest, NewItemRowsRunTheirCommandWithoutAQuery)
{
    open();
    auto* add = rowNamed("New Radio Station...");
    ASSERT_NE(add, nullptr);
    // click() would wait here for an answer that does not come. triggerClick is delivered through
    // the message loop, hence the pump before the checks.
    add->triggerClick();
    pumpBriefly();
    EXPECT_EQ(browseCommands.performed, (std::vector<int> { 0x203030 }));
    EXPECT_EQ(results.selections, 0u);
    EXPECT_FALSE(add->getToggleState());
}

TEST_F(BrowseRadioStationsColumnTest, ReturnSearchesAsTypedFromTheFirstPageAndFocusLossOnlyStores)
{
    serveStations(60);
    open();
    auto* search = rowNamed<BrowseRadioStationsSearchEntry>("Search Radios");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->getTextField().getTextToShowWhenEmpty(), Resources::JuceTranslate("Search Radios"));

    params->setStartIndex(50);
    // The text is set without a change notice, so the query comes from the return key alone. The
    // blanks must reach the service untrimmed.
    search->getTextField().setText(" tx ", false);
    search->getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return api.callCount(stationsPath) == 1; }));
    EXPECT_EQ(api.calls(stationsPath).back().field("tx"), " tx ");
    EXPECT_EQ(api.calls(stationsPath).back().field("si"), "1");
    EXPECT_TRUE(requestsBalanced());

    const size_t selections = results.selections;
    search->getTextField().setText("later", false);
    // Called directly, so the test does not depend on real keyboard focus. The text is stored in
    // the lookup, but no node is selected and the call count stays at 1.
    search->getTextField().focusLost(juce::Component::focusChangedDirectly);
    pumpBriefly();
    EXPECT_EQ(params->getFilterText(), "later");
    EXPECT_EQ(results.selections, selections);
    EXPECT_EQ(api.callCount(stationsPath), 1u);
}

TEST_F(BrowseRadioStationsColumnTest, ARowDeletedWhileItsOwnNodeIsPreparedEndsItsRequest)
{
    open();
    auto* row = rowNamed("Popular Radios");
    ASSERT_NE(row, nullptr);
    const int started = requests.started;
    row->onNavigationTreeSelectNode(row->getEntry().getIOVNode());
    // Without this wait the balance at the end could hold simply because no request had begun.
    ASSERT_TRUE(pumpUntil([&] { return requests.started > started; }, std::chrono::seconds(5)));
    column->refreshEntries();
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsColumnTest, AFailedQueryShowsOneWarningAndLeavesTheRows)
{
    api.reply(stationsPath, 500, "text/plain", "down");
    open();
    auto* recommended = rowNamed("Recommended Radios");
    ASSERT_NE(recommended, nullptr);
    answerer.pressNext("OK");
    recommended->triggerClick();
    ASSERT_TRUE(answerer.waitForCount(1));
    pumpBriefly();
    ASSERT_EQ(answerer.count(), 1u);
    const auto shown = answerer.shown()[0];
    EXPECT_EQ(shown.title, Resources::Translate("Error"));
    EXPECT_EQ(shown.message, Resources::Translate("Can't connect to radio database"));
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "OK" }));
    // The chosen row and the sort order stay as clicked although the query failed; the list has no
    // root because no result has arrived.
    EXPECT_TRUE(rowNamed("Recommended Radios")->getToggleState());
    EXPECT_EQ(params->getSortBy(), 1);
    EXPECT_EQ(list->getRootItem(), nullptr);
    EXPECT_TRUE(requestsBalanced());
}

} // namespace
} // namespace oc::test
