#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The query column of the recently-played screen: search and the type rows.
class BrowseRecentlyPlayedNavigationPanel : public BrowseNavigationPanel
{
public:
    BrowseRecentlyPlayedNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                        ReferenceCountedObjectPtr<IOVListView> listView,
                                        ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);
    ~BrowseRecentlyPlayedNavigationPanel() override;

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) override;

    RecentlyPlayedLookup& getParams() const { return *params; }

private:
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> params;
};

class BrowseRecentlyPlayedEntry : public BrowseNavigationEntry
{
public:
    BrowseRecentlyPlayedEntry(BrowseRecentlyPlayedNavigationPanel& column, const IOVListView::Entry& entry)
        : BrowseNavigationEntry(column, entry)
    {
    }

    RecentlyPlayedLookup& getParams() const
    {
        return static_cast<BrowseRecentlyPlayedNavigationPanel&>(getOwner()).getParams();
    }
};

class BrowseRecentlyPlayedAllEntry : public BrowseRecentlyPlayedEntry
{
public:
    using BrowseRecentlyPlayedEntry::BrowseRecentlyPlayedEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRecentlyPlayedRadioStationsEntry : public BrowseRecentlyPlayedEntry
{
public:
    using BrowseRecentlyPlayedEntry::BrowseRecentlyPlayedEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRecentlyPlayedStationListsEntry : public BrowseRecentlyPlayedEntry
{
public:
    using BrowseRecentlyPlayedEntry::BrowseRecentlyPlayedEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

class BrowseRecentlyPlayedPlaylistsEntry : public BrowseRecentlyPlayedEntry
{
public:
    using BrowseRecentlyPlayedEntry::BrowseRecentlyPlayedEntry;

protected:
    bool isOn() const override;
    void activate() override;
};

} // namespace oc
