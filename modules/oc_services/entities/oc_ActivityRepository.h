#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_services/entities/oc_Activity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

// The queue of analytics requests in "Sync.db"; used only on the activity sync worker.
class ActivityRepository : public Repository
{
public:
    using Repository::Repository;

    // The oldest rows, oldest first, at most limit of them.
    std::vector<Activity> get(int limit);
    void insertActivity(const Time& timestamp, const std::string& data);
    void deleteActivity(const Activity& activity);
    void clear();

    static const char* const m_getPrefix;
};

} // namespace oc
