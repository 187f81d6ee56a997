/*
 * Stores analytics requests as rows of the Activity table and reads them back as a queue: get
 * takes the oldest, and deleteActivity removes one by the ID that get filled in.
 */
#include "oc_services/entities/oc_ActivityRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

namespace oc
{

const char* const ActivityRepository::m_getPrefix = "SELECT ActivityID, Timestamp, Data FROM Activity ";

std::vector<Activity> ActivityRepository::get(int limit)
{
    std::vector<Activity> activities;
    // In SQLite a LIMIT of 0 returns no rows and a negative one returns all of them.
    Statement statement(*DB(), std::string(m_getPrefix) + "ORDER BY Timestamp LIMIT " + std::to_string(limit));
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        Activity activity;
        // Result columns count from 0 in the order of m_getPrefix, so the two must change
        // together.
        activity.setActivityID(sqlite3_column_int64(statement.get(), 0));
        activity.setTimestamp(Database::ColumnTime(statement.get(), 1));
        activity.setData(Database::ColumnText(statement.get(), 2));
        activities.push_back(activity);
    }
    statement.finalize();
    return activities;
}

void ActivityRepository::insertActivity(const Time& timestamp, const std::string& data)
{
    Statement statement(*DB(), "INSERT INTO Activity (Timestamp, Data) VALUES (?, ?)");
    // Unlike result columns, bound parameters count from 1.
    DB()->BindDateTime(statement.handle(), 1, timestamp);
    DB()->BindText(statement.handle(), 2, data);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

void ActivityRepository::deleteActivity(const Activity& activity)
{
    DB()->ExecNonQuery("DELETE FROM Activity WHERE ActivityID = " + std::to_string(activity.getActivityID()));
}

void ActivityRepository::clear()
{
    DB()->ExecNonQuery("DELETE FROM Activity");
}

} // namespace oc
