#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ColumnTextRevision.h"
#include "oc_data/general/oc_Artist.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

class Database;

// Tracks grouped under a name, with the artist it belongs to and the four album-art files that the player
// shows; the files are named after the AlbumID and go together with the album. No lock: only the library
// thread changes albums; any thread may compute the paths.
class Album : public ReferenceCountedObject
{
public:
    Album() = default;
    ~Album() override = default;

    int64_t getAlbumID() const { return albumID; }
    void setAlbumID(int64_t id) { albumID = id; }
    const ReferenceCountedObjectPtr<Artist>& getArtist() const { return artist; }
    void setArtist(const ReferenceCountedObjectPtr<Artist>& newArtist) { artist = newArtist; }
    const std::string& getMBID() const { return mbid; }
    void setMBID(const std::string& text) { mbid = text; }
    const std::string& getName() const { return name; }
    void setName(const std::string& text)
    {
        name = text;
        ColumnTextRevision::changed();
    }
    int32_t getYear() const { return year; }
    void setYear(int32_t value) { year = value; }
    const std::string& getShopUrl() const { return shopUrl; }
    void setShopUrl(const std::string& url) { shopUrl = url; }
    bool getAlbumArtSearchPerformed() const { return albumArtSearchPerformed; }
    void setAlbumArtSearchPerformed(bool flag) { albumArtSearchPerformed = flag; }

    // The art files in "albums" of the storage folder, whether or not they exist.
    File getSlideshowPortraitImagePath() const { return artFile("_slideshow_portrait.jpg"); }
    File getSlideshowLandscapeImagePath() const { return artFile("_slideshow_landscape.jpg"); }
    File getNowPlayingImagePath() const { return artFile("_nowplaying.jpg"); }
    File getPlaylistImagePath() const { return artFile("_playlist.jpg"); }
    // Deletes the four art files; missing ones are skipped, failures are not reported.
    void removeFiles();

    // Reads AlbumID, MBID, Name, Year, ShopUrl and AlbumArtSearchPerformed from column on; the artist is
    // the repository's. column ends after the last.
    void fromDB(Database& database, sqlite3_stmt* statement, int& column);
    // Binds ArtistID (0 without artist), MBID, Name, Year, ShopUrl and AlbumArtSearchPerformed from the
    // parameter index on; index ends after the last.
    void toDB(Database& database, sqlite3_stmt** statement, int& index) const;

private:
    File artFile(const char* ending) const;

    int64_t albumID = 0;
    ReferenceCountedObjectPtr<Artist> artist;
    std::string mbid;
    std::string name;
    int32_t year = 0;
    std::string shopUrl;
    bool albumArtSearchPerformed = false;
};

} // namespace oc
