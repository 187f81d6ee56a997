#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_ReadWriteMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace oc
{

// The untyped engine of Listeners: registrations grouped by call queue, every notification delivered
// asynchronously on each listener's own queue, only to listeners registered before it was sent.
class ListenersBase
{
public:
    // One notification; invoke() calls it on one listener.
    class Call : public ReferenceCountedObject
    {
    public:
        virtual void invoke(void* listener) = 0;
    };
    using CallPtr = ReferenceCountedObjectPtr<Call>;

    static constexpr size_t maxProxyKeyLength = 16;

    ListenersBase();
    virtual ~ListenersBase();

    ListenersBase(const ListenersBase&) = delete;
    ListenersBase& operator=(const ListenersBase&) = delete;

    void add_void(void* listener, CallQueue& queue);
    // Removes the first registration of the listener; an unknown listener is ignored.
    void remove_void(void* listener);

    // Notify every listener on its own queue; callp drains at once on a listener's queue thread
    // outside a drain.
    void queuep(Call* call);
    void callp(Call* call);

    // Notify one registered listener; an unknown listener receives nothing.
    void queue1p_void(void* listener, Call* call);
    void call1p_void(void* listener, Call* call);

    // Coalesced notification: while one is pending for a group, a newer call replaces it.
    // The key (at most 16 bytes) tells kinds of updates apart.
    void updatep(const void* key, size_t keyLength, Call* call);

    bool isEmpty() const;

private:
    struct Group;
    struct Proxy;
    class GroupWork;
    class ProxyWork;
    using GroupPtr = ReferenceCountedObjectPtr<Group>;

    enum class Drain
    {
        later,
        atOnceIfPossible
    };

    // The registrations; made on the first add, so that the many objects nobody listens to stay small.
    struct Registry
    {
        std::atomic<uint64_t> stampCounter { 0 };
        std::vector<GroupPtr> groups;
        std::vector<std::unique_ptr<Proxy>> proxies;
        mutable ReadWriteMutex groupsLock;
        mutable ReadWriteMutex proxiesLock;
    };

    Registry& registryForAdding();
    void notifyAll(Call* call, Drain drain);
    void notifyOne(void* listener, Call* call, Drain drain);
    static Proxy& findOrCreateProxy(Registry& registry, const void* key, size_t keyLength);
    static Proxy* findProxy(const Registry& registry, const void* key, size_t keyLength);

    std::atomic<Registry*> registry { nullptr };
};

} // namespace oc
