/*
 * Drives a Library through loading, queued calls, worker callbacks, closing and a failed start,
 * and checks what can be seen from outside. Calls and worker callbacks are carried out on the
 * library's own thread, so a test first waits for the load, then uses fence() for queued calls and
 * flushListener() for posted events before it looks at results. Those results come from event
 * recorders, the database files, the trace and the log of worker calls. Start-up can be held back
 * until releaseStart(), which lets a test act before the load.
 */
#include "oc_LibraryFixture.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace oc
{
namespace
{

using test::LibraryEventRecorder;

class LibraryTest : public test::LibraryFixture
{
};

TEST_F(LibraryTest, ListenerAddedBeforeTheStartEndsReceivesLoadedOnce)
{
    createLibrary(std::string(), true);
    releaseStart();
    ASSERT_TRUE(waitForLoaded());
    // fence() comes before flushListener(): a queued call may still post an event, and flushing
    // first could miss a second onLibraryLoaded.
    ASSERT_TRUE(fence());
    ASSERT_TRUE(flushListener());
    EXPECT_EQ(events.names(), std::vector<std::string> { "onLibraryLoaded" });
}

TEST_F(LibraryTest, ListenerAddedLaterReceivesOnlyTheReplayOfLoaded)
{
    createLoadedLibrary();
    LibraryEventRecorder late;
    library->addListener(&late, listenerThread);
    ASSERT_TRUE(late.waitForCount("onLibraryLoaded", 1));
    ASSERT_TRUE(fence());
    ASSERT_TRUE(flushListener());
    // The recorder is a local and is destroyed before the fixture's library, so it must be
    // unregistered here.
    library->removeListener(&late);
    EXPECT_EQ(late.names(), std::vector<std::string> { "onLibraryLoaded" });
    EXPECT_EQ(events.count("onLibraryLoaded"), 1u);
}

TEST_F(LibraryTest, ReplaysTheActivationOrTheResumeToALateListener)
{
    createLoadedLibrary();
    auto node = library->getAllTracksNode();
    auto source = ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(node->getData().get()));
    auto list = TrackList::New(source);
    {
        // The replay is built from this state, so it is set by hand instead of through a real
        // activation. The block ends the write access before the listener is added.
        SharedData<Library::State>::WriteAccess state(library->getSharedState());
        state->trackSourceResumed = true;
        state->resumedTrackSource = source;
        state->activeTrackList = list;
        state->tracksOnly = true;
        state->splitStream = true;
    }
    LibraryEventRecorder resumed;
    library->addListener(&resumed, listenerThread);
    ASSERT_TRUE(resumed.waitForCount("onLibraryTrackSourceResumed", 1));
    {
        // The resumed flag stays set from the block above, so the second listener shows that an
        // activation takes precedence over a resume: it gets loaded and activated, and no resume.
        SharedData<Library::State>::WriteAccess state(library->getSharedState());
        state->trackSourceActivated = true;
        state->activeNode = node;
        state->activeTrackSource = source;
    }
    LibraryEventRecorder activated;
    library->addListener(&activated, listenerThread);
    ASSERT_TRUE(activated.waitForCount("onLibraryTrackSourceActivated", 1));
    library->removeListener(&resumed);
    library->removeListener(&activated);

    const auto resumedEvents = resumed.events();
    ASSERT_EQ(resumedEvents.size(), 2u);
    EXPECT_EQ(resumedEvents[0].name, "onLibraryLoaded");
    // The numbers at the end are tracks only 1, live 0 and split stream 1; live was not set above.
    EXPECT_EQ(resumedEvents[1].text, "onLibraryTrackSourceResumed(source 62/9223372036854775806 \"Tracks\", list, 1, 0, 1)");
    EXPECT_EQ(resumedEvents[1].objects[0].get(), source.get());
    EXPECT_EQ(resumedEvents[1].objects[1].get(), list.get());

    const auto activatedEvents = activated.events();
    ASSERT_EQ(activatedEvents.size(), 2u);
    EXPECT_EQ(activatedEvents[0].name, "onLibraryLoaded");
    // After the list come no live reference, -1, play 0, then tracks only 1, live 0 and split
    // stream 1. A replay reports the source without asking for playback.
    EXPECT_EQ(activatedEvents[1].text, "onLibraryTrackSourceActivated(node(source 62/9223372036854775806 \"Tracks\"), "
                                       "source 62/9223372036854775806 \"Tracks\", list, null, -1, 0, 1, 0, 1)");
    EXPECT_EQ(activatedEvents[1].objects[0].get(), node.get());
}

TEST_F(LibraryTest, CallsMadeBeforeTheLoadRunAfterItInCallOrder)
{
    createLibrary(std::string(), true);
    library->storeProperty("K", "text");
    library->storeProperty("K", true);
    library->storeProperty("K", int64_t(1234567890123));
    library->storeProperty("K", 1.5);
    EXPECT_EQ(property("K").rows, 0);
    releaseStart();
    ASSERT_TRUE(waitForLoaded());
    ASSERT_TRUE(fence());

    const auto row = property("K");
    // Each store replaces the whole row: after text, true and 1234567890123, the last call leaves
    // 1.5 with the integer back at 0 and the text empty.
    EXPECT_EQ(row.rows, 1);
    EXPECT_EQ(row.intValue, 0);
    EXPECT_EQ(row.stringValue, "");
    EXPECT_EQ(row.doubleValue, 1.5);
}

TEST_F(LibraryTest, AFailingCallIsTracedAndTheThreadGoesOn)
{
    createLoadedLibrary();
    execute(databasePath(), "DROP TABLE Property");
    library->storeProperty("K", "value");
    auto station = Radio::New();
    // An activity for a station with server ID 0 is expected to leave no row; the one with ID 7
    // below must be stored.
    station->setServerID(0);
    library->trackActivity(UserActivityType::StationUnavailable, station);
    auto known = Radio::New();
    known->setServerID(7);
    library->trackActivity(UserActivityType::StationUnavailable, known);

    int64_t stored = 0;
    ASSERT_TRUE(eventually(
        [&]
        {
            stored = 0;
            query(syncDatabasePath(), "SELECT COUNT(*) FROM UserActivity WHERE ActivityTypeID = 500 AND FeedID = 7", "",
                  [&](sqlite3_stmt* statement) { stored = sqlite3_column_int64(statement, 0); });
            return stored == 1;
        }));
    // Calls run in order, so once the row for ID 7 exists the call for ID 0 is done, and a total
    // of 1 proves that it wrote nothing.
    int64_t all = -1;
    query(syncDatabasePath(), "SELECT COUNT(*) FROM UserActivity", "",
          [&](sqlite3_stmt* statement) { all = sqlite3_column_int64(statement, 0); });
    EXPECT_EQ(all, 1);

    const auto errors = traceLines("ERROR", "no such table: Property");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("doStorePropertyString failed: "), std::string::npos);
}

TEST_F(LibraryTest, GuardTracesTheFailureOnOneLine)
{
    // Line ends become spaces one character at a time: \r\n gives two and \n gives one.
    LibraryImp::runGuarded("doSomething", [] { throw std::runtime_error("first\r\nsecond\nthird"); });
    const auto errors = traceLines("ERROR", "doSomething failed: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("doSomething failed: first  second third"), std::string::npos);
}

TEST_F(LibraryTest, DatabaseUnderAMissingFolderEndsTheThreadWithOneErrorAndNoEvent)
{
    const std::string path = (home.home() / "missing" / "Orvane.db").string();
    createLibrary(path);
    library->storeProperty("K", "never");
    // 14 is SQLite's SQLITE_CANTOPEN: SQLite creates a missing file but not a missing folder.
    const std::string expected = "Thread Library aborted with exception sqlite3_open for " + path +
                                 " failed with error code 14: ";
    ASSERT_TRUE(eventually([&] { return !traceLines("ERROR", "Thread Library aborted").empty(); }));
    const auto errors = traceLines("ERROR", "Thread Library aborted");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
    EXPECT_TRUE(events.events().empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    // The fixed trees are still there.
    ASSERT_NE(library->getFavoritesNode(), nullptr);
    EXPECT_EQ(library->getFavoritesNode()->getData()->getKind(), NodeKind::allFavorites);
    releaseLibrary();
    EXPECT_EQ(workerCalls.snapshot().back(), "albumArt.stop");
}

TEST_F(LibraryTest, WorkersAreStartedWithTheThreadAndStoppedAtTheEnd)
{
    createLoadedLibrary();
    releaseLibrary();
    // Both listeners are removed before either worker is stopped, and the order of the entries is
    // part of the check.
    const std::vector<std::string> expected { "metadata.addListener", "metadata.start",  "albumArt.addListener",
                                              "albumArt.start",       "metadata.removeListener", "albumArt.removeListener",
                                              "metadata.stop",        "albumArt.stop" };
    EXPECT_EQ(workerCalls.snapshot(), expected);
}

// The owner closes the library before the services it was given go; whoever still holds the object then
// finds nothing left to run on them.
TEST_F(LibraryTest, CloseRunsTheCallsQueuedBeforeAndEndsTheThreadBeforeItReturns)
{
    createLoadedLibrary();
    library->storeProperty("K", "before the close");
    library->close();
    // No fence() is needed: close() returns after the queued store has run and the thread has
    // ended.
    EXPECT_EQ(property("K").stringValue, "before the close");
    EXPECT_EQ(workerCalls.snapshot().back(), "albumArt.stop");
    library->storeProperty("K", "after the close");
    releaseLibrary();
    EXPECT_EQ(property("K").stringValue, "before the close");
}

TEST_F(LibraryTest, LoadsAndStopsWithTheRealWorkers)
{
    library = Library::New(databasePath(), *logProvider, *voteProvider, streamManager);
    library->addListener(&events, listenerThread);
    ASSERT_TRUE(waitForLoaded());
    ASSERT_TRUE(fence());
    releaseLibrary();
    EXPECT_TRUE(traceLines("ERROR", "").empty());
}

TEST_F(LibraryTest, WorkerCallbacksRunOnTheLibraryThreadAndKeepItAlive)
{
    createLoadedLibrary();
    // Null arguments and an empty work item must be tolerated. The filter below looks for the word
    // that runGuarded() puts into its trace line, and a successful fence() shows that the thread
    // still runs.
    metadataWorker->finish(nullptr, nullptr, MusicBrainzMetadata());
    albumArtWorker->finish(new AlbumArtProvider::Work());
    ASSERT_TRUE(fence());
    EXPECT_TRUE(traceLines("ERROR", "failed").empty());
}

TEST_F(LibraryTest, ReleasingRightAfterStartingThePurgeTimerIsClean)
{
    // There is no wait for the load, so the release can meet a start still under way as well as a
    // pending timer.
    createLibrary();
    library->startPurgingTimer();
    releaseLibrary();
}

TEST_F(LibraryTest, PurgeStepRunsOnTheLibraryThreadAndRestartsTheTimer)
{
    createLoadedLibrary();
    auto& imp = dynamic_cast<LibraryImp&>(*library);
    library->startPurgingTimer();
    EXPECT_TRUE(imp.isTimerRunning());
    imp.timerCallback();
    // The library thread may already have restarted the timer, so both stopped and running at the
    // new interval are accepted; still running at 1000 ms is not.
    EXPECT_FALSE(imp.isTimerRunning() && imp.getTimerInterval() == 1000);
    ASSERT_TRUE(fence());
    EXPECT_TRUE(imp.isTimerRunning());
    EXPECT_EQ(imp.getTimerInterval(), 15000);
    releaseLibrary();
}

TEST_F(LibraryTest, ListViewTreesByNumber)
{
    createLibrary();
    ReferenceCountedObjectPtr<OVNode> radios, personalRadios, radioSelection, personalRadioSelection;
    {
        SharedData<Library::State>::ReadAccess access(library->getSharedState());
        radios = access->data.m_radios;
        personalRadios = access->data.m_personalRadios;
        radioSelection = access->data.m_radioSelection;
        personalRadioSelection = access->data.m_personalRadioSelection;
    }
    EXPECT_EQ(library->getListViewTree(0), radios);
    EXPECT_EQ(library->getListViewTree(1), personalRadios);
    EXPECT_EQ(library->getListViewTree(3), radioSelection);
    EXPECT_EQ(library->getListViewTree(4), personalRadioSelection);
    // 2 is a gap in the numbering; it, a number past the last tree and a negative one give null.
    EXPECT_EQ(library->getListViewTree(2), nullptr);
    EXPECT_EQ(library->getListViewTree(9), nullptr);
    EXPECT_EQ(library->getListViewTree(-1), nullptr);
}

TEST_F(LibraryTest, NodeGettersHandOutTheSharedTemplates)
{
    createLibrary();
    // The access stays open during the calls, so the getters must work while this thread holds it
    // for reading. The comparison is by pointer: callers get the shared node, not a copy.
    SharedData<Library::State>::ReadAccess state(library->getSharedState());
    EXPECT_EQ(library->getFavoritesNode(), state->data.m_allFavorites);
    EXPECT_EQ(library->getYourRadioStationsNode(), state->data.m_yourRadioStations);
    EXPECT_EQ(library->getYourPersonalRadiosNode(), state->data.m_yourPersonalRadios);
    EXPECT_EQ(library->getPersonalRadioSelectionNode(), state->data.m_personalRadioSelection);
    EXPECT_EQ(library->getYourPlaylistsNode(), state->data.m_yourPlaylists);
    EXPECT_EQ(library->getPlaylistSelectionNode(), state->data.m_playlistSelection);
    EXPECT_EQ(library->getAllTracksNode(), state->data.m_allTracks);
}

} // namespace
} // namespace oc
