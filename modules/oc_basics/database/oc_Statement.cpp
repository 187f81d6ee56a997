/*
 * Ties a prepared SQLite statement to an object's lifetime: the constructor prepares it through
 * the Database, and moves hand the pointer on and leave null behind, so one object at a time
 * finalizes it.
 */
#include "oc_basics/database/oc_Statement.h"

#include "oc_basics/database/oc_Database.h"

#include <sqlite3.h>

#include <utility>

namespace oc
{

Statement::Statement(Database& owner, const std::string& sql) : database(&owner)
{
    database->Prepare(sql, &statement);
}

Statement::~Statement()
{
    close();
}

Statement::Statement(Statement&& other) noexcept
    : database(other.database), statement(std::exchange(other.statement, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this test a self-move would finalize the statement it is meant to keep.
    if (this != &other)
    {
        close();
        database = other.database;
        statement = std::exchange(other.statement, nullptr);
    }
    return *this;
}

void Statement::finalize()
{
    database->Finalize(&statement);
}

void Statement::close() noexcept
{
    // Whatever ended the statement's use has been reported already: closing adds nothing to it.
    if (statement != nullptr)
        sqlite3_finalize(std::exchange(statement, nullptr));
}

} // namespace oc
