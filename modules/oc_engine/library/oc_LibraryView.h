#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

class OCGuiCallQueue;

// Follows the library service the engine root has open and keeps one selected node, which it relays to
// its listeners. GUI thread only.
class LibraryView : public IOVCore::Listener
{
public:
    class Listener
    {
    public:
        virtual void onLibraryViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) {}

    protected:
        ~Listener() = default;
    };

    LibraryView(OCGuiCallQueue& queue, IOVCore& core);
    ~LibraryView() override;

    LibraryView(const LibraryView&) = delete;
    LibraryView& operator=(const LibraryView&) = delete;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Ignored while no library is open; a quick series reaches the listeners as its last node only.
    void selectNode(ReferenceCountedObjectPtr<IOVNode> node);

    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;

private:
    OCGuiCallQueue& m_queue;
    IOVCore& m_core;
    Listeners<Listener> m_listeners;
    ReferenceCountedObjectPtr<ILibrary> m_library;
    ReferenceCountedObjectPtr<IOVNode> m_selectedNode;
};

} // namespace oc
