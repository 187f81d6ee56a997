/*
 * Backs the synchronization database by filling in the hooks of Database: both factories create an
 * object, run InitImpl or OpenImpl on the path and return it, while the schema is an embedded
 * resource and the upgrade text is empty.
 */
#include "oc_basics/database/oc_SynchronizationDatabase.h"

#include "oc_EmbeddedResources_database.h"

namespace oc
{

ReferenceCountedObjectPtr<SynchronizationDatabase> SynchronizationDatabase::Init(const std::string& path)
{
    ReferenceCountedObjectPtr<SynchronizationDatabase> db(new SynchronizationDatabase());
    db->InitImpl(path);
    return db;
}

ReferenceCountedObjectPtr<SynchronizationDatabase> SynchronizationDatabase::Create(const std::string& path)
{
    ReferenceCountedObjectPtr<SynchronizationDatabase> db(new SynchronizationDatabase());
    db->OpenImpl(path);
    return db;
}

std::string SynchronizationDatabase::getDatabaseSQL()
{
    return std::string(Binaries::database_sync_sql.text());
}

std::string SynchronizationDatabase::getUpgradeSQL(long long)
{
    return {};
}

} // namespace oc
