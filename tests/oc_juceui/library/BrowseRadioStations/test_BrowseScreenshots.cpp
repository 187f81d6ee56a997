/*
 * Renders the radio-stations screen to PNG files, once per theme, and checks on the way that the
 * screen has reached the state worth picturing. Each test first gives the fake directory its
 * stations, then calls open(), which builds the panel in a host window and pumps messages until a
 * result view exists. After that the tests work on the live components through the stations
 * pointer. Because loading, recording and hovering finish at their own pace, nearly every step
 * waits for a visible condition before the next one starts.
 */
#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_juceui/general/oc_UiTestImages.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetails.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsPanel.h"

namespace oc::test
{
namespace
{

// Pictures of the radio-stations screen for the developer to look at, in both themes.
class BrowseScreenshotsTest : public BrowseFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
    // usable here; true selects the light theme.
    BrowseScreenshotsTest() : BrowseFixture(GetParam()) {}

    // Goes into the file names, so the run in one theme does not overwrite the picture of the
    // other.
    juce::String theme() const { return GetParam() ? "light" : "dark"; }

    BrowseRadioStationsPanel& open(bool asList, int startIndex)
    {
        // The host window spans 20 to 1290 across and 20 to 780 down, so this point lies outside
        // it and nothing starts out hovered.
        movePointer({ 1900, 1000 });
        Options::ShowListViewsInsteadOfGridViews(asList);
        params = lookup<RadioStationsLookup>("Radio Stations");
        // Counts from zero: 25 gives a page whose subtitle starts at 26.
        params->setStartIndex(startIndex);
        openHost(1270, 760);
        auto made = std::make_unique<BrowseRadioStationsPanel>(*coreView, library,
                                                               pageView(&ILibrary::getBrowseRadioStations), params);
        // A plain pointer kept before ownership moves to screen; it is valid until closeHost()
        // destroys the screen.
        stations = made.get();
        host->show(*made);
        screen = std::move(made);
        EXPECT_TRUE(pumpUntil([&] { return stations->getOpenRequests() == 0 && resultView() != nullptr; }));
        return *stations;
    }

    ReferenceCountedObjectPtr<IOVListView> resultView()
    {
        auto* details = stations->getDetailsViewInterface();
        return details != nullptr ? details->getListView() : nullptr;
    }

    ReferenceCountedObjectPtr<RadioStationsLookup> params;
    BrowseRadioStationsPanel* stations = nullptr;
};

TEST_P(BrowseScreenshotsTest, TheColumnBesideTheSecondPageOfTheList)
{
    serveStations(60);
    open(true, 25);
    auto* list = dynamic_cast<BrowseRadioStationsDetailsPanel*>(stations->getDetailsView());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return stations->getHeader().getSubtitle().getText() == "26 - 50 of 60"; }));
    // The page's 25 stations take rows 0 to 24, so row 25 is the pager. Both buttons show because
    // 25 stations come before this page and 10 after it.
    auto* pager = treeRow<BrowseDetailsPagerEntry>(*list, 25);
    ASSERT_NE(pager, nullptr);
    EXPECT_TRUE(pager->getPreviousButton().isVisible());
    EXPECT_TRUE(pager->getNextButton().isVisible());
    pumpBriefly();
    const juce::File file = savePng(renderComponent(*host), "browse-column-list-page2-" + theme() + ".png");
    EXPECT_TRUE(file.existsAsFile());
}

TEST_P(BrowseScreenshotsTest, TheGridWithAHoveredCellItsBadgesAndThePagerStrip)
{
    serveStations(30);
    api.reply("/api/streams/getbystationid", R"({"s":true,"streams":[{"url":")" + streamingMount("/shot") + R"("}]})");
    open(false, 25);
    auto* grid = dynamic_cast<BrowseRadioStationsDetailsGrid*>(stations->getDetailsView());
    ASSERT_NE(grid, nullptr);
    // The directory holds 30 stations and the page skips 25, which leaves five cells.
    ASSERT_TRUE(pumpUntil([&] { return grid->getContainer().getItems().size() == 5; }));
    EXPECT_EQ(stations->getHeader().getSubtitle().getText(), "26 - 30 of 30");
    auto* cell = dynamic_cast<BrowseDetailsTrackSourceGridItem*>(grid->getContainer().getItems()[1].get());
    ASSERT_NE(cell, nullptr);
    // Holds its own reference, so the source stays usable when the grid replaces the cell it came
    // from.
    auto source = cell->getSource();
    library->toggleFavorite(source);
    transport().setCurrentTrackSource(source, nullptr, -1, true);
    transport().startRecordingTrackSources({ source }, true, true);
    ASSERT_TRUE(waitForRecording(source, true, true, true));
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            cell = dynamic_cast<BrowseDetailsTrackSourceGridItem*>(grid->getContainer().getItems()[1].get());
            return cell->getPlayStatus().isVisible() && cell->getRecordStatus().isVisible() &&
                   cell->getFavoriteStatus().isVisible();
        }));
    // The grid may remake its cells while the badges settle, and a loaded X server may drop a motion: the
    // current cell is looked up each time, and the pointer leaves and comes back until its overlay shows.
    const auto hovered = [&]
    {
        cell = dynamic_cast<BrowseDetailsTrackSourceGridItem*>(grid->getContainer().getItems()[1].get());
        // Waiting for full opacity keeps a half-faded overlay out of the picture.
        return cell != nullptr && cell->getOverlay().isVisible() && cell->getOverlay().getAlpha() == 1.0f;
    };
    for (int attempt = 0; attempt < 6 && !hovered(); ++attempt)
    {
        movePointer(host->localPointToGlobal(juce::Point<int>(2, 2)));
        // The hovered() check has just looked the cell up again, and it may have found none.
        if (cell != nullptr)
            pointAt(cell->getLogo(), { 60, 40 });
        pumpUntil(hovered, std::chrono::seconds(10));
    }
    ASSERT_TRUE(hovered());
    pumpBriefly();
    const juce::File file = savePng(renderComponent(*host), "browse-grid-hovered-" + theme() + ".png");
    EXPECT_TRUE(file.existsAsFile());
    transport().stop();
    transport().stopRecordingAllTrackSources();
    // With recording expected to be false, the split and background arguments are not compared;
    // the wait ends once the recording flag drops.
    EXPECT_TRUE(waitForRecording(source, false, false, false));
}

INSTANTIATE_TEST_SUITE_P(Themes, BrowseScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test
