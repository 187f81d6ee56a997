/*
 * Locates and deletes an artist's image folder and fills an artist from a database row, assigning
 * the fields directly so that loading does not count as a text change.
 */
#include "oc_data/general/oc_Artist.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/info/oc_SystemInfo.h"

#include <sqlite3.h>

namespace oc
{

File Artist::ArtistFolder(int64_t artistID)
{
    return SystemInfo::getStorageDirectory().getChildFile("artists").getChildFile(std::to_string(artistID));
}

void Artist::removeFiles()
{
    // The folder follows the current ID, so call this before ArtistRepository::remove(artist),
    // which sets the ID to 0 and would turn the path into "artists/0".
    const File folder = Folder();
    if (folder.exists())
        folder.deleteRecursively();
}

void Artist::FromDB(Database& database, sqlite3_stmt* statement, int& column)
{
    artistID = sqlite3_column_int64(statement, column++);
    mbid = Database::ColumnText(statement, column++);
    facebookID = Database::ColumnText(statement, column++);
    facebookLink = Database::ColumnText(statement, column++);
    name = Database::ColumnText(statement, column++);
    imageSearchPerformed = Database::ColumnBool(statement, column++);
    storageSize = sqlite3_column_int64(statement, column++);
}

} // namespace oc
