#pragma once

#include "oc_engine/library/oc_ITrackView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;

// What the now-playing list and the mini player's list do alike with the track view they show, each in its
// own rows: a double-clicked row plays, a refresh or a row update scrolls to the playing track once when
// asked, and a row to show comes to the middle of the list. Message thread only.
class PlayingListController
{
public:
    PlayingListController(juce::ListBox& list, CoreView& view, bool showCurrent);

    void playRow(ITrackView* trackView, int row);
    void refresh(ITrackView* trackView);
    void updateRows(ITrackView* trackView, const std::vector<int>& rows);
    void showRow(int row);

    // The next refresh or row update scrolls to the playing track, once.
    bool showCurrent;

private:
    juce::ListBox& list;
    CoreView& view;
};

} // namespace oc
