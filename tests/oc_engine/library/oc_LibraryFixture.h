#pragma once

#include "oc_FakeLibraryWorkers.h"
#include "oc_LibraryEventRecorder.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_data/general/oc_TrackScriptingBridge.h"
#include "oc_engine/library/oc_Library.h"
#include "oc_engine/library/oc_LibraryScriptingBridge.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{

// Everything a library service needs, in a fresh home: the settings store (with its main database), the
// real event log and activity tracker, a recording stream manager, recording metadata and album-art
// workers, and a listener on a thread of its own that logs every event. createLibrary() makes the service;
// the fixture releases it first when the test ends.
class LibraryFixture : public ::testing::Test
{
protected:
    explicit LibraryFixture(const std::string& language = "en")
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, language, (home.home() / "Music").string());
        TracerScriptingBridge::Register();
        TrackScriptingBridge::Register();
        LibraryScriptingBridge::Register();
        logProvider = new LogProvider();
        logProvider->start();
        voteProvider = new VoteProvider("org.orvane.Orvane", "3.2", "direct", "0123456789abcdef",
                                        Time(1600000000000LL), Time(1650000000000LL), 3);
        voteProvider->Start();
        listenerThread.start(nullptr);
    }

    ~LibraryFixture() override
    {
        releaseLibrary();
        listenerThread.stop(true);
        voteProvider->Stop();
        voteProvider = nullptr;
        logProvider->stop();
        logProvider = nullptr;
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // The main database of the settings store, which the library opens as well.
    std::string databasePath() const { return Options::DatabaseFile().getFullPathName(); }

    // Makes the library with the fake workers and registers the event listener at once. With holdStart the
    // thread start waits (in the metadata worker's start) until releaseStart().
    void createLibrary(const std::string& path = std::string(), bool holdStart = false)
    {
        auto metadata = std::make_unique<FakeMetadataWorker>(workerCalls);
        auto albumArt = std::make_unique<FakeAlbumArtWorker>(workerCalls);
        metadataWorker = metadata.get();
        albumArtWorker = albumArt.get();
        if (holdStart)
            metadataWorker->holdStart();
        library = Library::New(path.empty() ? databasePath() : path, *logProvider, *voteProvider, streamManager,
                               std::move(metadata), std::move(albumArt));
        library->addListener(&events, listenerThread);
    }

    // Makes the library and waits for its onLibraryLoaded.
    void createLoadedLibrary()
    {
        createLibrary();
        ASSERT_TRUE(waitForLoaded());
    }

    bool waitForLoaded() { return events.waitForCount("onLibraryLoaded", 1); }

    void releaseStart() { metadataWorker->releaseStart(); }

    void releaseLibrary()
    {
        if (library == nullptr)
            return;
        if (metadataWorker != nullptr)
            metadataWorker->releaseStart();
        library->removeListener(&events);
        library = nullptr;
        metadataWorker = nullptr;
        albumArtWorker = nullptr;
    }

    // Returns once every call queued on the library before has run: a property write that is waited for.
    bool fence()
    {
        const int64_t mark = ++fenceCount;
        library->storeProperty(fenceKey, mark);
        return eventually([&] { return property(fenceKey).intValue == mark; });
    }

    // Returns once everything posted to the listeners' queue before has been delivered.
    bool flushListener()
    {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        listenerThread.queuef([reached] { reached->store(true); });
        return eventually([&] { return reached->load(); });
    }

    struct PropertyRow
    {
        int rows = 0;
        int64_t intValue = 0;
        std::string stringValue;
        double doubleValue = 0.0;
    };

    // The Property rows of the key in the main database (the last one's values when there are several).
    PropertyRow property(const std::string& key) const
    {
        PropertyRow row;
        query(databasePath(), "SELECT IntValue, StringValue, DoubleValue FROM Property WHERE KeyName = ?", key,
              [&](sqlite3_stmt* statement)
              {
                  ++row.rows;
                  row.intValue = sqlite3_column_int64(statement, 0);
                  const unsigned char* text = sqlite3_column_text(statement, 1);
                  row.stringValue = text != nullptr ? reinterpret_cast<const char*>(text) : "";
                  row.doubleValue = sqlite3_column_double(statement, 2);
              });
        return row;
    }

    // Runs SQL on a database file behind the library's back.
    static void execute(const std::string& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(error, nullptr) << error;
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Calls row for every result row of the SQL with its one text parameter; a missing table gives no rows.
    static void query(const std::string& path, const std::string& sql, const std::string& parameter,
                      const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            {
                if (sqlite3_bind_parameter_count(statement) > 0)
                    sqlite3_bind_text(statement, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(statement) == SQLITE_ROW)
                    row(statement);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    // "Sync.db" beside the main database, where the activity tracker keeps activities and page views.
    std::string syncDatabasePath() const { return Options::DatabaseFile().getSiblingFile("Sync.db").getFullPathName(); }

    // The activity types stored for the station's server id, in order; waits until there are that many.
    std::vector<int> activities(int64_t serverID, size_t expected) const
    {
        std::vector<int> types;
        eventually(
            [&]
            {
                types.clear();
                query(syncDatabasePath(),
                      "SELECT ActivityTypeID FROM UserActivity WHERE FeedID = " + std::to_string(serverID)
                          + " ORDER BY rowid",
                      "", [&](sqlite3_stmt* statement) { types.push_back(sqlite3_column_int(statement, 0)); });
                return types.size() >= expected;
            });
        return types;
    }

    // Polls the condition until it holds, generously.
    static bool eventually(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!holds())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The trace lines of that level ("ERROR", "WARNING", …) that contain the text.
    std::vector<std::string> traceLines(const std::string& level, const std::string& text) const
    {
        std::vector<std::string> lines;
        std::istringstream all(trace.text());
        std::string line;
        while (std::getline(all, line))
            if (line.find("] " + level + " ") != std::string::npos && line.find(text) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    static constexpr const char* fenceKey = "LibraryTestFence";

    TempHome home;
    TraceCapture trace { CTracer::INFO };
    EventLog workerCalls;
    FakeStreamManager streamManager;
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<VoteProvider> voteProvider;
    ThreadWithCallQueue listenerThread { "LibraryListener" };
    LibraryEventRecorder events;
    FakeMetadataWorker* metadataWorker = nullptr;
    FakeAlbumArtWorker* albumArtWorker = nullptr;
    ReferenceCountedObjectPtr<Library> library;

private:
    int64_t fenceCount = 0;
};

} // namespace oc::test
