/*
 * Runs the navigation model against real menus while recording both sides of the exchange. When
 * the model asks MenuLibrary for a list view, it gets a RelayListView around the real one: calls
 * go down to the real view, and its notices come back up through the relay to the model.
 * NavigationEvents then records what the model tells its own listeners. The fixture starts the
 * model in its constructor, and at the end waits until nobody else holds the views before it lets
 * the library go.
 */
#pragma once

// The navigation model on the real library's menus, in a fresh home. The library the model sees hands out
// the real list views wrapped in relays that log what the model asks of them and can turn a finished
// preparation into a failed one.
#include "oc_TransportTestSupport.h"

#include "oc_engine/library/oc_LibraryFixture.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_engine/core/oc_Navigation.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "support/oc_EventLog.h"
#include "support/oc_NullLibrary.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{

// A real list view behind a relay: the calls of its user are logged ("addListener", "removeListener",
// "aboutToClose", "select <name>"), and its notices pass on to the user's listeners.
class RelayListView : public IOVListView, private IOVListView::Listener
{
public:
    using Listener = IOVListView::Listener;

    explicit RelayListView(ReferenceCountedObjectPtr<IOVListView> real) : view(std::move(real))
    {
        // The relay has no listeners yet, so a refresh raised by this call goes nowhere. Each
        // later listener gets its own refresh in addListener().
        view->addListener(this);
    }
    // The real view may outlive the relay through other references, so it must not keep a pointer
    // to it.
    ~RelayListView() override { view->removeListener(this); }

    // Finished preparations reach the listeners as errors from now on.
    bool failPreparations = false;
    EventLog calls;

    void aboutToClose() override
    {
        calls.add("aboutToClose");
        view->aboutToClose();
    }
    void addListener(Listener* listener) override
    {
        calls.add("addListener");
        // A listener is kept once however often it is added, so it gets each notice once. The call
        // is logged each time all the same.
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back(listener);
        // Only the new listener is refreshed, which lets it read the entries that are already
        // there.
        listener->onOVListViewRefresh();
    }
    void removeListener(Listener* listener) override
    {
        calls.add("removeListener");
        // Removes the user's listener from the relay only; the relay itself stays registered with
        // the real view until it is destroyed.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    ReferenceCountedObjectPtr<IOVNode> getIOVNode() const override { return view->getIOVNode(); }
    void setNode(ReferenceCountedObjectPtr<IOVNode> node) override { view->setNode(node); }
    ReferenceCountedObjectPtr<IOVNode> getSelectedNode() const override { return view->getSelectedNode(); }
    size_t getEntryCount() const override { return view->getEntryCount(); }
    Entry* getEntry(int index) const override { return view->getEntry(index); }
    Entry* getEntry(unsigned long index) const override { return view->getEntry(index); }
    ReferenceCountedObjectPtr<IOVNode> getChildIOVNodeByKind(int kind) const override
    {
        return view->getChildIOVNodeByKind(kind);
    }
    bool getUsesSelectionMode() const override { return view->getUsesSelectionMode(); }
    void selectNode(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        // The node is tested first because a null one has no name to ask for; it is logged as
        // "select null" and still passed on.
        calls.add("select " + (node != nullptr ? node->getName() : std::string("null")));
        view->selectNode(node);
    }
    void toggleFavorite(ReferenceCountedObjectPtr<IOVNodeData> data) override { view->toggleFavorite(data); }
    void removeEntries(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        view->removeEntries(refs);
    }
    void deleteEntries(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override { view->deleteEntries(refs); }
    void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override
    {
        view->addFeedIfNeeded(radio, personalRadio);
    }
    void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override
    {
        view->addOrRemoveFeed(radio, personalRadio);
    }
    void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override { view->deleteTrackSource(source); }
    int findIndexOfNode(ReferenceCountedObjectPtr<IOVNode> node) const override { return view->findIndexOfNode(node); }

    // The count of the real view, not of the relay. It is 1 when the relay is the only holder
    // left.
    int realReferenceCount() const { return view->getReferenceCount(); }

    bool called(const std::string& call) const
    {
        // Searches a copy of the log for the exact text, so a selection must be given in full,
        // with "select " and the name.
        const auto all = calls.snapshot();
        return std::find(all.begin(), all.end(), call) != all.end();
    }

private:
    template <typename Notice> void relay(Notice notice)
    {
        // Walks a copy, because a listener may add or remove listeners while it handles the
        // notice. One removed during the round is still called in it, so it has to stay alive
        // until the round ends.
        const std::vector<Listener*> now = listeners;
        for (Listener* listener : now)
            notice(*listener);
    }
    void onOVListViewRefresh() override
    {
        relay([](Listener& l) { l.onOVListViewRefresh(); });
    }
    void onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        relay([&](Listener& l) { l.onOVListViewSelectNode(node); });
    }
    void onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> node,
                                     ReferenceCountedObjectPtr<IOVNode> prepared) override
    {
        // The preparation itself has succeeded in the real view; only the notice changes. The
        // prepared node is dropped and the listeners get the requested node with the text "HTTP
        // 500". Real errors and interruptions pass through unchanged, whatever the flag says.
        if (failPreparations)
            relay([&](Listener& l) { l.onOVListViewPrepareError(node, "HTTP 500"); });
        else
            relay([&](Listener& l) { l.onOVListViewPrepareFinished(node, prepared); });
    }
    void onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message) override
    {
        relay([&](Listener& l) { l.onOVListViewPrepareError(node, message); });
    }
    void onOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        relay([&](Listener& l) { l.onOVListViewPrepareInterrupted(node); });
    }

    ReferenceCountedObjectPtr<IOVListView> view;
    std::vector<Listener*> listeners;
};

// The real library's list views of the fixed trees, each behind a relay; the tree numbers asked for are kept.
class MenuLibrary : public NullLibrary
{
public:
    explicit MenuLibrary(ILibrary& real) : library(real) {}

    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue& queue, int tree, bool selection) override
    {
        trees.push_back(tree);
        // The relay is kept in views as well as returned, so a test can still read its log after
        // the model has dropped it. trees and views grow together: views[i] is the view made for
        // trees[i].
        views.push_back(new RelayListView(library.createIListView(queue, tree, selection)));
        return ReferenceCountedObjectPtr<IOVListView>(views.back().get());
    }

    std::vector<int> trees;
    std::vector<ReferenceCountedObjectPtr<RelayListView>> views;

private:
    // A plain reference, so the real library has to outlive this object.
    ILibrary& library;
};

// The navigation events one listener received, on the GUI queue.
class NavigationEvents : public INavigation::Listener
{
public:
    void onNavigationStarted() override { log.add("started"); }
    void onNavigationFinished() override { log.add("finished"); }
    void onNavigationPageStarted(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        log.add("page started " + node->getName());
    }
    void onNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node,
                                 ReferenceCountedObjectPtr<IOVNode> prepared) override
    {
        // Keeps the prepared node alive for the test to examine. A later page change replaces it,
        // with null when nothing was prepared.
        lastPrepared = prepared;
        // The suffix tells the two cases apart: "page changed X prepared" or "page changed X
        // null". The node itself must not be null.
        log.add("page changed " + node->getName() + (prepared != nullptr ? " prepared" : " null"));
    }
    void onNavigationMenuChanged() override { log.add("menu changed"); }

    std::vector<std::string> events() const { return log.snapshot(); }
    size_t count(const std::string& event) const
    {
        const auto all = events();
        // Counts exact texts, so an event that carries a node name must be given with that name.
        return static_cast<size_t>(std::count(all.begin(), all.end(), event));
    }

    ReferenceCountedObjectPtr<IOVNode> lastPrepared;

private:
    EventLog log;
};

class NavigationFixture : public LibraryFixture
{
protected:
    NavigationFixture()
    {
        // The library has to exist before MenuLibrary can refer to it. The listener is added
        // before start(), so that events raised by starting are recorded too.
        createLoadedLibrary();
        menus = new MenuLibrary(*library);
        navigation = Navigation::New(gui);
        navigation->addListener(&seen, gui);
        navigation->start(ReferenceCountedObjectPtr<ILibrary>(menus.get()));
    }

    ~NavigationFixture() override
    {
        // The model is stopped and closed while its listener and the views still exist; only then
        // is it unregistered and released.
        navigation->stop();
        navigation->aboutToClose();
        navigation->removeListener(&seen);
        navigation = nullptr;
        gui.flush();
        // The real views let go of their last preparations on the GUI queue.
        pumpUntil([&] { return std::all_of(menus->views.begin(), menus->views.end(),
                                           [](const auto& view) {
                                               // A relay count of 1 means that only the views
                                               // vector holds it, and a real count of 1 that only
                                               // the relay holds the real view. The lambda takes
                                               // each pointer by reference because a copy would
                                               // raise the count to 2. With no views the condition
                                               // holds at once.
                                               return view->getReferenceCount() == 1
                                                      && view->realReferenceCount() == 1;
                                           }); });
        // The real views are released here, while the library is still there: it belongs to the
        // base class, which is destroyed after this body.
        menus->views.clear();
        menus = nullptr;
        gui.flush();
    }

    bool pumpUntil(const std::function<bool()>& holds) { return pumpGuiUntil(gui, holds); }

    // Runs the message loop a little, so that anything wrongly raised would arrive.
    void pumpBriefly()
    {
        // Ten rounds of 5 ms give late events about 50 ms to arrive.
        for (int i = 0; i < 10; ++i)
        {
            gui.flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    void installDesktopMenu()
    {
        navigation->setMenu(2);
        // Waits for a count of exactly 1, so call this once per test and before anything else
        // changes the menu. A failed ASSERT_TRUE leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(pumpUntil([&] { return seen.count("menu changed") == 1; }));
    }

    // The view made last, which needs at least one earlier createIListView() call: back() on an
    // empty vector is undefined.
    RelayListView& menuView() const { return *menus->views.back(); }

    // The menu entry of that kind; the last one when several.
    ReferenceCountedObjectPtr<IOVNode> entryOfKind(int kind) const { return menuView().getChildIOVNodeByKind(kind); }

    template <typename Lookup> static Lookup* lookupOf(const ReferenceCountedObjectPtr<IOVNode>& node)
    {
        // Gives null when the node is null, when its data is of another type, or when its
        // parameters are not a Lookup, so one null check in the test covers these cases. The
        // pointer is not owning, so keep the node while using it.
        auto* browse = node != nullptr ? dynamic_cast<OVBrowseNodeData*>(node->getData().get()) : nullptr;
        return browse != nullptr ? dynamic_cast<Lookup*>(browse->getParams().get()) : nullptr;
    }

    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<MenuLibrary> menus;
    ReferenceCountedObjectPtr<INavigation> navigation;
    NavigationEvents seen;
};

} // namespace oc::test
