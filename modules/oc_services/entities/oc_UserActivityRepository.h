#pragma once

#include "oc_basics/database/oc_Database.h"
#include "oc_services/entities/oc_UserActivity.h"

#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class ITrackRef;

// The queue of user activities in "Sync.db". Used only on the activity sync worker, so it takes no
// locks. Its four frequent statements (insert, update, delete, select all) are prepared at their first
// use and kept until Close.
class UserActivityRepository
{
public:
    UserActivityRepository() = default;
    ~UserActivityRepository();
    UserActivityRepository(const UserActivityRepository&) = delete;
    UserActivityRepository& operator=(const UserActivityRepository&) = delete;

    // Finalizes and forgets the prepared statements.
    void Init();
    void Init(const ReferenceCountedObjectPtr<Database>& database);
    void Close();

    // Appends every stored activity, oldest first.
    void Get(std::vector<UserActivity>& activities);
    // Stores a new row and gives the activity its identifier.
    void Insert(UserActivity& activity);
    // A station activity. A station is reported unavailable at most once until the queue is uploaded.
    void Insert(UserActivityType::eUserActivityType type, int64_t serverID);
    // A track activity; a finished recording shorter than 60 seconds is not stored.
    void Insert(UserActivityType::eUserActivityType type, const ReferenceCountedObjectPtr<ITrackRef>& trackRef);
    // An activity with only a type and the current time.
    void Insert(UserActivityType::eUserActivityType type);
    // The first row of the type for the station; identifier 0 when there is none.
    UserActivity getByActivityTypeRadio(UserActivityType::eUserActivityType type, int64_t serverID);
    void Update(const UserActivity& activity);
    // Deletes the row and sets the activity's identifier to 0.
    void Delete(UserActivity& activity);
    void Delete(int64_t userActivityID);
    void Clear();
    int64_t GetCount();
    UserActivity GetByID(int64_t userActivityID);

    static const char* const m_getPrefix;

private:
    void prepareOnce(sqlite3_stmt** statement, const std::string& sql);
    // Binds the nine columns of insert and update from parameter 1 on.
    void bindColumns(sqlite3_stmt** statement, const UserActivity& activity);
    static UserActivity readRow(sqlite3_stmt* statement);
    // The first row of a select of m_getPrefix with the parameters bound in order.
    UserActivity getFirst(const std::string& sql, const std::vector<int64_t>& parameters);

    ReferenceCountedObjectPtr<Database> database;
    sqlite3_stmt* insertStatement = nullptr;
    sqlite3_stmt* updateStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* selectAllStatement = nullptr;
};

} // namespace oc
