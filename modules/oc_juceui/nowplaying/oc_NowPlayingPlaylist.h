#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/nowplaying/oc_PlayingListController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;
class ILibrary;
class ITrackView;

// The scrolling list of the now-playing column, one row a track-view entry. It plays a row on double-click,
// opens the track editor from a row's title, takes dropped tracks after a row or at the end of the playing
// list, and scrolls to the playing track when asked. Message thread only.
class NowPlayingPlaylist : public juce::ListBox, public juce::ListBoxModel, public juce::DragAndDropData::Target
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

    using juce::DragAndDropData::Target::isInterestedInDragSource;
    using juce::DragAndDropData::Target::itemDragEnter;
    using juce::DragAndDropData::Target::itemDragExit;
    using juce::DragAndDropData::Target::itemDragMove;
    using juce::DragAndDropData::Target::itemDropped;
    bool isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragEnter(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragMove(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragExit(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDropped(juce::DragAndDropData& data, const SourceDetails& details) override;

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

    // The row under which the drop marker shows; -1 for none.
    int getTargetRow() const { return targetRow; }
    CoreView& getCoreView() { return view; }

private:
    void styleScrollBar();
    void updateTargetRow(juce::DragAndDropData& data, juce::Point<int> position);
    void setTargetRow(int row);
    ReferenceCountedObjectPtr<ITrackRef> anchorForDrop(int row, const Refs& dropped);

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    int targetRow = -1;
    bool live = false;
    PlayingListController controller { *this, view, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NowPlayingPlaylist)
};

} // namespace oc
