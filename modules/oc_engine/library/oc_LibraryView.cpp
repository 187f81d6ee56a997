/*
 * Tracks the library announced by the core and one selected node, which exists only while a
 * library is set. Construction registers with the core, and destruction has to undo that.
 */
#include "oc_engine/library/oc_LibraryView.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"

namespace oc
{

LibraryView::LibraryView(OCGuiCallQueue& queue, IOVCore& core) : m_queue(queue), m_core(core)
{
    m_core.addListener(this, m_queue);
}

LibraryView::~LibraryView()
{
    // Comes first, so the core no longer knows this object when its references are released.
    m_core.removeListener(this);
    m_selectedNode = nullptr;
    m_library = nullptr;
}

void LibraryView::addListener(Listener* listener)
{
    m_listeners.add(listener, m_queue);
}

void LibraryView::removeListener(Listener* listener)
{
    m_listeners.remove(listener);
}

void LibraryView::selectNode(ReferenceCountedObjectPtr<IOVNode> node)
{
    if (m_library == nullptr)
        return;
    m_selectedNode = node;
    m_listeners.update(&Listener::onLibraryViewSelectNode, node);
}

void LibraryView::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library)
{
    // Announcing the same library again keeps the selection.
    if (library == m_library)
        return;
    // The selection belonged to the old library's trees.
    if (m_library != nullptr)
        m_selectedNode = nullptr;
    m_library = library;
}

} // namespace oc
