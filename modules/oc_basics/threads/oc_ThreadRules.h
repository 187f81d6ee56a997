#pragma once

#include "oc_basics/threads/oc_CallQueue.h"

namespace oc
{

// The threading rules, checked in Debug builds: a queued do… operation runs on its queue's thread (the one that
// drains it), and a message-thread class is used on the JUCE message thread. A call on the wrong thread ends the
// program at once with the function, the rule and a backtrace, so that it fails the test that made it.
namespace ThreadRules
{
// True on the thread draining the queue (for a worker, also on its thread before the first drain).
bool isOnQueue(const CallQueue& queue) noexcept;
// True on the message thread, and while there is no message manager yet (a program without one, such as a
// benchmark, has no message thread to keep to).
bool isOnMessageThread() noexcept;
[[noreturn]] void broken(const char* rule, const char* function, const char* file, int line) noexcept;
} // namespace ThreadRules

} // namespace oc

#if defined(NDEBUG)
#define OC_ASSERT_ON_QUEUE(queue) static_cast<void>(sizeof(queue))
#define OC_ASSERT_MESSAGE_THREAD() static_cast<void>(0)
#else
// At the top of a queued do… operation: it runs on the thread that drains `queue`.
#define OC_ASSERT_ON_QUEUE(queue)                                                                                     \
    (::oc::ThreadRules::isOnQueue(queue)                                                                             \
         ? static_cast<void>(0)                                                                                      \
         : ::oc::ThreadRules::broken(("on the thread of the call queue \"" + (queue).getName() + "\"").c_str(),     \
                                     __func__, __FILE__, __LINE__))
// At the entry points of a class used on the message thread only.
#define OC_ASSERT_MESSAGE_THREAD()                                                                                    \
    (::oc::ThreadRules::isOnMessageThread()                                                                          \
         ? static_cast<void>(0)                                                                                      \
         : ::oc::ThreadRules::broken("on the message thread", __func__, __FILE__, __LINE__))
#endif
