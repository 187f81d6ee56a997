#pragma once

#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/nowplaying/oc_PlayingListController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;

// The mini player's list of the source on view, one 60-px row a track-view entry. It is the track view's
// listener while bound, plays a row on double-click and scrolls to the playing track when asked.
// Message thread only.
class MiniTrackList : public juce::ListBox, public juce::ListBoxModel, public ITrackView::Listener
{
public:
    static constexpr int rowHeight = 60;

    explicit MiniTrackList(CoreView& view);
    ~MiniTrackList() override;

    void paint(juce::Graphics& g) override;
    int getNumRows() override;
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked(int, const juce::MouseEvent&) override {}
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void onTrackViewRefresh(bool reset) override;
    void onTrackViewUpdateRows(std::vector<int> rows) override;
    void onTrackViewShowRow(int row) override;

    // An empty view unbinds the list and empties it.
    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> trackView);
    // The next refresh or row update scrolls to the playing track, once.
    void setShowCurrent() { controller.showCurrent = true; }
    bool getShowCurrent() const { return controller.showCurrent; }
    void setLive(bool isLive) { live = isLive; }
    bool getLive() const { return live; }
    void rowDoubleClicked(int row);

    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }
    bool isTrackViewBound() const { return trackViewBound; }
    CoreView& getCoreView() { return view; }

private:
    bool live = false;
    bool trackViewBound = false;
    CoreView& view;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    PlayingListController controller { *this, view, true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiniTrackList)
};

} // namespace oc
