/*
 * Ties the rows of the all-tracks column to its lookup. A row is registered with its column for
 * its whole life, so the column must outlive it. Sort rows store no state: they read and write the
 * lookup's sort value.
 */
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksEntries.h"

namespace oc
{

BrowseAllTracksEntry::BrowseAllTracksEntry(BrowseAllTracksNavigationPanel& owner, const IOVListView::Entry& entry)
    : BrowseNavigationEntry(owner, entry), column(owner)
{
    setName("Browse All Tracks Button");
    column.addBrowseAllTracksListener(this);
}

BrowseAllTracksEntry::~BrowseAllTracksEntry()
{
    column.removeBrowseAllTracksListener(this);
}

void BrowseAllTracksEntry::onBrowseAllTracksParamsChanged()
{
    // Passing its own entry again makes the row refresh itself.
    update(getEntry());
}

bool BrowseAllTracksSortByEntry::isOn() const
{
    return getValue() == getColumn().getParams().getSortBy();
}

void BrowseAllTracksSortByEntry::activate()
{
    AllTracksLookup& params = getColumn().getParams();
    params.setSortBy(getValue());
    // Announced after the value is stored.
    params.paramsChanged();
}

BrowseAllTracksSearchEntry::BrowseAllTracksSearchEntry(BrowseAllTracksNavigationPanel& column,
                                                       ReferenceCountedObjectPtr<AllTracksLookup> lookup)
    : BrowseSearchEntry(column, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()))
{
}

} // namespace oc
