/*
 * Implements the rows of the personal-radio query column. Selecting rows and the search write
 * their choice into the column's shared lookup and call paramsChanged last, when the values are
 * complete; isOn reads the same lookup back. The row for a new personal radio sends an application
 * command instead.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsEntries.h"

#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsNavigationPanel.h"

namespace oc
{

BrowseStationListsEntry::BrowseStationListsEntry(BrowseStationListsNavigationPanel& column, const IOVListView::Entry& entry)
    : BrowseNavigationEntry(column, entry)
{
}

StationListsLookup& BrowseStationListsEntry::getParams() const
{
    // The cast holds because the constructor accepts no other column type.
    return static_cast<BrowseStationListsNavigationPanel&>(getOwner()).getParams();
}

bool BrowseStationListsYoursEntry::isOn() const
{
    return getParams().getYourStationListsIsSelected();
}

void BrowseStationListsYoursEntry::activate()
{
    StationListsLookup& params = getParams();
    params.setYourStationListsIsSelected(true);
    // A start index kept from the former result, say 50, could lie beyond the end of the new one.
    params.setStartIndex(0);
    params.paramsChanged();
}

void BrowseStationListsNewEntry::activate()
{
    invokeCommand(AppCommands::newPersonalRadio);
}

bool BrowseStationListsSortByEntry::isOn() const
{
    // The sort value stays stored while the user's own lists are shown, but no sort row is lit
    // then.
    return !getParams().getYourStationListsIsSelected() && getValue() == getParams().getSortBy();
}

void BrowseStationListsSortByEntry::activate()
{
    StationListsLookup& params = getParams();
    params.setYourStationListsIsSelected(false);
    params.setSortBy(getValue());
    params.setStartIndex(0);
    params.paramsChanged();
}

BrowseStationListsSearchEntry::BrowseStationListsSearchEntry(BrowseStationListsNavigationPanel& column,
                                                             ReferenceCountedObjectPtr<StationListsLookup> lookup)
    : BrowseSearchEntry(column, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())), lists(lookup)
{
}

void BrowseStationListsSearchEntry::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (lists == nullptr)
        return;
    lists->setFilterText(fieldText().toStdString());
    lists->setYourStationListsIsSelected(false);
    lists->setStartIndex(0);
    lists->paramsChanged();
}

} // namespace oc
