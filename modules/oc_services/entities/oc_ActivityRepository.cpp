#include "oc_services/entities/oc_ActivityRepository.h"

#include <sqlite3.h>

namespace oc
{

const char* const ActivityRepository::m_getPrefix = "SELECT ActivityID, Timestamp, Data FROM Activity ";

std::vector<Activity> ActivityRepository::get(int limit)
{
    std::vector<Activity> activities;
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(std::string(m_getPrefix) + "ORDER BY Timestamp LIMIT " + std::to_string(limit), &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
    {
        Activity activity;
        activity.setActivityID(sqlite3_column_int64(statement, 0));
        activity.setTimestamp(Database::ColumnTime(statement, 1));
        activity.setData(Database::ColumnText(statement, 2));
        activities.push_back(activity);
    }
    DB()->Finalize(&statement);
    return activities;
}

void ActivityRepository::insertActivity(const Time& timestamp, const std::string& data)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("INSERT INTO Activity (Timestamp, Data) VALUES (?, ?)", &statement);
    DB()->BindDateTime(&statement, 1, timestamp);
    DB()->BindText(&statement, 2, data);
    DB()->StepNonQuery(&statement);
    DB()->Finalize(&statement);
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
