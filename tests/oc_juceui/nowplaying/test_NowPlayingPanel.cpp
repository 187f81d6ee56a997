/*
 * Drives the now-playing search bar and the whole now-playing panel through their handlers and
 * buttons, and reads back button states, bounds, captions and the track view's order. One fixture
 * sets the search bar on a view of three recorded tracks; the other puts a panel into a desktop
 * window and feeds it library events by hand. Clicks, filters and row changes take effect through
 * messages, so a step is followed by a short pump or a wait with a condition before its result is
 * checked. The last test builds a second core view over a playback double and saves pictures in
 * two themes.
 */
#include "../general/oc_UiTestImages.h"
#include "oc_PlaybackDoubles.h"
#include "oc_RecordingsFixture.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPanel.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistSearchPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

// Counts the hide notices, so a test can tell one notice from none or from two.
class HideCount : public NowPlayingPlaylistSearchPanel::Listener
{
public:
    void onHide() override { ++hides; }
    int hides = 0;
};

// Leaves the search bar attached to a view of one station's list, with the tracks recorded in the
// order Bravo, Alpha, Charlie. That order is not alphabetical, so list order and title order can
// be told apart.
class NowPlayingSearchTest : public RecordingsFixture
{
protected:
    NowPlayingSearchTest()
    {
        station = homepageStation("Search FM", "");
        stationList = listOf(station);
        for (const char* title : { "Bravo", "Alpha", "Charlie" })
            record(station, stationList, "Band", title, 0.3);
        search = std::make_unique<NowPlayingPlaylistSearchPanel>(*coreView);
        search->setBounds(0, 0, 360, 75);
        // The same listener is added twice, yet the tests expect one count per hide: a repeated
        // registration must not double the notices.
        search->addListener(&hidden);
        search->addListener(&hidden);
        openTrackView(stationList);
        search->selectTrackView(trackView);
        // Attaching the view may already have announced a hide, so the count starts from zero here
        // and the tests can check exact numbers.
        hidden.hides = 0;
    }
    ~NowPlayingSearchTest() override
    {
        // The bar lets go of the view before it is destroyed. The core view belongs to the base
        // class and so outlives the bar.
        search->selectTrackView(nullptr);
        search.reset();
    }

    // Reads the order from the track view itself, so it shows the effect of a sort or filter and
    // not just what the bar's buttons say.
    std::vector<std::string> titles()
    {
        std::vector<std::string> names;
        for (int i = 0; i < trackView->getEntryCount(); ++i)
            names.push_back(trackView->getEntry(i)->getITrack()->getTitle());
        return names;
    }
    // Sorting and filtering finish while messages are pumped, so the order is polled for up to 20
    // seconds instead of being compared once.
    bool titlesBecome(std::vector<std::string> expected)
    {
        return pumpUntil([&] { return titles() == expected; }, std::chrono::seconds(20));
    }

    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> stationList;
    HideCount hidden;
    std::unique_ptr<NowPlayingPlaylistSearchPanel> search;
};

TEST_F(NowPlayingSearchTest, OnAllTracksTheRecordedSortShowsAndTheListIsSortedByTitleAtOnce)
{
    EXPECT_TRUE(search->sortByListButton.isVisible());
    EXPECT_TRUE(search->searchAllButton.isVisible());
    EXPECT_FALSE(search->sortByRecordedButton.isVisible());
    // Before any sort is chosen the view keeps the order of recording.
    EXPECT_EQ(titles(), (std::vector<std::string> { "Bravo", "Alpha", "Charlie" }));

    search->setIsAllTracksTrackSource(true);
    EXPECT_TRUE(search->sortByRecordedButton.isVisible());
    EXPECT_FALSE(search->sortByListButton.isVisible());
    EXPECT_FALSE(search->searchAllButton.isVisible());
    EXPECT_FALSE(search->searchPinnedButton.isVisible());
    EXPECT_TRUE(search->sortByTitleButton.getToggleState());
    // Switching the flag hides the bar once, although the listener was added twice.
    EXPECT_EQ(hidden.hides, 1);
    // The sort column is already set when the call returns; the entries themselves may follow
    // later, hence the wait below.
    EXPECT_EQ(trackView->getSortColumnId(), TrackRefColumn::title);
    EXPECT_TRUE(titlesBecome({ "Alpha", "Bravo", "Charlie" }));
    // The three sort buttons stand side by side from x = 20 without gaps, each starting where the
    // one before it ends.
    EXPECT_EQ(search->sortByTitleButton.getX(), 20);
    EXPECT_EQ(search->sortByArtistButton.getX(), search->sortByTitleButton.getRight());
    EXPECT_EQ(search->sortByRecordedButton.getX(), search->sortByArtistButton.getRight());
    // The same flag again changes nothing.
    search->setIsAllTracksTrackSource(true);
    EXPECT_EQ(hidden.hides, 1);
}

TEST_F(NowPlayingSearchTest, EveryKeystrokeFiltersAndEscapeClearsSendsAndHides)
{
    // Each change of the field's text is announced on its own, as a keystroke is.
    search->getSearchField().setText("ha", true);
    // The filter does not have to reach the view at once, so it is awaited before the titles are
    // compared. "ha" is in Alpha and Charlie but not in Bravo.
    EXPECT_TRUE(pumpUntil([&] { return trackView->getFilterBy() == "ha"; }));
    EXPECT_TRUE(titlesBecome({ "Alpha", "Charlie" }));
    // The letter goes in at the caret, which has to stand behind "ha" for the field to read "har".
    // That leaves Charlie alone.
    search->getSearchField().insertTextAtCaret("r");
    EXPECT_TRUE(pumpUntil([&] { return trackView->getFilterBy() == "har"; }));
    EXPECT_TRUE(titlesBecome({ "Charlie" }));
    // The three tracks share one artist, so the order could not prove this sort; the column and
    // the direction are checked instead.
    search->sortByArtistButton.triggerClick();
    // triggerClick posts a message instead of clicking at once, so the queue has to run before the
    // state is read.
    pumpBriefly();
    EXPECT_EQ(trackView->getSortColumnId(), TrackRefColumn::artist);
    EXPECT_TRUE(trackView->getSortAscending());
    search->searchPinnedButton.triggerClick();
    pumpBriefly();
    EXPECT_TRUE(trackView->getPinnedOnly());

    // The handler is called directly, so the test does not depend on the window having the
    // keyboard focus.
    search->textEditorEscapeKeyPressed(search->getSearchField());
    pumpBriefly();
    EXPECT_EQ(hidden.hides, 1);
    EXPECT_TRUE(search->getSearchField().getText().isEmpty());
    // Escape has to reset the view as well as the bar: filter, pinned choice and sort all return
    // to their starting values, and below the recorded order comes back.
    EXPECT_EQ(trackView->getFilterBy(), "");
    EXPECT_FALSE(trackView->getPinnedOnly());
    EXPECT_EQ(trackView->getSortColumnId(), TrackRefColumn::listOrder);
    EXPECT_TRUE(search->sortByListButton.getToggleState());
    EXPECT_TRUE(search->searchAllButton.getToggleState());
    EXPECT_TRUE(titlesBecome({ "Bravo", "Alpha", "Charlie" }));
}

TEST_F(NowPlayingSearchTest, AChangeOfTheAllTracksFlagResetsOnlyTheSortAndHides)
{
    search->getSearchField().setText("a", true);
    // The filter must have arrived before the flag changes, otherwise its survival below would
    // prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return trackView->getFilterBy() == "a"; }));
    search->searchPinnedButton.triggerClick();
    search->sortByArtistButton.triggerClick();
    pumpBriefly();
    // Two real changes, on and off again, give two hides. The bar ends on the ordinary source with
    // the sort back at list order, not at the artist sort chosen before.
    search->setIsAllTracksTrackSource(true);
    search->setIsAllTracksTrackSource(false);
    EXPECT_EQ(hidden.hides, 2);
    EXPECT_EQ(search->getSearchField().getText(), "a");
    EXPECT_TRUE(search->getPinnedOnly());
    EXPECT_EQ(search->getSortColumnId(), TrackRefColumn::listOrder);
    EXPECT_TRUE(search->sortByListButton.getToggleState());
    // The same values are read from the view too, so bar and view cannot drift apart unnoticed.
    EXPECT_EQ(trackView->getFilterBy(), "a");
    EXPECT_TRUE(trackView->getPinnedOnly());
    EXPECT_EQ(trackView->getSortColumnId(), TrackRefColumn::listOrder);
}

// Holds a panel of 360 by 800 inside a host window. The host does not own the panel; it is
// declared first, so the panel is destroyed before it.
class NowPlayingPanelTest : public RecordingsFixture
{
protected:
    NowPlayingPanelTest()
    {
        panel = std::make_unique<NowPlayingPanel>(*coreView);
        panel->setBounds(0, 0, 360, 800);
        host.addAndMakeVisible(*panel);
        host.setBounds(30, 30, 360, 800);
        // A component counts as showing in JUCE only when its topmost parent is on the desktop, so
        // the host gets a window of its own.
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
    }
    ~NowPlayingPanelTest() override { closePanel(); }

    // Closes in a fixed order: the panel is told first, then destroyed, then the calls still
    // queued in the core view are run. A second call finds no panel and returns, so a test may
    // close early and leave the destructor nothing to do.
    void closePanel()
    {
        if (panel == nullptr)
            return;
        panel->aboutToClose();
        panel.reset();
        coreView->flush();
    }

    // Stands in for the library's notice: source and list are given, the remaining arguments stay
    // null, -1 or false. The pump lets the panel's follow-up messages run before the caller
    // checks.
    void activate(const ReferenceCountedObjectPtr<OVTrackSource>& source, const ReferenceCountedObjectPtr<TrackList>& list)
    {
        panel->onLibraryTrackSourceActivated(nullptr, source, list, nullptr, -1, false, false, false, false);
        pumpBriefly();
    }

    juce::Component host;
    std::unique_ptr<NowPlayingPanel> panel;
};

TEST_F(NowPlayingPanelTest, WithoutALibraryItShowsTheProgramsNameAndAnEmptyList)
{
    EXPECT_EQ(panel->caption.getButtonText(), "Orvane");
    EXPECT_FALSE(panel->caption.isClickable());
    EXPECT_TRUE(panel->header.isVisible());
    EXPECT_FALSE(panel->searchBar.isVisible());
    EXPECT_EQ(panel->list.getNumRows(), 0);
    // The header sits directly under the transport bar: 60 + 238 = 298.
    EXPECT_EQ(panel->transportBar.getBounds(), juce::Rectangle<int>(2, 60, 346, 238));
    EXPECT_EQ(panel->header.getY(), 298);
}

TEST_F(NowPlayingPanelTest, ANewSourceClosesTheSearchAndTheSameOneKeepsIt)
{
    const auto first = homepageStation("First FM", "");
    const auto second = homepageStation("Second FM", "");
    const auto firstList = listOf(first);
    const auto secondList = listOf(second);
    record(first, firstList, "Band", "Song", 0.3);
    panel->onCoreLibraryLoaded(library);
    activate(first, firstList);
    EXPECT_EQ(panel->caption.getButtonText(), "First FM");
    EXPECT_TRUE(panel->caption.isClickable());
    // The caption changes with the activation, but the rows come from a view that fills over time,
    // so their count is awaited.
    ASSERT_TRUE(pumpUntil([&] { return panel->list.getNumRows() == 1; }));

    panel->showSearch();
    EXPECT_TRUE(panel->searchBar.isVisible());
    EXPECT_FALSE(panel->header.isVisible());
    // With the transport bar ending at 298, the open search bar pushes the start of the list 83
    // pixels below it.
    EXPECT_EQ(panel->list.getY(), 381);
    panel->searchBar.getSearchField().setText("So", true);
    // Activating the source that is already active must not throw away what the user has typed.
    activate(first, firstList);
    EXPECT_TRUE(panel->searchBar.isVisible());
    EXPECT_EQ(panel->searchBar.getSearchField().getText(), "So");

    // Another source closes the search, brings the header back and empties the field, so the old
    // filter text is not carried over.
    activate(second, secondList);
    EXPECT_FALSE(panel->searchBar.isVisible());
    EXPECT_TRUE(panel->header.isVisible());
    EXPECT_TRUE(panel->searchBar.getSearchField().getText().isEmpty());
    EXPECT_EQ(panel->caption.getButtonText(), "Second FM");

    // An activation without a source brings the resumed one back; a resume while one is active does nothing.
    activate(nullptr, nullptr);
    EXPECT_EQ(panel->caption.getButtonText(), "Second FM");
    activate(first, firstList);
    panel->onLibraryTrackSourceResumed(second, secondList, false, false, false);
    EXPECT_EQ(panel->caption.getButtonText(), "First FM");

    // Removing the active source takes the panel back to its state without a source: the default
    // caption at once and no rows after a while.
    panel->onLibraryWantRemoveTrackSource(first);
    EXPECT_EQ(panel->caption.getButtonText(), "Orvane");
    EXPECT_TRUE(pumpUntil([&] { return panel->list.getNumRows() == 0; }));
}

TEST_F(NowPlayingPanelTest, RowsFollowTheAlbumArtSettingAndTheCaptionOpensTheSourcesPage)
{
    const auto first = homepageStation("First FM", "");
    const auto firstList = listOf(first);
    panel->onCoreLibraryLoaded(library);
    activate(first, firstList);
    Options::ShowAlbumArtInNowPlaying(false);
    // The setting is static and the panel picks it up in this handler, so the test calls it after
    // each change. Rows are 74 pixels high without pictures and 82 with them.
    panel->onOptionsChanged();
    EXPECT_EQ(panel->list.getRowHeight(), 74);
    Options::ShowAlbumArtInNowPlaying(true);
    panel->onOptionsChanged();
    EXPECT_EQ(panel->list.getRowHeight(), 82);

    // The earlier activation may have prepared lists already, so the test compares with the count
    // taken here and not with a fixed number.
    const size_t preparedBefore = prepared.lists.size();
    panel->caption.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return requests.finished == 1; }));
    EXPECT_EQ(requests.started, 1);
    // A further pump gives a surplus second request the chance to show up before the count is
    // checked again.
    pumpBriefly();
    EXPECT_EQ(requests.finished, 1);
    EXPECT_EQ(prepared.lists.size(), preparedBefore + 1);
    EXPECT_EQ(prepared.lists.back(), firstList);
}

// A picture to look at: the column of a station recording split, over its recorded tracks.
TEST_F(NowPlayingPanelTest, ColumnPicture)
{
    // The fixture's own panel leaves the host first, since a second panel over another core view
    // takes its place below.
    closePanel();
    ReferenceCountedObjectPtr<PlaybackCore> playback(new PlaybackCore());
    juce::ApplicationCommandManager commands;
    // The factory ignores its arguments and hands out the playback double as the core. It captures
    // that variable by reference, so the double is declared before the core view and outlives it.
    auto columnView = std::make_unique<CoreView>(
        &commands, [&](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
                       ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
        { return ReferenceCountedObjectPtr<IOVCore>(playback.get()); });
    const auto stationSource = homepageStation("Evening Radio", "");
    const auto stationList = listOf(stationSource);
    for (const char* title : { "First Song", "Second Song", "Third Song" })
        record(stationSource, stationList, "The Band", title, 0.5);
    // The trailing false leaves this track unfinished, so it is the last of four rows and still
    // being recorded.
    record(stationSource, stationList, "Live Artist", "On Air", 0.5, false);
    {
        // The inner block ends the column's life before the core view it refers to is flushed and
        // destroyed.
        NowPlayingPanel column(*columnView);
        column.setBounds(0, 0, 360, 800);
        host.addAndMakeVisible(column);
        column.onCoreLibraryLoaded(library);
        // The flags are set before the first report, so whoever reads them in answer to a report
        // already finds a split station recording.
        auto& flags = playback->transport->flags;
        flags.station = flags.recording = flags.split = true;
        flags.canStop = flags.canToggleRecording = flags.canJumpToLive = flags.canShowTrackActions = true;
        const Refs refs = refsOf(stationList);
        playback->transport->reportSource(ReferenceCountedObjectPtr<OVTrackSource>(stationSource.get()), refs.back());
        playback->transport->reportCurrentTrackRef(refs.back());
        playback->transport->reportPlay(true);
        column.onLibraryTrackSourceActivated(nullptr, ReferenceCountedObjectPtr<OVTrackSource>(stationSource.get()),
                                             stationList, refs.back(), -1, true, false, false, true);
        // This core view is not the fixture's, so its queue is flushed by hand while waiting. Four
        // rows are three finished tracks and the one on air.
        ASSERT_TRUE(pumpUntil([&] {
            columnView->flush();
            return column.list.getNumRows() == 4;
        }));
        pumpBriefly();
        columnView->flush();
        EXPECT_TRUE(column.transportBar.recordButton.isVisible());
        EXPECT_TRUE(column.transportBar.recordColoursRecording);
        EXPECT_EQ(column.transportBar.recordShape, 0);
        EXPECT_EQ(column.transportBar.currentTrack.titleButton.getButtonText(), "On Air");
        savePng(steadyRender(column), "nowplaying-column-dark.png");
        // The light theme is declared after the column and so is destroyed first; the column has
        // to drop it with setLookAndFeel(nullptr) before the block ends.
        OVLookAndFeelLight light;
        column.setLookAndFeel(&light);
        pumpBriefly();
        columnView->flush();
        savePng(steadyRender(column), "nowplaying-column-light.png");
        column.setLookAndFeel(nullptr);
        column.aboutToClose();
        host.removeChildComponent(&column);
    }
    // Runs what the closed column left in the queue, then ends the core view while the command
    // manager and the playback double still exist.
    columnView->flush();
    columnView.reset();
}

} // namespace
} // namespace oc::test
