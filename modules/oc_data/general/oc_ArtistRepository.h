#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_Artist.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

// Reads and writes the Artist table and keeps one object per row, cached by ID and by name. Names match
// exactly (the database's case-sensitive comparison). Runs on the library thread only; no lock.
class ArtistRepository : public Repository
{
public:
    using ArtistPtr = ReferenceCountedObjectPtr<Artist>;

    ArtistRepository() = default;
    explicit ArtistRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}
    ~ArtistRepository() override = default;

    ArtistPtr getByArtistID(int64_t artistID);
    // The translated "Unknown Artist" finds the artist stored under the key itself. An empty name finds
    // nothing.
    ArtistPtr getByName(const std::string& name);

    void insert(const ArtistPtr& artist);
    // Rewrites the row; the cache follows a new name.
    void update(const ArtistPtr& artist);
    // Deletes the row and its ArtistImage rows. The folder is the caller's: Artist::removeFiles first.
    void remove(int64_t artistID);
    // As remove(id); the artist then has ID 0.
    void remove(const ArtistPtr& artist);
    // Deletes every artist and artist image; a finished loadAll stays finished.
    void clear();
    // Whether a track names the artist.
    bool isInUse(int64_t artistID);
    // Reads every named artist, the first time only; cached objects are kept.
    void loadAll();

    static const char* const m_getArtistPrefix;

private:
    ArtistPtr readRow(sqlite3_stmt* statement);
    // The cached object of the row, or the new object cached under both keys.
    ArtistPtr adopt(const ArtistPtr& artist);
    void cache(const ArtistPtr& artist);
    void forgetName(const Artist* artist);

    bool m_loaded = false;
    std::map<int64_t, ArtistPtr> m_artistsByID;
    std::map<std::string, ArtistPtr> m_artistsByName;
};

} // namespace oc
