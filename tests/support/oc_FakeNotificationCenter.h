/*
 * Collects notifications in memory as title and text pairs, under a mutex so that delivery and
 * reading may happen on different threads.
 */
#pragma once

#include "usernotifications/oc_UserNotificationCenter.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// Takes the default centre's place while it lives and keeps every notification instead of showing it.
class FakeNotificationCenter : public UserNotificationCenter
{
public:
    explicit FakeNotificationCenter(bool available = true) : available(available) { setDefaultCenter(this); }
    // Leaves no default set rather than restoring an earlier one, so fakes should not overlap.
    ~FakeNotificationCenter() override { setDefaultCenter(nullptr); }

    bool isAvailable() override { return available; }
    // Records even when the centre was built as unavailable; checking isAvailable is left to the
    // caller.
    void deliver(const std::string& title, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        delivered.emplace_back(title, text);
    }

    std::vector<std::pair<std::string, std::string>> notifications() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return delivered;
    }

private:
    bool available;
    mutable std::mutex lock;
    std::vector<std::pair<std::string, std::string>> delivered;
};

} // namespace oc::test
