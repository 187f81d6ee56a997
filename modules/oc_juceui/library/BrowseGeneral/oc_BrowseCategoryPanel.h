#pragma once

#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/library/oc_IDetailsViewComponent.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class BrowseNavigationPanel;
class CoreView;

// A browse screen: a header, the category's query column on the left and the result on the right, as a list
// or a grid by the settings. The column edits the shared lookup and selects it on the page's list view; the
// screen hands each result to the result view and reports its queries to the loading indication. The
// categories give the header, the column and the two result bindings. Message thread only.
class BrowseCategoryPanel : public IOVListView::Listener, public ListeningComponent, public Options::Listener
{
public:
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    ~BrowseCategoryPanel() override;

    void aboutToClose() override;
    void resized() override;
    void onOptionsChanged() override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr requestedNode, NodePtr preparedNode) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;
    void onOVListViewPrepareInterrupted(NodePtr node) override;

    juce::Component* getDetailsView() const { return detailsView.get(); }
    IDetailsViewComponent* getDetailsViewInterface() const { return detailsViewInterface; }
    BrowseNavigationPanel& getNavigationColumn() const { return *navigationColumn; }
    ReferenceCountedObjectPtr<IOVListView> getListView() const { return listView; }
    bool isListening() const { return listening; }
    // Queries the screen reported started and not yet finished.
    int getOpenRequests() const { return openRequests; }

protected:
    BrowseCategoryPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                        ReferenceCountedObjectPtr<IOVListView> listView,
                        ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup, int columnWidth);

    // The rest of the construction, once the category has made its header: the column, the result view,
    // the registrations and the first query.
    void start(juce::Component& header, std::unique_ptr<BrowseNavigationPanel> column);

    virtual std::unique_ptr<juce::Component> createListBinding() = 0;
    virtual std::unique_ptr<juce::Component> createGridBinding() = 0;
    // Lays the header out and returns the height of the header zone.
    virtual int layOutHeader() = 0;
    // A result of the query made for the requested node.
    virtual void showRange(const NodePtr&, const NodePtr&) {}
    virtual void closeHeader() {}

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup;

private:
    void createDetailsView();
    void runQuery();
    void startRequest();
    void finishRequest();

    bool listening = false;
    std::unique_ptr<BrowseNavigationPanel> navigationColumn;
    std::unique_ptr<juce::Component> detailsView;
    IDetailsViewComponent* detailsViewInterface = nullptr;
    bool showsList = false;
    bool hidesLogo = false;
    int columnWidth;
    int openRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseCategoryPanel)
};

} // namespace oc
