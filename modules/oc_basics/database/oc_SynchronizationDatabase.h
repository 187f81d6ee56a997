#pragma once

#include "oc_basics/database/oc_Database.h"

namespace oc
{

// "Sync.db": listening activity waiting for upload and the queue of analytics requests; version 1.
class SynchronizationDatabase : public Database
{
public:
    static ReferenceCountedObjectPtr<SynchronizationDatabase> Init(const std::string& path);
    static ReferenceCountedObjectPtr<SynchronizationDatabase> Create(const std::string& path);

    std::string getDatabaseSQL() override;
    std::string getUpgradeSQL(long long version) override;
};

} // namespace oc
