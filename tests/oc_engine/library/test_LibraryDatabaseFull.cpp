// A library whose database fails while a recording is registered: a statement that fails after the media's
// row was written (its reference table gone), and a real library file on a small tmpfs that is full. The
// rolled-back rows leave no ID behind, the next media gets its own row, and a recording that could not be
// stored is stored at its finish, or leaves no file when it still cannot be.
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "support/oc_SmallFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

constexpr int64_t kDatabaseDiskBytes = 8LL * 1024 * 1024;

class LibraryDatabaseFullTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        {
            StoredSources stored(databasePath());
            station = stored.station("Feed", 7);
        }
        if (!disk.mounted())
            GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << "); the full disk is not tried";
        fs::copy_file(databasePath(), libraryPath());
        createLibrary(libraryPath());
        ASSERT_TRUE(waitForLoaded());
        const size_t before = events.count("onLibraryTrackSourcePrepared");
        library->getTrackSource(nullptr, nullptr, station);
        ASSERT_TRUE(events.waitForCount("onLibraryTrackSourcePrepared", before + 1));
        list = dynamic_cast<TrackList*>(events.named("onLibraryTrackSourcePrepared")[before].objects[2].get());
        ASSERT_NE(list, nullptr);
    }

    void TearDown() override
    {
        if (list != nullptr)
            list->clear();
        releaseLibrary();
    }

    std::string libraryPath() const { return (home.home() / "disk" / "Orvane.db").string(); }
    fs::path storage() const { return Options::StorageDirectory().getFullPathName(); }

    // A recording with its file in the storage folder (not on the full disk), its points set.
    ReferenceCountedObjectPtr<TrackMedia> recording(const std::string& name)
    {
        fs::create_directories(storage() / "medias");
        std::ofstream(storage() / "medias" / (name + ".mp3")) << "audio of " << name;
        auto media = TrackMedia::New(0, station, "Feed", "http://127.0.0.1/7", "medias/" + name + ".mp3", "audio/mpeg");
        media->setBegin(0, 0, 0, 2, 44100);
        media->setOutSample(120 * 44100);
        media->setWritingHasFinished(true);
        return media;
    }

    // Returns once the calls queued before have run: a round trip that writes nothing, as the disk may be full.
    void settle()
    {
        const size_t before = events.count("onLibraryGetRecordingTrackSourcesFinished");
        library->getRecordingTrackSources(nullptr);
        ASSERT_TRUE(events.waitForCount("onLibraryGetRecordingTrackSourcesFinished", before + 1));
        ASSERT_TRUE(flushListener());
    }

    void add(const ReferenceCountedObjectPtr<TrackMedia>& media, const std::string& artist, const std::string& title)
    {
        library->addTrackMedia(media, list, artist, title, true, false);
        settle();
    }

    void finish(const ReferenceCountedObjectPtr<TrackMedia>& media)
    {
        library->finishTrackMedia(media, list);
        settle();
    }

    // The references of the station's loaded list whose media is this one.
    size_t refsInList(const ReferenceCountedObjectPtr<TrackMedia>& media) const
    {
        size_t found = 0;
        TrackList::SharedState::ReadAccess state(list->getState());
        for (const TrackRef& ref : state->trackRefs)
            if (ref.getITrackMedia().get() == static_cast<ITrackMedia*>(media.get()))
                ++found;
        return found;
    }

    // Filename by TrackMediaID, and "title|artist" of each media's track, as stored.
    std::map<int64_t, std::string> storedFiles() const
    {
        std::map<int64_t, std::string> files;
        query(libraryPath(), "SELECT TrackMediaID, Filename FROM TrackMedia", "",
              [&](sqlite3_stmt* statement) {
                  files[sqlite3_column_int64(statement, 0)] =
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
              });
        return files;
    }
    std::string storedSong(const ReferenceCountedObjectPtr<TrackMedia>& media) const
    {
        std::string song;
        query(libraryPath(),
              "SELECT T.Title || '|' || A.Name FROM TrackMedia M JOIN Track T ON T.TrackID = M.TrackID JOIN Artist A "
              "ON A.ArtistID = T.ArtistID WHERE M.TrackMediaID = " +
                  std::to_string(media->getTrackMediaID()),
              "",
              [&](sqlite3_stmt* statement)
              { song = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)); });
        return song;
    }
    int64_t refRows(const ReferenceCountedObjectPtr<TrackMedia>& media) const
    {
        int64_t rows = 0;
        query(libraryPath(),
              "SELECT COUNT(*) FROM TrackRef WHERE TrackMediaID = " + std::to_string(media->getTrackMediaID()), "",
              [&](sqlite3_stmt* statement) { rows = sqlite3_column_int64(statement, 0); });
        return rows;
    }

    SmallFileSystem disk { home.home() / "disk", kDatabaseDiskBytes };
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> list;
};

// The media's row and its song's were written, then its reference failed: the rows went back, and so did
// their IDs. The next recording gets the IDs; the first one's finish stores it anew, under its own rows.
TEST_F(LibraryDatabaseFullTest, RowsRolledBackLeaveNoIDAndEveryMediaKeepsItsOwnRow)
{
    const auto first = recording("first");
    add(first, "Band", "First");
    ASSERT_NE(first->getTrackMediaID(), 0);

    execute(libraryPath(), "ALTER TABLE TrackRef RENAME TO HiddenTrackRef");
    const auto failed = recording("failed");
    add(failed, "New Band", "Failed");
    EXPECT_EQ(traceLines("ERROR", "doAddTrackMedia failed").size(), 1u);
    EXPECT_EQ(failed->getTrackMediaID(), 0);
    EXPECT_EQ(failed->getTrack(), nullptr);
    EXPECT_EQ(refsInList(failed), 0u);
    // Meanwhile nothing of it is written: its row is not there to be updated.
    library->updateTrackMedia(failed);
    settle();
    EXPECT_EQ(storedFiles().size(), 1u);

    execute(libraryPath(), "ALTER TABLE HiddenTrackRef RENAME TO TrackRef");
    const auto next = recording("next");
    add(next, "Third Band", "Next");
    ASSERT_NE(next->getTrackMediaID(), 0);
    EXPECT_EQ(storedSong(next), "Next|Third Band");

    finish(failed);
    ASSERT_NE(failed->getTrackMediaID(), 0) << "stored at its finish";
    EXPECT_NE(failed->getTrackMediaID(), next->getTrackMediaID());
    EXPECT_EQ(storedSong(failed), "Failed|New Band");
    EXPECT_EQ(refRows(failed), 2) << "the station's list and the all-tracks list";
    EXPECT_EQ(refsInList(failed), 1u);
    finish(next);
    finish(first);
    const auto files = storedFiles();
    EXPECT_EQ(files, (std::map<int64_t, std::string> { { first->getTrackMediaID(), "medias/first.mp3" },
                                                       { failed->getTrackMediaID(), "medias/failed.mp3" },
                                                       { next->getTrackMediaID(), "medias/next.mp3" } }));
    EXPECT_TRUE(fs::exists(storage() / "medias" / "failed.cue"));
}

// The library file's disk is full: a recording cannot be stored, and still cannot at its finish, so its file
// goes (nothing would ever find it again). Once there is room, the next one is stored.
TEST_F(LibraryDatabaseFullTest, ARecordingThatCannotBeStoredLeavesNoFile)
{
    const auto first = recording("first");
    add(first, "Band", "First");
    ASSERT_NE(first->getTrackMediaID(), 0);
    ASSERT_TRUE(disk.fill());

    const auto lost = recording("lost");
    add(lost, "Band", "Lost");
    EXPECT_EQ(lost->getTrackMediaID(), 0);
    EXPECT_EQ(refsInList(lost), 0u);
    finish(lost);
    EXPECT_EQ(lost->getTrackMediaID(), 0);
    EXPECT_FALSE(fs::exists(storage() / "medias" / "lost.mp3"));
    EXPECT_EQ(traceLines("ERROR", "could not be stored in the library").size(), 1u);

    disk.empty();
    const auto later = recording("later");
    add(later, "Band", "Later");
    ASSERT_NE(later->getTrackMediaID(), 0);
    EXPECT_EQ(storedFiles(), (std::map<int64_t, std::string> { { first->getTrackMediaID(), "medias/first.mp3" },
                                                               { later->getTrackMediaID(), "medias/later.mp3" } }));
}

} // namespace
} // namespace oc::test
