/*
 * Carries out the reordering of favourites by drag and drop: a drop from a row of the same panel
 * becomes one move in the library, followed by a change notice from the lookup.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTreeItem.h"

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

BrowseDetailsTreeItem::BrowseDetailsTreeItem(BrowseDetailsPanel& owner, int index)
    : NavigationTreeItem(owner, index), detailsOwner(owner)
{
}

// The kinds' items make the rows; the base stands only for the root, which shows none.
std::unique_ptr<juce::Component> BrowseDetailsTreeItem::createItemComponent()
{
    return nullptr;
}

void BrowseDetailsTreeItem::itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int gap)
{
    auto* row = dynamic_cast<BrowseDetailsEntry*>(details.sourceComponent.get());
    // The source index counts only within the row's own panel, so a row of another panel is turned
    // away.
    if (row == nullptr || &row->getOwner() != &detailsOwner)
        return;
    const int source = row->getIndex();
    auto library = detailsOwner.getLibrary();
    auto params = detailsOwner.getParams();
    if (gap == source || library == nullptr || source < 0 || gap < 0)
        return;
    // The gap is counted with the dragged row still in place, so a gap below it drops by one: row
    // 2 let go at gap 5 moves to index 4, while row 5 let go at gap 2 moves to index 2.
    library->moveFavorite(static_cast<size_t>(source), static_cast<size_t>(source < gap ? gap - 1 : gap));
    if (params != nullptr)
        params->paramsChanged();
}

} // namespace oc
