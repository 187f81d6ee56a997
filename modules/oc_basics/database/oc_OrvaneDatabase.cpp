/*
 * Supplies the main library database with its schema and its upgrade scripts, both taken from
 * embedded resources. Each factory makes an object and passes the path to one inherited Impl
 * method, and Check lets its object go at the end. Upgrade text is asked for one version at a
 * time, and version 8 gets extra statements worked out from the tables in the open file.
 */
#include "oc_basics/database/oc_OrvaneDatabase.h"

#include "oc_EmbeddedResources_database.h"
#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace oc
{

namespace
{
struct ColumnDefinition
{
    const char* name;
    const char* type;
};
} // namespace

ReferenceCountedObjectPtr<OrvaneDatabase> OrvaneDatabase::Init(const std::string& path)
{
    ReferenceCountedObjectPtr<OrvaneDatabase> db(new OrvaneDatabase());
    db->InitImpl(path);
    return db;
}

ReferenceCountedObjectPtr<OrvaneDatabase> OrvaneDatabase::Open(const std::string& path, int targetVersion)
{
    ReferenceCountedObjectPtr<OrvaneDatabase> db(new OrvaneDatabase());
    db->OpenForUseImpl(path, targetVersion);
    return db;
}

void OrvaneDatabase::Check(const std::string& path, int targetVersion)
{
    ReferenceCountedObjectPtr<OrvaneDatabase> db(new OrvaneDatabase());
    db->CheckImpl(path, targetVersion);
}

ReferenceCountedObjectPtr<OrvaneDatabase> OrvaneDatabase::Create(const std::string& path)
{
    ReferenceCountedObjectPtr<OrvaneDatabase> db(new OrvaneDatabase());
    db->OpenImpl(path);
    return db;
}

std::string OrvaneDatabase::getDatabaseSQL()
{
    return std::string(Binaries::database_sql.text());
}

// Versions 3 to 25 are looked up by name, 8 as "db_8.sql"; a version out of range or without a
// script gives an empty string.
std::string OrvaneDatabase::getUpgradeSQL(long long version)
{
    if (version < 3 || version > kCurrentVersion)
        return {};
    const auto* script = Binaries::find("db_" + std::to_string(version) + ".sql");
    if (script == nullptr)
        return {};
    if (version == 8)
        return columnsMissingBeforeVersion8() + std::string(script->text());
    return std::string(script->text());
}

// Script 8 copies the playlists' name, favourite flag and last activity, but a file that came
// through script 3 has a Playlist table without them. Adding the missing columns first lets
// such a file go on upgrading instead of stopping at version 7 for good.
std::string OrvaneDatabase::columnsMissingBeforeVersion8()
{
    // Pairs are checked in this order, and a table with several missing columns gets one statement
    // for each.
    static const std::pair<const char*, ColumnDefinition> wanted[] = {
        { "Playlist", { "Name", "TEXT" } },
        { "Playlist", { "Favorite", "INTEGER" } },
        { "Playlist", { "LastFeedActivity", "DATETIME" } },
        { "PersonalRadio", { "Name", "TEXT" } },
        { "PersonalRadio", { "Favorite", "INTEGER" } },
        { "PersonalRadio", { "LastFeedActivity", "DATETIME" } },
    };
    std::string statements;
    for (const auto& [table, column] : wanted)
    {
        // A file may lack the table altogether, and ALTER TABLE on an unknown table would fail.
        Statement tables(*this, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?");
        BindText(tables.handle(), 1, table);
        const bool tableExists = Step(tables.handle()) == SQLITE_ROW && sqlite3_column_int(tables.get(), 0) > 0;
        tables.finalize();
        if (!tableExists)
            continue;
        Statement columns(*this, "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name=?");
        BindText(columns.handle(), 1, table);
        BindText(columns.handle(), 2, column.name);
        const bool columnExists = Step(columns.handle()) == SQLITE_ROW && sqlite3_column_int(columns.get(), 0) > 0;
        columns.finalize();
        // SQLite refuses to add a column that exists, hence the check. Names cannot be bound in
        // ALTER TABLE, so they are joined in from the fixed list above.
        if (!columnExists)
            statements +=
                std::string("ALTER TABLE ") + table + " ADD COLUMN " + column.name + " " + column.type + ";\n";
    }
    return statements;
}

} // namespace oc
