#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"
#include "oc_services/serverlookup/oc_SourceTypeLookup.h"

namespace oc
{

// A type row of a column on a source-type lookup (favourites, recently played): on while its type is the
// one chosen; a click chooses it, from the first page.
template <typename Column, bool (SourceTypeLookup::*isSelected)() const, void (SourceTypeLookup::*select)(bool)>
class BrowseSourceTypeEntry : public BrowseLookupNavigationEntry<Column>
{
public:
    using BrowseLookupNavigationEntry<Column>::BrowseLookupNavigationEntry;

protected:
    bool isOn() const override { return (this->getParams().*isSelected)(); }
    void activate() override
    {
        selectBrowseSourceType(this->getParams(), [](SourceTypeLookup& params) { (params.*select)(true); });
    }
};

// The search and type rows such a column shares, by the screen's navigation kind; null for any other kind.
template <typename All, typename RadioStations, typename StationLists, typename Playlists, typename Column,
          typename Kind>
std::unique_ptr<juce::Component> makeBrowseSourceTypeRow(Column& column, const IOVListView::Entry& entry, Kind kind)
{
    switch (kind)
    {
    case Kind::search:
        return makeBrowseSearchRow<BrowseSearchEntry>(column, column.getLookup(), entry);
    case Kind::all:
        return makeBrowseNavigationRow<All>(column, entry);
    case Kind::radioStations:
        return makeBrowseNavigationRow<RadioStations>(column, entry);
    case Kind::stationLists:
        return makeBrowseNavigationRow<StationLists>(column, entry);
    case Kind::playlists:
        return makeBrowseNavigationRow<Playlists>(column, entry);
    default:
        return nullptr;
    }
}

} // namespace oc
