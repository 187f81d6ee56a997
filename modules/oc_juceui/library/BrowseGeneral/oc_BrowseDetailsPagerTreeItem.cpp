/*
 * Stands for the pager row in the result tree: it reports the pager's fixed height and makes a
 * fresh row component on request, which reads the panel's parameters and total at that moment.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerTreeItem.h"

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowsePager.h"

namespace oc
{

BrowseDetailsPagerTreeItem::BrowseDetailsPagerTreeItem(BrowseDetailsPanel& owner, int index)
    : NavigationTreeItem(owner, index), detailsOwner(owner)
{
}

int BrowseDetailsPagerTreeItem::getItemHeight() const
{
    return BrowsePager::height;
}

std::unique_ptr<juce::Component> BrowseDetailsPagerTreeItem::createItemComponent()
{
    return std::make_unique<BrowseDetailsPagerEntry>(detailsOwner);
}

} // namespace oc
