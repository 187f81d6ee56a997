/*
 * Declares the component that joins a playing source, its track view and the controls that show
 * them. It is the listener for the engine core, the track view, the jump links and the search bar,
 * so their notices arrive at one place. The list, the header and the search bar take a view
 * through their own selectTrackView(), so a change of view has to reach the three of them.
 */
#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/containers/oc_Separators.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistHeader.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistSearchPanel.h"
#include "oc_juceui/nowplaying/oc_PlayingSourceBinding.h"
#include "oc_juceui/nowplaying/oc_TransportPanel.h"

namespace oc
{

class CoreView;

// The now-playing column: the caption of the source on view, the transport bar, the list header or the
// search bar, and the list. It shows the source on view of its PlayingSourceBinding and owns the track view
// that feeds the list.
class NowPlayingPanel : public ShellScreens::NowPlayingColumn,
                        public juce::Button::Listener,
                        public TrackListJumpComponent::Listener,
                        public IOVCore::Listener,
                        public PlayingSourceBinding,
                        public ITrackView::Listener,
                        public NowPlayingPlaylistSearchPanel::Listener
{
public:
    explicit NowPlayingPanel(CoreView& view);
    ~NowPlayingPanel() override;

    void buttonClicked(juce::Button* button) override;
    void onJumpToBegin() override;
    void onJumpToEnd() override;
    void onJumpToCurrent() override;
    // Serves both the engine root's notice and the main panel's call.
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;
    void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                      ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override;
    // The list has three methods with these names but is no ITrackView::Listener itself, so it
    // depends on its owner to pass the calls on.
    void onTrackViewRefresh(bool newOrder) override;
    void onTrackViewUpdateRows(std::vector<int> rows) override;
    void onTrackViewShowRow(int row) override;
    // The search bar sends this on Cancel and Escape, but also when it is given a view or its
    // all-tracks mode changes, so a call does not prove that the user closed the bar.
    void onHide() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void aboutToClose() override;
    void onOptionsChanged() override;
    void updateView();
    void handleTrackSourceChanged();
    void showSearch();
    void hideSearch();

    // Declared before library and trackView, so the children are destroyed after them. The list
    // and the header hold counted pointers of their own.
    NowPlayingPlaylistHeader header;
    NowPlayingPlaylistSearchPanel searchBar;
    NowPlayingPlaylist list;
    TransportPanel transportBar;
    HorizontalSeparator separator;
    LabelButton caption { "Caption", {} };
    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }

private:
    void onPlayingSourceChanged(Change change) override;
    void onPlayingSourceDataChanged() override { updateView(); }
    void releaseLibrary();
    void showHeader();

    // Initialised after the children above, as members are built in order of declaration.
    CoreView& view;
    bool coreBound = false;
    bool libraryBound = false;
    bool trackViewBound = false;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITrackView> trackView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NowPlayingPanel)
};

} // namespace oc
