#include "oc_basics/memory/oc_DeletedAtShutdown.h"

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/threads/oc_SpinLock.h"

#include <mutex>

namespace oc
{

namespace
{

// Never destroyed, so that objects outliving static destruction can still unregister.
SpinLock& registryLock()
{
    static SpinLock* lock = new SpinLock();
    return *lock;
}

Array<DeletedAtShutdown*>& registeredObjects()
{
    static auto* objects = new Array<DeletedAtShutdown*>();
    return *objects;
}

} // namespace

DeletedAtShutdown::DeletedAtShutdown()
{
    std::lock_guard<SpinLock> lock(registryLock());
    registeredObjects().add(this);
}

DeletedAtShutdown::~DeletedAtShutdown()
{
    std::lock_guard<SpinLock> lock(registryLock());
    registeredObjects().removeFirstMatchingValue(this);
}

void DeletedAtShutdown::deleteAll()
{
    Array<DeletedAtShutdown*> snapshot;
    {
        std::lock_guard<SpinLock> lock(registryLock());
        snapshot = registeredObjects();
    }

    for (int i = snapshot.size(); --i >= 0;)
    {
        DeletedAtShutdown* object = snapshot.getUnchecked(i);
        bool stillRegistered = false;
        {
            std::lock_guard<SpinLock> lock(registryLock());
            stillRegistered = registeredObjects().contains(object);
        }
        if (stillRegistered)
            delete object; // its destructor unregisters it
    }

    // Objects created by the destructors above stay registered for a later call.
    std::lock_guard<SpinLock> lock(registryLock());
    if (registeredObjects().isEmpty())
        registeredObjects().clear();
}

} // namespace oc
