#pragma once

#include "oc_basics/database/oc_Database.h"

namespace oc
{

// The event log "Log.db", schema version 1.
class LogDatabase : public Database
{
public:
    static ReferenceCountedObjectPtr<LogDatabase> Init(const std::string& path);
    static ReferenceCountedObjectPtr<LogDatabase> Create(const std::string& path);

    std::string getDatabaseSQL() override;
    std::string getUpgradeSQL(long long version) override;
};

} // namespace oc
