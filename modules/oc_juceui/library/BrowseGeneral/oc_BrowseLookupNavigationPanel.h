#pragma once

#include "oc_data/general/oc_OVBrowseScreenNavigations.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"

namespace oc
{

// A category's query column on its own lookup. Navigation is the screen's navigation entry: its node kind
// picks the column's entries, its Kind names their navigation kinds, so a screen's rows are chosen by name.
// The category's constructor attaches the list view (its row factory exists only then).
template <typename Lookup, typename Navigation> class BrowseLookupNavigationPanel : public BrowseNavigationPanel
{
public:
    using Kind = typename Navigation::Kind;

    // The rows go while the lookup they read is still there.
    ~BrowseLookupNavigationPanel() override { deleteRootItem(); }

    Lookup& getParams() const { return *params; }

    std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) final
    {
        return createRowOfKind(entry, Navigation::kindOf(navigationKind));
    }

protected:
    BrowseLookupNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                ReferenceCountedObjectPtr<Lookup> lookup)
        : BrowseNavigationPanel(view, std::move(library), ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                                Navigation::nodeKind),
          params(std::move(lookup))
    {
    }

    // The row of one of the screen's kinds; null gives the generic row.
    virtual std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) = 0;

    ReferenceCountedObjectPtr<Lookup> params;
};

// A clickable row of such a column, which reads and edits the column's lookup.
template <typename Column> class BrowseLookupNavigationEntry : public BrowseNavigationEntry
{
public:
    BrowseLookupNavigationEntry(Column& column, const IOVListView::Entry& entry) : BrowseNavigationEntry(column, entry)
    {
    }

    auto& getParams() const { return static_cast<Column&>(getOwner()).getParams(); }
};

} // namespace oc
