/*
 * Writes event log entries to the Log table, and reads, filters and prunes them. Inserts share one
 * prepared statement that lives as long as the repository or until the database changes, while the
 * other operations use a statement or query of their own. For a search, querySql builds the text
 * and get binds the values, so both must test the same conditions. readRow relies on the column
 * order of selectHead.
 */
#include "oc_services/entities/oc_LogRepository.h"

#include "oc_basics/database/oc_Statement.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <sqlite3.h>

namespace oc
{

namespace
{
constexpr const char* insertSql = "INSERT INTO Log (Timestamp, CategoryID, MessageTypeID, Source, Message, "
                                  "MessageData) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* selectHead =
    "SELECT LogID, Timestamp, CategoryID, MessageTypeID, Source, Message, MessageData FROM Log ";

// A time of 0 ms or earlier stands for no bound.
bool isSet(const Time& bound)
{
    return bound.toMilliseconds() > 0;
}
} // namespace

LogRepository::~LogRepository()
{
    // The insert statement is a raw SQLite handle kept between calls, so nothing else finalizes
    // it.
    if (insertStatement != nullptr)
        sqlite3_finalize(insertStatement);
}

// Must run before each use of insertStatement: it keeps the statement while the connection is the
// same and otherwise prepares a new one.
void LogRepository::prepareInsert()
{
    // A statement of an earlier database is of no use on the current one.
    if (insertStatement != nullptr && sqlite3_db_handle(insertStatement) != DB()->handle())
    {
        sqlite3_finalize(insertStatement);
        insertStatement = nullptr;
    }
    if (insertStatement == nullptr)
        DB()->Prepare(insertSql, &insertStatement);
}

void LogRepository::insertLog(const Time& timestamp, Log::Category category, Log::MessageType messageType,
                              const std::string& source, const std::string& message, const std::string& messageData)
{
    prepareInsert();
    Database& database = *DB();
    // The parameter numbers follow the column list of insertSql. LogID is not in that list, so the
    // database assigns it.
    database.BindDateTime(&insertStatement, 1, timestamp);
    database.BindInt(&insertStatement, 2, category);
    database.BindInt(&insertStatement, 3, messageType);
    database.BindText(&insertStatement, 4, source);
    database.BindText(&insertStatement, 5, message);
    database.BindText(&insertStatement, 6, messageData);
    database.ExecNonQuery(&insertStatement);
}

// Category 2 with from set, no to, a limit of 50 and descending gives "WHERE CategoryID =
// @CategoryID AND Timestamp >= @From ORDER BY Timestamp DESC LIMIT 50" after the head. The values
// themselves are bound later by name.
std::string LogRepository::querySql(int category, const Time& from, const Time& to, int limit, bool descending)
{
    std::string conditions;
    auto addCondition = [&conditions](const char* condition)
    {
        if (!conditions.empty())
            conditions += "AND ";
        // Each condition ends in a space, which separates it from the next "AND" or from "ORDER
        // BY".
        conditions += condition;
    };
    // 0 or less means all categories.
    if (category > 0)
        addCondition("CategoryID = @CategoryID ");
    if (isSet(from))
        addCondition("Timestamp >= @From ");
    if (isSet(to))
        addCondition("Timestamp <= @To ");

    std::string sql = selectHead;
    if (!conditions.empty())
        sql += "WHERE " + conditions;
    sql += "ORDER BY Timestamp";
    if (descending)
        sql += " DESC";
    if (limit > 0)
        sql += " LIMIT " + std::to_string(limit);
    return sql;
}

std::vector<Log> LogRepository::get(const std::string& filter, int category, const Time& from, const Time& to,
                                    int limit, bool descending)
{
    // With a filter the rows are counted after filtering, so the limit cannot go into the query.
    const bool filtered = !filter.empty();
    const std::string sql = querySql(category, from, to, filtered ? 0 : limit, descending);

    Database& database = *DB();
    Statement statement(database, sql);
    // The argument is one above the stored category, since 0 is taken for "all": 2 looks for 1,
    // StreamingAndRecording. Each bind needs the same test as in querySql, or a name would be
    // bound that the query lacks.
    if (category > 0)
        database.BindInt(statement.handle(), "@CategoryID", category - 1);
    if (isSet(from))
        database.BindDateTime(statement.handle(), "@From", from);
    if (isSet(to))
        database.BindDateTime(statement.handle(), "@To", to);

    std::vector<Log> rows;
    // The count is tested before stepping, so no row beyond the limit is fetched. A limit of 0 or
    // less reads to the end.
    while ((limit <= 0 || static_cast<int>(rows.size()) < limit) && database.Step(statement.handle()) == SQLITE_ROW)
    {
        Log entry = readRow(statement.get());
        if (!filtered || matches(entry, filter))
            rows.push_back(std::move(entry));
    }
    statement.finalize();
    return rows;
}

// The indexes follow selectHead, with LogID at 0, and a query with another column order cannot use
// this. Category and message type are cast unchecked, so they can hold numbers outside their
// enums.
Log LogRepository::readRow(sqlite3_stmt* statement)
{
    Log entry(Database::ColumnTime(statement, 1), static_cast<Log::Category>(sqlite3_column_int(statement, 2)),
              static_cast<Log::MessageType>(sqlite3_column_int(statement, 3)), Database::ColumnText(statement, 4),
              Database::ColumnText(statement, 5), Database::ColumnText(statement, 6));
    entry.setLogID(sqlite3_column_int64(statement, 0));
    return entry;
}

// Case does not matter, and a hit in either text is enough; the message data is not searched.
bool LogRepository::matches(const Log& entry, const std::string& filter)
{
    return StringUtils::ContainsCi(entry.getSource(), filter) || StringUtils::ContainsCi(entry.getMessage(), filter);
}

void LogRepository::deleteLog(const Log& entry)
{
    DB()->ExecNonQuery("DELETE FROM Log WHERE LogID = " + std::to_string(entry.getLogID()));
}

void LogRepository::clearOld()
{
    Database& database = *DB();
    Statement statement(database, "DELETE FROM Log WHERE Timestamp < ?");
    // Entries older than 30 days go; one exactly at the bound stays.
    database.BindDateTime(statement.handle(), 1, Time::getCurrentTime() - RelativeTime::days(30));
    database.StepNonQuery(statement.handle());
    statement.finalize();
}

// Rewrites the source and message of entries that may hold login details in an address. The rows
// are collected and the query finalized first, so the updates do not change a table that is still
// being read.
void LogRepository::removeUserInfo()
{
    Database& database = *DB();
    std::vector<Log> rows;
    {
        // The pattern only preselects: it matches any text with a scheme separator and an at sign
        // somewhere after it, even in a path. What is replaced is up to RedactedText.
        Statement statement(database,
                            std::string(selectHead) + "WHERE Source LIKE '%://%@%' OR Message LIKE '%://%@%'");
        while (database.Step(statement.handle()) == SQLITE_ROW)
            rows.push_back(readRow(statement.get()));
        statement.finalize();
    }
    // Returning here also leaves the secure_delete setting untouched when there is nothing to
    // rewrite.
    if (rows.empty())
        return;
    // The old texts are overwritten in the file too, not only left unreachable.
    sqlite3_exec(database.handle(), "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    // One statement serves all rows and gets its three parameters bound anew for each.
    Statement statement(database, "UPDATE Log SET Source = ?, Message = ? WHERE LogID = ?");
    for (const Log& row : rows)
    {
        database.BindText(statement.handle(), 1, HttpUtils::RedactedText(row.getSource()));
        database.BindText(statement.handle(), 2, HttpUtils::RedactedText(row.getMessage()));
        database.BindInt64(statement.handle(), 3, row.getLogID());
        database.ExecNonQuery(statement.handle());
    }
    statement.finalize();
    // Set to OFF whatever it was before, so later deletes on this connection no longer overwrite
    // the freed content.
    sqlite3_exec(database.handle(), "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
}

void LogRepository::clearAll()
{
    DB()->ExecNonQuery("DELETE FROM Log");
}

} // namespace oc
