/*
 * Declares the query column of the recently-played screen and its type rows. Each row is the same
 * source-type template, bound at compile time to the column class and to a getter and setter of
 * SourceTypeLookup, so the rows differ just in the state they read and write.
 */
#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceTypeEntries.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The query column of the recently-played screen: search and the type rows.
class BrowseRecentlyPlayedNavigationPanel
    : public BrowseLookupNavigationPanel<RecentlyPlayedLookup, OVBrowseRecentlyPlayedNavigation>
{
public:
    BrowseRecentlyPlayedNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                        ReferenceCountedObjectPtr<IOVListView> listView,
                                        ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);

protected:
    // Defined in the source file, because the row classes it creates name this class as a template
    // argument and so come after it.
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;
};

// Getter and setter must belong together: a mixed pair would still compile, but the row would show
// one state and change another.
class BrowseRecentlyPlayedAllEntry
    : public BrowseSourceTypeEntry<BrowseRecentlyPlayedNavigationPanel, &SourceTypeLookup::getAllIsSelected,
                                   &SourceTypeLookup::setAllIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseRecentlyPlayedRadioStationsEntry
    : public BrowseSourceTypeEntry<BrowseRecentlyPlayedNavigationPanel, &SourceTypeLookup::getRadioStationsIsSelected,
                                   &SourceTypeLookup::setRadioStationsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseRecentlyPlayedStationListsEntry
    : public BrowseSourceTypeEntry<BrowseRecentlyPlayedNavigationPanel, &SourceTypeLookup::getStationListsIsSelected,
                                   &SourceTypeLookup::setStationListsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

class BrowseRecentlyPlayedPlaylistsEntry
    : public BrowseSourceTypeEntry<BrowseRecentlyPlayedNavigationPanel, &SourceTypeLookup::getPlaylistsIsSelected,
                                   &SourceTypeLookup::setPlaylistsIsSelected>
{
public:
    using BrowseSourceTypeEntry::BrowseSourceTypeEntry;
};

} // namespace oc
