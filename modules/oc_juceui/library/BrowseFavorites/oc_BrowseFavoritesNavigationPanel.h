#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The query column of the favourites screen: search, the type rows, the sort rows and the favourites
// manager. Every parameter change stores the chosen sort in the settings before the query runs.
class BrowseFavoritesNavigationPanel : public BrowseNavigationPanel
{
public:
    BrowseFavoritesNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    ~BrowseFavoritesNavigationPanel() override;

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) override;

    FavoritesLookup& getParams() const { return *params; }

protected:
    void beforeQuery() override;

private:
    ReferenceCountedObjectPtr<FavoritesLookup> params;
};

class BrowseFavoritesEntry : public BrowseNavigationEntry
{
public:
    BrowseFavoritesEntry(BrowseFavoritesNavigationPanel& column, const IOVListView::Entry& entry)
        : BrowseNavigationEntry(column, entry)
    {
    }

    FavoritesLookup& getParams() const { return static_cast<BrowseFavoritesNavigationPanel&>(getOwner()).getParams(); }
};

class BrowseFavoritesAllEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseFavoritesRadioStationsEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseFavoritesStationListsEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseFavoritesPlaylistsEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

// Sorting keeps the page and the type.
class BrowseFavoritesSortByEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseFavoritesManagerEntry : public BrowseFavoritesEntry
{
public:
    using BrowseFavoritesEntry::BrowseFavoritesEntry;

protected:
    void activate() override;
};

} // namespace oc
