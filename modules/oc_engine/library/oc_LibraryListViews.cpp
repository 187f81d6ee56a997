/*
 * Looks up menu trees by number and wraps trees in list views for a GUI. A view requested by tree
 * number first gets its node from getListViewTree, then goes through the overload that takes a
 * node, so both routes end in the same OVListView::New call.
 */
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_OVListView.h"

namespace oc
{

// Numbers outside 5 to 8 give null, so callers have to check the result before using it.
ReferenceCountedObjectPtr<OVNode> LibraryImp::menuModelTree(int tree)
{
    // The menus are built on first request; the lock makes that happen once.
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    switch (tree)
    {
    case 5:
        return LibraryData::getTrackSourceSelection();
    case 6:
        return state->data.getMainMenuPhone();
    case 7:
        return state->data.getMainMenuTablet();
    case 8:
        return state->data.getMainMenuDesktop();
    default:
        return nullptr;
    }
}

ReferenceCountedObjectPtr<IOVListView> LibraryImp::createIListView(CallQueue& guiQueue, int tree,
                                                                   bool usesSelectionMode)
{
    return createIListView(guiQueue, ReferenceCountedObjectPtr<IOVNode>(getListViewTree(tree).get()),
                           usesSelectionMode);
}

ReferenceCountedObjectPtr<IOVListView> LibraryImp::createIListView(CallQueue& guiQueue,
                                                                   ReferenceCountedObjectPtr<IOVNode> node,
                                                                   bool usesSelectionMode)
{
    // The node is moved on, so the local pointer must not be used after this call.
    return OVListView::New(this, m_streamManager, guiQueue, std::move(node), usesSelectionMode);
}

} // namespace oc
