#pragma once

#include <string>

namespace oc::platform
{

// The per-user claim to be the running instance: an exclusive lock on `$XDG_RUNTIME_DIR/<name>.lock`, held
// while the object lives (the system drops it when the process ends, however it ends). It closes the gap
// between a launch that finds no instance listening and the moment its own socket listens.
class InstanceLock
{
public:
    // Tries once; never waits.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool isHeld() const { return fd >= 0; }
    // Another process holds it (false also when there is no runtime folder to lock in).
    bool isHeldElsewhere() const { return heldElsewhere; }

private:
    int fd = -1;
    bool heldElsewhere = false;
};

} // namespace oc::platform
