#pragma once

#include "oc_data/general/oc_ColumnTextRevision.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class Database;

// A song of the library with the recorded media of it, in the order they were added. The track owns its
// media; each media points back with a plain pointer. No lock: tracks are changed on the library thread.
class Track : public ITrack
{
public:
    using TrackMediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

    Track();
    ~Track() override;

    int64_t getTrackID() const override { return trackID; }
    const std::string& getTitle() const override { return title; }
    ReferenceCountedObjectPtr<Artist> getArtist() const override { return artist; }
    ReferenceCountedObjectPtr<Album> getAlbum() const override { return album; }
    int32_t getTrackNumber() const override { return trackNumber; }
    int32_t getGenre() const override { return genre; }
    // The 126 genres of the ID3v1 list with its Winamp extensions, built once for the whole process.
    const GenreList& getGenreList() const override;
    int32_t getRating() const override { return rating; }
    const std::string& getMBID() const override;
    const std::string& getShopUrl() const override;
    bool getAlreadyExported() const override { return alreadyExported; }
    bool getMetadataSearchPerformed() const override { return metadataSearchPerformed; }
    std::string getColumnString(TrackColumn::Id column) const override;
    // Appends what getColumnString gives, without a string of its own.
    void appendColumnString(TrackColumn::Id column, std::string& text) const;

    void setTrackID(int64_t id) { trackID = id; }
    void setTitle(const std::string& text)
    {
        title = text;
        ColumnTextRevision::changed();
    }
    void setGenre(int32_t number) { genre = number; }
    void setRating(int32_t value) { rating = value; }
    void setTrackNumber(int32_t number) { trackNumber = number; }
    void setMBID(const std::string& text);
    void setArtist(const ReferenceCountedObjectPtr<Artist>& newArtist)
    {
        artist = newArtist;
        ColumnTextRevision::changed();
    }
    void setAlbum(const ReferenceCountedObjectPtr<Album>& newAlbum)
    {
        album = newAlbum;
        ColumnTextRevision::changed();
    }
    void setShopUrl(const std::string& url);
    void setAlreadyExported(bool flag) { alreadyExported = flag; }
    void setMetadataSearchPerformed(bool flag) { metadataSearchPerformed = flag; }

    // Appends, also a media that is already in the list.
    void addTrackMedia(const TrackMediaPtr& media);
    // Removes every entry of that media.
    void removeTrackMedia(const TrackMediaPtr& media);
    size_t getTrackMediaCount() const { return media.size(); }
    // The first media with that ID, or null.
    TrackMediaPtr getTrackMediaByID(int64_t trackMediaID) const;
    // index must be less than the count.
    TrackMediaPtr getTrackMediaByIndex(size_t index) const;

    // Binds the Track columns Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, Rating, ShopUrl,
    // AlreadyExported and MetadataSearchPerformed from the parameter index on (0 for a missing artist or
    // album); index ends after the last.
    void toDB(Database& database, sqlite3_stmt** statement, int& index) const;

private:
    int64_t trackID = 0;
    std::string title;
    int32_t genre = -1;
    int32_t rating = 0;
    int32_t trackNumber = 0;
    ReferenceCountedObjectPtr<Artist> artist;
    ReferenceCountedObjectPtr<Album> album;
    // What a metadata lookup found; most recorded tracks have neither, so they are made when first set.
    struct LookedUp
    {
        std::string mbid;
        std::string shopUrl;
    };
    std::unique_ptr<LookedUp> lookedUp;
    LookedUp& lookedUpForWriting();
    bool alreadyExported = false;
    bool metadataSearchPerformed = false;
    std::vector<TrackMediaPtr> media;
};

} // namespace oc
