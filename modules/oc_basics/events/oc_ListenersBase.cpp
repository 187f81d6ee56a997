/*
 * Delivers notifications to listeners on the call queues they registered with. Listeners sharing a
 * queue form a Group, and a notification queues one work item per group concerned, which calls the
 * listeners when it runs. Updates go through a Proxy instead, whose slot for each group holds the
 * latest call until the queue gets to it. Stamps from a common counter keep a notification from
 * listeners added after it. The groups lock is taken before the proxies or entries lock, and
 * deliver holds none of them while calling a listener.
 */
#include "oc_basics/events/oc_ListenersBase.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace oc
{

namespace
{

// Takes over the extra reference that was added when the call was parked in a pending slot.
ListenersBase::CallPtr adoptParkedCall(ListenersBase::Call* call)
{
    // The order matters: with only the parked reference left, the holder raises the count to 2 and
    // the decrement returns it to 1. Decrementing first would destroy the call. Null gives an
    // empty holder.
    ListenersBase::CallPtr holder(call);
    if (call != nullptr)
        call->decReferenceCount();
    return holder;
}

} // namespace

// The listeners of one queue, counted because the registry, proxy slots and queued work share it.
struct ListenersBase::Group : public ReferenceCountedObject
{
    struct Entry
    {
        void* listener;
        // The counter's value at registration; only notifications with a greater stamp reach the
        // listener.
        uint64_t stamp;
    };

    explicit Group(CallQueue& queue) : queue(queue) {}

    bool contains(void* listener) const
    {
        std::shared_lock<ReadWriteMutex> guard(entriesLock);
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.listener == listener; });
    }

    bool hasEntries() const
    {
        std::shared_lock<ReadWriteMutex> guard(entriesLock);
        return !entries.empty();
    }

    // Calls each listener registered before the notification (stamp), in registration order. Runs on this
    // group's queue in the notification's own place, so a notice never falls behind calls queued after it.
    void deliver(const CallPtr& call, uint64_t notificationStamp, void* onlyListener);

    // A plain reference, so the queue must outlive the group. Its address is what add_void
    // compares to find the group.
    CallQueue& queue;
    std::vector<Entry> entries;
    mutable ReadWriteMutex entriesLock;
};

void ListenersBase::Group::deliver(const CallPtr& call, uint64_t notificationStamp, void* onlyListener)
{
    // The usual few targets stay on the stack: deliveries on the audio I/O thread must not allocate.
    constexpr size_t inlineTargets = 8;
    void* firstTargets[inlineTargets];
    size_t count = 0;
    std::vector<void*> moreTargets;
    {
        // Targets are copied under the lock and called after its release, because a callback that
        // adds or removes a listener needs the same lock exclusively. With entries stamped 0, 1
        // and 2, a notification stamped 2 reaches the first two.
        std::shared_lock<ReadWriteMutex> guard(entriesLock);
        for (const Entry& entry : entries)
            if (entry.stamp < notificationStamp && (onlyListener == nullptr || entry.listener == onlyListener))
            {
                // An empty vector allocates nothing, so only a ninth target costs memory; it is
                // stored as moreTargets[0].
                if (count < inlineTargets)
                    firstTargets[count] = entry.listener;
                else
                    moreTargets.push_back(entry.listener);
                ++count;
            }
    }
    // A listener removed by an earlier one is skipped.
    for (size_t i = 0; i < count; ++i)
    {
        void* listener = i < inlineTargets ? firstTargets[i] : moreTargets[i - inlineTargets];
        if (contains(listener))
            call->invoke(listener);
    }
}

// Holds its own references, so group and call last until the work has run even if the registry
// drops the group. A null onlyListener means the whole group.
class ListenersBase::GroupWork : public CallQueue::Work
{
public:
    GroupWork(GroupPtr group, CallPtr call, uint64_t stamp, void* onlyListener = nullptr)
        : group(std::move(group)), call(std::move(call)), stamp(stamp), onlyListener(onlyListener)
    {
    }

    void operator()() override { group->deliver(call, stamp, onlyListener); }

private:
    GroupPtr group;
    CallPtr call;
    uint64_t stamp;
    void* onlyListener;
};

// The coalescing state for one key, which Listeners::updatef makes from the bytes of a member
// function pointer. Its entries must match the registry's groups one to one; add_void, remove_void
// and findOrCreateProxy keep it so.
struct ListenersBase::Proxy
{
    // The coalescing slot of one group: at most one call pending.
    struct Entry : public ReferenceCountedObject
    {
        explicit Entry(GroupPtr group) : group(std::move(group)) {}
        // Releases a call that is still parked when the slot goes away.
        ~Entry() override { adoptParkedCall(pending.exchange(nullptr)); }

        GroupPtr group;
        // Raw so that it can be exchanged atomically. A non-null pointer owns one reference, which
        // updatep adds by hand.
        std::atomic<Call*> pending { nullptr };
    };
    using EntryPtr = ReferenceCountedObjectPtr<Entry>;

    Proxy(const void* keyBytes, size_t length) : keyLength(length) { std::memcpy(key, keyBytes, length); }

    bool matches(const void* keyBytes, size_t length) const
    {
        return length == keyLength && std::memcmp(key, keyBytes, length) == 0;
    }

    unsigned char key[maxProxyKeyLength] {};
    size_t keyLength;
    std::vector<EntryPtr> entries;
};

class ListenersBase::ProxyWork : public CallQueue::Work
{
public:
    ProxyWork(Proxy::EntryPtr entry, uint64_t stamp) : entry(std::move(entry)), stamp(stamp) {}

    void operator()() override
    {
        // The slot is emptied before delivery, so an update sent by a listener meanwhile finds it
        // free and queues new work.
        CallPtr call = adoptParkedCall(entry->pending.exchange(nullptr));
        if (call != nullptr && entry->group->hasEntries())
            entry->group->deliver(call, stamp, nullptr);
    }

private:
    Proxy::EntryPtr entry;
    uint64_t stamp;
};

ListenersBase::ListenersBase() = default;

ListenersBase::~ListenersBase()
{
    // Queued work is not cancelled here; it has its own references and can still run.
    delete registry.load();
}

ListenersBase::Registry& ListenersBase::registryForAdding()
{
    if (Registry* existing = registry.load(std::memory_order_acquire))
        return *existing;
    // Two threads may both get here. The exchange lets one registry win; the loser's is freed by
    // its unique_ptr, and expected then points to the winner's.
    auto made = std::make_unique<Registry>();
    Registry* expected = nullptr;
    if (registry.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

void ListenersBase::add_void(void* listener, CallQueue& queue)
{
    Registry& r = registryForAdding();
    auto& groups = r.groups;
    // Held exclusively to the end, so no notification can read the counter between the new entry
    // and the increment.
    std::unique_lock<ReadWriteMutex> guard(r.groupsLock);
    auto found = std::find_if(groups.begin(), groups.end(), [&](const GroupPtr& g) { return &g->queue == &queue; });
    Group* group = nullptr;
    if (found != groups.end())
    {
        group = found->get();
    }
    else
    {
        group = groups.emplace_back(new Group(queue)).get();
        // Existing proxies need a slot for the new group, or updates would pass it by. A shared
        // lock is enough, since the exclusive groups lock already keeps updatep out.
        std::shared_lock<ReadWriteMutex> proxiesGuard(r.proxiesLock);
        for (auto& proxy : r.proxies)
            proxy->entries.emplace_back(new Proxy::Entry(GroupPtr(group)));
    }
    {
        std::unique_lock<ReadWriteMutex> entriesGuard(group->entriesLock);
        // Duplicates are kept: a listener added twice is listed twice, and remove_void takes out
        // one entry per call.
        group->entries.push_back({ listener, r.stampCounter.load() });
    }
    r.stampCounter.fetch_add(1);
}

// Removes the first matching entry, and the group with its last one. It does not wait for a
// callback already running on another thread.
void ListenersBase::remove_void(void* listener)
{
    Registry* r = registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return;
    auto& groups = r->groups;
    std::unique_lock<ReadWriteMutex> guard(r->groupsLock);
    for (auto g = groups.begin(); g != groups.end(); ++g)
    {
        Group& group = **g;
        bool nowEmpty = false;
        {
            // Released at the end of this block, because erasing the group below may destroy the
            // very lock it holds.
            std::unique_lock<ReadWriteMutex> entriesGuard(group.entriesLock);
            auto entry = std::find_if(group.entries.begin(), group.entries.end(),
                                      [&](const Group::Entry& e) { return e.listener == listener; });
            if (entry == group.entries.end())
                continue;
            group.entries.erase(entry);
            nowEmpty = group.entries.empty();
        }
        if (nowEmpty)
        {
            // The slots go too; otherwise they would keep the group alive and updates would still
            // be queued for it.
            std::unique_lock<ReadWriteMutex> proxiesGuard(r->proxiesLock);
            for (auto& proxy : r->proxies)
                std::erase_if(proxy->entries, [&](const Proxy::EntryPtr& e) { return e->group.get() == &group; });
            // Records already queued keep the group alive until they have run.
            groups.erase(g);
        }
        // Besides ending the search, this avoids using g, which the erase made invalid.
        return;
    }
}

bool ListenersBase::isEmpty() const
{
    const Registry* r = registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return true;
    // Looking at the groups is enough, since remove_void drops a group along with its last
    // listener.
    std::shared_lock<ReadWriteMutex> guard(r->groupsLock);
    return r->groups.empty();
}

void ListenersBase::queuep(Call* call)
{
    notifyAll(call, Drain::later);
}

void ListenersBase::callp(Call* call)
{
    notifyAll(call, Drain::atOnceIfPossible);
}

void ListenersBase::queue1p_void(void* listener, Call* call)
{
    notifyOne(listener, call, Drain::later);
}

void ListenersBase::call1p_void(void* listener, Call* call)
{
    notifyOne(listener, call, Drain::atOnceIfPossible);
}

namespace
{

// The queues to drain at once are drained after the groups lock is released, so that a listener that
// runs there may add, remove or notify.
void drainAssociated(const std::vector<CallQueue*>& queues)
{
    for (CallQueue* queue : queues)
        queue->drainIfAssociated();
}

} // namespace

void ListenersBase::notifyAll(Call* call, Drain drain)
{
    // Takes ownership of the call, so it is freed even when there is nobody to notify.
    CallPtr holder(call);
    const Registry* r = registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return;
    std::vector<CallQueue*> toDrain;
    {
        std::shared_lock<ReadWriteMutex> guard(r->groupsLock);
        // One stamp serves all groups; the shared lock keeps add_void from changing the counter
        // meanwhile.
        const uint64_t stamp = r->stampCounter.load();
        for (const GroupPtr& group : r->groups)
        {
            group->queue.queuep(new GroupWork(group, holder, stamp));
            // Only queues of the calling thread are noted for draining; the others run the work in
            // their own time.
            if (drain == Drain::atOnceIfPossible && group->queue.isAssociatedWithCurrentThread())
                toDrain.push_back(&group->queue);
        }
    }
    drainAssociated(toDrain);
}

void ListenersBase::notifyOne(void* listener, Call* call, Drain drain)
{
    CallPtr holder(call);
    const Registry* r = registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return;
    CallQueue* toDrain = nullptr;
    {
        std::shared_lock<ReadWriteMutex> guard(r->groupsLock);
        const uint64_t stamp = r->stampCounter.load();
        for (const GroupPtr& group : r->groups)
        {
            // The first group holding the listener gets the call, and the search stops there. For
            // an unregistered listener nothing is queued.
            if (!group->contains(listener))
                continue;
            group->queue.queuep(new GroupWork(group, holder, stamp, listener));
            if (drain == Drain::atOnceIfPossible && group->queue.isAssociatedWithCurrentThread())
                toDrain = &group->queue;
            break;
        }
    }
    if (toDrain != nullptr)
        toDrain->drainIfAssociated();
}

ListenersBase::Proxy* ListenersBase::findProxy(const Registry& registry, const void* key, size_t keyLength)
{
    for (const auto& proxy : registry.proxies)
        if (proxy->matches(key, keyLength))
            return proxy.get();
    return nullptr;
}

ListenersBase::Proxy& ListenersBase::findOrCreateProxy(Registry& registry, const void* key, size_t keyLength)
{
    // Called under the groups lock for reading.
    {
        std::shared_lock<ReadWriteMutex> guard(registry.proxiesLock);
        if (Proxy* proxy = findProxy(registry, key, keyLength))
            return *proxy;
    }
    // A shared lock cannot be upgraded, so another thread may have added the proxy in between;
    // hence the second search.
    std::unique_lock<ReadWriteMutex> guard(registry.proxiesLock);
    if (Proxy* proxy = findProxy(registry, key, keyLength))
        return *proxy;
    // Checked before the constructor copies the key into its fixed array.
    if (keyLength > maxProxyKeyLength)
        throw std::runtime_error("ListenersBase::Proxy: The proxy member is too large");
    auto proxy = std::make_unique<Proxy>(key, keyLength);
    for (const GroupPtr& group : registry.groups)
        proxy->entries.emplace_back(new Proxy::Entry(group));
    // The vector holds pointers, so the returned reference stays valid when later insertions move
    // its elements.
    registry.proxies.insert(registry.proxies.begin(), std::move(proxy));
    return *registry.proxies.front();
}

void ListenersBase::updatep(const void* key, size_t keyLength, Call* call)
{
    CallPtr holder(call);
    Registry* r = registry.load(std::memory_order_acquire);
    if (r == nullptr)
        return;
    std::vector<CallQueue*> toDrain;
    {
        std::shared_lock<ReadWriteMutex> guard(r->groupsLock);
        if (r->groups.empty())
            return;
        Proxy& proxy = findOrCreateProxy(*r, key, keyLength);
        const uint64_t stamp = r->stampCounter.load();
        // The proxies lock is no longer held here; the shared groups lock keeps add_void and
        // remove_void from changing the entries.
        for (const Proxy::EntryPtr& entry : proxy.entries)
        {
            // The slot's reference is added before the exchange, as the queue's thread may take
            // the call and release it immediately afterwards.
            call->incReferenceCount();
            // If A, B and C arrive before the queue runs, A queues the work, B replaces A and C
            // replaces B, so only C is delivered.
            Call* older = entry->pending.exchange(call);
            if (older != nullptr)
            {
                adoptParkedCall(older); // replaced: it will never be delivered
                continue;
            }
            CallQueue& queue = entry->group->queue;
            queue.queuep(new ProxyWork(entry, stamp));
            if (queue.isAssociatedWithCurrentThread())
                toDrain.push_back(&queue);
        }
    }
    drainAssociated(toDrain);
}

} // namespace oc
