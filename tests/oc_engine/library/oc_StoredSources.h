#pragma once

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPersonalRadioRepository.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_OVPlaylistRepository.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioRepository.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace oc::test
{

// Writes stations, personal radios and playlists into a main database before the library opens it, with
// the data model's own repositories. Each stored source is new to the library (it loads its own object).
class StoredSources
{
public:
    // A time well before any test run, to tell a fresh activity stamp from the stored one.
    static Time oldActivity() { return Time(1500000000000LL); }

    explicit StoredSources(const std::string& databasePath) : database(OrvaneDatabase::Create(databasePath))
    {
        radios.Init(database);
        personalRadios.Init(database);
        personalRadios.setRadioRepository(&radios);
        playlists.Init(database);
    }

    ~StoredSources()
    {
        personalRadios.Close();
        playlists.Close();
        radios.Close();
        database = nullptr;
    }

    ReferenceCountedObjectPtr<Radio> station(const std::string& name, int64_t serverID = 0,
                                             bool providesMetadata = false)
    {
        auto station = Radio::New();
        station->setName(name);
        station->setServerID(serverID);
        station->ProvidesMetadata(providesMetadata);
        station->Homepage("http://127.0.0.1/" + std::to_string(serverID));
        station->setLastFeedActivity(oldActivity());
        radios.Insert(station);
        return station;
    }

    // Stores a station made by the test as it is.
    void insertStation(const ReferenceCountedObjectPtr<Radio>& station) { radios.Insert(station); }

    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio(const std::string& name)
    {
        auto personalRadio = OVPersonalRadio::New();
        personalRadio->setName(name);
        personalRadio->setLastFeedActivity(oldActivity());
        personalRadios.insert(personalRadio);
        return personalRadio;
    }

    ReferenceCountedObjectPtr<OVPlaylist> playlist(const std::string& name)
    {
        auto playlist = OVPlaylist::New();
        playlist->setName(name);
        playlist->setLastFeedActivity(oldActivity());
        playlists.insert(playlist);
        return playlist;
    }

    // Stores a personal radio or playlist made by the test as it is, and a feed row.
    void insertPersonalRadio(const ReferenceCountedObjectPtr<OVPersonalRadio>& personalRadio)
    {
        personalRadios.insert(personalRadio);
    }
    void insertPlaylist(const ReferenceCountedObjectPtr<OVPlaylist>& playlist) { playlists.insert(playlist); }
    void addFeed(const ReferenceCountedObjectPtr<OVPersonalRadio>& personalRadio,
                 const ReferenceCountedObjectPtr<Radio>& station)
    {
        personalRadio->addFeed(station);
        personalRadios.addFeed(personalRadio, station);
    }

private:
    ReferenceCountedObjectPtr<OrvaneDatabase> database;
    RadioRepository radios;
    OVPersonalRadioRepository personalRadios;
    OVPlaylistRepository playlists;
};

// The local-state columns of one stored station, as the library wrote them.
struct StationRow
{
    int rows = 0;
    int userStarted = -1;
    int userRecorded = -1;
    int preferedPlayMode = -1;
    int64_t lastFeedActivity = 0;
};

inline StationRow readStationRow(const std::string& databasePath, int64_t id)
{
    StationRow row;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT UserStarted, UserRecorded, PreferedPlayMode, LastFeedActivity FROM Radio "
                               "WHERE RadioID = ?",
                               -1, &statement, nullptr) == SQLITE_OK)
        {
            sqlite3_bind_int64(statement, 1, id);
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                ++row.rows;
                row.userStarted = sqlite3_column_int(statement, 0);
                row.userRecorded = sqlite3_column_int(statement, 1);
                row.preferedPlayMode = sqlite3_column_int(statement, 2);
                row.lastFeedActivity = sqlite3_column_int64(statement, 3);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return row;
}

} // namespace oc::test
