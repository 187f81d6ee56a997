#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogNavigationPanel.h"

namespace oc
{

// A clickable row of the log column; it follows the column's choices.
class BrowseLogEntry : public BrowseNavigationEntry, public BrowseLogListener
{
public:
    BrowseLogEntry(BrowseLogNavigationPanel& column, const IOVListView::Entry& entry);
    ~BrowseLogEntry() override;

    void onBrowseLogParamsChanged() override;

    BrowseLogNavigationPanel& getColumn() const { return column; }

private:
    BrowseLogNavigationPanel& column;
};

// On while the log shows its category (0 all of them).
class BrowseLogCategoryEntry : public BrowseLogEntry
{
public:
    using BrowseLogEntry::BrowseLogEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// On while the log shows its period: 0 since the application started, 1 everything.
class BrowseLogTimePeriodEntry : public BrowseLogEntry
{
public:
    using BrowseLogEntry::BrowseLogEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

} // namespace oc
