#pragma once

#include "oc_engine/library/oc_IOVListView.h"

namespace oc
{

class CallQueue;
class ILibrary;
class IStreamManager;

// The node list view's factory.
class OVListView : public IOVListView
{
public:
    // Registers with the library and the stream manager on the GUI queue, starts the worker "OVListView" and
    // builds the rows. A node that is no tree node (or none) lists nothing.
    static ReferenceCountedObjectPtr<OVListView> New(ReferenceCountedObjectPtr<ILibrary> library,
                                                     IStreamManager& streamManager, CallQueue& guiQueue,
                                                     ReferenceCountedObjectPtr<IOVNode> node, bool usesSelectionMode);
};

} // namespace oc
