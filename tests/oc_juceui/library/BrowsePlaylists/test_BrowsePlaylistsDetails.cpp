#include "oc_juceui/library/oc_BrowseRowsFixture.h"

#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsEntry.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsGridItem.h"

namespace oc::test
{
namespace
{

using PlaylistRow = BrowsePlaylistsDetailsEntry;
using PlaylistCell = BrowsePlaylistsDetailsGridItem;

class BrowsePlaylistRowTest : public BrowseRowsFixture
{
};

TEST_F(BrowsePlaylistRowTest, FourButtonsRenameAndDeleteAfterAsking)
{
    auto playlist = favoritePlaylist("Keepers");
    favoritePlaylist("Others");
    openFavorites(true, 2);
    auto* row = rowOf<PlaylistRow>("Keepers");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getHeight(), 245);
    EXPECT_EQ(childNames(*row), (std::vector<juce::String> { "Name", "Play Button", "Favorite Button", "Rename Button",
                                                              "Delete Button" }));
    EXPECT_EQ(row->renameButton.getX(), row->favorite.getRight());
    EXPECT_EQ(row->deleteButton.getX(), row->renameButton.getRight());

    {
        ModalSteps steps({ { -1, typeAndReturn(" Best  Of ") } });
        row->buttonClicked(&row->renameButton);
        EXPECT_EQ(steps.done(), 1u);
    }
    EXPECT_EQ(playlist->getName(), "Best  Of");

    // "No" keeps it, "Yes" deletes it and its row goes.
    ASSERT_TRUE(pumpUntil([&] { return entryIndex("Best  Of") >= 0; }));
    row = rowOf<PlaylistRow>("Best  Of");
    ModalAnswerer answers;
    answers.pressNext("No");
    row->buttonClicked(&row->deleteButton);
    ASSERT_TRUE(answers.waitForCount(1));
    EXPECT_EQ(answers.shown()[0].title, "Delete Best  Of");
    pumpBriefly();
    EXPECT_GE(entryIndex("Best  Of"), 0);
    row = rowOf<PlaylistRow>("Best  Of");
    answers.pressNext("Yes");
    row->buttonClicked(&row->deleteButton);
    ASSERT_TRUE(answers.waitForCount(2));
    EXPECT_TRUE(pumpUntil([&] { return entryIndex("Best  Of") < 0 && entryIndex("Others") >= 0; }));
}

TEST_F(BrowsePlaylistRowTest, AnyActivationEndsTheLoadingIndication)
{
    auto station = addStreamingFavorite("Activated FM", "/activated");
    favoritePlaylist("Bystander");
    openFavorites(true, 2);
    auto* row = rowOf<PlaylistRow>("Bystander");
    ASSERT_NE(row, nullptr);
    transport().setCurrentTrackSource(SourcePtr(station.get()), nullptr, -1, true);
    EXPECT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(SourcePtr(station.get())); }));
    EXPECT_TRUE(barIdle());
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

class BrowsePlaylistCellTest : public BrowseRowsFixture
{
};

TEST_F(BrowsePlaylistCellTest, OverlayHasRenameAndTheMoreMenuOnlyDelete)
{
    auto playlist = favoritePlaylist("Cell List");
    openFavorites(false, 1);
    auto* cell = cellOf<PlaylistCell>("Cell List");
    ASSERT_NE(cell, nullptr);
    cell->prepareOverlayMenu();
    std::vector<juce::String> overlay;
    for (auto* child : cell->getOverlay().getChildren())
        overlay.push_back(child->getName());
    EXPECT_EQ(overlay, (std::vector<juce::String> { "Play Button", "Rename Button", "Favorite Button", "More Button" }));
    EXPECT_EQ(textsOf(PlaylistCell::createMoreMenu()), (std::vector<std::string> { "Delete" }));
    EXPECT_FALSE(cell->getRecordStatus().isVisible());
    EXPECT_TRUE(cell->getFavoriteStatus().isVisible());

    // The overlay is let go as the menu closes, before the confirmation; "No" keeps the playlist.
    bool heldAtConfirmation = true;
    ModalSteps steps({ { PlaylistCell::deletePlaylist, {} },
                       { 0, [&](juce::Component&) { heldAtConfirmation = cell->isMenuShowing(); } } });
    cell->buttonClicked(&cell->getMoreButton());
    EXPECT_EQ(steps.done(), 2u);
    EXPECT_FALSE(heldAtConfirmation);
    pumpBriefly();
    EXPECT_GE(entryIndex("Cell List"), 0);
}

} // namespace
} // namespace oc::test
