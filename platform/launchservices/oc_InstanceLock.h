#pragma once

#include <string>

namespace oc::platform
{

// The per-user claim to be the running instance: an exclusive lock on `$XDG_RUNTIME_DIR/<name>.lock`, held
// while the object lives (the system drops it when the process ends, however it ends). It closes the gap
// between a launch that finds no instance listening and the moment its own socket listens. Without a runtime
// folder of the user's own the lock is `<fallbackFolder>/<name>.lock` (the folder of the program's library),
// so that two programs of one user never both run on one library.
class InstanceLock
{
public:
    // Tries once; never waits. The fallback folder is made when missing; empty: no fallback.
    explicit InstanceLock(const std::string& name, const std::string& fallbackFolder = {});
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool isHeld() const { return fd >= 0; }
    // Another process holds it (false also when there is no folder to lock in).
    bool isHeldElsewhere() const { return heldElsewhere; }
    // The lock is the fallback folder's: there is no runtime folder, and so no socket to hand over to.
    bool isFallback() const { return fallback; }

private:
    int fd = -1;
    bool heldElsewhere = false;
    bool fallback = false;

    void lock(const std::string& file);
};

} // namespace oc::platform
