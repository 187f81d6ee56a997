/*
 * Puts one station into the database, loads a library on it, and lets tests register media there
 * and read the outcome by SQL from the database files instead of from the library's objects. A
 * test builds a media with newMedia and hands it to add, which returns after the library's work
 * and its listener events are through. listOf turns the asynchronous getTrackSource answer into a
 * return value and serves both the station's list and the all-tracks list. The fetched lists stay
 * in members until TearDown clears them.
 */
#pragma once

#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{

// A loaded library with one stored station "Feed" and the library's own track list of it, plus readers of
// the rows the library writes: tracks, artists, references and event-log entries.
class TrackMediaScenario : public LibraryFixture
{
protected:
    using LibraryFixture::LibraryFixture;

    void SetUp() override
    {
        {
            // The inner block destroys the helper before createLoadedLibrary runs, so the station
            // is in place and the helper gone when the library loads.
            StoredSources stored(databasePath());
            station = stored.station("Feed", 7);
        }
        createLoadedLibrary();
        list = listOf(station);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getTrackListID(), 0);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when list can be null; allTracks
        // stays null in tests that don't call loadAllTracks.
        if (list != nullptr)
            list->clear();
        if (allTracks != nullptr)
            allTracks->clear();
    }

    // The library's list of the source, through getTrackSource.
    ReferenceCountedObjectPtr<TrackList> listOf(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                                ReferenceCountedObjectPtr<IOVNode> node = nullptr)
    {
        // The count is taken before the request, so it doubles as the index of the answer: with 2
        // earlier events it waits for the third and reads entry 2. Another prepared event arriving
        // in between would be taken for the answer. A timeout and an object of another type both
        // give null.
        const size_t before = events.count("onLibraryTrackSourcePrepared");
        library->getTrackSource(nullptr, node, source);
        if (!events.waitForCount("onLibraryTrackSourcePrepared", before + 1))
            return nullptr;
        return dynamic_cast<TrackList*>(events.named("onLibraryTrackSourcePrepared")[before].objects[2].get());
    }

    // Loads the all-tracks list into the repository's cache.
    void loadAllTracks()
    {
        const auto node = library->getAllTracksNode();
        allTracks = listOf(dynamic_cast<OVTrackSource*>(node->getData().get()), ReferenceCountedObjectPtr<IOVNode>(node.get()));
        // A failed assertion leaves just this function; the calling test goes on, with allTracks
        // null.
        ASSERT_NE(allTracks, nullptr);
    }

    ReferenceCountedObjectPtr<TrackMedia> newMedia(const std::string& file = "medias/a.mp3")
    {
        // Each call makes a new object, but calls without an argument share one file path; pass
        // different names where the files must differ.
        return TrackMedia::New(0, station, "Feed", "http://127.0.0.1/7", file, "audio/mpeg");
    }

    // Registers the media and waits until the library has carried it out.
    void add(const ReferenceCountedObjectPtr<TrackMedia>& media, const std::string& artist, const std::string& title,
             bool allowDuplicate = true, bool lookUp = true)
    {
        library->addTrackMedia(media, list, artist, title, allowDuplicate, lookUp);
        settle();
    }

    void settle()
    {
        // The library's work comes first because it can still post listener events; flushing
        // before the fence would miss those.
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    // Reads the first column of each row in query order. SQL NULL becomes an empty string, so the
    // two can't be told apart here.
    std::vector<std::string> column(const std::string& sql) const
    {
        std::vector<std::string> values;
        query(databasePath(), sql, "",
              [&](sqlite3_stmt* statement)
              {
                  const unsigned char* text = sqlite3_column_text(statement, 0);
                  values.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
              });
        return values;
    }

    std::vector<std::string> artistNames() const { return column("SELECT Name FROM Artist ORDER BY ArtistID"); }

    std::string logPath() const { return Options::DatabaseFile().getSiblingFile("Log.db").getFullPathName(); }

    // The event-log messages so far, oldest first.
    std::vector<std::string> logMessages() const
    {
        std::vector<std::string> messages;
        query(logPath(), "SELECT Message FROM Log ORDER BY LogID", "",
              [&](sqlite3_stmt* statement)
              {
                  const unsigned char* text = sqlite3_column_text(statement, 0);
                  messages.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
              });
        return messages;
    }

    // Looks for an entry equal to the whole message, rereading the log on each try.
    bool logHolds(const std::string& message) const
    {
        return eventually(
            [&]
            {
                const auto all = logMessages();
                return std::find(all.begin(), all.end(), message) != all.end();
            });
    }

    // Counts the recorded calls since recording began, so a test about a single step needs the
    // difference of two readings.
    size_t lookups() const
    {
        const auto calls = workerCalls.snapshot();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), "metadata.appendWork"));
    }

    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> list;
    ReferenceCountedObjectPtr<TrackList> allTracks;
};

} // namespace oc::test
