#pragma once

#include <string>

struct sqlite3_stmt;

namespace oc
{

class Database;

// A prepared statement that finalizes itself: an exception between Prepare and the last step no longer
// leaves it open. The Database operations take its handle(); finalize() ends it early and reports a failure
// of its own, the destructor only closes it. Move-only: a moved-from statement holds nothing.
class Statement
{
public:
    // Prepares the SQL on the database, which must outlive the statement.
    Statement(Database& database, const std::string& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // For Step, the binds and Reset; a failing operation finalizes through it and clears it.
    sqlite3_stmt** handle() { return &statement; }
    // For reading the columns of the current row.
    sqlite3_stmt* get() const { return statement; }
    void finalize();

private:
    void close() noexcept;

    Database* database;
    sqlite3_stmt* statement = nullptr;
};

} // namespace oc
