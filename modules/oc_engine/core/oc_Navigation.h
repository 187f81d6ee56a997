#pragma once

#include "oc_engine/core/oc_INavigation.h"

namespace oc
{

class OCGuiCallQueue;

// The navigation model's factory.
class Navigation : public INavigation
{
public:
    // No library, no menu and a worker that is not running yet; every menu list reports on the queue.
    static ReferenceCountedObjectPtr<INavigation> New(OCGuiCallQueue& guiQueue);
};

} // namespace oc
