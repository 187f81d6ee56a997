/*
 * Supplies the height and the row component for one entry of a navigation tree. The item stores
 * only the tree and an index and looks the entry up again on each call, so a height follows
 * whatever the view holds at that index then. The tree asks for heights when laying out and for
 * components when rows are shown.
 */
#include "oc_juceui/library/oc_NavigationTreeItem.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_NavigationListEntry.h"
#include "oc_juceui/library/oc_NavigationTree.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

namespace oc
{

namespace
{

constexpr int plainRowHeight = 30;
constexpr int subtextLookupRowHeight = 50;
constexpr int separatorRowHeight = 22;
constexpr int playlistRowHeight = 50;

} // namespace

NavigationTreeItem::NavigationTreeItem(NavigationTree& tree, int32_t entryIndex) : owner(tree), index(entryIndex) {}

const IOVListView::Entry* NavigationTreeItem::getEntry() const
{
    const auto view = owner.getListView();
    // The view may have been replaced or emptied since the item was made, hence the null result
    // that callers must handle.
    return view != nullptr ? view->getEntry(static_cast<int>(index)) : nullptr;
}

int32_t NavigationTreeItem::getEntryKind() const
{
    const IOVListView::Entry* entry = getEntry();
    const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? data->getKind() : -1;
}

int NavigationTreeItem::getItemHeight() const
{
    const IOVListView::Entry* entry = getEntry();
    const auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    if (data == nullptr)
        return plainRowHeight;
    // A tree item is not a component, so the theme is found through the tree.
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(owner);
    switch (data->getKind())
    {
    case NodeKind::radioStation:
    case NodeKind::personalRadio:
        return theme.getThreeLinesNavigationEntryHeight();
    case NodeKind::serverLookup:
    {
        // The height depends on content as well as kind: a lookup with a subtext takes 50 pixels,
        // one without it 30, as does data that is not a ServerLookup.
        const auto* lookup = dynamic_cast<const ServerLookup*>(data.get());
        return lookup != nullptr && !lookup->getSubtext().empty() ? subtextLookupRowHeight : plainRowHeight;
    }
    case NodeKind::separator:
        return separatorRowHeight;
    case NodeKind::playlist:
        return playlistRowHeight;
    case NodeKind::groupHeader:
        return theme.getCaptionNavigationEntryHeight();
    default:
        return plainRowHeight;
    }
}

std::unique_ptr<juce::Component> NavigationTreeItem::createItemComponent()
{
    return makeRow<NavigationListEntry>(owner);
}

} // namespace oc
