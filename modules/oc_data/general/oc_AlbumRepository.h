#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_Album.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

class ArtistRepository;

// Reads and writes the Album table and keeps one object per row, cached by ID and by artist and name;
// an album's artist comes from the artist repository. Runs on the library thread only; no lock.
class AlbumRepository : public Repository
{
public:
    using AlbumPtr = ReferenceCountedObjectPtr<Album>;
    using ArtistPtr = ReferenceCountedObjectPtr<Artist>;

    explicit AlbumRepository(ArtistRepository& artistRepository) : m_artistRepository(artistRepository) {}
    AlbumRepository(const ReferenceCountedObjectPtr<Database>& database, ArtistRepository& artistRepository)
        : Repository(database), m_artistRepository(artistRepository)
    {
    }
    ~AlbumRepository() override = default;

    // The artist's name (empty without artist), "_" and the album name.
    static std::string getArtistAlbumCacheKey(const ArtistPtr& artist, const std::string& name);

    AlbumPtr getByAlbumID(int64_t albumID);
    // The album of that name that belongs to the artist (null: an album without artist). An empty name
    // reads no row.
    AlbumPtr getByName(const ArtistPtr& artist, const std::string& name);

    void insert(const AlbumPtr& album);
    // Rewrites the row; the cache follows a new name or artist.
    void update(const AlbumPtr& album);
    // Deletes the row. The art files are the caller's: Album::removeFiles first.
    void remove(int64_t albumID);
    void remove(const AlbumPtr& album);
    // Whether a track names the album.
    bool isInUse(int64_t albumID);
    // Reads every album, the first time only; cached objects are kept.
    void loadAll();

    static const char* const m_getAlbumPrefix;

private:
    // Columns 0 to 5 into a new album, and its ArtistID. The artist is looked up only after the
    // statement is finalized, so that a failing lookup leaves no statement open.
    AlbumPtr readAlbum(sqlite3_stmt* statement, int64_t& artistID);
    void setArtist(Album& album, int64_t artistID);
    // The cached object of the row, or the new object cached under both keys.
    AlbumPtr adopt(const AlbumPtr& album);
    void cache(const AlbumPtr& album);
    void forgetKey(const Album* album);

    ArtistRepository& m_artistRepository;
    bool m_loaded = false;
    std::map<int64_t, AlbumPtr> m_albumsByID;
    std::map<std::string, AlbumPtr> m_albumsByArtistAndName;
};

} // namespace oc
