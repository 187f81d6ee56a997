#pragma once

#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksNavigationPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

namespace oc
{

// A clickable row of the all-tracks column; it follows the column's choices.
class BrowseAllTracksEntry : public BrowseNavigationEntry, public BrowseAllTracksListener
{
public:
    BrowseAllTracksEntry(BrowseAllTracksNavigationPanel& column, const IOVListView::Entry& entry);
    ~BrowseAllTracksEntry() override;

    void onBrowseAllTracksParamsChanged() override;

    BrowseAllTracksNavigationPanel& getColumn() const { return column; }

private:
    BrowseAllTracksNavigationPanel& column;
};

// One sort choice: on while the lookup sorts by its value. A click sorts by it again even when it is the
// chosen one; the direction stays as it is.
class BrowseAllTracksSortByEntry : public BrowseAllTracksEntry
{
public:
    using BrowseAllTracksEntry::BrowseAllTracksEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// The search field of the all-tracks column: Return filters the table, leaving the field keeps the text
// for the next change.
class BrowseAllTracksSearchEntry : public BrowseSearchEntry
{
public:
    BrowseAllTracksSearchEntry(BrowseAllTracksNavigationPanel& column, ReferenceCountedObjectPtr<AllTracksLookup> lookup);
};

} // namespace oc
