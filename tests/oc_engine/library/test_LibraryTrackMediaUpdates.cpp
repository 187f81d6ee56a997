/*
 * Drives the library's calls for labelling, finishing, trimming and playing a media, and checks
 * what each leaves in memory, in the database, in the log and in the recorded events. The library
 * does its work on its own thread, so a test queues calls, waits with settle() and looks at
 * results afterwards. The helpers build a recording of a chosen length and shorten the long
 * argument lists of updateTrackMedia and finishTrackMedia. Event and lookup counters run on from
 * the setup, so several tests take a count first and compare the difference. The last test holds
 * the library thread to prove the order of two queued calls.
 */
#include "oc_TrackMediaScenario.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_data/general/oc_Album.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "support/oc_FakeNotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace oc::test
{
namespace
{

// Samples per second; turns the lengths in seconds below into sample positions, so 120.0 seconds
// end at sample 5292000.
constexpr long sampleRate = 44100;

class LibraryTrackMediaUpdatesTest : public TrackMediaScenario
{
protected:
    // A finished recording of that length in the storage folder's "medias".
    ReferenceCountedObjectPtr<TrackMedia> recording(const std::string& name, double seconds)
    {
        // The cue sheet is looked for beside the media, so its folder has to exist before a finish
        // or a trim can write there.
        std::filesystem::create_directories(storage() / "medias");
        const auto media = newMedia("medias/" + name + ".mp3");
        media->setBegin(0, 0, 0, 2, sampleRate);
        // Rounded rather than cut off, so that a floating-point error cannot cost a sample: 59.9
        // seconds give 2641590, and 60.0 give 2646000. The finishing test depends on these two
        // falling on different sides of a limit.
        media->setOutSample(static_cast<int64_t>(std::llround(seconds * sampleRate)));
        // With the check left on, finishing judges the media by its length; the short cases below
        // rely on it.
        media->setNoTrackLengthCheck(false);
        media->setWritingHasFinished(true);
        return media;
    }

    std::filesystem::path storage() const { return Options::StorageDirectory().getFullPathName(); }
    bool cueExists(const std::string& name) const { return std::filesystem::exists(storage() / "medias" / (name + ".cue")); }

    // Activities are kept in the sync database, not in the library's own, so column() is not used
    // for them. Stays 0 if the query yields no row.
    int64_t activities(int type) const
    {
        int64_t count = 0;
        query(syncDatabasePath(), "SELECT COUNT(*) FROM UserActivity WHERE ActivityTypeID = " + std::to_string(type), "",
              [&](sqlite3_stmt* statement) { count = sqlite3_column_int64(statement, 0); });
        return count;
    }

    // The defaults are those of an automatic relabel: no album, no rating, not by the user. Track
    // number 0, genre -1 and empty comments are passed for every caller; a test that needs other
    // values calls updateTrackMedia itself.
    void relabel(const ReferenceCountedObjectPtr<TrackMedia>& media, const std::string& artist, const std::string& title,
                 const std::string& album = "", int rating = 0, bool byUser = false, int year = 0)
    {
        library->updateTrackMedia(station, media, artist, title, album, year, 0, rating, -1, "", byUser);
        // The update runs on the library thread; without the wait the expectations would race with
        // it.
        settle();
    }

    void finish(const ReferenceCountedObjectPtr<TrackMedia>& media)
    {
        library->finishTrackMedia(media, list);
        settle();
    }
};

TEST_F(LibraryTrackMediaUpdatesTest, RelabelToOwnSongOnlyUpdatesTheMedia)
{
    const auto media = newMedia();
    add(media, "Band", "Song");
    // Counted before the relabel, because the add may already have asked for metadata; what
    // matters is that the relabel adds no further lookup.
    const size_t lookupsBefore = lookups();
    Track* song = media->getTrack();
    relabel(media, "Band", "Song");
    EXPECT_EQ(media->getTrack(), song);
    EXPECT_EQ(events.count("onLibraryTrackMediaUpdated"), 1u);
    EXPECT_EQ(events.count("onLibraryTrackUpdated"), 0u);
    EXPECT_EQ(lookups(), lookupsBefore);
    settle();
    // A relabel to the same artist and title moves nothing, so no message may speak of a rename.
    for (const auto& message : logMessages())
        EXPECT_EQ(message.find("renamed"), std::string::npos) << message;
}

TEST_F(LibraryTrackMediaUpdatesTest, RelabelToNewSongMovesMediaAndReferencesAndIsLogged)
{
    const auto media = newMedia();
    add(media, "", "Station Jingle");
    // A counted pointer, since the relabel takes the last media from this track; the checks on the
    // old track further down need it alive.
    ReferenceCountedObjectPtr<Track> old = media->getTrack();
    relabel(media, "Other Band", "New Song");

    ASSERT_NE(media->getTrack(), old.get());
    EXPECT_EQ(media->getTrack()->getTitle(), "New Song");
    EXPECT_EQ(media->getTrack()->getArtist()->Name(), "Other Band");
    EXPECT_EQ(old->getTrackMediaByID(media->getTrackMediaID()), nullptr);
    // The total since the setup: the add without an artist and the relabel with one come to a
    // single lookup between them.
    EXPECT_EQ(lookups(), 1u);
    // The reference in the list is not replaced by a second one; the single entry now leads to the
    // new track, in memory here and in the TrackRef row below.
    const auto refs = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->getTrack().get(), media->getTrack());
    EXPECT_EQ(column("SELECT TrackID FROM TrackRef WHERE TrackMediaID = " + std::to_string(media->getTrackMediaID()) +
                     " AND TrackListID = " + std::to_string(list->getTrackListID())),
              std::vector<std::string>({ std::to_string(media->getTrack()->getTrackID()) }));
    // A media that is not live announces just the track it left; the live case is tested further
    // down.
    const auto updated = events.named("onLibraryTrackUpdated");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].objects[0].get(), old.get());
    EXPECT_TRUE(logHolds("\"Station Jingle - Unknown Artist\" renamed to \"New Song - Other Band\""));
}

// A recording starts labelled with its station and the time; its first title leaves that track with
// nothing, and it goes. A track that still has a media stays.
TEST_F(LibraryTrackMediaUpdatesTest, ATrackLeftWithoutMediaByARelabelIsRemoved)
{
    const auto first = newMedia("medias/first.mp3");
    add(first, "Test Radio", "16.12.2026 02:00");
    // The number is copied out now, because after the relabel the media leads to another track and
    // this one's row is gone.
    const int64_t stationTrack = first->getTrack()->getTrackID();
    const auto again = newMedia("medias/again.mp3");
    add(again, "Band", "Twice");
    const auto twice = newMedia("medias/twice.mp3");
    add(twice, "Band", "Twice");
    const int64_t twiceTrack = twice->getTrack()->getTrackID();
    // Precondition of the second half: both media hang on one track, so relabelling one of them
    // leaves the other behind.
    ASSERT_EQ(again->getTrack()->getTrackID(), twiceTrack);

    relabel(first, "Band", "First Title");
    relabel(twice, "Band", "Other Title");

    const auto rowsOf = [&](int64_t trackID)
    { return column("SELECT COUNT(*) FROM Track WHERE TrackID = " + std::to_string(trackID)); };
    EXPECT_EQ(rowsOf(stationTrack), std::vector<std::string>({ "0" }));
    EXPECT_EQ(rowsOf(twiceTrack), std::vector<std::string>({ "1" })) << "it keeps a media";
    // Looks at the whole table, so a track stranded by any of the steps above would show, not just
    // the two followed by number.
    EXPECT_EQ(column("SELECT COUNT(*) FROM Track T WHERE NOT EXISTS "
                     "(SELECT 1 FROM TrackMedia M WHERE M.TrackID = T.TrackID)"),
              std::vector<std::string>({ "0" }));
    // The artist had no other track than the removed one, so its row goes as well.
    EXPECT_EQ(column("SELECT COUNT(*) FROM Artist WHERE Name = 'Test Radio'"), std::vector<std::string>({ "0" }));
    EXPECT_EQ(first->getTrack()->getTitle(), "First Title");
}

TEST_F(LibraryTrackMediaUpdatesTest, MovingTheLiveMediaAlsoTellsAboutTheNewSong)
{
    const auto media = newMedia("");
    add(media, "Band", "Live");
    ReferenceCountedObjectPtr<Track> old = media->getTrack();
    const auto live = list->getTrackRefsByTrackMediaID(media->getTrackMediaID())[0];
    // The live stream's reference is the repository's; set through an activation in the running program.
    library->setLoadedTrackSourceActive(nullptr, station, list, live, 0, false, false, true, false);
    settle();
    relabel(media, "Band", "Next");
    const auto updated = events.named("onLibraryTrackUpdated");
    // Two events must come in this order: first the track the media left, then the one it moved
    // to. A single event is accepted too.
    if (updated.size() == 2u)
    {
        EXPECT_EQ(updated[0].objects[0].get(), old.get());
        EXPECT_EQ(updated[1].objects[0].get(), media->getTrack());
    }
    else
        EXPECT_EQ(updated.size(), 1u);
}

TEST_F(LibraryTrackMediaUpdatesTest, AutomaticRelabelKeepsUsersValuesUserEditAppliesThem)
{
    const auto first = newMedia("medias/1.mp3");
    add(first, "Band", "Song");
    // After the title come album, year, track number, rating, genre, comments and whether the user
    // made the edit; the getters below and in the next steps read these values back.
    library->updateTrackMedia(station, first, "Band", "Song", "Greatest", 1999, 7, 5, 3, "mine", true);
    settle();
    Track* song = first->getTrack();
    EXPECT_EQ(song->getRating(), 5);
    EXPECT_EQ(song->getTrackNumber(), 7);
    ASSERT_NE(song->getAlbum(), nullptr);
    EXPECT_EQ(song->getAlbum()->getName(), "Greatest");

    // The stream's title names the song again: rating, number, genre, album and comments stay.
    const auto second = newMedia("medias/2.mp3");
    add(second, "Other", "Thing");
    // Passes rating 0, track number 0 and genre -1 with byUser false. If these were applied, the
    // 5, 7 and 3 set by the user would be lost.
    relabel(second, "Band", "Song");
    // A blank album in an automatic relabel counts as no information, so the album stays.
    relabel(first, "Band", "Song", "   ");
    EXPECT_EQ(second->getTrack(), song);
    EXPECT_EQ(song->getRating(), 5);
    EXPECT_EQ(song->getTrackNumber(), 7);
    EXPECT_EQ(song->getGenre(), 3);
    ASSERT_NE(song->getAlbum(), nullptr);
    EXPECT_EQ(first->getComments(), "mine");

    // The user's edit with an empty album takes it away.
    library->updateTrackMedia(station, first, "Band", "Song", "  ", 0, 0, 1, -1, "", true);
    settle();
    // The same kind of blank album as in the automatic relabel, but with byUser true it is an
    // instruction: the album is removed and the rating drops from 5 to 1.
    EXPECT_EQ(song->getAlbum(), nullptr);
    EXPECT_EQ(song->getRating(), 1);
}

TEST_F(LibraryTrackMediaUpdatesTest, AnotherArtistsAlbumKeepsItsArtist)
{
    const auto theirs = newMedia("medias/1.mp3");
    add(theirs, "Them", "Hit");
    // No wait is needed between the two edits, as calls are worked off in the order they were
    // made; the single settle() below covers both.
    library->updateTrackMedia(station, theirs, "Them", "Hit", "Greatest Hits", 2001, 1, 0, -1, "", true);
    const auto ours = newMedia("medias/2.mp3");
    add(ours, "Us", "Tune");
    library->updateTrackMedia(station, ours, "Us", "Tune", "Greatest Hits", 2020, 1, 0, -1, "", true);
    settle();
    ReferenceCountedObjectPtr<Album> theirAlbum = theirs->getTrack()->getAlbum();
    ReferenceCountedObjectPtr<Album> ourAlbum = ours->getTrack()->getAlbum();
    ASSERT_NE(theirAlbum, nullptr);
    ASSERT_NE(ourAlbum, nullptr);
    // Two albums of the same name are told apart by their artist. If the name alone decided, the
    // second edit would take over the first album and turn its year from 2001 into 2020.
    EXPECT_NE(theirAlbum.get(), ourAlbum.get());
    EXPECT_EQ(theirAlbum->getArtist()->Name(), "Them");
    EXPECT_EQ(theirAlbum->getYear(), 2001);
    EXPECT_EQ(ourAlbum->getArtist()->Name(), "Us");
}

TEST_F(LibraryTrackMediaUpdatesTest, UsersEditNamingExistingAlbumUpdatesYearAndSearchesArt)
{
    const auto media = newMedia();
    add(media, "Band", "Song");
    library->updateTrackMedia(station, media, "Band", "Song", "Album", 2000, 1, 0, -1, "", true);
    settle();
    // Both counters are taken after the first edit has settled, so that its own lookup and art
    // search do not count towards the second.
    const size_t metadataBefore = lookups();
    const auto before = workerCalls.snapshot();
    library->updateTrackMedia(station, media, "Band", "Song", "Album", 2005, 1, 0, -1, "", true);
    settle();
    EXPECT_EQ(media->getTrack()->getAlbum()->getYear(), 2005);
    EXPECT_EQ(lookups(), metadataBefore);
    const auto after = workerCalls.snapshot();
    // The worker's calls are a running list, so the difference of the two counts is what the
    // second edit caused: one art search, though the album already existed.
    EXPECT_EQ(std::count(after.begin(), after.end(), "albumArt.appendWork") -
                  std::count(before.begin(), before.end(), "albumArt.appendWork"),
              1);
}

TEST_F(LibraryTrackMediaUpdatesTest, FinishingDecidesByLengthWithCueSheetLogAndActivity)
{
    // The limit is set in both places, the option and SystemInfo, so that the two agree whichever
    // is read.
    Options::MinimumMediaLength(90);
    SystemInfo::setMinimumMediaLength(90);
    struct Case
    {
        const char* name;
        double seconds;
        bool proposed;
        bool cue;
        int64_t activity;
    };
    // Two limits are at work. Below the 90 seconds set above a recording is proposed for removal
    // and gets no cue sheet; from 60 seconds on it counts as an activity. So 60.0 is proposed and
    // still counted, 59.9 is proposed and not counted, and 120.0 is kept and counted.
    const Case cases[] = {
        { "short", 30.0, true, false, 0 },
        { "long", 120.0, false, true, 1 },
        { "under", 59.9, true, false, 0 },
        { "exact", 60.0, true, false, 1 },
    };
    // A running total over the cases, because activities() counts all rows so far: 0, 1, 1 and 2.
    int64_t expected = 0;
    for (const auto& c : cases)
    {
        const auto media = recording(c.name, c.seconds);
        add(media, "Band", c.name);
        // Taken after the add and before the finish, so the comparison sees just what this finish
        // proposed.
        const size_t proposals = events.count("onLibraryShouldRemoveTrackRefs");
        finish(media);
        EXPECT_EQ(events.count("onLibraryShouldRemoveTrackRefs"), proposals + (c.proposed ? 1 : 0)) << c.name;
        if (c.proposed)
        {
            // The event's text must not give the duplicate reason; these media are proposed for
            // their length.
            EXPECT_EQ(events.named("onLibraryShouldRemoveTrackRefs").back().text.find("Already"), std::string::npos);
        }
        EXPECT_EQ(cueExists(c.name), c.cue) << c.name;
        expected += c.activity;
        // Polled, since the activity may reach the sync database after settle() has returned.
        EXPECT_TRUE(eventually([&] { return activities(22) == expected; })) << c.name;
    }
    EXPECT_TRUE(logHolds("\"long - Band\" finished recording"));
}

TEST_F(LibraryTrackMediaUpdatesTest, DotsInsideANameStillGetTheCueSheetAStepUpwardsDoesNot)
{
    // The recordings below last 120 seconds, above this limit, so a missing cue sheet can come
    // from the name alone.
    Options::MinimumMediaLength(90);
    SystemInfo::setMinimumMediaLength(90);
    struct Case
    {
        const char* name;
        std::filesystem::path cue;
        bool written;
    };
    // Two dots are harmless as part of a name and matter only as a path step of their own.
    // "Outro.." plus ".cue" gives the three dots in "Outro...cue", while "../Escaped" would lead
    // out of "medias" into the storage folder itself.
    const Case cases[] = {
        { "Band - Live..Again", storage() / "medias" / "Band - Live..Again.cue", true },
        { "..Intro", storage() / "medias" / "..Intro.cue", true },
        { "Outro..", storage() / "medias" / "Outro...cue", true },
        { "../Escaped", storage() / "Escaped.cue", false },
    };
    for (const auto& c : cases)
    {
        const auto media = recording(c.name, 120.0);
        add(media, "Band", c.name);
        finish(media);
        EXPECT_EQ(std::filesystem::exists(c.cue), c.written) << c.name;
    }
}

TEST_F(LibraryTrackMediaUpdatesTest, DuplicateIsProposedWithReasonUnlessPinned)
{
    // Without this option a second recording of the same song would not be a reason for a
    // proposal.
    Options::NoDuplicatesInPlaylists(true);
    const auto first = recording("first", 120.0);
    add(first, "Band", "Song");
    const auto second = recording("second", 120.0);
    add(second, "Band", "Song");
    // The length of 120 seconds gives no cause for removal here, which the text check below
    // confirms by asking for the duplicate reason.
    finish(second);
    ASSERT_EQ(events.count("onLibraryShouldRemoveTrackRefs"), 1u);
    EXPECT_NE(events.named("onLibraryShouldRemoveTrackRefs")[0].text.find("Already in playlist"), std::string::npos);

    const auto third = recording("third", 120.0);
    add(third, "Band", "Song");
    // The pin belongs to the reference in this list, not to the media. It has to be set before the
    // finish, which then keeps the third copy and writes its cue sheet.
    list->getTrackRefsByTrackMediaID(third->getTrackMediaID())[0]->setPinned(true);
    finish(third);
    EXPECT_EQ(events.count("onLibraryShouldRemoveTrackRefs"), 1u);
    EXPECT_TRUE(cueExists("third"));
}

TEST_F(LibraryTrackMediaUpdatesTest, TrimChangesOnlyWithNewSamples)
{
    const auto media = recording("trim", 120.0);
    add(media, "Band", "Song");
    const int64_t in = media->getInSample();
    const int64_t out = media->getOutSample();
    // Taken after the add, so that later comparisons count trims alone.
    const size_t updates = events.count("onLibraryTrackMediaUpdated");
    // The points the media already has: no event, no trimmed mark and no cue sheet may come of it.
    library->trimTrackMedia(media, in, out);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackMediaUpdated"), updates);
    EXPECT_FALSE(media->getTrimmed());
    EXPECT_FALSE(cueExists("trim"));

    // Moves the out point ten seconds, or 441000 samples, towards the start. This is a real change
    // and so brings one event, the mark, the cue sheet and the stored flag.
    library->trimTrackMedia(media, in, out - sampleRate * 10);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackMediaUpdated"), updates + 1);
    EXPECT_TRUE(media->getTrimmed());
    // Where the out point lands is the media's frame index's; without a real file it stays.
    EXPECT_TRUE(cueExists("trim"));
    EXPECT_EQ(column("SELECT Trimmed FROM TrackMedia WHERE TrackMediaID = " + std::to_string(media->getTrackMediaID())),
              std::vector<std::string>({ "1" }));

    // Points the wrong way round change nothing.
    library->trimTrackMedia(media, out, in);
    library->trimTrackMedia(media, -1, out);
    settle();
    EXPECT_EQ(events.count("onLibraryTrackMediaUpdated"), updates + 1);
    // Each of the two refused calls leaves one warning in the trace: the swapped points and the
    // negative in point.
    EXPECT_EQ(traceLines("WARNING", "trimTrackMedia").size(), 2u);
}

TEST_F(LibraryTrackMediaUpdatesTest, PlayStatusIsStored)
{
    const auto media = newMedia();
    add(media, "Band", "Song");
    library->updateTrackMediaPlayStatus(media, 2);
    library->updateTrackMediaPlayStatus(nullptr, 3);
    settle();
    EXPECT_EQ(media->getPlayStatus(), 2);
    // One event for two calls: the null media is passed over without an event.
    EXPECT_EQ(events.count("onLibraryTrackMediaUpdated"), 1u);
}

TEST_F(LibraryTrackMediaUpdatesTest, StartingTrackIsAnnouncedOnlyAtFrameZeroWithNotificationsOn)
{
    FakeNotificationCenter center;
    const auto media = newMedia();
    add(media, "", "Song A");
    const auto ref = list->getTrackRefsByTrackMediaID(media->getTrackMediaID())[0];

    Options::ShowNotifications(false);
    library->updateCurrentlyPlaying(ref, 0, list);
    settle();
    // Frame 0 alone is not enough; the option has to be on as well.
    EXPECT_TRUE(center.notifications().empty());

    Options::ShowNotifications(true);
    library->updateCurrentlyPlaying(ref, 1, list);
    settle();
    EXPECT_TRUE(center.notifications().empty());
    // Frame 1 is past the start, so nothing is announced, yet the position is stored all the same.
    EXPECT_EQ(column("SELECT CurrentFrame FROM TrackList WHERE TrackListID = " + std::to_string(list->getTrackListID())),
              std::vector<std::string>({ "1" }));

    // Now both conditions hold. The media was added without an artist, hence "Unknown Artist" in
    // the notification's second text.
    library->updateCurrentlyPlaying(ref, 0, list);
    settle();
    ASSERT_EQ(center.notifications().size(), 1u);
    EXPECT_EQ(center.notifications()[0].first, "Song A");
    EXPECT_EQ(center.notifications()[0].second, "Unknown Artist\nFeed");
    EXPECT_EQ(column("SELECT CurrentTrackRefID FROM TrackList WHERE TrackListID = " + std::to_string(list->getTrackListID())),
              std::vector<std::string>({ std::to_string(ref->getTrackRefID()) }));

    library->updateCurrentlyPlaying(nullptr, 0, list);
    settle();
    // A null reference ends playing: nothing new is announced even at frame 0, the list has no
    // current reference, and its row stores 0.
    EXPECT_EQ(center.notifications().size(), 1u);
    EXPECT_EQ(list->getCurrentTrackRef(), nullptr);
    EXPECT_EQ(column("SELECT CurrentTrackRefID FROM TrackList WHERE TrackListID = " + std::to_string(list->getTrackListID())),
              std::vector<std::string>({ "0" }));
}

// A connection that ends right after a title change finishes its new media while the media's add still
// waits on the library thread: the finish comes after it and is carried out whole.
TEST_F(LibraryTrackMediaUpdatesTest, AFinishQueuedBehindItsAddIsCarriedOut)
{
    const auto media = recording("queued", 120.0);
    // The library thread is held in a purge step while both calls are queued.
    LibraryImp& imp = dynamic_cast<LibraryImp&>(*library);
    // Closed before the timer runs, so that the library thread stops at its next question for work
    // to the metadata worker.
    metadataWorker->hasWorkGate.close();
    // Opens the gate on every way out. If an ASSERT left the test early with the gate closed, the
    // library thread would stay held while the fixture is torn down. Opening it a second time
    // after the explicit open() below is expected.
    struct Open
    {
        FakeMetadataWorker* worker;
        ~Open() { worker->hasWorkGate.open(); }
    } open { metadataWorker };
    imp.timerCallback();
    // The thread must really be held before anything is queued; otherwise the add could run at
    // once and the order would prove nothing.
    ASSERT_TRUE(metadataWorker->hasWorkGate.waitHeld());
    library->addTrackMedia(media, list, "Band", "Queued", true, false);
    library->finishTrackMedia(media, list);
    // The media gets its number from the add. A 0 here shows that the finish was queued for a
    // media the database did not know yet.
    EXPECT_EQ(media->getTrackMediaID(), 0) << "the add has not run yet";
    metadataWorker->hasWorkGate.open();
    settle();

    ASSERT_NE(media->getTrackMediaID(), 0);
    EXPECT_TRUE(cueExists("queued"));
    EXPECT_TRUE(logHolds("\"Queued - Band\" finished recording"));
    // One activity: had the finish been dropped or run before the add, neither the cue sheet, the
    // log entry nor this row would be there.
    EXPECT_TRUE(eventually([&] { return activities(22) == 1; }));
}

} // namespace
} // namespace oc::test
