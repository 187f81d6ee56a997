/*
 * Checks the BrowsePanel header for nodes of different kinds: which buttons show, where title and
 * subtitle stand, and what renaming, playing and the More menu lead to. Tests open a header
 * through the fixture class, which holds one at a time and closes the last one in TearDown. Clicks
 * and the answers of library and transport arrive through the message loop, so a test pumps it
 * before checking an effect, or before concluding that there was none.
 */
#include "oc_TrackSourceFixture.h"

namespace oc::test
{
namespace
{

class BrowsePanelTest : public TrackSourceFixture
{
protected:
    BrowsePanel& openHeader(ReferenceCountedObjectPtr<IOVNodeData> data)
    {
        // The old header is destroyed first, so a reference returned by an earlier call must not
        // be used after this one.
        closeHeader();
        header = std::make_unique<BrowsePanel>(*coreView, library, std::move(data));
        host.addAndMakeVisible(*header);
        header->setBounds(0, 0, 800, 120);
        return *header;
    }

    void closeHeader()
    {
        if (header == nullptr)
            return;
        // The panel hears of the closing while it is still attached to the host; destroying it
        // then removes it from there.
        header->aboutToClose();
        header.reset();
    }

    // TearDown runs before the fixture's destructors, so the panel is gone before the core view
    // and library it was built with.
    void TearDown() override { closeHeader(); }

    static bool anyButtonVisible(BrowsePanel& panel)
    {
        // Buttons are looked up by component name, so these strings have to match the names used
        // in the panel.
        for (const char* name : { "Play Button", "Record Button", "Favorite Button", "More Button" })
            if (button(panel, name).isVisible())
                return true;
        return false;
    }

    std::unique_ptr<BrowsePanel> header;
};

TEST_F(BrowsePanelTest, ANodeThatIsNoTrackSourceShowsOnlyItsTitleAndSubtitle)
{
    auto& panel = openHeader(OVNodeData::New(NodeKind::plain, "Radio Stations", "", "", ""));
    EXPECT_EQ(panel.getTitle().getText(), "Radio Stations");
    EXPECT_FALSE(panel.getTitle().isEditableOnSingleClick());
    EXPECT_FALSE(panel.getTitle().isEditableOnDoubleClick());
    EXPECT_FALSE(anyButtonVisible(panel));
    EXPECT_EQ(panel.getActionHandler(), nullptr);
    EXPECT_EQ(panel.getTitle().getPosition(), juce::Point<int>(0, 15));
    // The preferred width is the fitted title text plus 10, so a title that needs 140 asks for
    // 150.
    EXPECT_EQ(panel.getPreferedWidth(0), theme->getWidthToFitText(panel.getTitle()) + 10);
    // A click anywhere does nothing without a source.
    button(panel, "More Button").triggerClick();
    // triggerClick only posts the click, so the loop has to run before the missing menu proves
    // anything.
    pumpBriefly();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(BrowsePanelTest, APlaylistHeaderShowsPlayFavoriteAndMoreWithAnEditableTitle)
{
    auto playlist = storedPlaylist("Header List");
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(playlist.get()));
    auto& play = button(panel, "Play Button");
    auto& favorite = button(panel, "Favorite Button");
    EXPECT_TRUE(play.isVisible());
    EXPECT_FALSE(button(panel, "Record Button").isVisible());
    EXPECT_TRUE(favorite.isVisible());
    EXPECT_TRUE(button(panel, "More Button").isVisible());
    EXPECT_EQ(play.getPosition(), juce::Point<int>(0, panel.getTitle().getBottom() + 10));
    // The hidden Record button takes up no room: Favorite starts exactly where Play ends.
    EXPECT_EQ(favorite.getX(), play.getRight());
    EXPECT_TRUE(panel.getTitle().isEditableOnSingleClick());
    EXPECT_FALSE(panel.getTitle().isEditableOnDoubleClick());

    auto station = streamingStation("Header Radio");
    auto& stationPanel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(station.get()));
    // A station is the opposite case to the playlist above: it can be recorded, but its title
    // can't be edited.
    EXPECT_TRUE(button(stationPanel, "Record Button").isVisible());
    EXPECT_FALSE(stationPanel.getTitle().isEditableOnSingleClick());
}

TEST_F(BrowsePanelTest, ASubtitleSetLaterIsPlacedAtTheNextLayout)
{
    auto& panel = openHeader(OVNodeData::New(NodeKind::plain, "Stations", "", "", ""));
    const auto before = panel.getSubtitle().getBounds();
    panel.getSubtitle().setText("1 - 20 of 120", juce::dontSendNotification);
    // Setting the text alone moves nothing; the subtitle gets its place in resized(), so whoever
    // changes it has to ask for a layout.
    EXPECT_EQ(panel.getSubtitle().getBounds(), before);
    panel.resized();
    const auto& title = panel.getTitle();
    const auto& subtitle = panel.getSubtitle();
    // A title 200 wide whose bottom is at 45 puts the subtitle at x 210 with its bottom at 43.
    EXPECT_EQ(subtitle.getX(), title.getWidth() + 10);
    EXPECT_EQ(subtitle.getBottom(), title.getBottom() - 2);
    EXPECT_GT(subtitle.getWidth(), 0);
}

TEST_F(BrowsePanelTest, PlayShowsTheStoppedStateWhileAnotherSourcePlays)
{
    auto playing = streamingStation("Header Playing", "/one");
    auto other = storedPlaylist("Header Other");
    transport().setCurrentTrackSource(SourcePtr(playing.get()), nullptr, -1, true);
    // The transport starts later than the call returns, so the header for the other source is
    // opened only once something really plays.
    ASSERT_TRUE(pumpUntil([&] { return !transport().getIsStopped(); }));
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(other.get()));
    // Gives a late transport report the chance to change the label wrongly before it is read.
    pumpBriefly();
    EXPECT_EQ(button(panel, "Play Button").label.getText(), "Play");
    auto& playingPanel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(playing.get()));
    EXPECT_TRUE(pumpUntil([&] { return button(playingPanel, "Play Button").label.getText() == "Stop"; }));
    // Ends playback and recording before the fixture is torn down.
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

TEST_F(BrowsePanelTest, AnEmptyTitleEditPutsTheNameBackAndANewOneIsStored)
{
    auto playlist = storedPlaylist("Header Name");
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(playlist.get()));
    auto& title = panel.getTitle();
    // Taken as a baseline, since storing the playlist may already have reported changes.
    const int changes = addedData.changes;
    title.showEditor();
    ASSERT_NE(title.getCurrentTextEditor(), nullptr);
    title.getCurrentTextEditor()->setText("", false);
    // Passing false keeps what was typed, so this commits the edit as Return would; true would
    // discard it and test nothing.
    title.hideEditor(false);
    EXPECT_EQ(title.getText(), "Header Name");
    pumpBriefly();
    EXPECT_EQ(addedData.changes, changes);
    title.showEditor();
    title.getCurrentTextEditor()->setText("Renamed Header", false);
    title.hideEditor(false);
    // The name is new at once, while the library's report of the change comes later and has to be
    // awaited.
    EXPECT_EQ(playlist->getName(), "Renamed Header");
    EXPECT_TRUE(pumpUntil([&] { return addedData.changes > changes; }));
}

TEST_F(BrowsePanelTest, ExportFromTheMoreMenuWithoutATrackViewDoesNothing)
{
    auto playlist = storedPlaylist("Export Nothing");
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(playlist.get()));
    // Has to exist before the click, so that it is ready to answer the menu with the export item.
    ModalReply reply(TrackSourceActionHandler::exportAllTracks);
    button(panel, "More Button").triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return reply.seen == 1; }));
    pumpBriefly();
    // The menu has been answered by now, so a modal component left here would be something the
    // export had opened.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(BrowsePanelTest, AThemeChangeDoesNotRestyleTheButtons)
{
    auto playlist = storedPlaylist("Theme Header");
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(playlist.get()));
    // Addresses are kept and not pictures: an equal pointer later means the button still holds the
    // same drawable.
    const auto* play = normalImage(button(panel, "Play Button"));
    const auto* favorite = normalImage(button(panel, "Favorite Button"));
    OVLookAndFeelLight light;
    panel.setLookAndFeel(&light);
    EXPECT_EQ(normalImage(button(panel, "Play Button")), play);
    EXPECT_EQ(normalImage(button(panel, "Favorite Button")), favorite);
    // The light theme is a local object and the header lives until TearDown, so the panel must let
    // go of it here.
    panel.setLookAndFeel(nullptr);
}

TEST_F(BrowsePanelTest, TheHeadersOwnPersonalRadioAnswerOpensThePicker)
{
    auto station = streamingStation("Header Picker");
    auto& panel = openHeader(ReferenceCountedObjectPtr<IOVNodeData>(station.get()));
    auto* handler = const_cast<TrackSourceActionHandler*>(panel.getActionHandler());
    ASSERT_NE(handler, nullptr);
    auto node = OVNode::New(OVNodeData::New(NodeKind::addToPersonalRadio, "", "", "", ""));
    // This handler serves the same station as the header's own, so its answer can be told apart
    // only by the handler's identity, not by its source.
    TrackSourceActionHandler other(*coreView, SourcePtr(station.get()));
    panel.onLibraryNodePrepared(&other, nullptr, NodePtr(node.get()));
    pumpBriefly();
    EXPECT_EQ(openCallOut(), nullptr);
    // The call returns false and the picker appears later, once the prepared node has come back to
    // the header, hence the wait that follows.
    EXPECT_FALSE(handler->performMoreItem(TrackSourceActionHandler::addStationToPersonalRadio, *theme,
                                          &button(panel, "More Button"), nullptr));
    EXPECT_TRUE(pumpUntil([] { return openCallOut() != nullptr; }));
}

} // namespace
} // namespace oc::test
