/*
 * Checks one cell of the favourites grid: the badges in the corner of its logo and the overlay of
 * buttons that appears under the pointer. open() builds the page as a grid and waits for its first
 * cell, so the favourite has to be added beforehand. Playback and recording are started through
 * the transport, hovering by moving the pointer, and the effects are pumped for. cell() looks the
 * cell up anew at each call, as a change may replace it.
 */
#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"

namespace oc::test
{
namespace
{

class BrowseTrackSourceCellTest : public BrowseFixture
{
protected:
    // The favourites screen as a grid whose cells are 220 pixels wide (two columns of W = 442).
    BrowseDetailsTrackSourceGridItem& open()
    {
        Options::ShowListViewsInsteadOfGridViews(false);
        // The pointer of an earlier case must not sit where the cell appears.
        movePointer({ 1500, 1000 });
        pumpBriefly();
        openHost(220 + 462, 700);
        auto made = std::make_unique<BrowseFavoritesPanel>(*coreView, library, pageView(&ILibrary::getBrowseFavorites),
                                                           lookup<FavoritesLookup>("Favorites"));
        favorites = made.get();
        host->show(*made);
        screen = std::move(made);
        // The cells come with the answer to the page's query; cell() throws from at(0) while the
        // list of items is empty.
        EXPECT_TRUE(pumpUntil([&] { return grid() != nullptr && !grid()->getContainer().getItems().empty(); }));
        return cell();
    }

    BrowseFavoritesDetailsGrid* grid() { return dynamic_cast<BrowseFavoritesDetailsGrid*>(favorites->getDetailsView()); }
    BrowseDetailsTrackSourceGridItem& cell()
    {
        return dynamic_cast<BrowseDetailsTrackSourceGridItem&>(*grid()->getContainer().getItems().at(0));
    }

    BrowseFavoritesPanel* favorites = nullptr;
};

TEST_F(BrowseTrackSourceCellTest, APlayingBackgroundRecordedFavouriteShowsThreeBadgesInTheLogosCorner)
{
    auto station = addStreamingFavorite("Badges FM", "/badges");
    ReferenceCountedObjectPtr<OVTrackSource> source(station.get());
    auto* shown = &open();
    ASSERT_EQ(shown->getWidth(), 220);
    EXPECT_EQ(shown->getLogo().getBounds(), juce::Rectangle<int>(10, 0, 200, 113));
    ASSERT_TRUE(shown->getFavoriteStatus().isVisible());
    EXPECT_FALSE(shown->getPlayStatus().isVisible());

    transport().setCurrentTrackSource(source, nullptr, -1, true);
    transport().startRecordingTrackSources({ source }, true, true);
    ASSERT_TRUE(waitForRecording(source, true, true, true));
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // The pointer is renewed in every round, so the checks below read the very cell that
            // met the condition.
            shown = &cell();
            return shown->getPlayStatus().isVisible() && shown->getRecordStatus().isVisible() &&
                   shown->getFavoriteStatus().isVisible();
        }));
    auto& panel = shown->getStatusPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_LT(shown->getPlayStatus().getX(), shown->getRecordStatus().getX());
    EXPECT_LT(shown->getRecordStatus().getX(), shown->getFavoriteStatus().getX());
    // With the logo reaching to x 210 and y 113, the badges end at 200 and 105.
    EXPECT_EQ(panel.getRight(), shown->getLogo().getRight() - 10);
    EXPECT_EQ(panel.getBottom(), shown->getLogo().getBottom() - 8);

    // Playing and recording end first; otherwise their badges would keep the panel visible after
    // the favourite is gone.
    transport().stop();
    transport().stopRecordingAllTrackSources();
    ASSERT_TRUE(waitForRecording(source, false, false, false));
    library->toggleFavorite(source);
    // Both outcomes count: the favourite leaves the grid, or its cell stays without badges. The
    // empty check stands first because cell() would throw on an empty grid.
    EXPECT_TRUE(pumpUntil([&] { return grid()->getContainer().getItems().empty() || !cell().getStatusPanel().isVisible(); }));
}

TEST_F(BrowseTrackSourceCellTest, ThePausedRecordingSwitchesTheBadgeButNotTheOverlaysRecordButton)
{
    auto station = addStreamingFavorite("Paused FM", "/paused");
    ReferenceCountedObjectPtr<OVTrackSource> source(station.get());
    auto* shown = &open();
    // The buttons are made by a hover, and the record button's colour is read below.
    pointAt(shown->getLogo(), { 100, 50 });
    ASSERT_TRUE(pumpUntil([&] { return cell().getOverlay().getNumChildComponents() == 4; }));
    transport().startRecordingTrackSources({ source }, true, true);
    ASSERT_TRUE(waitForRecording(source, true, true, true));
    // Mode 0 is a running recording, mode 1 one that waits for the network.
    ASSERT_TRUE(pumpUntil([&] { return cell().getShownRecordMode() == 0; }));
    shown = &cell();
    const juce::Colour recordColour = shown->getRecordButton().getStateColour(false, false);
    EXPECT_EQ(recordColour, theme->getRecordingNormalFillColour());

    // No network: the recording waits.
    status->setStatus(0);
    // The result is kept and asserted only after the network is back and the recording stopped,
    // since a failing ASSERT returns at once and would skip both.
    const bool paused = pumpUntil([&] { return cell().getShownRecordMode() == 1; }, std::chrono::seconds(20));
    status->setStatus(1);
    transport().stopRecordingAllTrackSources();
    ASSERT_TRUE(paused);
    EXPECT_EQ(cell().getRecordButton().getStateColour(false, false), recordColour);
    EXPECT_TRUE(cell().getRecordStatus().isVisible());
}

TEST_F(BrowseTrackSourceCellTest, TheOverlayIsMadeOnTheFirstHoverAndFadesInAndOut)
{
    addFavoriteStation("Hover FM");
    open();
    // The cells stay as they are while nothing changes.
    pumpBriefly();
    // The SafePointer turns null if the grid deletes the cell, which the check before the fade-out
    // relies on; the overlay reference taken below is good just as long as that cell lives.
    juce::Component::SafePointer<BrowseDetailsTrackSourceGridItem> shown(&cell());
    ASSERT_EQ(shown->getOverlay().getNumChildComponents(), 0);
    pointAt(shown->getLogo(), { 100, 50 });
    ASSERT_TRUE(pumpUntil([&] { return shown->getOverlay().isVisible(); }));
    auto& overlay = shown->getOverlay();
    std::vector<juce::String> buttons;
    for (auto* child : overlay.getChildren())
        buttons.push_back(child->getName());
    EXPECT_EQ(buttons, (std::vector<juce::String> { "Play Button", "Record Button", "Favorite Button", "More Button" }));
    // The overlay is visible before its fade has ended, so both the full alpha and an idle
    // animator are awaited.
    EXPECT_TRUE(pumpUntil(
        [&] { return overlay.getAlpha() == 1.0f && !juce::Desktop::getInstance().getAnimator().isAnimating(&overlay); },
        std::chrono::seconds(2)));

    // The favourite's Favorite button in its own colours.
    const juce::Colour gold(238, 179, 93);
    EXPECT_EQ(shown->getFavoriteButton().getStateColour(false, false), gold);
    // The first flag darkens the gold once, the second darkens the result again.
    EXPECT_EQ(shown->getFavoriteButton().getStateColour(true, false), gold.darker(0.4f));
    EXPECT_EQ(shown->getFavoriteButton().getStateColour(true, true), gold.darker(0.4f).darker(0.4f));

    // Moving between the buttons keeps them; moving to the text fades them out.
    pointAt(shown->getMoreButton(), { 10, 10 });
    EXPECT_TRUE(overlay.isVisible());
    // Beside the texts, under the logo: the pointer is over the cell itself there.
    pointAt(*shown, { 3, shown->getLogo().getBottom() + 10 });
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !overlay.isVisible(); }, std::chrono::seconds(2)));
    EXPECT_EQ(overlay.getNumChildComponents(), 4) << "the buttons stay made";
}

} // namespace
} // namespace oc::test
