/*
 * Tests the now-playing list: where dropped tracks land, what a row shows, what clicks do and how
 * rows and placeholders look when drawn. Recorded tracks become station lists or a library
 * playlist, a track view is opened on one of them, and its notices are forwarded to the list as
 * they would be in the panel. Two doubles supply playback: the mixer reports which row is playing,
 * the transport records play calls, names the playing list and drives the seek bar. Positions in
 * the tests are worked out from rows 74 pixels high, which holds while album art is off.
 */
#include "../general/oc_UiTestImages.h"
#include "oc_PlaybackDoubles.h"
#include "oc_RecordingsFixture.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistEntry.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistHeader.h"
#include "oc_juceui/nowplaying/oc_SeekBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

// Parent of the list and the drag container around its rows, so a drag started by a row would show
// up in isDragAndDropActive. It paints the theme's background, which the saved pictures need
// behind the rows.
class PlaylistHost : public juce::Component, public juce::DragAndDropContainer
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getNowPlayingBackgroundColour()); }
};

// Passes the view's notices on to the list, as the now-playing panel does.
class ListForward : public ITrackView::Listener
{
public:
    // The view can send notices while no list is attached, before the fixture sets the pointer and
    // after it clears it, so each handler checks for null first.
    void onTrackViewRefresh(bool newOrder) override
    {
        if (list != nullptr)
            list->onTrackViewRefresh(newOrder);
    }
    void onTrackViewUpdateRows(std::vector<int> rows) override
    {
        if (list != nullptr)
            list->onTrackViewUpdateRows(rows);
    }
    void onTrackViewShowRow(int row) override
    {
        if (list != nullptr)
            list->onTrackViewShowRow(row);
    }
    // Not owned. The fixture sets it once the list exists and clears it before the list is
    // destroyed.
    NowPlayingPlaylist* list = nullptr;
};

// Builds the list over its own core view, whose core is the playback double, and shows it in a
// window. Two stations with empty lists are ready; the tests record into them, build a playlist
// when they need one, and then call show.
class NowPlayingPlaylistTest : public RecordingsFixture
{
protected:
    NowPlayingPlaylistTest()
    {
        // Set before the list is created, so its rows start at the 74 pixels that rowCentre counts
        // on.
        Options::ShowAlbumArtInNowPlaying(false);
        // The factory ignores what it is offered and returns the double, so play calls from the
        // list end up in the double's transport, where tests can read them.
        listCoreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                            ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                            ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(playback.get()); });
        list = std::make_unique<NowPlayingPlaylist>(*listCoreView);
        forward.list = list.get();
        host.addAndMakeVisible(*list);
        host.setOpaque(true);
        setListHeight(600);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
        station = homepageStation("Drop FM", "http://drop.example/");
        other = homepageStation("Other FM", "");
        stationList = listOf(station);
        otherList = listOf(other);
    }

    ~NowPlayingPlaylistTest() override
    {
        // The order matters: the list lets go of the view, the view is closed while the forwarder
        // still points to a living list, and then the pointer is cleared and the list destroyed.
        // The flush runs calls still queued before their core view goes.
        list->selectTrackView(nullptr, nullptr);
        closeTrackView();
        forward.list = nullptr;
        list.reset();
        listCoreView->flush();
        listCoreView.reset();
    }

    // The list fills the host at a width of 360. Tests that need room above the rows set the
    // list's bounds again afterwards.
    void setListHeight(int height)
    {
        host.setBounds(80, 40, 360, height);
        list->setBounds(host.getLocalBounds());
    }

    // Titles are the prefix with a running number from 0, so "A" and 3 give A0, A1 and A2 by
    // "Artist A", and an expected order can be written down directly.
    void recordSongs(const ReferenceCountedObjectPtr<Radio>& source, const ReferenceCountedObjectPtr<TrackList>& into,
                     const std::string& prefix, int count)
    {
        for (int i = 0; i < count; ++i)
            record(source, into, "Artist " + prefix, prefix + std::to_string(i), 0.3);
    }

    // A playlist of the references, shown in the list and playing as far as the list's transport tells.
    ReferenceCountedObjectPtr<TrackList> playlistOf(const Refs& refs, const std::string& name = "Mix")
    {
        // The library adds the playlist asynchronously. The count taken beforehand tells when the
        // new one has arrived, and it is then the last element.
        const size_t before = addedData.added.size();
        library->addPlaylist(nullptr, nullptr, false, name, refs, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        playlist = ReferenceCountedObjectPtr<OVTrackSource>(
            dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
        // The list of a new playlist may fill later than the playlist is announced, so its count
        // has to reach the number of references before it is used.
        auto trackList = listOf(playlist);
        EXPECT_TRUE(pumpUntil([&] { return trackList->getCount() == static_cast<int32_t>(refs.size()); }));
        // Makes this the list that is playing as far as the transport knows; a drop on an empty
        // list is appended to it.
        playback->transport->currentList = trackList;
        return trackList;
    }

    void show(const ReferenceCountedObjectPtr<TrackList>& trackList)
    {
        // The list lets go of its old view before openTrackView puts another in its place.
        // Afterwards the content is updated and messages are pumped, so row components exist when
        // a test asks for them.
        list->selectTrackView(nullptr, nullptr);
        openTrackView(trackList, &forward, mixer);
        list->selectTrackView(library, trackView);
        list->updateContent();
        pumpBriefly();
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> names;
        for (int i = 0; i < trackView->getEntryCount(); ++i)
            names.push_back(trackView->getEntry(i)->getITrack()->getTitle());
        return names;
    }

    static std::vector<std::string> names(std::initializer_list<const char*> values)
    {
        return std::vector<std::string>(values.begin(), values.end());
    }

    // The var shares ownership of the payload by reference count, so the bare new needs no delete;
    // the data goes with the last copy of the var.
    juce::var payload(const Refs& refs)
    {
        auto* data = new juce::DragAndDropData();
        data->add(refs);
        return juce::var(data);
    }

    // Calls the target's handlers directly instead of moving a mouse. The y value counts from the
    // top of the list, and the enter call comes first as in a real drag.
    void drop(const Refs& refs, int y)
    {
        const juce::DragAndDropTarget::SourceDetails details(payload(refs), &host, { 60, y });
        list->itemDragEnter(details);
        list->itemDropped(details);
    }

    // The vertical middle of a row without album art: row 2 gives 2 * 74 + 37 = 185.
    static int rowCentre(int row) { return row * 74 + 37; }

    // Gives null when the row has no component, for example because it has not been laid out yet,
    // so callers check the result before using it.
    NowPlayingPlaylistEntry* entry(int row) { return rowOf<NowPlayingPlaylistEntry>(*list, row); }

    ReferenceCountedObjectPtr<PlaybackCore> playback { new PlaybackCore() };
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    std::unique_ptr<CoreView> listCoreView;
    ListForward forward;
    PlaylistHost host;
    std::unique_ptr<NowPlayingPlaylist> list;
    ReferenceCountedObjectPtr<Radio> station, other;
    ReferenceCountedObjectPtr<TrackList> stationList, otherList;
    ReferenceCountedObjectPtr<OVTrackSource> playlist;
};

TEST_F(NowPlayingPlaylistTest, DroppedTracksLandAfterTheRowOrAtTheEndInDraggedOrder)
{
    recordSongs(station, stationList, "A", 7);
    recordSongs(other, otherList, "X", 6);
    const auto mix = playlistOf(refsOf(stationList));
    show(mix);
    const Refs extra = refsOf(otherList);

    // Seven rows end at 7 * 74 = 518, so y = 558 is in the free space below them and the tracks go
    // to the end.
    drop({ extra[0], extra[1], extra[2] }, 7 * 74 + 40);
    ASSERT_TRUE(pumpUntil([&] { return trackView->getEntryCount() == 10; }));
    EXPECT_EQ(titles(), names({ "A0", "A1", "A2", "A3", "A4", "A5", "A6", "X0", "X1", "X2" }));

    // The middle of row 5 is A5. The three tracks land right after it in the order they were
    // dragged, before A6.
    drop({ extra[3], extra[4], extra[5] }, rowCentre(5));
    ASSERT_TRUE(pumpUntil([&] { return trackView->getEntryCount() == 13; }));
    EXPECT_EQ(titles(), names({ "A0", "A1", "A2", "A3", "A4", "A5", "X3", "X4", "X5", "A6", "X0", "X1", "X2" }));
    // The drop has to clear the target row, otherwise the marker would stay painted.
    EXPECT_EQ(list->getTargetRow(), -1);
}

// Rows dropped among themselves keep their places: the anchor is the nearest row above that stays.
TEST_F(NowPlayingPlaylistTest, RowsDroppedOnThemselvesKeepTheirOrder)
{
    recordSongs(station, stationList, "A", 5);
    const auto mix = playlistOf(refsOf(stationList));
    show(mix);
    const Refs rows = refsOf(mix);
    const auto before = titles();

    drop({ rows[3] }, rowCentre(3));
    // Row 2 is itself being dragged, as is row 1, so the anchor is row 0 and the three rows return
    // to the places behind it.
    drop({ rows[1], rows[2], rows[3] }, rowCentre(2));
    // The first row has no row above it to serve as anchor, and it has to stay at the top.
    drop({ rows[0] }, rowCentre(0));
    pumpBriefly();
    // There is no event to wait for when nothing should change, so a fixed pause gives an unwanted
    // move time to arrive before the order is compared.
    juce::Thread::sleep(200);
    pumpBriefly();
    EXPECT_EQ(titles(), before);

    // A real move still works: the first row dropped on the last goes below it.
    drop({ rows[0] }, rowCentre(4));
    ASSERT_TRUE(pumpUntil([&] { return titles() == names({ "A1", "A2", "A3", "A4", "A0" }); }));
}

TEST_F(NowPlayingPlaylistTest, TheDropMarkerIsALineAlongTheTargetRowAndAnEmptyListAppendsToThePlayingList)
{
    recordSongs(station, stationList, "A", 3);
    const auto mix = playlistOf(refsOf(stationList));
    const auto third = homepageStation("Third FM", "");
    const auto thirdList = listOf(third);
    recordSongs(third, thirdList, "T", 3);
    // Nothing is recorded for this station here, so its list is empty, while the transport still
    // names the playlist as the one playing.
    const auto empty = listOf(other);
    show(empty);
    const juce::DragAndDropTarget::SourceDetails overEmpty(payload(refsOf(thirdList)), &host, { 60, 30 });
    list->itemDragMove(overEmpty);
    // With no rows there is nothing to mark, even though the drag is over the list.
    EXPECT_EQ(list->getTargetRow(), -1);
    list->itemDropped(overEmpty);
    // The three tracks go to the playing list, not to the empty one on show: 3 + 3 = 6.
    ASSERT_TRUE(pumpUntil([&] { return mix->getCount() == 6; }));

    show(mix);
    ASSERT_TRUE(pumpUntil([&] { return trackView->getEntryCount() == 6; }));
    const juce::DragAndDropTarget::SourceDetails overRow(payload({ refsOf(mix)[0] }), &host, { 60, rowCentre(2) });
    list->itemDragMove(overRow);
    EXPECT_EQ(list->getTargetRow(), 2);
    // Six rows end at 444, so y = 590 is below them. The target is then the last row, 5, rather
    // than none.
    const juce::DragAndDropTarget::SourceDetails below(payload({ refsOf(mix)[0] }), &host, { 60, 590 });
    list->itemDragMove(below);
    EXPECT_EQ(list->getTargetRow(), 5);
    list->itemDragExit(below);
    EXPECT_EQ(list->getTargetRow(), -1);
    // A payload without references is of no interest.
    auto* stationOnly = new juce::DragAndDropData();
    stationOnly->add(playlist);
    const juce::DragAndDropTarget::SourceDetails noRefs { juce::var(stationOnly), &host, { 60, rowCentre(1) } };
    EXPECT_FALSE(list->isInterestedInDragSource(noRefs));

    // Sets the target to row 2 again after the exit cleared it, so the painting below has a marker
    // to draw.
    list->itemDragMove(overRow);
    // The image starts fully transparent, so a pixel with any alpha must have been painted by the
    // list.
    juce::Image image(juce::Image::ARGB, 360, 74, true);
    {
        juce::Graphics g(image);
        list->paintListBoxItem(2, g, 360, 74, false);
    }
    const juce::Colour marker = theme->getDragAndDropFeedbackColour();
    // Allows each colour channel to be off by up to 7, since blending and rounding can shift a
    // painted colour slightly. Alpha just has to be above zero.
    const auto near = [&](juce::Colour seen)
    {
        return seen.getAlpha() > 0 && std::abs(seen.getRed() - marker.getRed()) < 8 &&
               std::abs(seen.getGreen() - marker.getGreen()) < 8 && std::abs(seen.getBlue() - marker.getBlue()) < 8;
    };
    // The samples lie near the left end, in the middle and near the right end. Pixel rows 71 and
    // 72 must carry the marker and row 69 must not, which pins it down as a thin line near the
    // bottom of the row.
    for (int x : { 9, 180, 354 })
    {
        EXPECT_TRUE(near(image.getPixelAt(x, 72))) << x;
        EXPECT_TRUE(near(image.getPixelAt(x, 71))) << x;
        EXPECT_EQ(image.getPixelAt(x, 69).getAlpha(), 0) << x;
    }
    // The line stops short of both sides: x = 5 and x = 358 stay empty.
    EXPECT_EQ(image.getPixelAt(5, 72).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(358, 72).getAlpha(), 0);
    // Row 1 is not the target, so painting it must leave the image untouched. The name hides the
    // fixture's station from here to the end of the test.
    juce::Image other(juce::Image::ARGB, 360, 74, true);
    {
        juce::Graphics g(other);
        list->paintListBoxItem(1, g, 360, 74, false);
    }
    EXPECT_EQ(countVisiblePixels(other), 0);
}

TEST_F(NowPlayingPlaylistTest, ShowingARowCentresItAndTheCounterShowsNoCurrentWhileNothingPlays)
{
    recordSongs(station, stationList, "A", 15);
    setListHeight(500);
    show(stationList);
    // Switches on following the current track, so the next check can show that a request for a
    // particular row switches it off.
    list->setShowCurrent();
    list->onTrackViewShowRow(10);
    // Fifteen rows are 1110 pixels high, so a view of 500 can scroll to 610 at most. 601 is below
    // that limit, so the position follows from the requested row and not from the end of the list.
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 601);
    EXPECT_FALSE(list->getShowCurrent());
    // The rows run from 0 to 14. A request for row 15 is out of range and leaves the scroll
    // position alone.
    list->onTrackViewShowRow(15);
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 601);

    NowPlayingPlaylistHeader header;
    header.setSize(360, 30);
    header.selectTrackView(trackView);
    header.refreshCaption();
    EXPECT_EQ(header.getTrackCounter().getNumberOfTracks(), 15);
    // Track numbers shown to the user start at 1, which leaves 0 to mean that there is no current
    // track.
    EXPECT_EQ(header.getTrackCounter().getCurrentTrackNumber(), 0);
    // The button spans x = 322 to 340, 20 pixels from the right edge, and y = 6 to 24, the middle
    // of the 30 pixel header.
    EXPECT_EQ(header.getSearchButton().getBounds(), juce::Rectangle<int>(360 - 38, 6, 18, 18));
}

TEST_F(NowPlayingPlaylistTest, ADoubleClickPlaysTheRowAndATitleClickOpensTheEditor)
{
    recordSongs(station, stationList, "A", 3);
    show(stationList);
    auto* row = entry(1);
    ASSERT_NE(row, nullptr);
    // The event goes to the row component, so this also covers the way from the row to the
    // transport.
    row->mouseDoubleClick(eventOn(*row));
    ASSERT_EQ(playback->transport->trackRefCalls.size(), 1u);
    const auto& call = playback->transport->trackRefCalls[0];
    EXPECT_EQ(call.ref, refsOf(stationList)[1]);
    EXPECT_EQ(call.fadeIn, 0.5f);
    EXPECT_EQ(call.fadeOut, 0.0f);
    EXPECT_TRUE(call.play);
    EXPECT_EQ(call.frame, -1);
    EXPECT_FALSE(call.atEnd);
    // One past the last of three rows: no further play call may follow.
    list->rowDoubleClicked(3);
    EXPECT_EQ(playback->transport->trackRefCalls.size(), 1u);

    row->titleButton.triggerClick();
    // The click and the opening of the dialog both run through messages, so the modal window is
    // awaited, here for up to ten seconds.
    ASSERT_TRUE(pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; },
                          std::chrono::seconds(10)));
    auto* window = dynamic_cast<juce::DialogWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "A1 - Artist A");
    // The editor is closed and its disappearance awaited, so no modal window is left over when the
    // fixture is torn down.
    window->exitModalState(0);
    pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

TEST_F(NowPlayingPlaylistTest, RowsShowTheirMediaPlayStateAndHover)
{
    record(station, stationList, "Band", "Done", 0.5);
    record(station, stationList, "Band", "Playing", 0.5);
    // The trailing false leaves the track unfinished, which is what makes its row show the
    // streaming icon in place of a length.
    record(station, stationList, "Band", "Writing", 0.5, false);
    show(stationList);
    const Refs refs = refsOf(stationList);
    list->setLive(true);

    auto* writing = entry(2);
    ASSERT_NE(writing, nullptr);
    EXPECT_TRUE(writing->streamingIcon.isVisible());
    EXPECT_FALSE(writing->lengthLabel.isVisible());
    // A track still being recorded cannot be dragged, so the container must not report a drag.
    writing->mouseDrag(eventOn(*writing));
    EXPECT_FALSE(host.isDragAndDropActive());

    auto* done = entry(0);
    EXPECT_FALSE(done->streamingIcon.isVisible());
    EXPECT_TRUE(done->lengthLabel.isVisible());
    // The track lasts half a second, and the text shows whole seconds without rounding up.
    EXPECT_EQ(done->lengthLabel.getText(), "00:00");
    EXPECT_TRUE(done->playStatusIcon.isVisible());
    EXPECT_EQ(done->stationLabel.getText(), "Drop FM");
    EXPECT_EQ(done->artistLabel.getText(), "Band");

    mixer->reportCurrentTrackRef(refs[1]);
    // The row component is fetched anew on each try, because the list may refill or replace it
    // while messages are pumped.
    ASSERT_TRUE(pumpUntil([&] { auto* e = entry(1); return e != nullptr && e->getIsPlaying(); }));
    auto* playing = entry(1);
    EXPECT_TRUE(playing->playingIcon.isVisible());
    EXPECT_FALSE(playing->playStatusIcon.isVisible());
    EXPECT_EQ(playing->titleButton.findColour(LabelButton::textColourId), theme->getHighlightTextColour());
    EXPECT_EQ(playing->artistLabel.findColour(juce::Label::textColourId), theme->getHighlightTextColour());
    // The playing icon ends 8 pixels before the right edge and the artist's text ends where the
    // icon begins, so the two do not overlap.
    EXPECT_EQ(playing->playingIcon.getRight(), playing->getWidth() - 8);
    EXPECT_EQ(playing->artistLabel.getRight(), playing->playingIcon.getX());
    EXPECT_EQ(playing->titleButton.getX(), 24);

    // While the mouse is over the row, the action button takes the place of the playing icon and
    // the length. Leaving brings both back, since the row is still playing.
    playing->onMouseEnterGroup(eventOn(*playing));
    EXPECT_TRUE(playing->actionButton.isVisible());
    EXPECT_FALSE(playing->playingIcon.isVisible());
    EXPECT_FALSE(playing->lengthLabel.isVisible());
    playing->onMouseExitGroup(eventOn(*playing));
    EXPECT_FALSE(playing->actionButton.isVisible());
    EXPECT_TRUE(playing->playingIcon.isVisible());
    EXPECT_TRUE(playing->lengthLabel.isVisible());
}

TEST_F(NowPlayingPlaylistTest, TheDeletionTooltipsAndARefilledRowKeepsNothingOfItsEarlierRow)
{
    Options::NoDuplicatesInPlaylists(true);
    record(station, stationList, "Band", "Twice", 0.5);
    record(station, stationList, "Band", "Plain", 0.5);
    const Refs stored = refsOf(stationList);
    // The same reference is stored twice, so rows 0 and 1 play one recording and row 2 another.
    const auto mix = playlistOf({ stored[0], stored[0], stored[1] });
    show(mix);
    const Refs rows = refsOf(mix);
    // The library flags a repeated track as it appends; this list was stored whole.
    dynamic_cast<TrackRef*>(rows[1].get())->setIsDuplicateInTrackList(true);
    // Changing the flag on the reference does not by itself redraw the row here; updating the
    // content makes the rows read their state again.
    list->updateContent();

    auto* duplicate = entry(1);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_TRUE(duplicate->deletedIcon.isVisible());
    EXPECT_EQ(duplicate->deletedIcon.getTooltip(),
              "The track will be removed from the playlist, it is a duplicate track");

    // Rows 0 and 1 share this media object, so a change made through row 1 shows in row 0 as well.
    auto media = ReferenceCountedObjectPtr<TrackMedia>(dynamic_cast<TrackMedia*>(rows[1]->getITrackMedia().get()));
    media->setDeleted(true, "");
    list->updateContent();
    // Row 1 is still a duplicate, but the deletion mark wins, so the tooltip names that instead.
    EXPECT_EQ(entry(1)->deletedIcon.getTooltip(), "The track is marked for deletion");
    EXPECT_FALSE(entry(1)->playStatusIcon.isVisible());
    media->setDeleted(true, "Too short");
    list->updateContent();
    // A reason is added as a sentence of its own, and the list supplies the full stop.
    EXPECT_EQ(entry(1)->deletedIcon.getTooltip(), "The track is marked for deletion. Too short.");

    // Rows with every icon, then each refilled for the plain one.
    media->setDeleted(false, "");
    // The pin belongs to the reference and so marks row 0 alone, while trimmed and exported are
    // set through the shared media and show there too.
    dynamic_cast<TrackRef*>(rows[0].get())->setPinned(true);
    media->setTrimmed(true);
    media->getTrack()->setAlreadyExported(true);
    list->updateContent();
    auto* full = entry(0);
    EXPECT_TRUE(full->pinnedIcon.isVisible());
    EXPECT_TRUE(full->trimmedIcon.isVisible());
    EXPECT_TRUE(full->exportedIcon.isVisible());
    // With the deletion mark gone, the icon stays because of the duplicate flag.
    EXPECT_TRUE(entry(1)->deletedIcon.isVisible());
    for (auto* earlier : { full, entry(1) })
    {
        // The list view reuses row components by passing an old one in for a new row. The same
        // component must come back, filled for row 2, with no icon or tooltip left from its
        // earlier row.
        juce::Component* refilled = list->refreshComponentForRow(2, false, earlier);
        ASSERT_EQ(refilled, earlier);
        EXPECT_EQ(earlier->titleButton.getButtonText(), "Plain");
        EXPECT_EQ(earlier->getRow(), 2);
        for (juce::Component* icon : std::initializer_list<juce::Component*> {
                 &earlier->pinnedIcon, &earlier->trimmedIcon, &earlier->exportedIcon, &earlier->deletedIcon,
                 &earlier->streamingIcon, &earlier->playingIcon })
            EXPECT_FALSE(icon->isVisible()) << icon->getName();
        EXPECT_TRUE(earlier->playStatusIcon.isVisible());
        EXPECT_TRUE(earlier->deletedIcon.getTooltip().isEmpty());
    }
    // Both components now carry row 2, so the content is updated to give the rows back their own
    // data.
    list->updateContent();
}

// A picture to look at: a playing row, a recording, a pinned, trimmed and exported row and one marked for
// deletion, over a seek bar past one hour.
TEST_F(NowPlayingPlaylistTest, RowsPicture)
{
    record(station, stationList, "Night Band", "Playing Song", 0.5);
    record(station, stationList, "Live Act", "Still Recording", 0.5, false);
    record(station, stationList, "Kept Band", "Pinned Trimmed Exported", 0.5);
    record(station, stationList, "Gone Band", "Marked For Deletion", 0.5);
    const Refs refs = refsOf(stationList);
    dynamic_cast<TrackRef*>(refs[2].get())->setPinned(true);
    auto kept = ReferenceCountedObjectPtr<TrackMedia>(dynamic_cast<TrackMedia*>(refs[2]->getITrackMedia().get()));
    kept->setTrimmed(true);
    kept->getTrack()->setAlreadyExported(true);
    // Four rows of 74 pixels plus a strip of 40 above them, into which the seek bar goes.
    setListHeight(74 * 4 + 40);
    list->setBounds(0, 40, 360, 74 * 4);
    SeekBar bar(*listCoreView);
    host.addAndMakeVisible(bar);
    bar.setBounds(10, 10, 340, 20);
    bar.open();
    show(stationList);
    // Deleted media are left out of a new view; this one already shows it.
    dynamic_cast<TrackMedia*>(refs[3]->getITrackMedia().get())->setDeleted(true, "Too short");
    list->updateContent();
    // The mixer's report marks the row as playing; the seek bar gets its data from the transport's
    // reports further down.
    mixer->reportCurrentTrackRef(refs[0]);
    ASSERT_TRUE(pumpUntil([&] { auto* e = entry(0); return e != nullptr && e->getIsPlaying(); }));
    const auto seekRef = refs[0];
    playback->transport->reportCurrentTrackRef(seekRef);
    // Length and position are in frames at 44100 per second: 5400 seconds make 1:30:00, and 3725
    // seconds are 3600 + 120 + 5, shown as 1:02:05.
    playback->transport->reportPrepared(seekRef, 0, 44100LL * 5400, 44100LL * 5400, 44100);
    playback->transport->reportPosition(seekRef, 44100LL * 3725);
    pumpBriefly();
    EXPECT_EQ(bar.getLeftText(), "1:02:05");
    const auto file = savePng(renderComponent(host), "nowplaying-rows-dark.png");
    EXPECT_TRUE(file.existsAsFile());
    // The bar is a local on the fixture's host, so it is closed here, before it goes out of scope
    // and while its core view still exists.
    bar.aboutToClose();
}

// A row without album art shows the placeholder drawing on a shade just off the background, not a solid box.
TEST_F(NowPlayingPlaylistTest, RowsWithoutPicturesShowThePlaceholderDrawingInBothThemes)
{
    Options::ShowAlbumArtInNowPlaying(true);
    record(station, stationList, "No Art Band", "Without A Cover", 0.5);
    setListHeight(74 * 2 + 40);
    list->setBounds(0, 40, 360, 74 * 2);
    show(stationList);
    ASSERT_TRUE(pumpUntil([&] { return entry(0) != nullptr; }));
    OVLookAndFeelLight light;
    // The dark theme comes from the fixture and the light one is local. Each is made the default
    // in turn, so the row has to take its colours from the current theme.
    for (OVLookAndFeelBase* shown : { theme.get(), static_cast<OVLookAndFeelBase*>(&light) })
    {
        juce::LookAndFeel::setDefaultLookAndFeel(shown);
        pumpBriefly();
        // Fetched again in each round, because the row component may have been replaced after the
        // theme changed.
        auto* row = entry(0);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->placeholder.isVisible());
        ASSERT_FALSE(row->placeholder.getBounds().isEmpty());
        const juce::Image picture = renderComponent(row->placeholder);
        // Both the background and the stroke colour must be found; a plainly filled box would have
        // just one of them.
        EXPECT_TRUE(hasPixelNear(picture, shown->getPlaceholderBackgroundColor()));
        EXPECT_TRUE(hasPixelNear(picture, shown->getPlaceholderStrokeColor()));
        savePng(renderComponent(host), shown == theme.get() ? "nowplaying-rows-placeholder-dark.png"
                                                           : "nowplaying-rows-placeholder-light.png");
    }
    // The fixture's theme becomes the default again before the local light theme is destroyed, so
    // the default does not point to a dead object.
    juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
    pumpBriefly();
}

} // namespace
} // namespace oc::test
