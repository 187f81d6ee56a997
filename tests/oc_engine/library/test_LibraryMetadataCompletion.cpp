/*
 * Feeds the library the results of metadata searches and checks what it stores, which events its
 * listeners get and which further work it queues. Typically a test records a song, hands a match
 * or an inconclusive result to finishMetadata and then reads the database back as text. Calls and
 * events add up over a whole test, so the tests with several cases note the numbers before
 * finishMetadata and compare the differences afterwards. A match with a release can lead on to
 * album art work, which one test finishes too.
 */
#include "oc_CompletionScenario.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryMetadataCompletionTest : public CompletionScenario
{
protected:
    std::string albumID(const TrackPtr& track) const { return trackColumn(track, "AlbumID"); }
};

// A pair of empty ids is a conclusion too: the track counts as searched and is announced just as
// with ids, but both MBID columns stay empty.
TEST_F(LibraryMetadataCompletionTest, ConcludedResultWithoutReleaseStoresTheIdsAndAnnouncesTheTrack)
{
    struct Case
    {
        const char* title;
        const char* artistMBID;
        const char* recordingMBID;
    };
    const Case cases[] = { { "Matched", "a1", "r1" }, { "Nothing matched", "", "" } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Each case has its own artist and title, so the second one checks an artist row that the
        // "a1" of the first has not touched.
        const MediaPtr media = record(std::string("Artist ") + c.title, c.title);
        const TrackPtr track = trackOf(media);
        ASSERT_EQ(metadataWorker->requests().size(), 1u);
        const size_t changes = trackChanges("Feed");
        const size_t updates = events.count("onLibraryTrackUpdated");

        finishMetadata(track, media, match(c.artistMBID, c.recordingMBID));

        EXPECT_EQ(trackColumn(track, "MBID"), c.recordingMBID);
        EXPECT_EQ(trackColumn(track, "MetadataSearchPerformed"), "1");
        EXPECT_EQ(artistColumn(track, "MBID"), c.artistMBID);
        EXPECT_TRUE(albumID(track) == "0" || albumID(track).empty()) << albumID(track);
        EXPECT_EQ(trackChanges("Feed"), changes + 1);
        ASSERT_EQ(events.count("onLibraryTrackUpdated"), updates + 1);
        EXPECT_EQ(events.named("onLibraryTrackUpdated").back().objects[0].get(), track.get());
    }
    EXPECT_EQ(calls("albumArt.appendWork"), 0u);
    EXPECT_TRUE(albums().empty());
}

TEST_F(LibraryMetadataCompletionTest, TheArtistsAlbumTakesTheReleaseIdAndKeepsAKnownYear)
{
    struct Case
    {
        int storedYear;
        int16_t matchYear;
        const char* expectedYear;
    };
    // A stored year wins over that of the match, and 0 stands for an unknown year: 1999 with 2005
    // stays 1999, while 0 with 2005 becomes 2005.
    const Case cases[] = { { 1999, 2005, "1999" }, { 0, 2005, "2005" } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedYear);
        // The year in the name gives the cases separate artists, "Artist 1999" and "Artist 0", so
        // the second does not find the album of the first.
        const std::string artist = "Artist " + std::to_string(c.storedYear);
        const MediaPtr media = record(artist, "Song");
        const TrackPtr track = trackOf(media);
        storeAlbum(track->getArtist()->ArtistID(), "old-release", "Album", c.storedYear);
        const std::string stored = albums().back();
        const std::string storedID = stored.substr(0, stored.find('|'));
        const size_t albumArtWork = calls("albumArt.appendWork");

        finishMetadata(track, media, match("a1", "r1", "Album", "new-release", c.matchYear));

        // Id, artist and title stay and the release id is replaced. The closing 0 says that the
        // album art search is still to be done.
        EXPECT_EQ(albums().back(), storedID + "|" + std::to_string(track->getArtist()->ArtistID()) +
                                       "|new-release|Album|" + c.expectedYear + "||0");
        EXPECT_EQ(albumID(track), storedID);
        EXPECT_EQ(calls("albumArt.appendWork"), albumArtWork + 1);
    }
    EXPECT_EQ(albums().size(), 2u);
}

// An album stored with artist id 0 is found by its title and used for the link only; neither its
// release id nor its year 0 is filled from the match.
TEST_F(LibraryMetadataCompletionTest, AnAlbumWithoutArtistIsLinkedButNotStored)
{
    const MediaPtr media = record("Artist X", "Song Y");
    const TrackPtr track = trackOf(media);
    storeAlbum(0, "loose-release", "Loose", 0);
    const std::vector<std::string> before = albums();

    finishMetadata(track, media, match("a1", "r1", "Loose", "new-release", 2001));

    EXPECT_EQ(albums(), before);
    EXPECT_EQ(albumID(track), before[0].substr(0, before[0].find('|')));
    EXPECT_EQ(trackColumn(track, "MBID"), "r1");
}

TEST_F(LibraryMetadataCompletionTest, AnotherArtistsAlbumOfTheSameNameStaysAndANewAlbumIsMade)
{
    const TrackPtr other = trackOf(record("Other Artist", "Their Song"));
    const MediaPtr media = record("Artist X", "Song Y");
    const TrackPtr track = trackOf(media);
    storeAlbum(other->getArtist()->ArtistID(), "their-release", "Shared", 1980);
    const std::string theirs = albums()[0];

    finishMetadata(track, media, match("a1", "r1", "Shared", "our-release", 2010));

    const std::vector<std::string> after = albums();
    ASSERT_EQ(after.size(), 2u);
    // The title alone must not decide: "Shared" of the other artist keeps its release id and 1980,
    // and the match goes into a second row.
    EXPECT_EQ(after[0], theirs);
    const std::string ours = after[1];
    EXPECT_EQ(ours.substr(ours.find('|')), "|" + std::to_string(track->getArtist()->ArtistID()) +
                                                "|our-release|Shared|2010||0");
    EXPECT_EQ(albumID(track), ours.substr(0, ours.find('|')));
}

TEST_F(LibraryMetadataCompletionTest, ChainedAlbumArtWorkCarriesTheMatchAndASearchedAlbumStartsNone)
{
    const MediaPtr first = record("Artist X", "Song One");
    const TrackPtr firstTrack = trackOf(first);
    finishMetadata(firstTrack, first, match("a1", "r1", "Best Of", "b1", 2000));
    const auto work = albumArtWorker->requests();
    ASSERT_EQ(work.size(), 1u);
    // Identity is compared: the work must carry the same artist, album, track and media objects
    // that the library holds, not equal copies.
    EXPECT_EQ(work[0]->artist.get(), firstTrack->getArtist().get());
    EXPECT_EQ(work[0]->album.get(), firstTrack->getAlbum().get());
    EXPECT_EQ(work[0]->track.get(), firstTrack.get());
    EXPECT_EQ(work[0]->media.get(), static_cast<ITrackMedia*>(first.get()));
    // The names come from the match and not from the recording, which said "Artist X" and "Song
    // One".
    EXPECT_EQ(work[0]->artistName, "Found Artist");
    EXPECT_EQ(work[0]->title, "Found Title");
    EXPECT_FALSE(work[0]->searchFinished);
    EXPECT_EQ(work[0]->retryCount, 0);

    // The test takes the worker's part and marks the search as finished; handing the work back
    // turns the last album column from 0 to 1.
    work[0]->searchFinished = true;
    finishAlbumArt(work[0]);
    ASSERT_EQ(albums().size(), 1u);
    EXPECT_EQ(albums()[0].back(), '1');

    // The second song matches the same release and is linked to the existing album. As that one is
    // already searched, the count stays at 1.
    const MediaPtr second = record("Artist X", "Song Two");
    const TrackPtr secondTrack = trackOf(second);
    finishMetadata(secondTrack, second, match("a1", "r2", "Best Of", "b1", 2000));
    EXPECT_EQ(calls("albumArt.appendWork"), 1u);
    EXPECT_EQ(albumID(secondTrack), albumID(firstTrack));
}

TEST_F(LibraryMetadataCompletionTest, TrackChangedGoesToTheSearchedMediaOrToEveryMediaOfTheTrack)
{
    const MediaPtr first = record("Artist X", "Song Y", "Feed A");
    // Same artist and title under another station name: both media end up on one track, which is
    // asserted below before the cases rely on it.
    const MediaPtr second = TrackMedia::New(0, station, "Feed B", "http://127.0.0.1/7", "medias/b.mp3", "audio/mpeg");
    add(second, "Artist X", "Song Y");
    const TrackPtr track = trackOf(first);
    ASSERT_EQ(trackOf(second).get(), track.get());
    ASSERT_EQ(track->getTrackMediaCount(), 2u);

    struct Case
    {
        const char* name;
        // Passed along with the result. Null makes the library announce the change for Feed A and
        // Feed B alike.
        ReferenceCountedObjectPtr<ITrackMedia> media;
        size_t changesOfA;
        size_t changesOfB;
    };
    const Case cases[] = { { "with the second media", second, 0, 1 }, { "without media", nullptr, 1, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t a = trackChanges("Feed A");
        const size_t b = trackChanges("Feed B");
        finishMetadata(track, c.media, match("a1", "r1"));
        EXPECT_EQ(trackChanges("Feed A"), a + c.changesOfA);
        EXPECT_EQ(trackChanges("Feed B"), b + c.changesOfB);
    }
}

TEST_F(LibraryMetadataCompletionTest, AnInconclusiveResultIsAskedAgainOnceWhenAFlagAsksForItAndWritesNothing)
{
    struct Case
    {
        const char* title;
        bool interrupted;
        bool unavailable;
        size_t repeats;
    };
    // One flag is enough for a repeat, and two flags still give one, not two. With neither flag
    // nothing is asked again, yet the track stays unsearched.
    const Case cases[] = {
        { "Both", true, true, 1 },
        { "Interrupted", true, false, 1 },
        { "Unavailable", false, true, 1 },
        { "Neither", false, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // A new title for each case means a new track, so no case starts with repeats left over
        // from the one before.
        const MediaPtr media = record("Artist X", c.title);
        const TrackPtr track = trackOf(media);
        const size_t appended = calls("metadata.appendWork");
        const size_t updates = events.count("onLibraryTrackUpdated");
        const size_t changes = trackChanges("Feed");

        finishMetadata(track, media, inconclusive(c.interrupted, c.unavailable));

        EXPECT_EQ(calls("metadata.appendWork"), appended + c.repeats);
        if (c.repeats > 0)
        {
            const auto requests = metadataWorker->requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().track.get(), static_cast<ITrack*>(track.get()));
            EXPECT_EQ(requests.back().media.get(), static_cast<ITrackMedia*>(media.get()));
        }
        EXPECT_EQ(trackColumn(track, "MetadataSearchPerformed"), "0");
        EXPECT_EQ(events.count("onLibraryTrackUpdated"), updates);
        EXPECT_EQ(trackChanges("Feed"), changes);
    }
}

TEST_F(LibraryMetadataCompletionTest, AnInconclusiveTrackIsRepeatedThreeTimesInARowAndThenDropped)
{
    const MediaPtr media = record("Artist X", "Song Y");
    const TrackPtr track = trackOf(media);
    const size_t appended = calls("metadata.appendWork");
    // The first three results are each answered with a new request and the fourth is not, so four
    // results add 3 to the count.
    for (int result = 0; result < 4; ++result)
        finishMetadata(track, media, inconclusive(true, true));
    EXPECT_EQ(calls("metadata.appendWork"), appended + 3);
    EXPECT_FALSE(metadataWorker->hasWork());
    EXPECT_EQ(trackColumn(track, "MetadataSearchPerformed"), "0");

    // A concluded search ends the row: the next inconclusive one is asked again.
    finishMetadata(track, nullptr, match("a1", "r1"));
    // Three repeats from before plus this one give 4; if the match had not ended the row, the
    // count would stay at 3.
    finishMetadata(track, nullptr, inconclusive(false, true));
    EXPECT_EQ(calls("metadata.appendWork"), appended + 4);
}

TEST_F(LibraryMetadataCompletionTest, AResultForATrackWithoutArtistIsDroppedWithAWarning)
{
    const TrackPtr stray = new Track();
    stray->setTitle("Stray");
    finishMetadata(stray, nullptr, match("a1", "r1", "Album", "b1", 2000));
    // The result is dropped as a whole: one warning, but no event, album or album art work,
    // although the match names a release.
    EXPECT_EQ(traceLines("WARNING", "Metadata result dropped").size(), 1u);
    EXPECT_EQ(events.count("onLibraryTrackUpdated"), 0u);
    EXPECT_TRUE(albums().empty());
    EXPECT_EQ(calls("albumArt.appendWork"), 0u);
    EXPECT_TRUE(traceLines("ERROR", "").empty());
}

} // namespace
} // namespace oc::test
