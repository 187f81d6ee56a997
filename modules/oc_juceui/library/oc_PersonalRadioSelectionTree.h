#pragma once

#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/library/oc_NavigationTree.h"

namespace oc
{

// The page of the personal-radio picker: "New Personal Radio..." and the user's personal radios. A prepared
// node refreshes this page in place; choosing a personal radio adds the station and closes the call-out.
class PersonalRadioSelectionTree : public NavigationTree
{
public:
    PersonalRadioSelectionTree(CoreView& coreView, ReferenceCountedObjectPtr<Radio> station);

    juce::TreeViewItem* createEntry(int index) override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;

    // The library skips a station that is a member already.
    void addRadioToPersonalRadio(NodePtr node);
    // Slides in the panel that makes a new personal radio holding the station.
    void showAddToPersonalRadio();

    ReferenceCountedObjectPtr<Radio> getStation() const { return station; }

private:
    ReferenceCountedObjectPtr<Radio> station;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PersonalRadioSelectionTree)
};

} // namespace oc
