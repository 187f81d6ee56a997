/*
 * Hosts the pager controls in a list row, with the panel's query parameters and the result's total
 * read once, in the constructor. getParams is pure virtual in the panel, so a row can only be
 * built once the derived panel is constructed.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerEntry.h"

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

int32_t BrowseDetailsPagerEntry::totalOf(BrowseDetailsPanel& owner)
{
    const auto view = owner.getListView();
    const auto node = view != nullptr ? view->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    // A null at any step is passed along, and the cast gives null for other kinds of data, so each
    // broken link ends in 0.
    const auto* lookup = dynamic_cast<const BrowseDetailsLookup*>(data.get());
    return lookup != nullptr ? lookup->getTotal() : 0;
}

BrowseDetailsPagerEntry::BrowseDetailsPagerEntry(BrowseDetailsPanel& tree)
    : owner(tree), pager(*this, tree.getParams(), totalOf(tree), BrowsePager::Style::secondary)
{
}

void BrowseDetailsPagerEntry::resized()
{
    pager.layout(15, getHeight());
}

void BrowseDetailsPagerEntry::lookAndFeelChanged()
{
    pager.applyStyle(*this, BrowsePager::Style::secondary);
}

} // namespace oc
