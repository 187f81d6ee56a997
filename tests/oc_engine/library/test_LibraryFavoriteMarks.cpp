#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_StoredSources.h"
#include "oc_LibraryFixture.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryFavoriteMarksTest : public LibraryFixture
{
protected:
    void settle()
    {
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    std::vector<std::string> namesAfterLoad() const
    {
        auto names = events.names();
        if (!names.empty() && names.front() == "onLibraryLoaded")
            names.erase(names.begin());
        return names;
    }

    // Favorite and FavoriteSortOrder of the row.
    std::pair<int, int> favoriteColumns(const std::string& table, int64_t id) const
    {
        std::pair<int, int> columns { -9, -9 };
        query(databasePath(),
              "SELECT Favorite, FavoriteSortOrder FROM " + table + " WHERE " + table + "ID = " + std::to_string(id), "",
              [&](sqlite3_stmt* statement)
              { columns = { sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1) }; });
        return columns;
    }


    // A stored track (with its artist) that the library does not hold yet.
    ReferenceCountedObjectPtr<Track> storeTrack(const std::string& title)
    {
        auto database = OrvaneDatabase::Create(databasePath());
        ArtistRepository artists;
        artists.Init(database);
        TrackRepository tracks;
        tracks.Init(database);
        tracks.setArtistRepository(&artists);
        // As after an earlier start: the all-tracks list exists, so the library's start keeps a track that
        // has no media yet.
        AlbumRepository albums(artists);
        albums.Init(database);
        tracks.setAlbumRepository(&albums);
        tracks.ensureAllTracksTrackList(AllTracksTrackSource::New());
        ReferenceCountedObjectPtr<Artist> artist = new Artist();
        artist->Name("Artist");
        artists.insert(artist);
        ReferenceCountedObjectPtr<Track> track = new Track();
        track->setArtist(artist);
        track->setTitle(title);
        tracks.insert(track);
        tracks.Close();
        albums.Close();
        artists.Close();
        return track;
    }

    int alreadyExportedColumn(int64_t trackID) const
    {
        int value = -1;
        query(databasePath(), "SELECT AlreadyExported FROM Track WHERE TrackID = " + std::to_string(trackID), "",
              [&](sqlite3_stmt* statement) { value = sqlite3_column_int(statement, 0); });
        return value;
    }
};

TEST_F(LibraryFavoriteMarksTest, StationToggledTwiceEndsNoFavoriteAfterActivitiesThreeThenFive)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha", 9);
    }
    station->setFavoriteSortOrder(4);
    createLoadedLibrary();
    library->toggleFavorite(station);
    settle();
    EXPECT_TRUE(station->getFavorite());
    EXPECT_TRUE(station->getUserStarted());
    EXPECT_EQ(favoriteColumns("Radio", station->getID()), std::make_pair(1, -1));
    library->toggleFavorite(station);
    settle();
    EXPECT_FALSE(station->getFavorite());
    EXPECT_EQ(station->getFavoriteSortOrder(), -1);
    EXPECT_EQ(favoriteColumns("Radio", station->getID()), std::make_pair(0, -1));
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>(2, "onLibraryDataChanged"));
    EXPECT_EQ(activities(9, 2), std::vector<int>({ 3, 5 }));
}

TEST_F(LibraryFavoriteMarksTest, PlaylistAndPersonalRadioKeepTheirPlaceWhenUnfavourited)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("List");
        personalRadio = stored.personalRadio("Mix");
    }
    createLoadedLibrary();
    struct Case
    {
        ReferenceCountedObjectPtr<OVTrackSource> source;
        std::string table;
    };
    for (const Case& c : { Case { playlist.get(), "Playlist" }, Case { personalRadio.get(), "PersonalRadio" } })
    {
        c.source->setFavorite(true);
        c.source->setFavoriteSortOrder(4);
        library->toggleFavorite(c.source);
        settle();
        EXPECT_FALSE(c.source->getFavorite()) << c.table;
        EXPECT_EQ(favoriteColumns(c.table, c.source->getID()), std::make_pair(0, 4)) << c.table;
        library->toggleFavorite(c.source);
        settle();
        EXPECT_EQ(favoriteColumns(c.table, c.source->getID()), std::make_pair(1, -1)) << c.table;
    }
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>(4, "onLibraryDataChanged"));
}

TEST_F(LibraryFavoriteMarksTest, OtherKindsAndNullChangeNothing)
{
    createLoadedLibrary();
    auto allTracks = AllTracksTrackSource::New();
    library->toggleFavorite(allTracks);
    library->toggleFavorite(nullptr);
    settle();
    EXPECT_FALSE(allTracks->getFavorite());
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryDataChanged" }));
}

TEST_F(LibraryFavoriteMarksTest, MovingAFavoriteRewritesEveryPlaceWithoutAnEvent)
{
    std::vector<int64_t> ids;
    {
        StoredSources stored(databasePath());
        for (const char* name : { "A", "B", "C", "D" })
            ids.push_back(stored.station(name)->getID());
    }
    for (size_t i = 0; i < ids.size(); ++i)
        execute(databasePath(), "UPDATE Radio SET UserStarted = 1, Favorite = 1, FavoriteSortOrder = " + std::to_string(i)
                                    + " WHERE RadioID = " + std::to_string(ids[i]));
    createLoadedLibrary();
    auto places = [&]
    {
        std::vector<int> result;
        for (const int64_t id : ids)
            result.push_back(favoriteColumns("Radio", id).second);
        return result;
    };
    library->moveFavorite(4, 0);
    library->moveFavorite(0, 4);
    settle();
    EXPECT_EQ(places(), std::vector<int>({ 0, 1, 2, 3 }));
    EXPECT_EQ(traceLines("WARNING", "moveFavorite").size(), 2u);

    library->moveFavorite(0, 2);
    settle();
    // A, B, C, D became B, C, A, D.
    EXPECT_EQ(places(), std::vector<int>({ 2, 0, 1, 3 }));
    // Its own index rewrites the same order.
    library->moveFavorite(1, 1);
    settle();
    EXPECT_EQ(places(), std::vector<int>({ 2, 0, 1, 3 }));
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>());
}

TEST_F(LibraryFavoriteMarksTest, ExportedFlagIsStoredAndToldEvenWhenUnchanged)
{
    auto track = storeTrack("Song");
    execute(databasePath(), "UPDATE Track SET AlreadyExported = 1 WHERE TrackID = " + std::to_string(track->getTrackID()));
    createLoadedLibrary();
    ASSERT_FALSE(track->getAlreadyExported());
    library->setAlreadyExported({ ReferenceCountedObjectPtr<ITrack>(track.get()) }, false);
    settle();
    EXPECT_EQ(alreadyExportedColumn(track->getTrackID()), 0);
    library->setAlreadyExported({ ReferenceCountedObjectPtr<ITrack>(track.get()) }, true);
    settle();
    EXPECT_EQ(alreadyExportedColumn(track->getTrackID()), 1);
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>(2, "onLibraryTrackUpdated"));
    EXPECT_EQ(events.named("onLibraryTrackUpdated")[0].objects[0].get(), track.get());
}

TEST_F(LibraryFavoriteMarksTest, PinsChangeOnlyWhatDiffersAndUnknownIdsAreDropped)
{
    ReferenceCountedObjectPtr<Track> track = new Track();
    track->setTitle("Song");
    auto list = TrackList::New(AllTracksTrackSource::New());
    auto media = TrackMedia::New(0, nullptr, "", "", "song.mp3", "audio/mpeg");
    media->setWritingHasFinished(true);
    // The list keeps copies of what it is given; those are the references the library sees.
    auto first = list->addTrackRef(new TrackRef(list, track, media), false);
    auto second = list->addTrackRef(new TrackRef(list, track, media), false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The references hold their list: let go of them when the test ends.
    struct ClearList
    {
        ReferenceCountedObjectPtr<TrackList> list;
        ~ClearList() { list->clear(); }
    } clearList { list };
    second->setPinned(true);
    first->setIsDuplicateInTrackList(true);
    Options::NoDuplicatesInPlaylists(true);
    createLoadedLibrary();

    library->setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ first.get(), second.get() }), true);
    settle();
    EXPECT_TRUE(first->getPinned());
    EXPECT_FALSE(first->getIsDuplicateInTrackList());
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackUpdated" }));

    // A finished recording is no duplicate once unpinned, whatever the setting.
    second->setIsDuplicateInTrackList(true);
    library->setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ second.get() }), false);
    library->setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ second.get() }), false);
    library->setPin(std::vector<int64_t>({ 4711 }), true);
    settle();
    EXPECT_FALSE(second->getPinned());
    EXPECT_FALSE(second->getIsDuplicateInTrackList());
    EXPECT_EQ(namesAfterLoad(), std::vector<std::string>(2, "onLibraryTrackUpdated"));
}

} // namespace
} // namespace oc::test
