/*
 * Steps the library's cleanup by calling its timer callback directly, and checks which media,
 * files and rows go and which interval is armed next. A step that finds something to remove arms
 * 1000 ms; one that finds nothing or fails arms 15000. The same step hands an unsearched track to
 * the metadata search, provided that no worker has queued work. One test uses gates to hold the
 * library thread and watch a shutdown in the middle of a step.
 */
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_CompletionScenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

class LibraryPurgeTest : public CompletionScenario
{
protected:
    LibraryImp& imp() { return dynamic_cast<LibraryImp&>(*library); }

    // Runs one step as the timer does; the interval it armed, 0 when it armed none.
    int step()
    {
        // settle() has to come before the timer is read, because the callback only passes the step
        // on to the library thread.
        imp().timerCallback();
        settle();
        return imp().isTimerRunning() ? imp().getTimerInterval() : 0;
    }

    static fs::path storage() { return fs::path(SystemInfo::getStorageDirectory().getFullPathName()); }

    static void write(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "audio";
    }

    // A finished recording of that file, registered on the list (or on none: then only the all-tracks list
    // holds it).
    MediaPtr finished(const std::string& filename, const std::string& title, bool onList, bool lookUp = false)
    {
        MediaPtr media = TrackMedia::New(0, station, "Feed", "http://127.0.0.1/7", filename, "audio/mpeg");
        media->setWritingHasFinished(true);
        library->addTrackMedia(media, onList ? list : nullptr, "Artist X", title, true, lookUp);
        settle();
        return media;
    }

    std::string rows(const std::string& table, const std::string& where) const
    {
        const auto values = column("SELECT COUNT(*) FROM " + table + " WHERE " + where);
        return values.empty() ? "" : values[0];
    }
    std::string mediaRows(const MediaPtr& media) const
    {
        return rows("TrackMedia", "TrackMediaID = " + std::to_string(media->getTrackMediaID()));
    }
};

TEST_F(LibraryPurgeTest, NothingToPurgeArmsFifteenSeconds)
{
    EXPECT_EQ(step(), 15000);
    EXPECT_EQ(step(), 15000);
    EXPECT_EQ(events.count("onLibraryWantRemoveTrackRefs"), 0u);
}

TEST_F(LibraryPurgeTest, AMediaOnlyTheAllTracksListUsesIsAskedAwayThenItsFilesRowAndSongGo)
{
    // With the all-tracks list loaded, the library does not drop the reference itself but asks its
    // listeners to. The first step therefore leaves file and row alone.
    loadAllTracks();
    const std::string name = TrackMedia::createUniqueFilename("Song Y", FeedFormat::MP3);
    const fs::path file = storage() / name;
    const fs::path sei = fs::path(file).replace_extension(".sei");
    const fs::path cue = fs::path(file).replace_extension(".cue");
    write(sei);
    write(cue);
    const MediaPtr media = finished(name, "Song Y", false);
    const TrackPtr track = trackOf(media);
    const auto refs = allTracks->getTrackRefsByTrackMediaID(media->getTrackMediaID());
    ASSERT_EQ(refs.size(), 1u);

    EXPECT_EQ(step(), 1000);
    const auto asked = events.named("onLibraryWantRemoveTrackRefs");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "onLibraryWantRemoveTrackRefs(ref " + std::to_string(refs[0]->getTrackRefID()) + ": )");
    EXPECT_EQ(asked[0].objects[0].get(), static_cast<ITrackRef*>(refs[0].get()));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(mediaRows(media), "1");

    // The test answers in the listener's place. Only when no reference is left does the next step
    // delete the audio file, its .sei and .cue companions, the media row and the track.
    library->deleteTrackRefsFromPlaylist({ { refs[0], "" } });
    settle();
    ASSERT_EQ(rows("TrackRef", "TrackMediaID = " + std::to_string(media->getTrackMediaID())), "0");

    EXPECT_EQ(step(), 1000);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(sei));
    EXPECT_FALSE(fs::exists(cue));
    EXPECT_EQ(mediaRows(media), "0");
    EXPECT_EQ(rows("Track", "TrackID = " + std::to_string(track->getTrackID())), "0");

    EXPECT_EQ(step(), 15000);
    EXPECT_EQ(events.count("onLibraryWantRemoveTrackRefs"), 1u);
}

TEST_F(LibraryPurgeTest, WhileAWorkerHasQueuedWorkNoTrackIsHandedToTheSearch)
{
    const MediaPtr searched = finished("medias/1.mp3", "Song One", true, true);
    const MediaPtr waiting = finished("medias/2.mp3", "Song Two", true, false);
    ASSERT_EQ(calls("metadata.appendWork"), 1u);

    EXPECT_EQ(step(), 15000);
    EXPECT_EQ(calls("metadata.appendWork"), 1u) << "the metadata worker is busy";

    // Concluding the search empties the metadata worker but queues album art work, so now the
    // other worker is the one that blocks.
    finishMetadata(trackOf(searched), searched, match("a1", "r1", "Album", "b1", 2000));
    ASSERT_TRUE(albumArtWorker->hasWork());
    step();
    EXPECT_EQ(calls("metadata.appendWork"), 1u) << "the album-art worker is busy";

    auto work = albumArtWorker->requests();
    ASSERT_EQ(work.size(), 1u);
    work[0]->searchFinished = true;
    finishAlbumArt(work[0]);
    step();
    // One call for the first song and one for the waiting one. This request comes from the step
    // and not from a recording, and it carries no media.
    ASSERT_EQ(calls("metadata.appendWork"), 2u);
    const auto requests = metadataWorker->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].track.get(), static_cast<ITrack*>(trackOf(waiting).get()));
    EXPECT_EQ(requests[0].media, nullptr);
}

TEST_F(LibraryPurgeTest, AfterTheStopRequestARunningStepNeitherSearchesNorRearms)
{
    finished("medias/1.mp3", "Song Y", true, false);
    LibraryImp& running = imp();
    // The member is set to null further down, but the gates are needed until the end.
    FakeMetadataWorker* worker = metadataWorker;
    worker->hasWorkGate.close();
    worker->removeListenerGate.close();
    // Declared before unblock and so destroyed after it: the join in ~Unblock comes first, as
    // destroying a joinable std::thread would end the program.
    std::thread releaser;
    // Whatever fails below, the library thread is let go and the release waited for.
    struct Unblock
    {
        FakeMetadataWorker* worker;
        std::thread& releaser;
        ~Unblock()
        {
            worker->hasWorkGate.open();
            worker->removeListenerGate.open();
            if (releaser.joinable())
                releaser.join();
        }
    } unblock { worker, releaser };

    running.timerCallback();
    ASSERT_TRUE(worker->hasWorkGate.waitHeld());
    // The step is now held inside the worker's hasWork. The timer is started by hand so that its
    // stop by the release can be seen.
    library->startPurgingTimer();
    ASSERT_TRUE(running.isTimerRunning());
    library->removeListener(&events);
    metadataWorker = nullptr;
    albumArtWorker = nullptr;
    // Releasing the library waits for its thread, which the gate still holds, so it needs a thread
    // of its own.
    releaser = std::thread([this] { library = nullptr; });
    // The release stops the timer before it stops the thread.
    ASSERT_TRUE(eventually([&] { return !running.isTimerRunning(); }));
    worker->hasWorkGate.open();
    // The thread end begins once the step is over.
    ASSERT_TRUE(worker->removeListenerGate.waitHeld());
    // The release is still held up by the second gate, so running refers to a living object here.
    EXPECT_FALSE(running.isTimerRunning());
    EXPECT_EQ(calls("metadata.appendWork"), 0u);
}

TEST_F(LibraryPurgeTest, AStepThatFailsStillArmsFifteenSeconds)
{
    loadAllTracks();
    finished("medias/1.mp3", "Song Y", false);
    // Without the table the step fails. The error is traced and the timer armed as after an empty
    // step, so later steps still come.
    execute(databasePath(), "DROP TABLE TrackRef");
    EXPECT_EQ(step(), 15000);
    EXPECT_EQ(traceLines("ERROR", "doPurgeUnusedEntry failed: ").size(), 1u);
    EXPECT_EQ(step(), 15000);
}

TEST_F(LibraryPurgeTest, OnlyFilesInsideTheMediaFolderAreDeleted)
{
    TempDir outside;
    fs::create_directories(storage() / "medias");
    fs::create_directory_symlink(outside.path(), storage() / "medias" / "elsewhere");
    struct Case
    {
        const char* name;
        std::string filename;
        fs::path file;
        bool deleted;
    };
    // The start of a name cannot decide: "medias/../up.mp3" begins with the media folder yet
    // resolves to up.mp3 beside it, and the link leads from inside the folder to another
    // directory.
    const Case cases[] = {
        { "absolute path", (outside / "absolute.mp3").string(), outside / "absolute.mp3", false },
        { "up and out", "medias/../up.mp3", storage() / "up.mp3", false },
        { "linked folder", "medias/elsewhere/linked.mp3", outside / "linked.mp3", false },
        { "media folder", "medias/inside.mp3", storage() / "medias" / "inside.mp3", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(c.file);
        const MediaPtr media = finished(c.filename, c.name, false);
        // The repository drops the reference of the unloaded all-tracks list itself, then purges the media.
        EXPECT_EQ(step(), 1000);
        // The row goes in all four cases; only the fate of the file depends on where it lies.
        EXPECT_EQ(mediaRows(media), "0");
        EXPECT_EQ(fs::exists(c.file), !c.deleted);
    }
    // A name that climbs out with ".." names no file at all; the other two are named and left alone.
    EXPECT_EQ(traceLines("WARNING", "is not in the media folder").size(), 2u);
}

} // namespace
} // namespace oc::test
