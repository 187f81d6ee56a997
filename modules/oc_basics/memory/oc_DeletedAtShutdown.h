#pragma once

namespace oc
{

// Base of singletons that the engine's global shutdown deletes together, newest first.
class DeletedAtShutdown
{
protected:
    DeletedAtShutdown();

public:
    virtual ~DeletedAtShutdown();

    DeletedAtShutdown(const DeletedAtShutdown&) = delete;
    DeletedAtShutdown& operator=(const DeletedAtShutdown&) = delete;

    // Deletes every object registered when the call starts, the last registered first. Objects that a destructor
    // creates meanwhile are left registered.
    static void deleteAll();
};

} // namespace oc
