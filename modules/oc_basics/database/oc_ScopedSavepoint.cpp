#include "oc_basics/database/oc_ScopedSavepoint.h"

namespace oc
{

namespace
{
// Nested savepoints may share the name: SQLite acts on the innermost one of that name.
const char* const kSavepoint = "oc_write";
} // namespace

ScopedSavepoint::ScopedSavepoint(Database& database) : database(database)
{
    database.ExecNonQuery(std::string("SAVEPOINT ") + kSavepoint);
}

ScopedSavepoint::~ScopedSavepoint()
{
    if (!open)
        return;
    try
    {
        // ROLLBACK TO keeps the savepoint on the stack; the RELEASE removes it (and ends the transaction
        // it may have begun), now with nothing written.
        database.ExecNonQuery(std::string("ROLLBACK TO ") + kSavepoint);
        database.ExecNonQuery(std::string("RELEASE ") + kSavepoint);
    }
    catch (...)
    {
        // Already unwinding from the failure that is being reported.
    }
}

void ScopedSavepoint::release()
{
    database.ExecNonQuery(std::string("RELEASE ") + kSavepoint);
    open = false;
}

} // namespace oc
