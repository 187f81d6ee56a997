/*
 * Hands finished album-art work back to the library and checks what becomes of it: repeated,
 * dropped, or stored in the artist, album and track rows and announced. Some cases let a metadata
 * match start the work, so an album row and one track update exist before the album art finishes.
 * Others build the work by hand to leave out its album, media or artist. Each test sets result
 * fields on the work object, passes it to finishAlbumArt and then compares rows, events, calls or
 * trace lines.
 */
#include "oc_CompletionScenario.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryAlbumArtCompletionTest : public CompletionScenario
{
protected:
    // A recording whose metadata match named an album: the album-art work that the match started.
    AlbumArtProvider::WorkPtr chainedWork(const std::string& artist, const std::string& title, const std::string& album)
    {
        const MediaPtr media = record(artist, title);
        // The release "b1" and the year 2000 given here come back in the album rows that the tests
        // expect.
        finishMetadata(trackOf(media), media, match("a1", "r1", album, "b1", 2000));
        const auto work = albumArtWorker->requests();
        // The newest request is the one this match started. Null lets the caller stop at its
        // ASSERT_NE, since back() on an empty vector is undefined.
        return work.empty() ? nullptr : work.back();
    }

    // Changes the work it is given and returns the same object, so fields set before the call,
    // such as links and shop addresses, stay in place.
    static AlbumArtProvider::WorkPtr completed(const AlbumArtProvider::WorkPtr& work)
    {
        work->searchFinished = true;
        work->artworkUrl = "http://127.0.0.1/art.jpg";
        return work;
    }

    std::string albumIDOf(const TrackPtr& track) const { return trackColumn(track, "AlbumID"); }
};

// The match itself accounts for the first appendWork call, so the count reads 2, 3 and 4 after the
// first three attempts and stays at 4 after the fourth, while retryCount stops at 3.
TEST_F(LibraryAlbumArtCompletionTest, AThrottledRequestIsRepeatedThreeTimesThenDropped)
{
    const AlbumArtProvider::WorkPtr work = chainedWork("Artist X", "Song Y", "Album");
    ASSERT_NE(work, nullptr);
    const std::vector<std::string> albumsBefore = albums();
    for (int attempt = 1; attempt <= 4; ++attempt)
    {
        SCOPED_TRACE(attempt);
        // The error has to be set again in each round, because the completion clears both fields,
        // even when it drops the work.
        work->errorCode = "RequestThrottled";
        work->errorMessage = "Too many requests";
        finishAlbumArt(work);
        const bool repeated = attempt <= 3;
        EXPECT_EQ(calls("albumArt.appendWork"), 1u + (repeated ? attempt : 3));
        EXPECT_EQ(work->retryCount, repeated ? attempt : 3);
        EXPECT_EQ(work->errorCode, "");
        EXPECT_EQ(work->errorMessage, "");
        EXPECT_EQ(albumArtWorker->hasWork(), repeated);
    }
    EXPECT_EQ(albums(), albumsBefore);
    EXPECT_EQ(events.count("onLibraryAlbumUpdated"), 0u);
}

TEST_F(LibraryAlbumArtCompletionTest, AnotherErrorIsDroppedWithoutTrace)
{
    const AlbumArtProvider::WorkPtr work = chainedWork("Artist X", "Song Y", "Album");
    ASSERT_NE(work, nullptr);
    const std::vector<std::string> albumsBefore = albums();
    work->errorCode = "NotFound";
    work->errorMessage = "No such song";
    finishAlbumArt(work);
    // The single call is the one the match made. Unlike a throttled request, this work is not
    // appended again and keeps its error code.
    EXPECT_EQ(calls("albumArt.appendWork"), 1u);
    EXPECT_EQ(work->errorCode, "NotFound");
    EXPECT_EQ(albums(), albumsBefore);
    EXPECT_EQ(events.count("onLibraryAlbumUpdated"), 0u);
    EXPECT_EQ(events.count("onLibraryTrackUpdated"), 1u); // the metadata match's
}

TEST_F(LibraryAlbumArtCompletionTest, ACompletedWorkWithoutAlbumStoresTheArtistsLinksAndTheTrackShop)
{
    const MediaPtr media = record("Artist X", "Song Y");
    const TrackPtr track = trackOf(media);
    // The album stays unset, which is why the announcement below names null in its place and no
    // album row appears.
    AlbumArtProvider::WorkPtr work = new AlbumArtProvider::Work();
    work->artist = track->getArtist();
    work->track = track;
    work->media = media;
    work->facebookId = "fb-1";
    work->facebookLink = "https://facebook.example/1";
    work->trackShopUrl = "https://shop.example/track";
    // Taken just before the finish, so that only the change made by the finish is compared.
    const size_t changes = trackChanges("Feed");

    finishAlbumArt(completed(work));

    EXPECT_EQ(artistColumn(track, "FacebookID"), "fb-1");
    EXPECT_EQ(artistColumn(track, "FacebookLink"), "https://facebook.example/1");
    EXPECT_EQ(trackColumn(track, "ShopUrl"), "https://shop.example/track");
    // No metadata match ran in this test, so the one track update comes from the stored track
    // shop.
    ASSERT_EQ(events.count("onLibraryTrackUpdated"), 1u);
    EXPECT_EQ(events.named("onLibraryTrackUpdated")[0].objects[0].get(), track.get());
    ASSERT_EQ(events.count("onLibraryAlbumUpdated"), 1u);
    EXPECT_EQ(events.named("onLibraryAlbumUpdated")[0].text, "onLibraryAlbumUpdated(artist \"Artist X\", null)");
    EXPECT_EQ(events.named("onLibraryAlbumUpdated")[0].objects[0].get(), track->getArtist().get());
    EXPECT_EQ(trackChanges("Feed"), changes + 1);
    EXPECT_TRUE(albums().empty());
}

TEST_F(LibraryAlbumArtCompletionTest, TheAlbumIsMarkedAnEmptyTrackShopSendsNoTrackUpdateAndAKnownFacebookIdStays)
{
    const AlbumArtProvider::WorkPtr first = chainedWork("Artist X", "Song One", "Album");
    ASSERT_NE(first, nullptr);
    first->facebookId = "fb-kept";
    first->facebookLink = "https://facebook.example/kept";
    first->albumShopUrl = "https://shop.example/album";
    finishAlbumArt(completed(first));
    const std::string artistID = std::to_string(first->artist->ArtistID());
    // The row keeps the match's release and year, gains the album shop and ends with the mark 1
    // for the finished search.
    EXPECT_EQ(albums(), std::vector<std::string>({ albumIDOf(first->track) + "|" + artistID +
                                                   "|b1|Album|2000|https://shop.example/album|1" }));

    // Shares artist, album and track with the first work but brings other Facebook values and no
    // track shop. The stored values must win over the new ones.
    const AlbumArtProvider::WorkPtr second = new AlbumArtProvider::Work();
    second->artist = first->artist;
    second->album = first->album;
    second->track = first->track;
    second->facebookId = "fb-other";
    second->facebookLink = "https://facebook.example/other";
    const size_t trackUpdates = events.count("onLibraryTrackUpdated");
    const size_t changes = trackChanges("Feed");
    finishAlbumArt(completed(second));

    EXPECT_EQ(artistColumn(first->track, "FacebookID"), "fb-kept");
    EXPECT_EQ(artistColumn(first->track, "FacebookLink"), "https://facebook.example/kept");
    EXPECT_EQ(events.count("onLibraryTrackUpdated"), trackUpdates);
    EXPECT_EQ(trackChanges("Feed"), changes); // the work has no media
    // One announcement for each of the two completed works, although the second left the artist's
    // links as they were.
    ASSERT_EQ(events.count("onLibraryAlbumUpdated"), 2u);
    EXPECT_EQ(events.named("onLibraryAlbumUpdated")[1].text, "onLibraryAlbumUpdated(artist \"Artist X\", album \"Album\")");
}

TEST_F(LibraryAlbumArtCompletionTest, AnAlbumWithoutArtistGetsTheWorksArtist)
{
    const MediaPtr media = record("Artist X", "Song Y");
    const TrackPtr track = trackOf(media);
    // Stored ahead without an artist. The match names the same title, so the work gets this album
    // and not a new one: the final row still has "loose-release" and year 0, not "b1" and 2000.
    storeAlbum(0, "loose-release", "Loose", 0);
    finishMetadata(track, media, match("a1", "r1", "Loose", "b1", 2000));
    const auto work = albumArtWorker->requests();
    ASSERT_EQ(work.size(), 1u);
    // Makes sure that the album still lacks an artist, so the artist in the final row can only
    // come from the completed work.
    EXPECT_EQ(work[0]->album->getArtist(), nullptr);

    finishAlbumArt(completed(work[0]));

    EXPECT_EQ(albums(), std::vector<std::string>({ albumIDOf(track) + "|" + std::to_string(track->getArtist()->ArtistID()) +
                                                   "|loose-release|Loose|0||1" }));
}

TEST_F(LibraryAlbumArtCompletionTest, AWorkWithoutArtistIsDroppedWithAWarning)
{
    const MediaPtr media = record("Artist X", "Song Y");
    AlbumArtProvider::WorkPtr work = new AlbumArtProvider::Work();
    work->track = trackOf(media);
    // Gives the result something to store, so that the empty ShopUrl at the end shows that it was
    // dropped.
    work->trackShopUrl = "https://shop.example/track";
    finishAlbumArt(completed(work));
    EXPECT_EQ(traceLines("WARNING", "Album-art result dropped").size(), 1u);
    EXPECT_EQ(events.count("onLibraryAlbumUpdated"), 0u);
    EXPECT_EQ(trackColumn(trackOf(media), "ShopUrl"), "");
}

} // namespace
} // namespace oc::test
