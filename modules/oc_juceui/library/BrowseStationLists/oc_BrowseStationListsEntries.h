/*
 * Declares the rows that fill the personal-radios query column. The navigation rows share one
 * base, which ties a row to its column and gives it the column's lookup through getParams;
 * subclasses differ in what activate does and whether they report an on state. The search row
 * stands apart and holds the lookup itself.
 */
#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

class BrowseStationListsNavigationPanel;

// The clickable rows of the personal-radios column.
class BrowseStationListsEntry : public BrowseNavigationEntry
{
public:
    BrowseStationListsEntry(BrowseStationListsNavigationPanel& column, const IOVListView::Entry& entry);

    StationListsLookup& getParams() const;
};

class BrowseStationListsYoursEntry : public BrowseStationListsEntry
{
public:
    using BrowseStationListsEntry::BrowseStationListsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// Overrides activate alone, so its on state stays whatever the base classes report.
class BrowseStationListsNewEntry : public BrowseStationListsEntry
{
public:
    using BrowseStationListsEntry::BrowseStationListsEntry;

protected:
    void activate() override;
};

class BrowseStationListsSortByEntry : public BrowseStationListsEntry
{
public:
    using BrowseStationListsEntry::BrowseStationListsEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// The search row: Return leaves the user's own personal radios and starts at the first page.
class BrowseStationListsSearchEntry : public BrowseSearchEntry
{
public:
    BrowseStationListsSearchEntry(BrowseStationListsNavigationPanel& column,
                                  ReferenceCountedObjectPtr<StationListsLookup> lookup);

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    // A counted reference, so the lookup lives at least as long as this row.
    ReferenceCountedObjectPtr<StationListsLookup> lists;
};

} // namespace oc
