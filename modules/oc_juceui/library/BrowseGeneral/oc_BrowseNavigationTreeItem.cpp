/*
 * Picks the height and the row component for the tree items of a browse column. Both choices turn
 * on the entry's kind, compared with the navigation kind the column itself reports; what does not
 * match goes to NavigationTreeItem.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationTreeItem.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"

namespace oc
{

BrowseNavigationTreeItem::BrowseNavigationTreeItem(BrowseNavigationPanel& owner, int index)
    : NavigationTreeItem(owner, index), column(owner)
{
}

int BrowseNavigationTreeItem::getItemHeight() const
{
    const int32_t kind = getEntryKind();
    if (kind == NodeKind::separator || kind == NodeKind::groupHeader || kind == column.getNavigationNodeKind())
        return rowHeight;
    return NavigationTreeItem::getItemHeight();
}

std::unique_ptr<juce::Component> BrowseNavigationTreeItem::createItemComponent()
{
    const IOVListView::Entry* entry = getEntry();
    if (entry != nullptr && getEntryKind() == column.getNavigationNodeKind())
    {
        const auto data = entry->getIOVNode()->getData();
        // Data of another type, or a null row from the column, drops through to the generic
        // component.
        if (const auto* navigation = dynamic_cast<const OVBrowseNavigation*>(data.get()))
            if (auto row = column.createRow(*entry, navigation->getNavigationKind()))
                return row;
    }
    return NavigationTreeItem::createItemComponent();
}

} // namespace oc
