#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_TrackColumn.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

// A song of the library: title, artist, album, genre, rating and identifiers. Read from any thread,
// changed on the library thread only.
class ITrack : public ReferenceCountedObject
{
public:
    // Genre name to its number in the ID3v1 list.
    using GenreList = std::map<std::string, int32_t>;
    // What a track nobody labelled holds: genre 0 is a real genre ("Blues").
    static constexpr int32_t noGenre = -1;
    static constexpr int32_t noRating = 0;

    ~ITrack() override = default;

    virtual int64_t getTrackID() const = 0;
    virtual const std::string& getTitle() const = 0;
    // Null when unset.
    virtual ReferenceCountedObjectPtr<Artist> getArtist() const = 0;
    virtual ReferenceCountedObjectPtr<Album> getAlbum() const = 0;
    virtual int32_t getTrackNumber() const = 0;
    // A number of getGenreList(); -1 for none.
    virtual int32_t getGenre() const = 0;
    virtual const GenreList& getGenreList() const = 0;
    virtual int32_t getRating() const = 0;
    virtual const std::string& getMBID() const = 0;
    virtual const std::string& getShopUrl() const = 0;
    virtual bool getAlreadyExported() const = 0;
    virtual bool getMetadataSearchPerformed() const = 0;
    // Empty for a number TrackColumn does not list.
    virtual std::string getColumnString(TrackColumn::Id column) const = 0;
};

} // namespace oc
