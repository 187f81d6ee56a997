/*
 * Hosts the pager controls in a grid cell, with the grid's query parameters and the result's total
 * read once, in the constructor. getParams is pure virtual in the grid, so the strip can only be
 * built once the derived grid is constructed.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerGridItem.h"

#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

int32_t BrowseDetailsPagerGridItem::totalOf(BrowseDetailsGrid& owner)
{
    const auto view = owner.getListView();
    const auto node = view != nullptr ? view->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    // The cast gives null for missing data as well as for data of another type, so both end in a
    // total of 0.
    const auto* lookup = dynamic_cast<const BrowseDetailsLookup*>(data.get());
    return lookup != nullptr ? lookup->getTotal() : 0;
}

BrowseDetailsPagerGridItem::BrowseDetailsPagerGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& entry, int index)
    : BrowseDetailsGridItem(grid, entry, index), pager(*this, grid.getParams(), totalOf(grid), BrowsePager::Style::primary)
{
}

void BrowseDetailsPagerGridItem::resized()
{
    pager.layout(10, getHeight());
}

void BrowseDetailsPagerGridItem::lookAndFeelChanged()
{
    pager.applyStyle(*this, BrowsePager::Style::primary);
}

} // namespace oc
