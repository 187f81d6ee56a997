#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IStreamManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class RecordingPanel;

// The table of the Recording page, its own model: name, received titles with the play and state
// indicators, and the status text. Its context menu acts on the selected rows through the transport and
// the library; the page sees the outcome through its listeners, never by editing rows here.
class RecordingListBox : public juce::TableListBox, public juce::TableListBoxModel, public juce::Button::Listener
{
public:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    // The menu item ids.
    enum RecordingAction
    {
        display = 1,
        startPlayback = 2,
        pausePlayback = 3,
        stopPlaybackAndRecording = 4,
        recordAndSplit = 5,
        recordContinuously = 6,
        stopRecording = 7,
        removeFromRecording = 8,
    };

    enum ColumnId
    {
        nameColumn = 1,
        tracksColumn = 2,
        statusColumn = 3,
    };

    explicit RecordingListBox(RecordingPanel& owner);
    ~RecordingListBox() override;

    void refresh();
    SourcePtr getTrackSource(int row) const;
    IStreamManager::ActiveTrackSource getActiveTrackSource(const SourcePtr& source) const;
    bool getTrackSourceIsPlaying(const SourcePtr& source) const;
    // Recording as the menu counts it: known to the stream manager, not stopped, not live, not tracks-only.
    static bool isRecording(const IStreamManager::ActiveTrackSource& record);

    // The sources of the selected rows, in the order of the selection.
    std::vector<SourcePtr> getSelectedTrackSources() const;
    // The context menu for the selection; empty when there is none.
    juce::PopupMenu createPopupMenu(const std::vector<SourcePtr>& sources) const;
    void handlePopupMenu(int row);
    void performAction(RecordingAction action, const std::vector<SourcePtr>& sources);

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    juce::String getCellTooltip(int row, int columnId) override;
    void buttonClicked(juce::Button*) override {}
    void lookAndFeelChanged() override;

private:
    void applyTextColour();
    void removeFromRecordingList(const std::vector<SourcePtr>& sources);

    RecordingPanel& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RecordingListBox)
};

} // namespace oc
