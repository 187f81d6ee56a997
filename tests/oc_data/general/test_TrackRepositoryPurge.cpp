/*
 * Tests how unused recordings leave the library, checking both the database rows and the files on
 * disk. The purge has two steps: one call clears the reference that the all-tracks list holds, and
 * a second call deletes a media that has no reference left. With the media go its side files and,
 * when nothing else needs them, its track, album and artist. Helpers build the rows and files, run
 * the steps and count what remains. Several tests restart the repositories so that the purge has
 * to work from the database rather than from objects already in memory.
 */
#include "oc_TrackRepositoryTest.h"
#include "support/oc_TraceCapture.h"
#include "support/oc_UnprivilegedChild.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace oc
{
namespace
{

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Adds two list sources, the purge step and the before-and-after checks to the shared repository
// fixture. The row helpers return counts as text, which is why the tests compare with "0" or "2".
class TrackPurgeTest : public test::TrackRepositoryTest
{
protected:
    // Two sources of different kinds, so a test can put media of one track into separate lists and
    // load or delete one list without the other.
    SourcePtr station = new test::TestSource(TrackSourceKind::radioStation, 17);
    SourcePtr playlist = new test::TestSource(TrackSourceKind::playlist, 3);

    // One tick of the library's purge timer; true when it would come back after a second.
    bool tick()
    {
        // The result is stored before the media purge is called, so the second step runs whatever
        // the first one returned. A media held by nothing but the unloaded all-tracks list can
        // therefore lose its reference and its row in the same tick.
        const bool returned = repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist() != nullptr;
        return repos->tracks.purgeUnusedTrackMedia() || returned;
    }

    // Names are relative to the media folder. An absolute name would replace the whole path,
    // because that is how the path operator joins.
    fs::path mediaPath(const std::string& name) const { return storage / "medias" / name; }

    void writeSideFiles(const std::string& name)
    {
        // The extension is replaced, not appended: "alone.mp3" gives "alone.sei", "alone.env" and
        // "alone.cue" beside the recording.
        for (const char* extension : { ".sei", ".env", ".cue" })
            writeFile(mediaPath(fs::path(name).replace_extension(extension).string()), "side");
    }

    bool anySideFileOf(const std::string& name) const
    {
        // True as soon as one of the three exists, so an expected false means that all three are
        // gone, while a true says nothing about the other two.
        for (const char* extension : { ".sei", ".env", ".cue" })
            if (fs::exists(mediaPath(fs::path(name).replace_extension(extension).string())))
                return true;
        return false;
    }

    void writeAlbumArt(const AlbumPtr& album)
    {
        for (const File& art : { album->getSlideshowPortraitImagePath(), album->getSlideshowLandscapeImagePath(),
                                 album->getNowPlayingImagePath(), album->getPlaylistImagePath() })
            writeFile(art.getFullPathName(), "jpeg");
    }

    static bool anyAlbumArtOf(const AlbumPtr& album)
    {
        // Same asymmetry as with the side files: false proves that all four pictures are gone,
        // true proves just one of them.
        for (const File& art : { album->getSlideshowPortraitImagePath(), album->getSlideshowLandscapeImagePath(),
                                 album->getNowPlayingImagePath(), album->getPlaylistImagePath() })
            if (art.exists())
                return true;
        return false;
    }

    std::string mediaRows(const MediaPtr& media) { return count("TrackMedia", "TrackMediaID = " + id(media)); }
    std::string trackRows(const TrackPtr& track) { return count("Track", "TrackID = " + id(track)); }
    std::string refRows(const MediaPtr& media) { return count("TrackRef", "TrackMediaID = " + id(media)); }

    static std::string id(const MediaPtr& media) { return std::to_string(media->getTrackMediaID()); }
    static std::string id(const TrackPtr& track) { return std::to_string(track->getTrackID()); }

    // Every row of the library tables and every file below the folder, for comparing before and after.
    std::vector<std::string> libraryState(const fs::path& folder)
    {
        // Rows are ordered by rowid and carry their table name, so a difference shows where it
        // arose. Files are recorded by full path and size, not by content or permissions. Two
        // snapshots are comparable only when taken of the same folder path.
        std::vector<std::string> state;
        for (const char* table : { "Track", "TrackMedia", "TrackRef", "TrackList", "Album", "Artist" })
            for (const std::string& row : probe->rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid"))
                state.push_back(std::string(table) + ": " + row);
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files.push_back(entry.path().string() + (entry.is_regular_file() ? " " + std::to_string(entry.file_size())
                                                                             : std::string()));
        // A directory iterator gives its entries in no fixed order, so the paths are sorted.
        // Without this two equal folders could compare as different.
        std::sort(files.begin(), files.end());
        state.insert(state.end(), files.begin(), files.end());
        return state;
    }

    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t found = 0;
        // The search goes on behind the last hit, so overlapping hits count once: "aa" is found
        // once in "aaa". The part must not be empty, because the position would then not advance.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++found;
        return found;
    }
};

TEST_F(TrackPurgeTest, MediaOfAnotherListIsNeverChosen)
{
    // The media ends up with two references, one from the playlist and one from the all-tracks
    // list. The playlist's reference is what protects it.
    const TrackPtr track = insertTrack(nullptr, "Kept");
    const MediaPtr media = recordedMedia(track, "kept.mp3");
    addRef(listOf(playlist), track, media);
    repos->tracks.addToAllTracksTrackList(media);

    // Several ticks, because a single quiet one would not show that the purge leaves the media
    // alone on later calls too.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tick());
    EXPECT_EQ(refRows(media), "2");
    EXPECT_EQ(mediaRows(media), "1");
    EXPECT_TRUE(fs::exists(mediaPath("kept.mp3")));
}

TEST_F(TrackPurgeTest, OnlyInTheUnloadedAllTracksListGoesInTwoSteps)
{
    const TrackPtr track = insertTrack(nullptr, "Alone");
    const MediaPtr media = recordedMedia(track, "alone.mp3");
    writeSideFiles("alone.mp3");
    // Added twice on purpose: however the second call is handled, one purge call below has to
    // leave no reference row behind.
    repos->tracks.addToAllTracksTrackList(media);
    repos->tracks.addToAllTracksTrackList(media);

    // The first step returns null because it deleted the reference itself and has nothing to hand
    // out. The media row and the file must outlive this step, since they belong to the second one.
    EXPECT_EQ(repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist(), nullptr);
    EXPECT_EQ(refRows(media), "0");
    EXPECT_EQ(mediaRows(media), "1");
    EXPECT_TRUE(fs::exists(mediaPath("alone.mp3")));

    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(media), "0");
    EXPECT_FALSE(fs::exists(mediaPath("alone.mp3")));
    EXPECT_FALSE(anySideFileOf("alone.mp3"));
    // This was the track's last media, so the track goes in the same call.
    EXPECT_EQ(trackRows(track), "0");
    // The lookup by ID must not serve the purged track from memory either. The local pointer still
    // holds the object, so its ID can be read.
    EXPECT_EQ(repos->tracks.getTrackByID(track->getTrackID()), nullptr);
    EXPECT_FALSE(tick());
}

TEST_F(TrackPurgeTest, OnlyInTheLoadedAllTracksListIsHandedOutAndKept)
{
    const TrackPtr track = insertTrack(nullptr, "Alone");
    const MediaPtr media = recordedMedia(track, "alone.mp3");
    // Holding this pointer keeps the all-tracks list loaded. That changes the first step: it hands
    // the reference to the caller instead of deleting the row behind the list's back.
    const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
    const RefPtr ref = repos->tracks.addToAllTracksTrackList(media);
    ASSERT_NE(ref, nullptr);

    EXPECT_EQ(repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist(), ref);
    // Asking again gives the same reference, so handing it out neither removes it nor moves on to
    // another one.
    EXPECT_EQ(repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist(), ref);
    // The reference row still exists, so the media does not count as unused and the second step
    // has nothing to do.
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(refRows(media), "1");
    EXPECT_EQ(mediaRows(media), "1");
    EXPECT_EQ(all->getCount(), 1);
}

TEST_F(TrackPurgeTest, MediaWithoutReferenceIsCandidateOfBothAndOldestGoesFirst)
{
    const TrackPtr track = insertTrack(nullptr, "Two");
    // The newer media is inserted first, so insertion order and age disagree. The purge has to go
    // by the recorded value, 1000 before 2000, and not by the row ID.
    const MediaPtr newer = recordedMedia(track, "newer.mp3", 2000);
    const MediaPtr older = recordedMedia(track, "older.mp3", 1000);

    // There is no reference to delete or hand out, so the first step returns null and must leave
    // the media itself alone.
    EXPECT_EQ(repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist(), nullptr);
    EXPECT_EQ(mediaRows(older), "1");

    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(older), "0");
    EXPECT_EQ(mediaRows(newer), "1");
    // Not its last media: the track stays.
    EXPECT_EQ(trackRows(track), "1");
    // The track object in memory has to drop the purged media as well, not just the database row.
    EXPECT_EQ(track->getTrackMediaCount(), 1u);

    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(newer), "0");
    EXPECT_EQ(trackRows(track), "0");
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
}

TEST_F(TrackPurgeTest, UnfinishedMediaIsLeftAndStaysTheCandidate)
{
    const TrackPtr track = insertTrack(nullptr, "Recording");
    writeFile(mediaPath("recording.mp3"), "growing");
    // Neither media nor track is in a list, so the unfinished writing is the one thing that keeps
    // this media from being purged.
    const MediaPtr recording = insertMedia(track, "recording.mp3");
    ASSERT_FALSE(recording->getWritingHasFinished());

    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
    // The second call shows that a refused media is not taken on the next try while its file is
    // still growing.
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(recording), "1");
    EXPECT_EQ(trackRows(track), "1");
    EXPECT_TRUE(fs::exists(mediaPath("recording.mp3")));

    // The same run picks the media up once writing is done. It was not set aside for good, unlike
    // a media whose file could not be deleted.
    recording->setWritingHasFinished(true);
    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(recording), "0");
}

TEST_F(TrackPurgeTest, AlbumAndArtistGoWithTheirLastTrackOnly)
{
    const ArtistPtr shared = insertArtist("Shared");
    const AlbumPtr sharedAlbum = insertAlbum(shared, "Shared Album");
    writeAlbumArt(sharedAlbum);
    writeFile(shared->Folder().getChildFile("image.jpg").getFullPathName(), "jpeg");
    const TrackPtr purged = insertTrack(shared, "Purged", sharedAlbum);
    const TrackPtr staying = insertTrack(shared, "Staying", sharedAlbum);
    recordedMedia(purged, "purged.mp3", 1000);
    // With 900 this is the oldest media of the test, yet the playlist's reference keeps it out.
    // Among the unused ones the order is then 1000, 2000.
    addRef(listOf(playlist), staying, recordedMedia(staying, "staying.mp3", 900));

    const ArtistPtr lonely = insertArtist("Lonely");
    const AlbumPtr lonelyAlbum = insertAlbum(lonely, "Lonely Album");
    writeAlbumArt(lonelyAlbum);
    writeFile(lonely->Folder().getChildFile("image.jpg").getFullPathName(), "jpeg");
    const TrackPtr last = insertTrack(lonely, "Last", lonelyAlbum);
    recordedMedia(last, "last.mp3", 2000);

    // Takes "purged.mp3". Its album and artist still have the track "Staying", so their rows,
    // pictures and folder must remain.
    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(trackRows(purged), "0");
    EXPECT_EQ(count("Album", "AlbumID = " + std::to_string(sharedAlbum->getAlbumID())), "1");
    EXPECT_TRUE(anyAlbumArtOf(sharedAlbum));
    EXPECT_EQ(count("Artist", "ArtistID = " + std::to_string(shared->ArtistID())), "1");
    EXPECT_TRUE(shared->Folder().exists());

    // Takes "last.mp3", the only media of the only track of its album and artist, so the whole
    // chain goes, the artist's folder with its picture included.
    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(trackRows(last), "0");
    EXPECT_EQ(count("Album", "AlbumID = " + std::to_string(lonelyAlbum->getAlbumID())), "0");
    EXPECT_FALSE(anyAlbumArtOf(lonelyAlbum));
    EXPECT_EQ(count("Artist", "ArtistID = " + std::to_string(lonely->ArtistID())), "0");
    EXPECT_FALSE(lonely->Folder().exists());
    EXPECT_EQ(repos->artists.getByName("Lonely"), nullptr);
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
}

TEST_F(TrackPurgeTest, MediaWhoseFileStaysKeepsItsRowAndIsPassedOver)
{
    const TrackPtr stuckTrack = insertTrack(nullptr, "Stuck");
    // A non-empty folder where the file should be: deleting the file cannot take it away.
    writeFile(mediaPath("stuck.mp3") / "inside", "data");
    const MediaPtr stuck = recordedMedia(stuckTrack, "placeholder.mp3", 1000);
    // The row is redirected by SQL because the media was created with an ordinary file. The object
    // in memory still has the old name, so the restart below is needed to make the repositories
    // read the new one.
    probe->exec("UPDATE TrackMedia SET Filename = 'medias/stuck.mp3' WHERE TrackMediaID = " + id(stuck));
    const TrackPtr nextTrack = insertTrack(nullptr, "Next");
    const MediaPtr next = recordedMedia(nextTrack, "next.mp3", 2000);
    repos = restart();

    const test::TraceCapture trace(CTracer::ERROR);
    // The stuck media is older (1000 against 2000) and is tried first. A failed deletion ends the
    // call with false, although another media is waiting, and the row stays so that the file is
    // not forgotten.
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(stuck), "1");
    EXPECT_EQ(trackRows(stuckTrack), "1");
    EXPECT_NE(trace.text().find(mediaPath("stuck.mp3").string()), std::string::npos);

    // The next call passes over the stuck media and reaches the newer one, so one undeletable file
    // does not block the purge.
    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(next), "0");
    EXPECT_FALSE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(repos->tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist(), nullptr);
    EXPECT_EQ(mediaRows(stuck), "1");
    EXPECT_TRUE(fs::exists(mediaPath("stuck.mp3") / "inside"));
    // Three purge calls ran, but just one error was traced: the stuck media is not tried again
    // during this run.
    EXPECT_EQ(occurrences(trace.text(), "could not delete"), 1u);
}

TEST_F(TrackPurgeTest, TrackStaysWhileAMediaOfAListNotLoadedYetNeedsIt)
{
    const TrackPtr track = insertTrack(nullptr, "Both");
    const MediaPtr inStation = recordedMedia(track, "station.mp3", 1000);
    const MediaPtr inPlaylist = recordedMedia(track, "playlist.mp3", 2000);
    addRef(listOf(station), track, inStation);
    addRef(listOf(playlist), track, inPlaylist);
    repos = restart();

    // The track object knows only the media of the station's list.
    const ListPtr fromStation = repos->tracks.getTrackList(station, false);
    // Loading one list brings in just that list's media, so the track object now counts one media
    // while the database has two.
    ASSERT_EQ(fromStation->getCount(), 1);
    EXPECT_EQ(fromStation->getCurrentTrackRef(), nullptr);
    const TrackPtr cached = repos->tracks.getTrackByID(track->getTrackID());
    ASSERT_EQ(cached->getTrackMediaCount(), 1u);
    // Deleting the station's list and clearing the loaded copy leaves the station's media without
    // a reference, which makes it the candidate.
    repos->tracks.deleteTrackListOf(station);
    fromStation->clear();

    EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
    EXPECT_EQ(mediaRows(inStation), "0");
    // Judged by the object in memory, this was the track's last media. The track may go only if
    // the database has no other media for it, otherwise the playlist would lose its entry.
    EXPECT_EQ(trackRows(track), "1");
    const ListPtr fromPlaylist = repos->tracks.getTrackList(playlist, false);
    EXPECT_THAT(titlesOf(*fromPlaylist), ElementsAre("Both"));
    // The purge of an unused media is not recorded as a removal from a list.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TrackPurgeTest, AFileOutsideTheMediaFolderIsNeverDeletedOnlyItsRow)
{
    test::TraceCapture trace(CTracer::WARNING);
    const fs::path outside = storage.parent_path() / "not-media";
    fs::create_directories(storage / "medias");
    // A link may be created before its target exists. The first name below writes into that target
    // before the second one goes through the link, so the order of the names matters.
    fs::create_directory_symlink(outside, storage / "medias" / "linked");
    // Three ways to be outside: an absolute path, a path that looks as if it were in the media
    // folder but leads out through the link, and a relative path beside the media folder.
    // Comparing the text of the path alone would miss the second.
    const std::string names[] = { (outside / "absolute.mp3").string(), "medias/linked/through.mp3",
                                  "other/side.mp3" };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        // Relative names are resolved against the storage folder, not against the media folder.
        const fs::path file = fs::path(name).is_absolute() ? fs::path(name) : storage / name;
        writeFile(file, "not ours");
        writeFile(fs::path(file).replace_extension(".cue"), "not ours");
        const TrackPtr track = insertTrack(nullptr, "Foreign");
        const MediaPtr media = mediaOf(name);
        media->setTrack(track.get());
        media->setWritingHasFinished(true);
        repos->tracks.insert(media);
        track->addTrackMedia(media);

        // Unlike a failed deletion this counts as success: the row goes although the file stays,
        // and the .cue beside it is spared too.
        EXPECT_TRUE(repos->tracks.purgeUnusedTrackMedia());
        EXPECT_EQ(mediaRows(media), "0");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".cue")));
    }
    // One warning for each of the three names.
    EXPECT_EQ(occurrences(trace.text(), "is not in the media folder"), 3u);
}

TEST_F(TrackPurgeTest, MetadataSearchTakesTheFirstTrackWorthLookingUp)
{
    // The language matters here because the placeholder artist name is skipped in English and in
    // the chosen language alike.
    Options::setLanguageStrings("de");
    const ArtistPtr known = insertArtist("Known");
    const ArtistPtr empty = insertArtist("");
    const ArtistPtr unknown = insertArtist("Unknown Artist");
    const ArtistPtr unbekannt = insertArtist("Unbekannter Künstler");
    const auto referenced = [&](const ArtistPtr& artist, const std::string& title)
    {
        const TrackPtr track = insertTrack(artist, title);
        // The reference is written straight into the table with list 999 and media 0, neither of
        // which this test creates. A row that names the track is enough for the search to consider
        // it.
        probe->exec("INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) VALUES (999, " + id(track) +
                    ", 0, 1)");
        return track;
    };
    // The tracks up to "Null flag" each fail one condition and are inserted before "First". If one
    // of the conditions were dropped, its track would be returned in place of "First".
    insertTrack(known, "Without reference");
    referenced(known, "");
    referenced(empty, "No artist name");
    referenced(unknown, "Unknown");
    referenced(unbekannt, "Unbekannt");
    referenced(nullptr, "No artist");
    const TrackPtr searched = referenced(known, "Searched");
    searched->setMetadataSearchPerformed(true);
    repos->tracks.update(searched);
    const TrackPtr nullFlag = referenced(known, "Null flag");
    // A NULL flag is not the same as "not searched yet": this track must be skipped although no
    // search was recorded for it.
    probe->exec("UPDATE Track SET MetadataSearchPerformed = NULL WHERE TrackID = " + id(nullFlag));
    const TrackPtr first = referenced(known, "First");
    const TrackPtr second = referenced(known, "Second");
    // Twice in lists, returned once.
    probe->exec("INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) VALUES (998, " + id(first) + ", 0, 1)");

    // The lookup does not mark the track. The caller sets the flag and writes it back, and only
    // then does the next lookup move on to "Second", even though "First" has two references.
    EXPECT_EQ(repos->tracks.getTrackForMetadataSearch(), first);
    first->setMetadataSearchPerformed(true);
    repos->tracks.update(first);
    EXPECT_EQ(repos->tracks.getTrackForMetadataSearch(), second);
    second->setMetadataSearchPerformed(true);
    repos->tracks.update(second);
    EXPECT_EQ(repos->tracks.getTrackForMetadataSearch(), nullptr);
}

TEST_F(TrackPurgeTest, AbsentStorageFolderEmptiesNothingAndAMissingFileGoesWithItsTrack)
{
    // Sets the language in which the reason for deletion is expected further down.
    Options::setLanguageStrings("de");
    const ArtistPtr keptArtist = insertArtist("Kept Artist");
    const AlbumPtr keptAlbum = insertAlbum(keptArtist, "Kept Album");
    const TrackPtr kept = insertTrack(keptArtist, "Kept", keptAlbum);
    const TrackPtr onlyAll = insertTrack(keptArtist, "Only all");
    const TrackPtr unused = insertTrack(keptArtist, "Unused");
    const ArtistPtr lostArtist = insertArtist("Lost Artist");
    const AlbumPtr lostAlbum = insertAlbum(lostArtist, "Lost Album");
    writeAlbumArt(lostAlbum);
    writeFile(lostArtist->Folder().getChildFile("image.jpg").getFullPathName(), "jpeg");
    const TrackPtr lost = insertTrack(lostArtist, "Lost", lostAlbum);

    // The rising values fix the order among the unused media. The four cases are: only in the
    // all-tracks list, in no list, in both lists but about to lose its file, and in both lists
    // with its file.
    const MediaPtr onlyAllMedia = recordedMedia(onlyAll, "onlyall.mp3", 1000);
    const MediaPtr unusedMedia = recordedMedia(unused, "unused.mp3", 1100);
    const MediaPtr lostMedia = recordedMedia(lost, "lost.mp3", 1200);
    const MediaPtr keptMedia = recordedMedia(kept, "kept.mp3", 1300);
    writeSideFiles("lost.mp3");
    const ListPtr list = listOf(station);
    for (const MediaPtr& media : { keptMedia, lostMedia })
        addRef(list, TrackPtr(media->getTrack()), media);
    for (const MediaPtr& media : { onlyAllMedia, keptMedia, lostMedia })
        repos->tracks.addToAllTracksTrackList(media);

    // The disk is gone: every list loads whole, and nothing is marked, written or purged.
    repos.reset();
    // The new name is a sibling of the storage folder, so the rename moves everything aside in one
    // step and leaves nothing at the old path.
    const fs::path away = storage.string() + "-away";
    fs::rename(storage, away);
    const std::vector<std::string> before = libraryState(away);
    {
        const test::TraceCapture trace(CTracer::WARNING);
        repos = restart();
        const ListPtr fromStation = repos->tracks.getTrackList(station, false);
        const ListPtr all = repos->tracks.getTrackList(repos->allTracks, false);
        EXPECT_THAT(titlesOf(*fromStation), ElementsAre("Kept", "Lost"));
        EXPECT_EQ(all->getCount(), 3);
        // Two media are unused by now, so with the folder present these ticks would find work.
        // Without it a missing file proves nothing, and each tick must stay idle.
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(tick());
        EXPECT_FALSE(repos->tracks.getTrackMediaByID(lostMedia->getTrackMediaID())->getDeleted());
        // One warning covers the whole run: both list loads and all twenty ticks.
        EXPECT_EQ(occurrences(trace.text(), "WARNING"), 1u) << trace.text();
        EXPECT_EQ(occurrences(trace.text(), (storage / "medias").string() + " is not there"), 1u);
        // The repositories are closed before the comparison, so anything they write on closing
        // would show up as a difference.
        repos.reset();
    }
    // Both snapshots are taken of the moved folder, because the full paths are part of the state.
    EXPECT_EQ(libraryState(away), before);
    EXPECT_TRUE(log.lines.empty());

    // Back, with one file deleted by hand.
    fs::rename(away, storage);
    fs::remove(mediaPath("lost.mp3"));
    repos = restart();
    const ListPtr fromStation = repos->tracks.getTrackList(station, false);
    // Now the media folder is there, so the missing file is believed: loading the list drops the
    // entry and logs the removal.
    EXPECT_THAT(titlesOf(*fromStation), ElementsAre("Kept"));
    EXPECT_THAT(log.lines, ElementsAre("Lost|"));
    const MediaPtr marked = repos->tracks.getTrackMediaByID(lostMedia->getTrackMediaID());
    EXPECT_EQ(marked->getShouldBeDeletedReason(), "Datei fehlt");
    // One of two references is left. Loading removed the station's, while the all-tracks list has
    // not been loaded in this run and keeps its own.
    EXPECT_EQ(refRows(lostMedia), "1");

    // Three media have to go, so ten ticks are plenty. The all-tracks list is not loaded here,
    // which lets the first step delete its references instead of handing them out.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(refRows(lostMedia), "0");
    EXPECT_EQ(mediaRows(lostMedia), "0");
    EXPECT_FALSE(anySideFileOf("lost.mp3"));
    EXPECT_EQ(trackRows(lost), "0");
    EXPECT_EQ(count("Album", "AlbumID = " + std::to_string(lostAlbum->getAlbumID())), "0");
    EXPECT_FALSE(anyAlbumArtOf(lostAlbum));
    EXPECT_EQ(count("Artist", "ArtistID = " + std::to_string(lostArtist->ArtistID())), "0");
    EXPECT_FALSE(lostArtist->Folder().exists());
    // The media that only the all-tracks list held, and the one no list held, went the same way.
    EXPECT_EQ(mediaRows(onlyAllMedia), "0");
    EXPECT_EQ(mediaRows(unusedMedia), "0");
    EXPECT_FALSE(fs::exists(mediaPath("onlyall.mp3")));
    EXPECT_EQ(trackRows(onlyAll), "0");
    EXPECT_EQ(trackRows(unused), "0");
    // What the station still plays stays, with its artist and album.
    EXPECT_EQ(mediaRows(keptMedia), "1");
    // The station's reference and that of the all-tracks list, both untouched.
    EXPECT_EQ(refRows(keptMedia), "2");
    EXPECT_TRUE(fs::exists(mediaPath("kept.mp3")));
    EXPECT_EQ(trackRows(kept), "1");
    EXPECT_EQ(count("Album", "AlbumID = " + std::to_string(keptAlbum->getAlbumID())), "1");
    EXPECT_EQ(count("Artist", "ArtistID = " + std::to_string(keptArtist->ArtistID())), "1");
    // Nothing is left to do, so the timer would go back to its long interval.
    EXPECT_FALSE(tick());
}

// A media folder that exists but cannot be searched (after a restore, or a share that refuses): its files are
// still on disk, so every media is left exactly as it is and nothing is purged, at every start. The folder
// is reported once a run, as is the folder of a media elsewhere whose file answers EACCES. Run without
// root's override, as the user's program runs.
TEST_F(TrackPurgeTest, AnUnreadableMediaFolderEmptiesNothing)
{
    const ArtistPtr artist = insertArtist("Kept Artist");
    std::vector<MediaPtr> medias;
    for (int i = 0; i < 4; ++i)
        medias.push_back(recordedMedia(insertTrack(artist, "Song " + std::to_string(i)),
                                       "song" + std::to_string(i) + ".mp3", 1000 + i));
    // Elsewhere, behind a folder of its own that cannot be searched.
    const fs::path locked = home.home() / "Elsewhere" / "locked";
    writeFile(locked / "far.mp3", "audio of far");
    MediaPtr far = mediaOf((locked / "far.mp3").string());
    far->setTrack(insertTrack(artist, "Far").get());
    far->setOutOffset(1000);
    far->setOutSample(44100);
    far->setLengthInFrames(44100);
    far->setWritingHasFinished(true);
    repos->tracks.insert(far);
    far->getTrack()->addTrackMedia(far);
    medias.push_back(far);
    const ListPtr list = listOf(station);
    for (const MediaPtr& media : medias)
    {
        addRef(list, TrackPtr(media->getTrack()), media);
        repos->tracks.addToAllTracksTrackList(media);
    }
    // One only the all-tracks list holds, which the purge would otherwise take.
    const MediaPtr onlyAll = recordedMedia(insertTrack(artist, "Only all"), "onlyall.mp3", 900);
    // It is in no other list and has the lowest value, 900, so it would be the first to be purged
    // if the folder could be read.
    repos->tracks.addToAllTracksTrackList(onlyAll);
    repos.reset();

    const std::vector<std::string> before = libraryState(storage);
    // The child has no special rights, so everything it needs is opened up first. The snapshot
    // above does not record permissions and is not affected.
    for (const auto& entry : fs::recursive_directory_iterator(home.home()))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
    fs::permissions(home.home(), fs::perms::all);
    // Without the execute bit a folder's entries cannot be reached, so a check fails with a
    // refusal and not with "no such file". This has to follow the loop, which would open both
    // folders again.
    fs::permissions(storage / "medias", fs::perms(0600));
    fs::permissions(locked, fs::perms(0600));

    const std::string mediasPath = (storage / "medias").string();
    const std::string lockedPath = locked.string();
    // Each start loads the station's list and the all-tracks list, then runs the purge's ticks of a minute.
    const int result = test::runInUnprivilegedChild(
        [&]
        {
            // The second start reads what the first one left in the database, so a mark written by
            // the first would show here. The return codes name the check by their tens and the
            // start by their units: 31 means that the purge acted in the second start.
            for (int start = 0; start < 2; ++start)
            {
                test::RecordingRemovalLog childLog;
                // The child opens its own database connection and closes it at the end of each
                // start, after the inner block has destroyed the repositories that use it.
                const auto childDatabase = OrvaneDatabase::Init(databasePath.string());
                std::vector<std::string> reported;
                {
                    test::Repositories child(childDatabase, &childLog);
                    child.tracks.setUnreadableFolderHandler([&](const std::string& folder)
                                                            { reported.push_back(folder); });
                    child.tracks.checkMediaFolder(File(mediasPath));
                    const ListPtr fromStation = child.tracks.getTrackList(station, false);
                    const ListPtr all = child.tracks.getTrackList(child.allTracks, false);
                    // The four songs and the far one. The all-tracks list has one more, the media
                    // that no other list holds.
                    if (fromStation == nullptr || fromStation->getCount() != 5)
                        return 10 + start;
                    if (all == nullptr || all->getCount() != 6)
                        return 20 + start;
                    // With the all-tracks list loaded, the first step would normally hand out the
                    // reference of that extra media. Null therefore shows that the purge is held
                    // back, not that it found no candidate.
                    for (int tick = 0; tick < 60; ++tick)
                        if (child.tracks.getOrPurgeUnusedTrackRefOfAllTracksTracklist() != nullptr ||
                            child.tracks.purgeUnusedTrackMedia())
                            return 30 + start;
                    for (const MediaPtr& media : medias)
                        if (child.tracks.getTrackMediaByID(media->getTrackMediaID())->getDeleted())
                            return 40 + start;
                    fromStation->clear();
                    all->clear();
                }
                childDatabase->CloseImpl();
                if (!childLog.lines.empty())
                    return 50 + start;
                // Exactly two reports in this order, despite two list loads and sixty ticks: each
                // folder is named once per start.
                if (reported != std::vector<std::string> { mediasPath, lockedPath })
                    return 60 + start;
            }
            return 0;
        });
    // The permissions are given back before the comparison, because the snapshot has to walk
    // through the media folder.
    fs::permissions(storage / "medias", fs::perms::all);
    fs::permissions(locked, fs::perms::all);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(libraryState(storage), before);
    EXPECT_TRUE(fs::exists(locked / "far.mp3"));
}

} // namespace
} // namespace oc
