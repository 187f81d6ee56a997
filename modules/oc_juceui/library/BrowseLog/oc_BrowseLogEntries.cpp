/*
 * Ties the rows of the log column to its lookup: a click writes the row's value there, and the
 * notice that follows makes each registered row compare itself with the lookup again.
 */
#include "oc_juceui/library/BrowseLog/oc_BrowseLogEntries.h"

namespace oc
{

BrowseLogEntry::BrowseLogEntry(BrowseLogNavigationPanel& owner, const IOVListView::Entry& entry)
    : BrowseNavigationEntry(owner, entry), column(owner)
{
    setName("Browse Log Button");
    column.addBrowseLogListener(this);
}

BrowseLogEntry::~BrowseLogEntry()
{
    // The column is held by reference, so it has to outlive its rows.
    column.removeBrowseLogListener(this);
}

void BrowseLogEntry::onBrowseLogParamsChanged()
{
    update(getEntry());
}

bool BrowseLogCategoryEntry::isOn() const
{
    return getValue() == getColumn().getParams().getCategory();
}

void BrowseLogCategoryEntry::activate()
{
    LogLookup& params = getColumn().getParams();
    params.setCategory(getValue());
    // Comes after the setter, so that whoever is told reads the new category.
    params.paramsChanged();
}

bool BrowseLogTimePeriodEntry::isOn() const
{
    return getValue() == getColumn().getParams().getTimePeriod();
}

void BrowseLogTimePeriodEntry::activate()
{
    LogLookup& params = getColumn().getParams();
    params.setTimePeriod(getValue());
    params.paramsChanged();
}

} // namespace oc
