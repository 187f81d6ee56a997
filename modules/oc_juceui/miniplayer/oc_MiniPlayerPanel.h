#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_FeedSelectionPanel.h"
#include "oc_juceui/miniplayer/oc_MiniNoTrackComponent.h"
#include "oc_juceui/miniplayer/oc_MiniTrackList.h"
#include "oc_juceui/miniplayer/oc_MiniTransport.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistSearchPanel.h"
#include "oc_juceui/nowplaying/oc_PlayingSourceBinding.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace oc
{

class CoreView;

// The player of the menu-bar popup: quit and show-window buttons, the caption of the source on view, the
// compact transport or the no-track note, and below either the source's tracks or, while nothing is
// activated, the track-source selection list. It shows the source on view of its PlayingSourceBinding and
// owns the track view that feeds the list.
class MiniPlayerPanel : public ShellScreens::MiniPlayer,
                        public juce::Button::Listener,
                        public IOVCore::Listener,
                        public PlayingSourceBinding,
                        public NowPlayingPlaylistSearchPanel::Listener
{
public:
    static constexpr int topHeight = 146;
    static constexpr int titleButtonSize = 13;
    static constexpr int fadeMs = 175;

    MiniPlayerPanel(CoreView& view, juce::SystemTrayIconComponent* trayIcon);
    ~MiniPlayerPanel() override;

    void buttonClicked(juce::Button* button) override;
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;
    void onHide() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void showCurrent() override;
    void aboutToClose() override;
    void updateView();
    void updateListUI();
    void handleTrackSourceChanged();
    void showSearch();
    void hideSearch();

    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }
    bool isCoreBound() const { return coreBound; }
    bool isLibraryBound() const { return libraryBound; }

    AnimatedButton switchButton { "Switch" };
    AnimatedButton quitButton { "Close" };
    LabelButton caption { "Caption", {} };
    MiniTransport transport;
    MiniNoTrackComponent noTrack;
    NowPlayingPlaylistSearchPanel searchBar;
    FeedSelectionPanel selection;
    MiniTrackList trackList;

private:
    void onPlayingSourceChanged(Change) override { handleTrackSourceChanged(); }
    void onPlayingSourceDataChanged() override { updateView(); }
    void style();
    void fade(juce::Component& in, juce::Component& out);
    void releaseLibrary();

    CoreView& view;
    juce::SystemTrayIconComponent* trayIcon;
    bool coreBound = false;
    bool libraryBound = false;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITrackView> trackView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiniPlayerPanel)
};

} // namespace oc
