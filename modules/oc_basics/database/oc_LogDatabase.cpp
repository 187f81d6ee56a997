/*
 * Backs the event log by filling in the hooks of Database: both factories create an object, run
 * InitImpl or OpenImpl on the path and return it, and the schema text comes from an embedded
 * resource.
 */
#include "oc_basics/database/oc_LogDatabase.h"

#include "oc_EmbeddedResources_database.h"

namespace oc
{

ReferenceCountedObjectPtr<LogDatabase> LogDatabase::Init(const std::string& path)
{
    ReferenceCountedObjectPtr<LogDatabase> db(new LogDatabase());
    db->InitImpl(path);
    return db;
}

ReferenceCountedObjectPtr<LogDatabase> LogDatabase::Create(const std::string& path)
{
    ReferenceCountedObjectPtr<LogDatabase> db(new LogDatabase());
    db->OpenImpl(path);
    return db;
}

std::string LogDatabase::getDatabaseSQL()
{
    return std::string(Binaries::database_log_sql.text());
}

std::string LogDatabase::getUpgradeSQL(long long)
{
    return {};
}

} // namespace oc
