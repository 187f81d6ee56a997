#pragma once

#include "oc_juceui/library/oc_NavigationListEntry.h"

namespace oc
{

class TrackActionTree;

// The row of one action, in the dialog text colours and without play and favourite buttons; a click
// starts its action on the tree.
class TrackActionListEntry : public NavigationListEntry
{
public:
    TrackActionListEntry(TrackActionTree& tree, const IOVListView::Entry& entry);

    void update(const IOVListView::Entry& entry) override;
    void buttonClicked(juce::Button* button) override;
    bool getShowPlayButton() override { return false; }
    bool getShowFavoriteButton() override { return false; }

private:
    TrackActionTree& tree;
};

} // namespace oc
