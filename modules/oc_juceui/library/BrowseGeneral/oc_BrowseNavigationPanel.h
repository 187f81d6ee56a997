#pragma once

#include "oc_juceui/library/oc_NavigationTree.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

// The query column of a browse screen: the rows of the category's browse page, each of which edits the
// screen's lookup. Whoever changes the lookup ends with paramsChanged; the column then lets every row read
// its state again and selects a new node around the lookup, which starts the query. The categories derive
// from it and make their own rows. Message thread only.
class BrowseNavigationPanel : public NavigationTree, public BrowseDetailsLookup::Listener
{
public:
    // The rows, told to read their on/off state again after every parameter change.
    class ParamsListener
    {
    public:
        virtual ~ParamsListener() = default;
        virtual void onBrowseNavigationParamsChanged() = 0;
    };

    // The category's constructor attaches the list view once its row factory exists (attach).
    BrowseNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup, int32_t navigationNodeKind);
    ~BrowseNavigationPanel() override;

    void addParamsListener(ParamsListener* listener);
    void removeParamsListener(ParamsListener* listener);

    juce::TreeViewItem* createEntry(int index) override;
    void onBrowseDetailsLookupParamsChanged() override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;

    // The row of an entry of the category's navigation kind; null gives the generic row.
    virtual std::unique_ptr<juce::Component> createRow(const IOVListView::Entry& entry, int32_t navigationKind) = 0;

    int32_t getNavigationNodeKind() const { return navigationNodeKind; }
    ReferenceCountedObjectPtr<BrowseDetailsLookup> getLookup() const { return lookup; }

protected:
    void attach(ReferenceCountedObjectPtr<IOVListView> listView);
    // Runs after the rows were told and before the query starts.
    virtual void beforeQuery() {}

private:
    ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup;
    juce::Array<ParamsListener*> paramsListeners;
    int32_t navigationNodeKind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseNavigationPanel)
};

// A column's row of the given class for a navigation entry, already showing the entry.
template <typename Row, typename Column>
std::unique_ptr<juce::Component> makeBrowseNavigationRow(Column& column, const IOVListView::Entry& entry)
{
    auto row = std::make_unique<Row>(column, entry);
    row->update(entry);
    return row;
}

// A column's search row of the given class around the lookup, set up for its entry.
template <typename Row, typename Column, typename Lookup>
std::unique_ptr<juce::Component> makeBrowseSearchRow(Column& column, Lookup lookup, const IOVListView::Entry& entry)
{
    auto row = std::make_unique<Row>(column, std::move(lookup));
    row->setUp(entry);
    return row;
}

// A type row's click: the type (which restores the defaults first), from the first page.
template <typename Lookup, typename Select> void selectBrowseSourceType(Lookup& params, Select select)
{
    select(params);
    params.setStartIndex(0);
    params.paramsChanged();
}

} // namespace oc
