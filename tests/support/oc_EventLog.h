#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A log of what happened, in order, that several threads may append to.
class EventLog
{
public:
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
    }

    std::vector<std::string> snapshot() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> events;
};

} // namespace oc::test
