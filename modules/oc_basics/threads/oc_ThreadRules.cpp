#include "oc_basics/threads/oc_ThreadRules.h"

#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

#include <cstdio>
#include <cstdlib>
#include <juce_events/juce_events.h>

namespace oc::ThreadRules
{

// A worker's own thread counts from its start, so its threadInit keeps the rule before the first drain.
bool isOnQueue(const CallQueue& queue) noexcept
{
    if (queue.isAssociatedWithCurrentThread())
        return true;
    const auto* worker = dynamic_cast<const ThreadWithCallQueue*>(&queue);
    return worker != nullptr && worker->isTheWorkerThread();
}

bool isOnMessageThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

void broken(const char* rule, const char* function, const char* file, int line) noexcept
{
    std::fprintf(stderr, "Threading rule broken: %s must run %s (%s:%d)\n%s\n", function, rule, file, line,
                 juce::SystemStats::getStackBacktrace().toRawUTF8());
    std::fflush(stderr);
    std::abort();
}

} // namespace oc::ThreadRules
