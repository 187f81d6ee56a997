#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackListSearchPanel.h"
#include "oc_juceui/library/oc_TrackListTracksHeader.h"
#include "oc_juceui/library/oc_TrackRefDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;
class ILibrary;
class OVTrackSource;
class TrackList;

// The table of the tracks of one track list: title, length, artist, station and recording time with the
// tracks' state icons. It plays a row on double-click or Return, edits a track from its title, removes the
// selected finished tracks after asking, opens the track actions on a pop-up click and, when allowed, moves
// and takes dragged tracks. Message thread only.
class TrackListBox : public juce::TableListBox,
                     public juce::TableListBoxModel,
                     public juce::Button::Listener,
                     public TrackRefDropTarget,
                     public ITrackView::Listener,
                     public TrackListSearchPanel::Listener,
                     public TrackListJumpComponent::Listener
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    TrackListBox(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<TrackList> trackList,
                 bool allowDragAndDrop);
    ~TrackListBox() override;

    void setCurrent(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackView> trackView);
    // Call before the table goes: no queued view notice reaches it afterwards.
    void aboutToClose();
    void showSearch();
    void hideSearch();
    // Screens without a search hide the strip's search button.
    void setSearchButtonVisible(bool visible);
    void onTrackListCellTextClicked(int row, int columnId);
    void handlePopupMenu(int row);

    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }
    TrackListTracksHeader& getTracksHeader() { return tracksHeader; }
    TrackListSearchPanel& getSearchPanel() { return searchPanel; }

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void returnKeyPressed(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    // ITrackView::Listener
    void onTrackViewRefresh(bool reset) override;
    void onTrackViewUpdateRows(std::vector<int> rows) override;
    void onTrackViewShowRow(int row) override;

    void onHide() override;
    void onJumpToBegin() override;
    void onJumpToEnd() override;
    void onJumpToCurrent() override;
    void buttonClicked(juce::Button* button) override;
    void tableColumnsResized(juce::TableHeaderComponent* header) override;
    void lookAndFeelChanged() override;

private:
    void applyTextColour();
    void play(int row);
    bool takesTrackRefDrops() const override { return allowDragAndDrop; }
    ITrackView* dropTrackView() const override { return trackView.get(); }
    // Below the rows a drop goes to the end of the table's own list.
    ReferenceCountedObjectPtr<TrackList> dropEndTrackList() const override;
    Refs selectedReferences();
    void contentChanged();

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<OVTrackSource> source;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    ReferenceCountedObjectPtr<TrackList> trackList;
    TrackListTracksHeader tracksHeader;
    TrackListSearchPanel searchPanel;
    bool allowDragAndDrop = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListBox)
};

// The shell's track table of a track-source page: a TrackListBox as its one child.
class TrackTableHolder : public ShellScreens::TrackTableContent
{
public:
    TrackTableHolder(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<TrackList> trackList,
                     bool allowDragAndDrop);

    void setCurrent(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackView> trackView) override;
    void aboutToClose() override;
    ReferenceCountedObjectPtr<ITrackView> getCurrentTrackView() const override;
    void resized() override;

    TrackListBox& getTable() { return table; }

private:
    TrackListBox table;
};

} // namespace oc
