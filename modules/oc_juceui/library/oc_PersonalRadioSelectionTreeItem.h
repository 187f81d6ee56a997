#pragma once

#include "oc_juceui/library/oc_NavigationTreeItem.h"

namespace oc
{

class PersonalRadioSelectionTree;

// A row of the personal-radio picker, as high as the navigation rows.
class PersonalRadioSelectionTreeItem : public NavigationTreeItem
{
public:
    PersonalRadioSelectionTreeItem(PersonalRadioSelectionTree& owner, int32_t index);

    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    PersonalRadioSelectionTree& tree;
};

} // namespace oc
