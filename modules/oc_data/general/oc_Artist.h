#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ColumnTextRevision.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

class Database;

// The performer of tracks and the owner of albums, found by its exact name. Each artist may own a folder
// of images in the storage folder, which goes together with the artist. No lock: only the library thread
// changes artists.
class Artist : public ReferenceCountedObject
{
public:
    Artist() = default;
    ~Artist() override = default;

    int64_t ArtistID() const { return artistID; }
    void ArtistID(int64_t id) { artistID = id; }
    const std::string& Name() const { return name; }
    void Name(const std::string& text)
    {
        name = text;
        ColumnTextRevision::changed();
    }
    const std::string& MBID() const { return mbid; }
    void MBID(const std::string& text) { mbid = text; }
    const std::string& FacebookID() const { return facebookID; }
    void FacebookID(const std::string& text) { facebookID = text; }
    const std::string& FacebookLink() const { return facebookLink; }
    void FacebookLink(const std::string& text) { facebookLink = text; }
    bool ImageSearchPerformed() const { return imageSearchPerformed; }
    void ImageSearchPerformed(bool flag) { imageSearchPerformed = flag; }
    int64_t StorageSize() const { return storageSize; }
    void StorageSize(int64_t size) { storageSize = size; }

    // "artists/<id>" in the storage folder, whether or not it exists.
    static File ArtistFolder(int64_t artistID);
    File Folder() const { return ArtistFolder(artistID); }
    // Deletes the artist's folder with everything in it; a missing folder is no failure.
    void removeFiles();

    // Reads the columns of ArtistRepository::m_getArtistPrefix from column on; column ends after the last.
    void FromDB(Database& database, sqlite3_stmt* statement, int& column);

private:
    int64_t artistID = 0;
    std::string name;
    std::string mbid;
    std::string facebookID;
    std::string facebookLink;
    bool imageSearchPerformed = false;
    int64_t storageSize = 0;
};

} // namespace oc
