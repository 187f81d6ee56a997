/*
 * Checks the mini player's track list and its rows: icons, tooltips, length, album art, highlight,
 * double click, drag and scrolling. Rows come from two sources: hand-made references put into a
 * stand-alone row, for states that are awkward to record, and real recordings shown through a
 * track view. The list runs on a core view of its own whose core is a test double, so play
 * requests are recorded instead of carried out, while the playing track is reported through a fake
 * mixer. View, list and core view depend on each other and are taken down in that order.
 */
#include "../general/oc_UiTestImages.h"
#include "../nowplaying/oc_PlaybackDoubles.h"
#include "../nowplaying/oc_RecordingsFixture.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"
#include "oc_juceui/miniplayer/oc_MiniTrackList.h"
#include "oc_juceui/miniplayer/oc_MiniTrackListEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

// The list's parent. A JUCE drag looks for a DragAndDropContainer among the parents of the dragged
// component, and the drag test asks this one whether a drag began.
class MiniListHost : public juce::Component, public juce::DragAndDropContainer
{
public:
    // The host is set opaque, so it has to fill its whole area itself.
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }
};

// One track-view entry as the view hands it to the list.
class MiniItem : public ITrackView::Item
{
public:
    MiniItem(ReferenceCountedObjectPtr<ITrackRef> r, bool isPlaying) : ref(std::move(r)), playing(isPlaying) {}
    // Fixed at 0, matching the index that the stand-alone rows are created with.
    int getIndex() const override { return 0; }
    bool getIsPlaying() const override { return playing; }
    // An item without a reference yields no track instead of dereferencing null.
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return ref != nullptr ? ref->getITrack() : nullptr; }
    ReferenceCountedObjectPtr<ITrackRef> getITrackRef() const override { return ref; }
    ReferenceCountedObjectPtr<ITrackRef> ref;
    bool playing;
};

// Owns the list, its host window and the doubles behind it. A test calls show for recorded tracks
// or rowFor for a hand-made one.
class MiniTrackListTest : public RecordingsFixture
{
protected:
    MiniTrackListTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&miniTheme);
        // The factory ignores what it is offered and returns the test's own core, so a play
        // request from the list ends up in playback->transport, where the tests read it.
        listCoreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                            ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                            ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(playback.get()); });
        list = std::make_unique<MiniTrackList>(*listCoreView);
        host.addAndMakeVisible(*list);
        host.setOpaque(true);
        setListHeight(334);
        // The host becomes a real window, so that the list is laid out and fills its rows.
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
        station = homepageStation("Mini FM", "");
        stationList = listOf(station);
    }

    ~MiniTrackListTest() override
    {
        // Repeated in closeMiniView, but that returns early when no view was opened; here the list
        // is unbound in either case.
        list->selectTrackView(nullptr);
        closeMiniView();
        // The list was built on a reference to listCoreView, so it has to go first.
        list.reset();
        listCoreView->flush();
        listCoreView.reset();
        // The default must not point to miniTheme any longer when the members are destroyed after
        // this body.
        juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
    }

    // The width stays 320, the popup's width, on which the expected positions below are based.
    void setListHeight(int height)
    {
        host.setBounds(80, 40, 320, height);
        list->setBounds(host.getLocalBounds());
    }

    void closeMiniView()
    {
        if (miniView == nullptr)
            return;
        // The list lets go before the view closes. The view was created on the fixture's coreView,
        // not on the list's, so that is the one flushed before the last reference is dropped.
        list->selectTrackView(nullptr);
        miniView->aboutToClose();
        coreView->flush();
        miniView = nullptr;
    }

    // The list bound to a view of the track list, as the mini player binds it.
    void show(const ReferenceCountedObjectPtr<TrackList>& trackList)
    {
        // Lets a test call show again; an earlier view is closed first.
        closeMiniView();
        miniView = library->createITrackView(*coreView, mixer);
        // Bound before the track list is selected, so that the list is already attached when the
        // rows arrive.
        list->selectTrackView(miniView);
        miniView->selectTrackList(ReferenceCountedObjectPtr<ITrackList>(trackList.get()));
        const int expected = trackList->getCount();
        EXPECT_TRUE(pumpUntil([&] { return list->getNumRows() == expected; }));
        pumpBriefly();
    }

    // A ListBox keeps components just for the rows around its visible part, so the result can be
    // null and callers check it.
    MiniTrackListEntry* entry(int row) { return rowOf<MiniTrackListEntry>(*list, row); }

    // A row of its own for a hand-made reference, filled as the list fills it.
    std::unique_ptr<MiniTrackListEntry> rowFor(const ReferenceCountedObjectPtr<ITrackRef>& ref, bool playing = false)
    {
        // The row refers to the list but is a child of the host, so the list's own updates do not
        // touch it. It gets a real row's size before it is filled, since the position checks need
        // one.
        auto row = std::make_unique<MiniTrackListEntry>(*list, ref, 0);
        host.addAndMakeVisible(*row);
        row->setBounds(0, 0, 320, MiniTrackList::rowHeight);
        row->fill(MiniItem(ref, playing));
        return row;
    }

public:
    // Public, because IconCase below names it from outside the class.
    struct HandMade
    {
        ReferenceCountedObjectPtr<Track> track;
        ReferenceCountedObjectPtr<TrackMedia> media;
        ReferenceCountedObjectPtr<TrackRef> ref;
    };

    // The starting point is a finished, fully played recording that shows no icon, so each case
    // changes just what it is about. With an empty file name it stands for a live stream.
    static HandMade handMade(const std::string& file = "medias/song.mp3")
    {
        HandMade made;
        made.track = ReferenceCountedObjectPtr<Track>(new Track());
        made.track->setTitle("Song");
        made.media = TrackMedia::New(0, nullptr, "Mini FM", "", file, "audio/mpeg");
        made.media->setTrack(made.track.get());
        made.media->setBegin(0, 0, 0, 2, 44100);
        // 44100 * 125 samples at 44100 per second are 125 seconds, which a row shows as 02:05.
        made.media->setOutSample(44100 * 125);
        made.media->setLengthInFrames(44100 * 125);
        made.media->setWritingHasFinished(true);
        made.media->setPlayStatus(2);
        made.ref = ReferenceCountedObjectPtr<TrackRef>(new TrackRef(nullptr, made.track, made.media));
        return made;
    }

protected:
    // Declared first and therefore destroyed last of these members, after the host and the list
    // that draw with it.
    MiniPlayerLookAndFeelDark miniTheme;
    ReferenceCountedObjectPtr<PlaybackCore> playback { new PlaybackCore() };
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    // Declared before the list, which refers to it; members are destroyed in reverse order.
    std::unique_ptr<CoreView> listCoreView;
    MiniListHost host;
    std::unique_ptr<MiniTrackList> list;
    ReferenceCountedObjectPtr<ITrackView> miniView;
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> stationList;
};

std::set<std::string> visibleIcons(MiniTrackListEntry& row)
{
    // A set, so that the comparison does not depend on the order of the icons. isVisible reads the
    // icon's own flag, whatever its parents' state.
    std::set<std::string> names;
    for (juce::Component* icon : std::initializer_list<juce::Component*> {
             &row.playingIcon, &row.streamingIcon, &row.deletedIcon, &row.pinnedIcon, &row.trimmedIcon,
             &row.playStatusIcon, &row.exportedIcon })
        if (icon->isVisible())
            names.insert(icon->getName().toStdString());
    return names;
}

// One state and the exact set of icons it must show, so an extra icon fails as well as a missing
// one. setUp changes a fresh hand-made track, and noDuplicates is the option's value during the
// case.
struct IconCase
{
    const char* what;
    std::function<void(MiniTrackListTest::HandMade&)> setUp;
    bool noDuplicates;
    std::set<std::string> icons;
    const char* tooltipOf; // the icon whose tooltip is checked, or null
    const char* tooltip;
};

TEST_F(MiniTrackListTest, EachStateShowsItsIconWithItsTooltipAndARefilledRowHidesTheRest)
{
    const IconCase cases[] = {
        { "still recording", [](HandMade& m) { m.media->setWritingHasFinished(false); }, false,
          { "Streaming State" }, "Streaming State", "The track is currently streaming" },
        { "not played", [](HandMade& m) { m.media->setPlayStatus(0); }, false, { "Play Status" }, "Play Status",
          "The track has not been played yet" },
        { "quick listen", [](HandMade& m) { m.media->setPlayStatus(1); }, false, { "Play Status" }, "Play Status",
          "The track has been given a quick listen" },
        { "played", [](HandMade&) {}, false, {}, nullptr, nullptr },
        { "trimmed", [](HandMade& m) { m.media->setTrimmed(true); }, false, { "Trimmed" }, "Trimmed",
          "The track was manually trimmed" },
        { "pinned", [](HandMade& m) { m.ref->setPinned(true); }, false, { "Pinned State" }, "Pinned State",
          "The track is pinned to this playlist" },
        { "exported", [](HandMade& m) { m.track->setAlreadyExported(true); }, false, { "Already Exported" },
          "Already Exported", "The track has been exported already" },
        { "marked without a reason",
          [](HandMade& m)
          {
              // The play status alone would show its icon, as in the \"not played\" case. The
              // expected set lacks it, so the mark for deletion takes its place.
              m.media->setPlayStatus(0);
              m.media->setDeleted(true, "");
          },
          false, { "Deleted State" }, "Deleted State", "The track is marked for deletion" },
        { "marked with a reason", [](HandMade& m) { m.media->setDeleted(true, "Too short"); }, false,
          { "Deleted State" }, "Deleted State", "The track is marked for deletion. Too short." },
        { "duplicate, rule on", [](HandMade& m) { m.ref->setIsDuplicateInTrackList(true); }, true, { "Deleted State" },
          "Deleted State", "The track will be removed from the playlist, it is a duplicate track" },
        { "duplicate, rule off", [](HandMade& m) { m.ref->setIsDuplicateInTrackList(true); }, false, {}, nullptr,
          nullptr },
        { "pinned duplicate, rule on",
          [](HandMade& m)
          {
              // The duplicate rule alone would mark this track for removal; the pin overrides it.
              m.ref->setIsDuplicateInTrackList(true);
              m.ref->setPinned(true);
          },
          true, { "Pinned State" }, nullptr, nullptr },
    };
    // One row filled with every icon first (a pinned track is never marked for deletion), then refilled for
    // each case, as a scrolled list reuses rows.
    HandMade full = handMade();
    full.media->setWritingHasFinished(false);
    full.media->setTrimmed(true);
    full.ref->setPinned(true);
    full.track->setAlreadyExported(true);
    full.media->setDeleted(true, "x");
    auto row = rowFor(ReferenceCountedObjectPtr<ITrackRef>(full.ref.get()), true);
    // Five of the seven icons: the play status is still 2, which shows none, and the pin keeps the
    // deletion mark away.
    EXPECT_EQ(visibleIcons(*row),
              (std::set<std::string> { "Streaming State", "Pinned State", "Trimmed", "Already Exported", "Playing" }));
    for (const auto& c : cases)
    {
        // Set before the fill, so that the duplicate cases are judged by their own rule.
        Options::NoDuplicatesInPlaylists(c.noDuplicates);
        HandMade made = handMade();
        c.setUp(made);
        // Reuse takes both steps: the new reference, then a fill from an item that carries it.
        // Anything the fill leaves alone would still show the previous case.
        row->setReference(ReferenceCountedObjectPtr<ITrackRef>(made.ref.get()), 0);
        row->fill(MiniItem(ReferenceCountedObjectPtr<ITrackRef>(made.ref.get()), false));
        EXPECT_EQ(visibleIcons(*row), c.icons) << c.what;
        if (c.tooltipOf != nullptr)
        {
            juce::DrawableButton* button = nullptr;
            // Found by name among the children, the same name that visibleIcons collects. The cast
            // gives access to the tooltip and yields null for another kind of component.
            for (auto* child : row->getChildren())
                if (child->getName() == c.tooltipOf)
                    button = dynamic_cast<juce::DrawableButton*>(child);
            ASSERT_NE(button, nullptr) << c.what;
            EXPECT_EQ(button->getTooltip(), c.tooltip) << c.what;
        }
        // The row was first filled as playing, with the highlight colour, so this also checks that
        // the colour goes back.
        EXPECT_EQ(row->titleLabel.findColour(juce::Label::textColourId), miniTheme.getPrimaryTextColor()) << c.what;
    }
}

TEST_F(MiniTrackListTest, ARecordingAndAFinishedLiveStreamShowNoLengthAndAFinishedRecordingShowsIt)
{
    // Without album art the text layout does not depend on a picture.
    Options::ShowAlbumArtInNowPlaying(false);
    HandMade writing = handMade();
    writing.media->setWritingHasFinished(false);
    // Finished, but without a file, and so no length is shown although the media has one.
    HandMade liveStreamed = handMade("");
    HandMade finished = handMade();
    const struct
    {
        const char* what;
        // References, so that the cases use the objects set up above.
        HandMade& made;
        bool length;
    } cases[] = { { "recording", writing, false }, { "live stream", liveStreamed, false }, { "finished", finished, true } };
    for (const auto& c : cases)
    {
        auto row = rowFor(ReferenceCountedObjectPtr<ITrackRef>(c.made.ref.get()));
        EXPECT_EQ(row->lengthLabel.isVisible(), c.length) << c.what;
        if (!c.length)
            continue;
        EXPECT_EQ(row->lengthLabel.getText(), "02:05");
        // The length ends 4 px before the right edge.
        EXPECT_EQ(row->lengthLabel.getRight(), 320 - 4);
        // The station gives way to the length on the second line.
        EXPECT_LT(row->stationLabel.getRight(), row->lengthLabel.getRight() - 8);
        // Under the mouse the action button takes the place of the length; both would need the
        // same corner.
        row->onMouseEnterGroup(eventOn(*row));
        EXPECT_TRUE(row->actionButton.isVisible());
        EXPECT_FALSE(row->lengthLabel.isVisible());
        // Starts 30 px from the right edge and is 22 px wide, so 8 px stay free. Vertically it is
        // centred, (60 - 22) / 2 = 19.
        EXPECT_EQ(row->actionButton.getBounds(), juce::Rectangle<int>(320 - 30, 19, 22, 22));
        // Leaving the row must undo the swap completely.
        row->onMouseExitGroup(eventOn(*row));
        EXPECT_FALSE(row->actionButton.isVisible());
        EXPECT_TRUE(row->lengthLabel.isVisible());
    }
}

TEST_F(MiniTrackListTest, AlbumArtOnPlacesTheSquarePictureAndMovesTheText)
{
    // An album with its picture in the storage folder's "albums".
    const auto albums = home.home() / "storage" / "albums";
    std::filesystem::create_directories(albums);
    juce::Image picture(juce::Image::RGB, 120, 120, true);
    juce::Graphics(picture).fillAll(juce::Colours::orange);
    {
        // The inner block closes the stream, so the picture is completely written before a row
        // loads it.
        juce::FileOutputStream out(juce::File((albums / "77_playlist.jpg").string()));
        ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, out));
    }
    ReferenceCountedObjectPtr<Album> album(new Album());
    // The ID ties the album to the file above, whose name starts with 77.
    album->setAlbumID(77);
    HandMade withPicture = handMade();
    withPicture.track->setAlbum(album);
    HandMade without = handMade();

    Options::ShowAlbumArtInNowPlaying(true);
    auto row = rowFor(ReferenceCountedObjectPtr<ITrackRef>(withPicture.ref.get()));
    EXPECT_TRUE(row->albumPicture.isVisible());
    EXPECT_FALSE(row->placeholder.isVisible());
    // The square is the row height less 4 px above and below, 60 - 8 = 52. The text follows after
    // another 8 px: 8 + 52 + 8 = 68.
    EXPECT_EQ(row->albumPicture.getBounds(), juce::Rectangle<int>(8, 4, 52, 52));
    EXPECT_EQ(row->titleLabel.getX(), 68);
    auto placeholderRow = rowFor(ReferenceCountedObjectPtr<ITrackRef>(without.ref.get()));
    // Without an album the placeholder takes exactly the picture's place, so the titles line up
    // from row to row.
    EXPECT_TRUE(placeholderRow->placeholder.isVisible());
    EXPECT_EQ(placeholderRow->placeholder.getBounds(), juce::Rectangle<int>(8, 4, 52, 52));
    EXPECT_EQ(placeholderRow->titleLabel.getX(), 68);

    Options::ShowAlbumArtInNowPlaying(false);
    // The same row is filled again after the option changed, so it has to drop the picture and
    // move its text back to the 8 px margin.
    row->fill(MiniItem(ReferenceCountedObjectPtr<ITrackRef>(withPicture.ref.get()), false));
    EXPECT_FALSE(row->albumPicture.isVisible());
    EXPECT_FALSE(row->placeholder.isVisible());
    EXPECT_EQ(row->titleLabel.getX(), 8);
}

TEST_F(MiniTrackListTest, RowsOfTheLibraryShowTheirTracksAndThePlayingOneIsHighlighted)
{
    Options::ShowAlbumArtInNowPlaying(false);
    for (const char* title : { "One", "Two", "Three" })
        record(station, stationList, "Band", title, 0.3);
    show(stationList);
    ASSERT_EQ(list->getNumRows(), 3);
    auto* first = entry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->titleLabel.getText(), "One - Band");
    EXPECT_EQ(first->stationLabel.getText(), "Mini FM");
    EXPECT_EQ(first->getHeight(), 60);
    EXPECT_FALSE(first->getIsPlaying());

    const Refs refs = refsOf(stationList);
    // The report travels through the view to the list, so the highlight appears later and is
    // polled for.
    mixer->reportCurrentTrackRef(refs[1]);
    // The row is looked up anew on each try, because the list may exchange row components during
    // an update.
    ASSERT_TRUE(pumpUntil([&] { auto* e = entry(1); return e != nullptr && e->getIsPlaying(); }));
    auto* playing = entry(1);
    EXPECT_TRUE(playing->playingIcon.isVisible());
    // 26 px from the right edge and 18 px wide, which leaves 8 px; centred at (60 - 18) / 2 = 21.
    EXPECT_EQ(playing->playingIcon.getBounds(), juce::Rectangle<int>(320 - 26, 21, 18, 18));
    EXPECT_EQ(playing->titleLabel.findColour(juce::Label::textColourId), miniTheme.getHighlightTextColour());
    EXPECT_EQ(playing->stationLabel.findColour(juce::Label::textColourId), miniTheme.getHighlightTextColour());
    // 320 - 4 - 22 = 294 is also the left edge of the playing icon, 320 - 26, so the title stops
    // where the icon begins.
    EXPECT_EQ(playing->titleLabel.getRight(), 320 - 4 - 22);
    EXPECT_FALSE(entry(0)->getIsPlaying());
    EXPECT_EQ(entry(0)->titleLabel.findColour(juce::Label::textColourId), miniTheme.getPrimaryTextColor());
}

TEST_F(MiniTrackListTest, ADoubleClickPlaysTheRowFromItsStartWithAShortFadeIn)
{
    for (const char* title : { "One", "Two" })
        record(station, stationList, "Band", title, 0.3);
    show(stationList);
    auto* row = entry(1);
    ASSERT_NE(row, nullptr);
    // Sent straight to the row; the recording transport has the request when the call returns.
    row->mouseDoubleClick(eventOn(*row));
    ASSERT_EQ(playback->transport->trackRefCalls.size(), 1u);
    const auto& call = playback->transport->trackRefCalls[0];
    EXPECT_EQ(call.ref, refsOf(stationList)[1]);
    EXPECT_EQ(call.fadeIn, 0.5f);
    EXPECT_EQ(call.fadeOut, 0.0f);
    EXPECT_TRUE(call.play);
    EXPECT_EQ(call.frame, -1);
    EXPECT_FALSE(call.atEnd);
    // Beyond the rows nothing plays.
    list->rowDoubleClicked(2);
    // Two rows have the indices 0 and 1, so 2 is the first one past the end and 5 lies well beyond
    // it. Both the list's own method and the list box callback have to ignore such a row.
    list->listBoxItemDoubleClicked(5, eventOn(*list));
    EXPECT_EQ(playback->transport->trackRefCalls.size(), 1u);
}

TEST_F(MiniTrackListTest, NoDragForARowWithoutMediaOrAStillWrittenRecordingOfALiveSource)
{
    record(station, stationList, "Band", "Writing", 0.3, false);
    show(stationList);
    auto* writing = entry(0);
    ASSERT_NE(writing, nullptr);
    // Both conditions for refusing the drag are now met: the source is live and its recording is
    // still being written.
    list->setLive(true);
    writing->mouseDrag(eventOn(*writing));
    EXPECT_FALSE(host.isDragAndDropActive());

    // A reference with a track but no media. The row has to cope with null and hides the station
    // and the play status.
    auto bare = rowFor(ReferenceCountedObjectPtr<ITrackRef>(
        new TrackRef(nullptr, ReferenceCountedObjectPtr<Track>(new Track()), nullptr)));
    EXPECT_FALSE(bare->stationLabel.isVisible());
    EXPECT_FALSE(bare->playStatusIcon.isVisible());
    bare->mouseDrag(eventOn(*bare));
    EXPECT_FALSE(host.isDragAndDropActive());
}

TEST_F(MiniTrackListTest, ShowingTheCurrentRowCentresItAndAtTheTopItStaysAtZero)
{
    for (int i = 0; i < 8; ++i)
        record(station, stationList, "Band", "Song " + std::to_string(i), 0.2);
    // A low view: eight rows of 60 px in 200 px can scroll as far as 480 - 200 = 280.
    setListHeight(200);
    show(stationList);
    // Scrolling to a row has to be requested first; the next matching call uses the request up, as
    // the flag shows afterwards.
    list->setShowCurrent();
    list->onTrackViewShowRow(4);
    // 5 * 60 - 70 = 230, which is below the limit of 280, so the end of the list does not change
    // it.
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 5 * 60 - (200 - 60) / 2);
    EXPECT_FALSE(list->getShowCurrent());

    // With the playing row at index 0 a row update scrolls back to the top.
    const Refs refs = refsOf(stationList);
    list->setShowCurrent();
    // Set before the report, so that the transport already names this track when the update caused
    // by the report reaches the list.
    playback->transport->currentRef = refs[0];
    mixer->reportCurrentTrackRef(refs[0]);
    EXPECT_TRUE(pumpUntil([&] { return !list->getShowCurrent(); }));
    // The same sum gives 1 * 60 - 70 = -10 for row 0, and the position stops at 0.
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 0);
    // The request is used up and row 8 is past the eight rows, so the view stays where it is.
    list->onTrackViewShowRow(8);
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 0);
}

} // namespace
} // namespace oc::test
