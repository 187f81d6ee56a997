/*
 * Lets a test open list views on a loaded library, drive their callbacks by hand and check what
 * they reported. Views get a queue that runs nothing by itself, so callbacks posted there wait
 * until the test pumps it. The recorder turns each listener callback into a named event, kept in
 * order of arrival. Reference counts show when a view's worker is done, so the fixture's own list
 * of views is part of every such count.
 */
#pragma once

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_LibraryFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace oc::test
{

// What a list view told one listener, in order. Runs on the test thread, which drains the GUI queue.
class ListViewRecorder : public IOVListView::Listener
{
public:
    // One shape serves every callback: fields that a callback doesn't supply keep their defaults,
    // so a row of -1 means no row was reported, while 0 is a real index. The node and source
    // pointers keep their objects alive until the event is cleared; context is a plain pointer
    // that owns nothing.
    struct Event
    {
        std::string name;
        ReferenceCountedObjectPtr<IOVNode> first;
        ReferenceCountedObjectPtr<IOVNode> second;
        ReferenceCountedObjectPtr<OVTrackSource> source;
        void* context = nullptr;
        int row = -1;
        std::string text;
    };

    void onOVListViewRefresh() override { add(make("refresh")); }
    void onOVListViewUpdateRow(int index) override
    {
        Event event = make("updateRow");
        event.row = index;
        add(event);
    }
    void onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) override { add(make("select", node)); }
    // The request goes into first and the result into second; the other callbacks leave second
    // null.
    void onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> request,
                                     ReferenceCountedObjectPtr<IOVNode> result) override
    {
        add(make("finished", request, result));
    }
    void onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message) override
    {
        Event event = make("error", node);
        event.text = message;
        add(event);
    }
    // The track list isn't recorded.
    void onOVListViewTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                         ReferenceCountedObjectPtr<OVTrackSource> source,
                                         ReferenceCountedObjectPtr<TrackList>) override
    {
        Event event = make("trackSourcePrepared", node);
        event.source = source;
        event.context = context;
        add(event);
    }
    void onOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        add(make("interrupted", node));
    }
    void onOVListViewTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                          ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        Event event = make("activated", node);
        event.source = source;
        add(event);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const Event& event : events)
            result.push_back(event.name);
        return result;
    }
    // Returns copies, so the result stays usable after clear().
    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> result;
        for (const Event& event : events)
            if (event.name == name)
                result.push_back(event);
        return result;
    }
    size_t count(const std::string& name) const { return named(name).size(); }
    void clear() { events.clear(); }

    std::vector<Event> events;

private:
    static Event make(const std::string& name, ReferenceCountedObjectPtr<IOVNode> first = nullptr,
                      ReferenceCountedObjectPtr<IOVNode> second = nullptr)
    {
        Event event;
        event.name = name;
        event.first = first;
        event.second = second;
        return event;
    }
    void add(const Event& event) { events.push_back(event); }
};

// A loaded library and a GUI queue that the test drains itself. Views opened through the fixture are
// closed and released on the test thread when the test ends, after their worker has let go of them.
class ListViewFixture : public LibraryFixture
{
protected:
    using ViewPtr = ReferenceCountedObjectPtr<IOVListView>;
    using NodePtr = ReferenceCountedObjectPtr<OVNode>;

    // Runs before the base destructor releases the library, so the views close while it still
    // exists. Slots that a test has already closed are null and are skipped.
    ~ListViewFixture() override
    {
        for (auto& view : views)
            close(view);
    }

    // The view ends up with two references, the one in views and the returned copy; settleView()
    // counts on both.
    ViewPtr open(int tree)
    {
        views.push_back(library->createIListView(gui, tree, false));
        return views.back();
    }

    ViewPtr open(const NodePtr& node)
    {
        views.push_back(library->createIListView(gui, ReferenceCountedObjectPtr<IOVNode>(node.get()), false));
        return views.back();
    }

    // Closes a view only the fixture holds and waits until the worker has let go of it, so it dies here.
    void close(ViewPtr& view)
    {
        if (view == nullptr)
            return;
        // The order matters: the view is told to close first, then the queue is pumped so that
        // pending calls can drop their references. If a test still holds a copy, the count stays
        // at 2, the wait runs to its 60-second limit and the expectation fails.
        view->aboutToClose();
        EXPECT_TRUE(pumpUntil([&] { return view->getReferenceCount() == 1; }));
        view = nullptr;
    }

    // Drains the GUI queue until the condition holds.
    bool pumpUntil(const std::function<bool()>& holds)
    {
        return eventually(
            [&]
            {
                gui.synchronize();
                return holds();
            });
    }

    // Stops as soon as synchronize() returns false, without waiting for work another thread has
    // yet to post; pumpUntil() is for that.
    void pump()
    {
        while (gui.synchronize())
        {
        }
    }

    // Waits until the view's worker has handed back every selection: only the fixture's reference and the
    // test's own copy remain.
    bool settleView(const ViewPtr& view)
    {
        return pumpUntil([&] { return view->getReferenceCount() == 2; });
    }

    static NodePtr plainNode(int32_t kind, const std::string& name, const std::string& icon = std::string())
    {
        return OVNode::New(OVNodeData::New(kind, name, icon, "", ""));
    }

    static NodePtr nodeOver(const ReferenceCountedObjectPtr<OVNodeData>& data) { return OVNode::New(data); }

    // Returns the same parent, so calls can be nested to build a deeper tree in one expression.
    static NodePtr withChildren(const NodePtr& parent, std::initializer_list<NodePtr> children)
    {
        for (const auto& child : children)
            parent->addChild(child);
        return parent;
    }

    // A node without data gives -1 rather than being left out, so positions match the view's
    // entries: three entries whose second has no data give three values with -1 in the middle.
    static std::vector<int32_t> kindsOf(const IOVListView& view)
    {
        std::vector<int32_t> kinds;
        for (size_t index = 0; index < view.getEntryCount(); ++index)
        {
            const auto data = view.getEntry(index)->getIOVNode()->getData();
            kinds.push_back(data != nullptr ? data->getKind() : -1);
        }
        return kinds;
    }

    // Declared before views and so destroyed after them.
    ManualCallQueue gui { "GUI" };
    std::vector<ViewPtr> views;
};

} // namespace oc::test
