#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowsePager.h"

namespace oc
{

// The pager strip under the grid's last line: Previous and Next in the primary style, 10 pixels from the left.
class BrowseDetailsPagerGridItem : public BrowseDetailsGridItem
{
public:
    BrowseDetailsPagerGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);

    int getItemHeight(float) const override { return BrowsePager::height; }
    void resized() override;
    void lookAndFeelChanged() override;

    OVTextButton& getPreviousButton() { return pager.previousButton; }
    OVTextButton& getNextButton() { return pager.nextButton; }

    // The result's total as the grid's list view node carries it; 0 when it carries none.
    static int32_t totalOf(BrowseDetailsGrid& owner);

private:
    BrowsePager pager;
};

} // namespace oc
