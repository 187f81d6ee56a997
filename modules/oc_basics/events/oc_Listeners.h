#pragma once

#include "oc_basics/events/oc_ListenersBase.h"

#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace oc
{

// The listener list of a service: each listener registers with the call queue it wants to be called on.
//     listeners.add(this, guiQueue);
//     listeners.queue(&Listener::onLibraryLoaded, count);   // copies of the arguments travel with the call
template <typename L> class Listeners : public ListenersBase
{
public:
    // The notification object: a function object called with the listener.
    template <typename Bound> class CallType : public Call
    {
    public:
        explicit CallType(Bound b) : bound(std::move(b)) {}
        void invoke(void* listener) override { bound(static_cast<L*>(listener)); }

    private:
        Bound bound;
    };

    void add(L* listener, CallQueue& queue) { add_void(static_cast<void*>(listener), queue); }
    void remove(L* listener) { remove_void(static_cast<void*>(listener)); }

    // Every listener, each on its own queue, never at once.
    template <typename Member, typename... Args> void queue(Member member, Args&&... args)
    {
        queuep(makeCall(member, std::forward<Args>(args)...));
    }
    template <typename Bound> void queuef(Bound&& bound) { queuep(makeCallf(std::forward<Bound>(bound))); }

    // Every listener; on a listener's own queue thread outside a drain it is called before this returns.
    template <typename Member, typename... Args> void call(Member member, Args&&... args)
    {
        callp(makeCall(member, std::forward<Args>(args)...));
    }
    template <typename Bound> void callf(Bound&& bound) { callp(makeCallf(std::forward<Bound>(bound))); }

    // One registered listener.
    template <typename Member, typename... Args> void queue1(L* listener, Member member, Args&&... args)
    {
        queue1p_void(static_cast<void*>(listener), makeCall(member, std::forward<Args>(args)...));
    }
    template <typename Bound> void queue1f(L* listener, Bound&& bound)
    {
        queue1p_void(static_cast<void*>(listener), makeCallf(std::forward<Bound>(bound)));
    }
    template <typename Member, typename... Args> void call1(L* listener, Member member, Args&&... args)
    {
        call1p_void(static_cast<void*>(listener), makeCall(member, std::forward<Args>(args)...));
    }

    // Coalesced per listener operation: a burst delivers only the latest arguments.
    template <typename Member, typename... Args> void update(Member member, Args&&... args)
    {
        updatef(member, bindCall(member, std::forward<Args>(args)...));
    }
    // The bound function object is called with the listener; member is the coalescing key.
    template <typename Member, typename Bound> void updatef(Member member, Bound&& bound)
    {
        static_assert(std::is_member_function_pointer_v<Member>);
        unsigned char key[sizeof(Member)];
        std::memcpy(key, &member, sizeof(Member));
        updatep(key, sizeof(Member), makeCallf(std::forward<Bound>(bound)));
    }

    template <typename Bound> static Call* makeCallf(Bound&& bound)
    {
        return new CallType<std::decay_t<Bound>>(std::forward<Bound>(bound));
    }

    template <typename Member, typename... Args> static Call* makeCall(Member member, Args&&... args)
    {
        return makeCallf(bindCall(member, std::forward<Args>(args)...));
    }

private:
    template <typename Member, typename... Args> static auto bindCall(Member member, Args&&... args)
    {
        static_assert(std::is_member_function_pointer_v<Member>);
        return [member, ... copies = std::decay_t<Args>(std::forward<Args>(args))](L* listener)
        { std::invoke(member, listener, copies...); };
    }
};

} // namespace oc
