#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_services/entities/oc_Log.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

// The table Log of "Log.db". Used on the event log provider's worker only.
class LogRepository : public Repository
{
public:
    LogRepository() = default;
    explicit LogRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}
    ~LogRepository() override;

    void insertLog(const Time& timestamp, Log::Category category, Log::MessageType messageType,
                   const std::string& source, const std::string& message, const std::string& messageData);

    // category counts from 1 (0 = all), a bound of 0 ms is unset, a limit of 0 means no limit. A filter
    // keeps rows whose Source or Message contains it in any letter case; the limit then counts kept rows.
    std::vector<Log> get(const std::string& filter, int category, const Time& from, const Time& to, int limit,
                         bool descending);

    void deleteLog(const Log& entry);
    // Every row older than 30 days.
    void clearOld();
    // Rows of an earlier version may name stream addresses with their user name and password: drops those.
    void removeUserInfo();
    void clearAll();

    static std::string querySql(int category, const Time& from, const Time& to, int limit, bool descending);

private:
    void prepareInsert();
    static Log readRow(sqlite3_stmt* statement);
    static bool matches(const Log& entry, const std::string& filter);

    sqlite3_stmt* insertStatement = nullptr;
};

} // namespace oc
