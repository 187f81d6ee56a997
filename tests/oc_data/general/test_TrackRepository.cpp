/*
 * Checks how tracks and their media pass between objects, caches and database rows. The repository
 * under test is reached through repos, while probe reads or changes rows directly and so goes past
 * the caches. Calling restart() gives repositories with empty caches, which forces the next lookup
 * to read the rows; objects held from before then serve as the expected values. Rows are stored in
 * the order of their dependence, artist and album before track and track before media, because a
 * later row stores the ID that an earlier insert produced.
 */
#include "oc_TrackRepositoryTest.h"

#include <memory>

namespace oc
{
namespace
{

using TrackPtr = ReferenceCountedObjectPtr<Track>;
using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;
using ArtistPtr = ReferenceCountedObjectPtr<Artist>;
using test::TrackRepositoryTest;

TEST_F(TrackRepositoryTest, RowsWrittenAreReadBackWithArtistAlbumAndMedia)
{
    const ArtistPtr artist = insertArtist("Foo");
    ReferenceCountedObjectPtr<Album> album = new Album();
    album->setArtist(artist);
    album->setName("Record");
    repos->albums.insert(album);

    TrackPtr track = new Track();
    track->setArtist(artist);
    track->setAlbum(album);
    track->setTitle("Bar");
    track->setTrackNumber(7);
    track->setMBID("mbid-1");
    track->setGenre(12);
    track->setRating(4);
    track->setShopUrl("https://shop.invalid/bar");
    track->setAlreadyExported(true);
    repos->tracks.insert(track);
    // The insert puts the new row ID into the object; the media row stored next refers to it.
    ASSERT_NE(track->getTrackID(), 0);
    const MediaPtr media = insertMedia(track, "bar.mp3");
    ASSERT_NE(media->getTrackMediaID(), 0);
    EXPECT_EQ(probe->row("SELECT TrackID FROM TrackMedia WHERE TrackMediaID = " +
                         std::to_string(media->getTrackMediaID())),
              std::to_string(track->getTrackID()));

    // From here on the caches are empty. The old track lives on through the test's own pointer and
    // supplies the expected values.
    repos = restart();
    const TrackPtr read = repos->tracks.getTrackByID(track->getTrackID());
    ASSERT_NE(read, nullptr);
    // A different object shows that the values below come from the row and not from the instance
    // that was written.
    EXPECT_NE(read.get(), track.get());
    EXPECT_EQ(read->getTitle(), "Bar");
    EXPECT_EQ(read->getTrackNumber(), 7);
    EXPECT_EQ(read->getMBID(), "mbid-1");
    EXPECT_EQ(read->getGenre(), 12);
    EXPECT_EQ(read->getRating(), 4);
    EXPECT_EQ(read->getShopUrl(), "https://shop.invalid/bar");
    EXPECT_TRUE(read->getAlreadyExported());
    // Never set before the insert, so the false of a new track has to survive the round trip as
    // well.
    EXPECT_FALSE(read->getMetadataSearchPerformed());
    ASSERT_NE(read->getArtist(), nullptr);
    EXPECT_EQ(read->getArtist()->Name(), "Foo");
    ASSERT_NE(read->getAlbum(), nullptr);
    EXPECT_EQ(read->getAlbum()->getName(), "Record");

    ASSERT_EQ(read->getTrackMediaCount(), 1u);
    const MediaPtr readMedia = read->getTrackMediaByIndex(0);
    EXPECT_EQ(readMedia->getTrackMediaID(), media->getTrackMediaID());
    // The back pointer must name the track just read, not the one that was written.
    EXPECT_EQ(readMedia->getTrack(), read.get());
    EXPECT_EQ(readMedia->getComments(), "comment of bar.mp3");
    // Media read along with their track enter the media cache too, so the lookup by ID gives the
    // same object.
    EXPECT_EQ(repos->tracks.getTrackMediaByID(media->getTrackMediaID()), readMedia);
}

TEST_F(TrackRepositoryTest, OneRowIsOneObject)
{
    const ArtistPtr artist = insertArtist("Foo");
    const int64_t trackID = insertTrack(artist, "Bar")->getTrackID();
    repos = restart();

    const TrackPtr first = repos->tracks.getTrackByID(trackID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(repos->tracks.getTrackByID(trackID), first);
    // Changed in memory without an update; a second lookup that read the row again would still
    // give "Bar".
    first->setTitle("Changed");
    EXPECT_EQ(repos->tracks.getTrackByID(trackID)->getTitle(), "Changed");

    // Found by artist and title, a track already cached under its ID is the same object.
    repos = restart();
    const TrackPtr byID = repos->tracks.getTrackByID(trackID);
    // The cached track still carries "Bar", so a search for "Other" has to go to the database. The
    // row found there has an ID that is already cached, and the cached object must win over
    // building a second one.
    probe->exec("UPDATE Track SET Title = 'Other' WHERE TrackID = " + std::to_string(trackID));
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(byID->getArtist(), "Other"), byID);
    EXPECT_EQ(repos->tracks.getTrackByID(trackID), byID);
}

TEST_F(TrackRepositoryTest, LookUpByArtistAndTitle)
{
    const ArtistPtr artist = insertArtist("Foo");
    const TrackPtr withArtist = insertTrack(artist, "Bar");
    // The same title without an artist is a track of its own and must not hide the one with an
    // artist.
    const TrackPtr without = insertTrack(nullptr, "Bar");
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(artist, "Bar"), withArtist);
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(nullptr, "Bar"), without);
    // Artist and title are two things: "Foo_" and "Bar" are not "Foo" and "_Bar".
    const ArtistPtr underscored = insertArtist("Foo_");
    // Were artist and title joined by an underscore into one key, both pairs would read "Foo__Bar"
    // and the lookup of "_Bar" by "Foo" would return this track.
    const TrackPtr other = insertTrack(underscored, "Bar");
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(artist, "_Bar"), nullptr);
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(underscored, "Bar"), other);

    repos = restart();
    const ArtistPtr readArtist = repos->artists.getByArtistID(artist->ArtistID());
    const TrackPtr read = repos->tracks.getTrackByArtistTitle(readArtist, "Bar");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getTrackID(), withArtist->getTrackID());
    // A track found by artist and title is cached under its ID as well.
    EXPECT_EQ(repos->tracks.getTrackByID(withArtist->getTrackID()), read);
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(readArtist, "Unknown"), nullptr);
    EXPECT_EQ(repos->tracks.getTrackByID(999999), nullptr);
}

TEST_F(TrackRepositoryTest, UpdateRewritesTheRowAndMovesTheKey)
{
    const ArtistPtr artist = insertArtist("Foo");
    const TrackPtr track = insertTrack(artist, "Bar");
    track->setTitle("Baz");
    track->setMetadataSearchPerformed(true);
    repos->tracks.update(track);

    EXPECT_EQ(probe->row("SELECT Title, MetadataSearchPerformed FROM Track WHERE TrackID = " +
                         std::to_string(track->getTrackID())),
              "Baz|1");
    // The same object has to be found under the new title; building another from the row would
    // break the rule of one object per row.
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(artist, "Baz"), track);
    // The old key reads the database, which no longer holds that title.
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(artist, "Bar"), nullptr);
}

TEST_F(TrackRepositoryTest, NullGenreReadsAndWritesBackAsMinusOne)
{
    const int64_t trackID = addTrackRow(0, 0);
    // Must happen before the first lookup, since a cached track would not see the changed row.
    probe->exec("UPDATE Track SET Genre = NULL WHERE TrackID = " + std::to_string(trackID));
    const TrackPtr track = repos->tracks.getTrackByID(trackID);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getGenre(), -1);
    repos->tracks.update(track);
    // quote() writes a NULL as the word NULL, so "-1" proves that a number was stored and that the
    // update does not turn it back into NULL.
    EXPECT_EQ(probe->row("SELECT quote(Genre) FROM Track WHERE TrackID = " + std::to_string(trackID)), "-1");
}

TEST_F(TrackRepositoryTest, MissingArtistAlbumOrStationLeavesTheReferenceEmpty)
{
    // No artist has ID 4242 and no album 4343, so the row points at nothing.
    const int64_t trackID = addTrackRow(4242, 4343);
    insertMedia(repos->tracks.getTrackByID(trackID), "x.mp3");
    // The table holds a single media row, so no condition is needed. The feed name is stored
    // beside the ID, which lets it outlive the missing station.
    probe->exec("UPDATE TrackMedia SET SourceFeedID = 777, SourceFeedKind = 4, SourceFeedName = 'Gone FM'");
    repos = restart();
    const TrackPtr track = repos->tracks.getTrackByID(trackID);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getArtist(), nullptr);
    EXPECT_EQ(track->getAlbum(), nullptr);
    ASSERT_EQ(track->getTrackMediaCount(), 1u);
    EXPECT_EQ(track->getTrackMediaByIndex(0)->getFeed(), nullptr);
    EXPECT_EQ(track->getTrackMediaByIndex(0)->getFeedName(), "Gone FM");
}

TEST_F(TrackRepositoryTest, MediaReadByIDIsNotAttachedToItsTrack)
{
    const TrackPtr track = insertTrack(nullptr, "Bar");
    const int64_t mediaID = insertMedia(track, "bar.mp3")->getTrackMediaID();
    repos = restart();

    // The track alone, without its media.
    int rows = 0;
    int built = 0;
    // Loads the track into the cache without its media. A getTrackByID with an empty cache would
    // have read the media too and attached them.
    repos->tracks.loadTracks(std::string(TrackRepository::m_getTrackPrefix) + "WHERE T.TrackID = ?",
                             track->getTrackID(), rows, built);
    ASSERT_EQ(built, 1);
    const MediaPtr media = repos->tracks.getTrackMediaByID(mediaID);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->getTrack(), nullptr);
    // The cached track is returned as it is: neither this lookup nor the one of the media by ID
    // attaches anything to it.
    EXPECT_EQ(repos->tracks.getTrackByID(track->getTrackID())->getTrackMediaCount(), 0u);
    EXPECT_EQ(repos->tracks.getTrackMediaByID(mediaID), media);
    EXPECT_EQ(repos->tracks.getTrackMediaByID(999999), nullptr);
}

TEST_F(TrackRepositoryTest, LoadingMediaTwiceAttachesThemOnce)
{
    const TrackPtr track = insertTrack(nullptr, "Bar");
    insertMedia(track, "a.mp3");
    insertMedia(track, "b.mp3");
    repos = restart();

    const std::string trackQuery = std::string(TrackRepository::m_getTrackPrefix) + "WHERE T.TrackID > ?";
    const std::string mediaQuery = std::string(TrackRepository::m_getTrackMediasPrefix) + "WHERE TM.TrackID > ?";
    // Neither count can come out as -1, so a call that left one unset would show.
    int rows = -1;
    int built = -1;
    // The bound -1 lies below every row ID and so selects the whole table. The first count is of
    // rows read, the second of objects newly made, hence 1 and 0 when the query runs again.
    repos->tracks.loadTracks(trackQuery, -1, rows, built);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(built, 1);
    repos->tracks.loadTracks(trackQuery, -1, rows, built);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(built, 0);

    // The track is cached by now, so its media can be attached to it. Two loads of two rows must
    // leave two media on the track, not four.
    repos->tracks.loadTrackMedias(mediaQuery, -1, rows, built);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(built, 2);
    repos->tracks.loadTrackMedias(mediaQuery, -1, rows, built);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(built, 0);
    const TrackPtr read = repos->tracks.getTrackByID(track->getTrackID());
    ASSERT_EQ(read->getTrackMediaCount(), 2u);
    EXPECT_EQ(read->getTrackMediaByIndex(0)->getTrack(), read.get());
}

TEST_F(TrackRepositoryTest, LiveStreamingMediaIsNeverWritten)
{
    const TrackPtr track = insertTrack(nullptr, "Bar");
    const MediaPtr media = insertMedia(track, "bar.mp3");
    const std::string condition = "TrackMediaID = " + std::to_string(media->getTrackMediaID());

    // The counter check: media that is not live is written, so the unchanged comment further down
    // means that the write was skipped.
    media->setComments("written");
    repos->tracks.update(media);
    EXPECT_EQ(probe->row("SELECT Comment FROM TrackMedia WHERE " + condition), "written");

    const auto list = TrackList::New(nullptr);
    // Being the media of the current live reference is enough to keep the row from being written.
    repos->tracks.setLiveStreamingTrackRef(new TrackRef(list, track, media));
    media->setComments("live");
    repos->tracks.update(media);
    EXPECT_EQ(probe->row("SELECT Comment FROM TrackMedia WHERE " + condition), "written");
    // Cleared so that the next case rests on the media's own live state.
    repos->tracks.setLiveStreamingTrackRef(nullptr);

    // Carries the ID of the stored row, so a write that slipped through would change the very
    // comment that is checked.
    const MediaPtr live = TrackMedia::New(media->getTrackMediaID(), nullptr, "", "", "", "audio/mpeg");
    ASSERT_TRUE(live->getIsLiveStreaming());
    live->setComments("stream");
    repos->tracks.update(live);
    EXPECT_EQ(probe->row("SELECT Comment FROM TrackMedia WHERE " + condition), "written");
}

TEST_F(TrackRepositoryTest, DeletesTouchOnlyTheirRowAndCache)
{
    const ArtistPtr artist = insertArtist("Foo");
    const TrackPtr track = insertTrack(artist, "Bar");
    const MediaPtr media = insertMedia(track, "bar.mp3");
    const int64_t uncachedID = addTrackRow(0, 0);

    // Deleting by ID works for a track that was never loaded.
    repos->tracks.deleteTrack(uncachedID);
    EXPECT_EQ(count("Track", "TrackID = " + std::to_string(uncachedID)), "0");

    repos->tracks.deleteTrackMedia(media);
    EXPECT_EQ(count("TrackMedia"), "0");
    // The test still holds the object, so a null here shows that the cache let go of it along with
    // the row.
    EXPECT_EQ(repos->tracks.getTrackMediaByID(media->getTrackMediaID()), nullptr);

    repos->tracks.deleteTrack(track);
    EXPECT_EQ(count("Track"), "0");
    EXPECT_EQ(repos->tracks.getTrackByID(track->getTrackID()), nullptr);
    // The track was cached under two keys, its ID and its artist with title; one left behind would
    // still return a track without a row.
    EXPECT_EQ(repos->tracks.getTrackByArtistTitle(artist, "Bar"), nullptr);
}

} // namespace
} // namespace oc
