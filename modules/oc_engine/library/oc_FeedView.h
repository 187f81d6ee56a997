#pragma once

#include "oc_engine/library/oc_IFeedView.h"

namespace oc
{

class ILibrary;
class OCGuiCallQueue;

class FeedView : public IFeedView
{
public:
    // Registers with the library on the GUI queue; shows nothing.
    static ReferenceCountedObjectPtr<FeedView> New(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<ILibrary> library);
};

} // namespace oc
