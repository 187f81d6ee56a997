/*
 * Moves an album between its object and its row in the Album table, and finds and deletes its
 * image files. fromDB and toDB work by position, so both must keep the column order of the SQL in
 * AlbumRepository.
 */
#include "oc_data/general/oc_Album.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/info/oc_SystemInfo.h"

#include <sqlite3.h>

namespace oc
{

File Album::artFile(const char* ending) const
{
    return SystemInfo::getStorageDirectory().getChildFile("albums").getChildFile(std::to_string(albumID) + ending);
}

void Album::removeFiles()
{
    // The file names are built from albumID, so this needs the album's ID still in place.
    for (const File& file : { getSlideshowPortraitImagePath(), getSlideshowLandscapeImagePath(),
                              getNowPlayingImagePath(), getPlaylistImagePath() })
        if (file.exists())
            file.deleteFile();
}

void Album::fromDB(Database& database, sqlite3_stmt* statement, int& column)
{
    albumID = sqlite3_column_int64(statement, column++);
    mbid = Database::ColumnText(statement, column++);
    name = Database::ColumnText(statement, column++);
    year = sqlite3_column_int(statement, column++);
    shopUrl = Database::ColumnText(statement, column++);
    albumArtSearchPerformed = Database::ColumnBool(statement, column++);
}

void Album::toDB(Database& database, sqlite3_stmt** statement, int& index) const
{
    // Store the artist first: one not inserted yet has ID 0, and the row would then read back as
    // an album without artist.
    database.BindInt64(statement, index++, artist != nullptr ? artist->ArtistID() : 0);
    database.BindText(statement, index++, mbid);
    database.BindText(statement, index++, name);
    database.BindInt(statement, index++, year);
    database.BindText(statement, index++, shopUrl);
    database.BindBool(statement, index++, albumArtSearchPerformed);
}

} // namespace oc
