/*
 * Drives the mini player's panel and checks what it shows with nothing activated, with a playlist
 * activated or resumed, during a search, and after removal or close. The top 146 rows hold the
 * no-track note, the transport or the search bar, and the area below holds the selection list or
 * the track list. State reaches the panel either through the transport, whose notices arrive
 * later, or by direct calls of the panel's own notice methods. Clicks, fades and list fills
 * complete in the message loop, so the tests pump it before they look at the result.
 */
#include "oc_MiniPlayerFixture.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/library/oc_FeedSelectionTree.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace oc::test
{
namespace
{

// Adds the two waits these tests share to the fixture: one for a posted click, one for the end of
// the transport's fade.
class MiniPlayerPanelTest : public MiniPlayerFixture
{
protected:
    // A click arrives as a posted message.
    void click(juce::Button& button)
    {
        button.triggerClick();
        // Without this pump the caller would still see the state from before the click.
        pumpBriefly();
    }

    bool transportShownWhole()
    {
        // Visibility alone is not enough: the transport is already visible while it fades in, so
        // the wait also asks for full alpha. The result is false if the fade never completes
        // within the pump's time limit.
        return pumpUntil([&] { return panel->transport.isVisible() && panel->transport.getAlpha() == 1.0f; });
    }
};

TEST_F(MiniPlayerPanelTest, WithNothingActivatedTheNoteAndTheSelectionListShowAndNoTransport)
{
    openPanel();
    EXPECT_EQ(panel->caption.getButtonText(), "Orvane");
    EXPECT_FALSE(panel->caption.isClickable());
    EXPECT_TRUE(panel->noTrack.isVisible());
    EXPECT_FALSE(panel->transport.isVisible());
    EXPECT_EQ(panel->noTrack.note.getText(),
              "No active radio station, radio list or playlist. Please switch to Orvane and activate one.");
    EXPECT_EQ(panel->noTrack.showButton.label.getText(), "Show Orvane");
    // The button must be wider than its text in its own font, or the label would be cut short or
    // squeezed.
    EXPECT_GT(panel->noTrack.showButton.getWidth(), panel->noTrack.showButton.label.getFont().getStringWidth("Show Orvane"));
    EXPECT_TRUE(panel->selection.isVisible());
    EXPECT_FALSE(panel->trackList.isVisible());
    EXPECT_FALSE(panel->searchBar.isVisible());

    // The selection list is the library's menu of the user's own sources.
    ASSERT_EQ(panel->selection.getStack().getStackSize(), 1);
    auto* first = dynamic_cast<FeedSelectionTree*>(panel->selection.getStack().getContentComponentAtIndex(0));
    // Stops the test here, as the checks below dereference the tree.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(first), Resources::JuceTranslate("Library"));
    // The tree's entries can arrive after the panel has opened, so the first kind is waited for;
    // the other two are then looked up without a wait.
    ASSERT_TRUE(pumpUntil([&] { return indexOfKind(*first, NodeKind::yourPlaylists) >= 0; }));
    for (int32_t kind : { NodeKind::yourRadioStations, NodeKind::yourPersonalRadios })
        EXPECT_GE(indexOfKind(*first, kind), 0) << kind;

    // Both show-window buttons and the quit button act through the main window's commands.
    const std::pair<juce::Button*, int> buttons[] = {
        { &panel->noTrack.showButton, AppCommands::showWindow },
        { &panel->switchButton, AppCommands::showWindow },
        { &panel->quitButton, juce::StandardApplicationCommandIDs::quit },
    };
    for (const auto& [button, id] : buttons)
    {
        // Cleared for each button, since two of them send the same command and the second could
        // otherwise pass on the first one's entry.
        windowCommands.performed.clear();
        button->triggerClick();
        pumpBriefly();
        // Comparing with a one-element list also catches a command that is sent twice or joined by
        // another.
        EXPECT_EQ(windowCommands.performed, std::vector<int> { id }) << button->getName();
    }
}

TEST_F(MiniPlayerPanelTest, TheHeaderIsLaidOutForThePopup)
{
    openPanel();
    // The header row is built from 6 px gaps: the quit button ends at 6 + 13 = 19, the switch
    // button runs from 25 to 43, and the caption starts at 49. The caption ends at 49 + 222 = 271,
    // which leaves 49 px on the right too, so it sits in the middle of the 320 px.
    EXPECT_EQ(panel->quitButton.getBounds(), juce::Rectangle<int>(6, 6, 13, 13));
    EXPECT_EQ(panel->switchButton.getBounds(), juce::Rectangle<int>(25, 6, 18, 13));
    EXPECT_EQ(panel->caption.getX(), 49);
    EXPECT_EQ(panel->caption.getWidth(), 222);
    // Note and transport share the same bounds because one replaces the other. They end at 19 +
    // 127 = 146, as does the search bar with 39 + 107. Both lists start there and fill the rest,
    // 146 + 334 = 480.
    EXPECT_EQ(panel->noTrack.getBounds(), juce::Rectangle<int>(0, 19, 320, 127));
    EXPECT_EQ(panel->transport.getBounds(), juce::Rectangle<int>(0, 19, 320, 127));
    EXPECT_EQ(panel->searchBar.getBounds(), juce::Rectangle<int>(0, 39, 320, 107));
    EXPECT_EQ(panel->trackList.getBounds(), juce::Rectangle<int>(0, 146, 320, 334));
    EXPECT_EQ(panel->selection.getBounds(), juce::Rectangle<int>(0, 146, 320, 334));
    const auto& button = panel->noTrack.showButton;
    EXPECT_EQ(button.getX(), (320 - button.getWidth()) / 2);
    // Relative to the note's area, so the button's lower edge is at 19 + 112 = 131 in the panel.
    EXPECT_EQ(button.getBottom(), 127 - 15);
    // Margins of 6 px: 320 - 12 = 308 wide, and a height that leaves 6 px above the text and 6 px
    // between it and the button.
    EXPECT_EQ(panel->noTrack.note.getBounds(), juce::Rectangle<int>(6, 6, 308, button.getY() - 12));
    EXPECT_EQ(panel->getComponentID(), "");
    EXPECT_EQ(panel->transport.getComponentID(), "MiniPlayerPanel_Transport");
    EXPECT_EQ(panel->trackList.getComponentID(), "MiniPlayerPanel_Playlist");

    // The separator line runs across the header's last row, over the children.
    const juce::Image picture = panel->createComponentSnapshot(panel->getLocalBounds());
    // The separator colour is blended over the background as painting does it, so the expectation
    // also holds for a translucent colour. The comparison below allows a difference of 2 per
    // channel for rounding.
    const juce::Colour line = miniTheme.getDialogBackgroundColour().overlaidWith(miniTheme.getTitlebarSeparatorColour());
    const juce::Colour drawn = picture.getPixelAt(160, 145);
    EXPECT_NEAR(drawn.getRed(), line.getRed(), 2);
    EXPECT_NEAR(drawn.getGreen(), line.getGreen(), 2);
    EXPECT_NEAR(drawn.getBlue(), line.getBlue(), 2);
    // The row above must differ, which shows that the line does not reach up to row 144.
    EXPECT_NE(drawn, picture.getPixelAt(160, 144));
    EXPECT_EQ(picture.getPixelAt(160, 100), miniTheme.getDialogBackgroundColour());
}

// The way through the transport: activation swaps the note for the transport and the selection
// list for the track list.
TEST_F(MiniPlayerPanelTest, AnActivatedPlaylistFadesTheTransportInAndListsItsTracks)
{
    const auto playlist = makePlaylist("Road Trip", 3);
    openPanel();
    play(playlist, 3);
    EXPECT_TRUE(transportShownWhole());
    EXPECT_FALSE(panel->noTrack.isVisible());
    EXPECT_TRUE(panel->trackList.isVisible());
    EXPECT_FALSE(panel->selection.isVisible());
    EXPECT_TRUE(panel->transport.getComponent().searchButton.isVisible());
    EXPECT_TRUE(panel->transport.getComponent().syncButton.isVisible());
    EXPECT_EQ(panel->trackList.getRowHeight(), 60);
    // Rows count from 0, so row 2 holds the third track, whose title ends in 3.
    auto* row = entry(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleLabel.getText(), "Road Trip 3 - Band");
    EXPECT_EQ(row->getHeight(), 60);
}

// A resumed source changes the header alone: caption and transport appear, but the selection list
// stays. The sync button scrolls the track list, which is not showing here, and is hidden together
// with the search button.
TEST_F(MiniPlayerPanelTest, AResumedSourceShowsCaptionAndTransportOverTheSelectionList)
{
    const auto playlist = makePlaylist("Resumed Mix", 2);
    openPanel();
    // Handed straight to the panel, so the caption can be checked at once; the transport still has
    // to fade in.
    panel->onLibraryTrackSourceResumed(playlist, listOf(playlist), false, false, false);
    EXPECT_EQ(panel->caption.getButtonText(), "Resumed Mix");
    EXPECT_TRUE(transportShownWhole());
    EXPECT_FALSE(panel->noTrack.isVisible());
    EXPECT_TRUE(panel->selection.isVisible());
    EXPECT_FALSE(panel->trackList.isVisible());
    EXPECT_FALSE(panel->transport.getComponent().searchButton.isVisible());
    EXPECT_FALSE(panel->transport.getComponent().syncButton.isVisible());
}

TEST_F(MiniPlayerPanelTest, TheSearchHidesTheTransportAndClosesOnCancelEscapeAndAnAllTracksSwitch)
{
    const auto first = makePlaylist("First Mix", 1);
    const auto second = makePlaylist("Second Mix", 1);
    openPanel();
    play(first, 1);
    ASSERT_TRUE(transportShownWhole());
    // The reference stays usable through the test, because hiding the transport does not destroy
    // its controls.
    auto& searchButton = panel->transport.getComponent().searchButton;

    click(searchButton);
    EXPECT_TRUE(panel->searchBar.isVisible());
    EXPECT_FALSE(panel->transport.isVisible());
    EXPECT_EQ(panel->searchBar.getBounds(), juce::Rectangle<int>(0, 39, 320, 107));
    // Another playlist keeps the search open.
    play(second, 1);
    EXPECT_TRUE(panel->searchBar.isVisible());
    EXPECT_FALSE(panel->transport.isVisible());

    // The escape key is simulated by calling the editor callback directly, so the bar is closed on
    // return and needs no pump. The transport fades back in and is waited for.
    panel->searchBar.textEditorEscapeKeyPressed(panel->searchBar.getSearchField());
    EXPECT_FALSE(panel->searchBar.isVisible());
    EXPECT_TRUE(transportShownWhole());

    click(searchButton);
    ASSERT_TRUE(panel->searchBar.isVisible());
    click(panel->searchBar.cancelButton);
    EXPECT_FALSE(panel->searchBar.isVisible());
    EXPECT_TRUE(transportShownWhole());

    // A switch to all tracks and back closes it, each time.
    const ReferenceCountedObjectPtr<OVTrackSource> allTracks(AllTracksTrackSource::New().get());
    // The source before the loop is the second playlist, so the first pass switches from a
    // playlist to all tracks and the second pass switches back. The switch from the first to the
    // second playlist above left the search open, so it is all tracks on either side that closes
    // it.
    for (const auto& source : { allTracks, second })
    {
        click(searchButton);
        ASSERT_TRUE(panel->searchBar.isVisible());
        // All tracks is announced without a track list, a playlist with its own.
        const auto list = source == allTracks ? nullptr : listOf(source);
        // Called directly on the panel, so the search bar's state can be read without pumping.
        panel->onLibraryTrackSourceActivated(nullptr, source, list, nullptr, -1, false, false, false, false);
        EXPECT_FALSE(panel->searchBar.isVisible()) << source->getName();
    }

    // And so does a library change: the search bar loses its view.
    click(searchButton);
    ASSERT_TRUE(panel->searchBar.isVisible());
    // Null stands for a library that is no longer there.
    panel->onCoreLibraryLoaded(nullptr);
    EXPECT_FALSE(panel->searchBar.isVisible());
}

TEST_F(MiniPlayerPanelTest, RemovingTheActivatedSourceBringsTheNoteAndTheSelectionListBack)
{
    const auto playlist = makePlaylist("Going Away", 2);
    const auto other = makePlaylist("Staying", 1);
    openPanel();
    play(playlist, 2);
    // Removing a source that is not the activated one must leave the caption as it is.
    panel->onLibraryWantRemoveTrackSource(other);
    EXPECT_EQ(panel->caption.getButtonText(), "Going Away");
    panel->onLibraryWantRemoveTrackSource(playlist);
    EXPECT_EQ(panel->caption.getButtonText(), "Orvane");
    // The caption changes within the call, but the note fades in and the list empties later, so
    // both of those are waited for.
    EXPECT_TRUE(pumpUntil([&] { return panel->noTrack.isVisible() && panel->noTrack.getAlpha() == 1.0f; }));
    EXPECT_FALSE(panel->transport.isVisible());
    EXPECT_TRUE(panel->selection.isVisible());
    EXPECT_FALSE(panel->trackList.isVisible());
    EXPECT_TRUE(pumpUntil([&] { return panel->trackList.getNumRows() == 0; }));
}

TEST_F(MiniPlayerPanelTest, SyncAndOpeningThePopupScrollTheListToThePlayingTrack)
{
    const auto playlist = makePlaylist("Long Mix", 9);
    openPanel();
    const Refs refs = refsOf(listOf(playlist));
    // Chosen there and paused: recordings of 0.4 s playing on would move on before a loaded machine looks.
    transport().setCurrentTrackSource(playlist, refs[7], -1, false);
    ASSERT_TRUE(pumpUntil([&] {
        return panel->trackList.getNumRows() == 9 && transport().getCurrentTrackRef() == refs[7];
    }));
    // The wanted position is 8 * 60 - 137 = 343, but nine rows of 60 px in a view of 334 px scroll
    // no further than 540 - 334 = 206. The smaller value wins, and row 7, at 420 to 480, is then
    // fully in view.
    const int centred = std::min(8 * 60 - (334 - 60) / 2, 9 * 60 - 334);
    const std::function<void()> asks[] = {
        [&] { panel->transport.getComponent().syncButton.triggerClick(); },
        [&] { panel->showCurrent(); },
    };
    for (const auto& ask : asks)
    {
        // Back to the top before each request, so that the second cannot pass on the scroll
        // position left by the first.
        panel->trackList.getViewport()->setViewPosition(0, 0);
        ask();
        EXPECT_TRUE(pumpUntil([&] { return panel->trackList.getViewport()->getViewPositionY() == centred; }));
    }
}

TEST_F(MiniPlayerPanelTest, AfterCloseNoNoticeReachesThePanel)
{
    const auto playlist = makePlaylist("Late Mix", 1);
    openPanel();
    panel->aboutToClose();
    // Each of the four bindings is checked on its own: the core, the library, the track list's
    // view and the transport controls.
    EXPECT_FALSE(panel->isCoreBound());
    EXPECT_FALSE(panel->isLibraryBound());
    EXPECT_FALSE(panel->trackList.isTrackViewBound());
    EXPECT_FALSE(panel->transport.getComponent().isTransportOpen());
    transport().setCurrentTrackSource(playlist, nullptr, -1, false);
    // Waits until the transport really has the new source; otherwise the unchanged caption would
    // prove nothing. The pump after it gives a stray notice time to arrive.
    ASSERT_TRUE(pumpUntil([&] { return transport().getCurrentTrackSource() == playlist; }));
    pumpBriefly();
    EXPECT_EQ(panel->caption.getButtonText(), "Orvane");
    panel.reset();
    // Runs the loop once more with the panel gone, so that a message still queued for it would
    // show up here.
    pumpBriefly();
}

// A picture to look at: the popup in the dark theme with a playlist playing.
TEST_F(MiniPlayerPanelTest, PopupPicture)
{
    const auto playlist = makePlaylist("Evening Mix", 4);
    openPanel();
    play(playlist, 4);
    // Waits for the end of the fade, or the picture could catch the transport half transparent.
    ASSERT_TRUE(transportShownWhole());
    ASSERT_NE(entry(3), nullptr);
    pumpBriefly();
    // The check is that the file was written; its pixels are not compared here.
    EXPECT_TRUE(savePng(renderComponent(*panel), "miniplayer-playlist-dark.png").existsAsFile());
}

// The popup in each theme with a playlist chosen but not playing, so that nothing in it moves: the pictures
// of two builds compare pixel for pixel.
TEST_F(MiniPlayerPanelTest, StoppedPopupPictureInEachTheme)
{
    const auto playlist = makePlaylist("Quiet Mix", 3);
    openPanel();
    // The last argument is false, so the source is chosen without playing, and no playing position
    // moves between two renders.
    transport().setCurrentTrackSource(playlist, nullptr, -1, false);
    ASSERT_TRUE(pumpUntil([&] { return panel->trackList.getNumRows() == 3; }));
    ASSERT_NE(entry(2), nullptr);
    pumpBriefly();
    EXPECT_TRUE(savePng(steadyRender(*panel), "miniplayer-stopped-dark.png").existsAsFile());
    MiniPlayerLookAndFeelLight light;
    panel->setLookAndFeel(&light);
    pumpBriefly();
    EXPECT_TRUE(savePng(steadyRender(*panel), "miniplayer-stopped-light.png").existsAsFile());
    // The light theme is a local that dies at the end of this test, while the panel lives on in
    // the fixture. JUCE requires that no component still uses a look-and-feel when it is
    // destroyed, so the fixture's theme goes back first.
    panel->setLookAndFeel(&miniTheme);
    pumpBriefly();
}

} // namespace
} // namespace oc::test
