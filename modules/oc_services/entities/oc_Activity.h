#pragma once

#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <string>

namespace oc
{

// One ready-made analytics request, queued in "Sync.db" until it is sent.
class Activity
{
public:
    int64_t getActivityID() const { return activityID; }
    void setActivityID(int64_t id) { activityID = id; }
    const Time& getTimestamp() const { return timestamp; }
    void setTimestamp(const Time& time) { timestamp = time; }
    const std::string& getData() const { return data; }
    void setData(const std::string& text) { data = text; }

private:
    int64_t activityID = 0;
    Time timestamp;
    std::string data;
};

} // namespace oc
