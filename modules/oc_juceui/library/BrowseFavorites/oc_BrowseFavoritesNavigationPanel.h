/*
 * Declares the favourites query column and the classes of its rows. For a list entry
 * createRowOfKind picks the class by kind, and the row then works on the panel's lookup instead of
 * keeping a selection of its own. Type rows get their behaviour from a template, sort and manager
 * rows from their own activate.
 */
#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceTypeEntries.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The query column of the favourites screen: search, the type rows, the sort rows and the favourites
// manager. Every parameter change stores the chosen sort in the settings before the query runs.
class BrowseFavoritesNavigationPanel : public BrowseLookupNavigationPanel<FavoritesLookup, OVBrowseFavoritesNavigation>
{
public:
    BrowseFavoritesNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<FavoritesLookup> lookup);

protected:
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;
    void beforeQuery() override;
};

// Ties the entry template to this panel for the sort and manager rows; the type rows derive from
// BrowseSourceTypeEntry instead.
class BrowseFavoritesEntry : public BrowseLookupNavigationEntry<BrowseFavoritesNavigationPanel>
{
public:
    using BrowseLookupNavigationEntry::BrowseLookupNavigationEntry;
};

// The two member pointers bind the row to one flag of the lookup at compile time, one to read it
// and one to set it. The three type rows below differ from this one in that pair alone.
class BrowseFavoritesAllEntry
    : public BrowseSourceTypeEntry<BrowseFavoritesNavigationPanel, &SourceTypeLookup::getAllIsSelected,
                                   &SourceTypeLookup::setAllIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseFavoritesRadioStationsEntry
    : public BrowseSourceTypeEntry<BrowseFavoritesNavigationPanel, &SourceTypeLookup::getRadioStationsIsSelected,
                                   &SourceTypeLookup::setRadioStationsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseFavoritesStationListsEntry
    : public BrowseSourceTypeEntry<BrowseFavoritesNavigationPanel, &SourceTypeLookup::getStationListsIsSelected,
                                   &SourceTypeLookup::setStationListsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseFavoritesPlaylistsEntry
    : public BrowseSourceTypeEntry<BrowseFavoritesNavigationPanel, &SourceTypeLookup::getPlaylistsIsSelected,
                                   &SourceTypeLookup::setPlaylistsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

// Sorting keeps the page and the type.
class BrowseFavoritesSortByEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    // Compares with the lookup on each call, so a sort changed elsewhere needs no update of the
    // row's own state.
    bool isOn() const override;
    void activate() override;
};

class BrowseFavoritesManagerEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    // Changes no parameter, so this row starts no query itself.
    void activate() override;
};

} // namespace oc
