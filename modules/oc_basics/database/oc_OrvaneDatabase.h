#pragma once

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/database/oc_DatabaseFileError.h"

namespace oc
{

// The main library database "Orvane.db" (also the settings), schema version 25.
class OrvaneDatabase : public Database
{
public:
    static constexpr int kCurrentVersion = 25;

    // Opens the file, creating the schema when it is new. Does not upgrade.
    static ReferenceCountedObjectPtr<OrvaneDatabase> Init(const std::string& path);
    // Opens the file for use: creates a new one, upgrades an older one to targetVersion, and refuses a damaged
    // or newer one with DatabaseFileError, leaving it as it was.
    static ReferenceCountedObjectPtr<OrvaneDatabase> Open(const std::string& path, int targetVersion = kCurrentVersion);
    // Throws DatabaseFileError where Open would refuse the file (or it is missing), without writing to it.
    static void Check(const std::string& path, int targetVersion = kCurrentVersion);
    // Opens a further connection to a file that is already set up.
    static ReferenceCountedObjectPtr<OrvaneDatabase> Create(const std::string& path);

    std::string getDatabaseSQL() override;
    std::string getUpgradeSQL(long long version) override;

private:
    std::string columnsMissingBeforeVersion8();
};

} // namespace oc
