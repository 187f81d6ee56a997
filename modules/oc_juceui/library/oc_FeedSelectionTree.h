#pragma once

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/library/oc_NavigationTree.h"

namespace oc
{

// A page of the station picker. Only the first page pushes a page for a prepared list; deeper pages show
// the next list in place, so the picker never grows beyond two pages.
class FeedSelectionTree : public NavigationTree
{
public:
    FeedSelectionTree(CoreView& coreView, ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio);

    juce::TreeViewItem* createEntry(int index) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;

    // False without a personal radio.
    bool isFeed(const ReferenceCountedObjectPtr<Radio>& station) const;
    // The library decides on its own thread from the membership at that moment.
    void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> station);

    ReferenceCountedObjectPtr<OVPersonalRadio> getPersonalRadio() const { return personalRadio; }

private:
    void pushPage(const NodePtr& preparedNode);

    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FeedSelectionTree)
};

} // namespace oc
