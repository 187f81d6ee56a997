#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/library/oc_TrackRefDropTarget.h"
#include "oc_juceui/nowplaying/oc_PlayingListController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;
class ILibrary;
class ITrackView;
class TrackList;

// The scrolling list of the now-playing column, one row a track-view entry. It plays a row on double-click,
// opens the track editor from a row's title, takes dropped tracks after a row or at the end of the playing
// list, and scrolls to the playing track when asked. Message thread only.
class NowPlayingPlaylist : public juce::ListBox, public juce::ListBoxModel, public TrackRefDropTarget
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    explicit NowPlayingPlaylist(CoreView& view);
    ~NowPlayingPlaylist() override;

    void lookAndFeelChanged() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int, const juce::MouseEvent&) override {}
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    // An empty view empties the list.
    void selectTrackView(ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<ITrackView> trackView);
    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }
    void setLive(bool isLive) { live = isLive; }
    bool getLive() const { return live; }
    // The next refresh or row update scrolls to the playing track, once.
    void setShowCurrent() { controller.showCurrent = true; }
    bool getShowCurrent() const { return controller.showCurrent; }
    void showCurrent();
    void rowDoubleClicked(int row);
    void onTitleClicked(ReferenceCountedObjectPtr<ITrackRef> reference);

    void onTrackViewRefresh(bool newOrder);
    void onTrackViewUpdateRows(std::vector<int> rows);
    void onTrackViewShowRow(int row);
    void aboutToClose() {}

    CoreView& getCoreView() { return view; }

private:
    void styleScrollBar();
    ITrackView* dropTrackView() const override { return trackView.get(); }
    // Below the rows a drop goes to the end of the playing list.
    ReferenceCountedObjectPtr<TrackList> dropEndTrackList() const override;

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    bool live = false;
    PlayingListController controller { *this, view, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NowPlayingPlaylist)
};

} // namespace oc
