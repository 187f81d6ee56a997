#include "oc_data/general/oc_RadioRepository.h"

#include "oc_basics/database/oc_ScopedSavepoint.h"

#include <sqlite3.h>

#include <mutex>

namespace oc
{

namespace
{
std::string withID(const char* sql, int64_t id)
{
    return std::string(sql) + std::to_string(id);
}
} // namespace

const char* const RadioRepository::_GetPrefix =
    "SELECT DISTINCT R.RadioID, R.ServerID, R.ServerLastChanged, R.Logo, R.LogoRendered, R.LogoInfo, R.Name, "
    "R.Genres, R.Description, R.Active, R.Disabled, R.ProvidesMetadata, R.ArtistTitleMetadataInverted, "
    "R.PreferedPlayMode, R.Homepage, R.City, R.CountryID, R.Format, R.Bitrate, R.UserStarted, R.UserRecorded, "
    "R.Favorite, R.FavoriteSortOrder, R.LastFeedActivity, R.TrackSourceScriptingPlugin, R.RecorderScriptingPlugin, "
    "R.RecorderScriptingPluginDefault FROM Radio R ";

RadioRepository::~RadioRepository()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // A destructor reports nothing; the statement is gone either way.
    }
}

void RadioRepository::Close()
{
    if (favoriteStatement != nullptr)
        DB()->Finalize(&favoriteStatement);
}

// Loading

RadioRepository::RadioPtr RadioRepository::getByID(int64_t id)
{
    const auto cached = stations.find(id);
    if (cached != stations.end())
        return cached->second;

    RadioPtr station;
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(std::string(_GetPrefix) + "WHERE R.RadioID = ?", &statement);
    DB()->BindInt64(&statement, 1, id);
    try
    {
        if (DB()->Step(&statement) == SQLITE_ROW)
            station = Fill(statement);
    }
    catch (...)
    {
        // A failing child select leaves the station's own statement to finalize here.
        DB()->Finalize(&statement);
        throw;
    }
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    if (station != nullptr)
        stations[id] = station;
    return station;
}

RadioRepository::RadioPtr RadioRepository::Fill(sqlite3_stmt* statement)
{
    RadioPtr station = Radio::New(DB(), statement);
    FillGenres(*station);
    FillPlaylists(*station);
    FillStreams(*station);
    return station;
}

RadioRepository::RadioPtr RadioRepository::getByServerID(int64_t serverID)
{
    const int64_t id = firstID(withID("SELECT RadioID FROM Radio WHERE ServerID = ", serverID));
    return id == 0 ? nullptr : getByID(id);
}

RadioRepository::RadioPtr RadioRepository::getByPlaylist(const std::string& url)
{
    const int64_t id = firstID("SELECT RadioID FROM RadioPlaylist WHERE Url = ?", &url);
    return id == 0 ? nullptr : getByID(id);
}

void RadioRepository::getByIDs(const std::vector<int64_t>& ids, std::vector<RadioPtr>& out)
{
    for (const int64_t id : ids)
    {
        if (id <= 0)
            continue;
        if (RadioPtr station = getByID(id))
            out.push_back(station);
    }
}

void RadioRepository::getFavorites(std::vector<RadioPtr>& out)
{
    getEntities("SELECT RadioID FROM Radio WHERE UserStarted = 1 AND Favorite=1 ORDER BY Name", out);
}

void RadioRepository::getAll(std::vector<RadioPtr>& out)
{
    getEntities("SELECT R.RadioID FROM Radio R WHERE R.ServerID = 0 ORDER BY NAME", out);
}

void RadioRepository::getRecents(std::vector<RadioPtr>& out)
{
    getEntities("SELECT RadioID FROM Radio WHERE UserStarted = 1", out);
}

void RadioRepository::getRecordingTrackSources(std::vector<RadioPtr>& out)
{
    getEntities("SELECT RadioID FROM Radio WHERE UserRecorded = 1", out);
}

void RadioRepository::getEntities(const std::string& sql, std::vector<RadioPtr>& out)
{
    // The ids first: loading a station runs statements of its own.
    std::vector<int64_t> ids;
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(sql, &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(statement, 0));
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    for (const int64_t id : ids)
        if (RadioPtr station = getByID(id))
            out.push_back(station);
}

int64_t RadioRepository::firstID(const std::string& sql, const std::string* text)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(sql, &statement);
    if (text != nullptr)
        DB()->BindText(&statement, 1, *text);
    const int64_t id = DB()->Step(&statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    return id;
}

void RadioRepository::FillGenres(Radio& station)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(withID("SELECT RadioID, GenreID FROM RadioGenre WHERE RadioID = ", station.getID()), &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
    {
        RadioGenre link;
        link.FromDB(statement);
        station.GenreList().push_back(link);
    }
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
}

void RadioRepository::FillPlaylists(Radio& station)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(withID("SELECT RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled FROM RadioPlaylist "
                         "WHERE RadioID = ",
                         station.getID()),
                  &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
    {
        RadioPlaylist playlist;
        playlist.FromDB(*DB(), statement);
        playlist.setRadioServerID(station.getServerID());
        station.Playlists().push_back(playlist);
    }
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
}

void RadioRepository::FillStreams(Radio& station)
{
    std::vector<RadioStream> streams;
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(withID("SELECT RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, "
                         "SplitpointCorrectionMethod, SearchWindowLength, SearchWindowOffset, PrePadding, "
                         "PostPadding, LoudnessAnalyzeWindowSize, LoudnessFrameWindowSize FROM RadioStream "
                         "WHERE RadioID = ",
                         station.getID()),
                  &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
    {
        RadioStream stream;
        stream.FromDB(*DB(), statement);
        stream.setRadioServerID(station.getServerID());
        streams.push_back(stream);
    }
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    station.updateStreams([&streams](std::vector<RadioStream>& list)
                          { list.insert(list.end(), streams.begin(), streams.end()); });
}

void RadioRepository::FillLanguages(Radio& station)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare(withID("SELECT RadioID, LanguageID FROM RadioLanguage WHERE RadioID = ", station.getID()),
                  &statement);
    while (DB()->Step(&statement) == SQLITE_ROW)
    {
        RadioLanguage language;
        language.FromDB(statement);
        station.getLanguages().push_back(language);
    }
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
}

bool RadioRepository::isInCache(const RadioPtr& station) const
{
    if (station == nullptr)
        return false;
    const auto cached = stations.find(station->getID());
    return cached != stations.end() && cached->second == station;
}

// Queries

bool RadioRepository::IsFavorite(int64_t id)
{
    if (favoriteStatement == nullptr)
        DB()->Prepare("SELECT COUNT(*) FROM Radio WHERE RadioID=? AND Favorite=1", &favoriteStatement);
    DB()->BindInt64(&favoriteStatement, 1, id);
    const int64_t count = DB()->Step(&favoriteStatement) == SQLITE_ROW ? sqlite3_column_int64(favoriteStatement, 0) : 0;
    DB()->Reset(&favoriteStatement);
    return count > 0;
}

bool RadioRepository::Exists(const RadioPtr& station)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("SELECT COUNT(*) FROM Radio WHERE RadioID=?", &statement);
    DB()->BindInt64(&statement, 1, station->getID());
    const int64_t count = DB()->Step(&statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    return count > 0;
}

// Writing

void RadioRepository::bindStation(sqlite3_stmt** statement, const Radio& station)
{
    Database& db = *DB();
    db.BindInt64(statement, 1, station.getServerID());
    db.BindInt64(statement, 2, Database::ToEpoch(station.getServerLastChanged()));
    db.BindText(statement, 3, station.getLogo());
    db.BindText(statement, 4, station.getLogoRendered());
    db.BindText(statement, 5, station.getLogoInfo());
    db.BindText(statement, 6, station.getName());
    db.BindText(statement, 7, station.getGenres());
    db.BindText(statement, 8, station.Description());
    db.BindBool(statement, 9, station.Active());
    db.BindBool(statement, 10, station.Disabled());
    db.BindBool(statement, 11, station.ProvidesMetadata());
    db.BindBool(statement, 12, station.ArtistTitleMetadataInverted());
    db.BindInt(statement, 13, station.getPreferedRecordingMode());
    db.BindText(statement, 14, station.Homepage());
    db.BindText(statement, 15, station.getCity());
    db.BindInt64(statement, 16, station.getCountryID());
    db.BindInt(statement, 17, static_cast<int>(station.Format()));
    db.BindInt(statement, 18, station.Bitrate());
    db.BindBool(statement, 19, station.getUserStarted());
    db.BindBool(statement, 20, station.getUserRecorded());
    db.BindBool(statement, 21, station.getFavorite());
    db.BindInt(statement, 22, station.getFavoriteSortOrder());
    // A station never played stays out of the recently played.
    db.BindDateTimeOrNull(statement, 23, station.getLastFeedActivity());
    db.BindText(statement, 24, station.getTrackSourceScriptingPlugin());
    db.BindText(statement, 25, station.getRecorderScriptingPlugin());
    db.BindText(statement, 26, station.getRecorderScriptingPluginDefault());
}

void RadioRepository::Insert(const RadioPtr& station)
{
    // The lock keeps the feed thread from replacing the streams between their rows and their ids.
    std::lock_guard<RecursiveMutex> guard(station->getLock());
    ScopedSavepoint savepoint(*DB());
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("INSERT INTO Radio (ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, "
                  "Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, "
                  "Homepage, City, CountryID, Format, Bitrate, UserStarted, UserRecorded, Favorite, "
                  "FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, "
                  "RecorderScriptingPluginDefault) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?)",
                  &statement);
    bindStation(&statement, *station);
    const int64_t id = DB()->ExecInsert(&statement);
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    const std::vector<int64_t> streamIDs = RefreshChildEntities(*station, id);
    savepoint.release();

    station->setID(id);
    takeChildIDs(*station, id, streamIDs);
    stations[id] = station;
}

void RadioRepository::Update(const RadioPtr& station)
{
    std::lock_guard<RecursiveMutex> guard(station->getLock());
    ScopedSavepoint savepoint(*DB());
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("UPDATE Radio SET ServerID=?, ServerLastChanged=?, Logo=?, LogoRendered=?, LogoInfo=?, Name=?, "
                  "Genres=?, Description=?, Active=?, Disabled=?, ProvidesMetadata=?, ArtistTitleMetadataInverted=?, "
                  "PreferedPlayMode=?, Homepage=?, City=?, CountryID=?, Format=?, Bitrate=?, UserStarted=?, "
                  "UserRecorded=?, Favorite=?, FavoriteSortOrder=?, LastFeedActivity=?, TrackSourceScriptingPlugin=?, "
                  "RecorderScriptingPlugin=?, RecorderScriptingPluginDefault=? WHERE RadioID = ?",
                  &statement);
    bindStation(&statement, *station);
    DB()->BindInt64(&statement, 27, station->getID());
    DB()->StepNonQuery(&statement);
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
    const std::vector<int64_t> streamIDs = RefreshChildEntities(*station, station->getID());
    savepoint.release();

    takeChildIDs(*station, station->getID(), streamIDs);
}

void RadioRepository::InsertOrUpdate(const RadioPtr& station)
{
    if (Exists(station))
        Update(station);
    else
        Insert(station);
}

void RadioRepository::updateLocalState(const RadioPtr& station)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("UPDATE Radio SET UserStarted=?, UserRecorded=?, Favorite=?, FavoriteSortOrder=?, "
                  "PreferedPlayMode=?, LastFeedActivity=? WHERE RadioID = ?",
                  &statement);
    DB()->BindBool(&statement, 1, station->getUserStarted());
    DB()->BindBool(&statement, 2, station->getUserRecorded());
    DB()->BindBool(&statement, 3, station->getFavorite());
    DB()->BindInt(&statement, 4, station->getFavoriteSortOrder());
    DB()->BindInt(&statement, 5, station->getPreferedRecordingMode());
    DB()->BindDateTimeOrNull(&statement, 6, station->getLastFeedActivity());
    DB()->BindInt64(&statement, 7, station->getID());
    DB()->StepNonQuery(&statement);
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
}

void RadioRepository::refreshStreamEntities(const RadioPtr& station)
{
    std::lock_guard<RecursiveMutex> guard(station->getLock());
    ScopedSavepoint savepoint(*DB());
    const std::vector<int64_t> streamIDs = writeStreams(*station, station->getID());
    savepoint.release();
    takeStreamIDs(*station, station->getID(), streamIDs);
}

std::vector<int64_t> RadioRepository::RefreshChildEntities(const Radio& station, int64_t radioID)
{
    DB()->ExecNonQuery(withID("DELETE FROM RadioGenre WHERE RadioID=", radioID));
    for (RadioGenre link : station.GenreList())
    {
        link.RadioID(radioID);
        InsertGenre(link);
    }
    DB()->ExecNonQuery(withID("DELETE FROM RadioPlaylist WHERE RadioID=", radioID));
    for (RadioPlaylist playlist : station.Playlists())
    {
        playlist.setRadioID(radioID);
        InsertPlaylist(playlist);
    }
    return writeStreams(station, radioID);
}

std::vector<int64_t> RadioRepository::writeStreams(const Radio& station, int64_t radioID)
{
    DB()->ExecNonQuery(withID("DELETE FROM RadioStream WHERE RadioID=", radioID));
    std::vector<int64_t> rowIDs;
    for (RadioStream stream : station.Streams())
    {
        stream.setRadioID(radioID);
        rowIDs.push_back(InsertStream(stream));
    }
    return rowIDs;
}

int64_t RadioRepository::InsertStream(const RadioStream& stream)
{
    Database& db = *DB();
    sqlite3_stmt* statement = nullptr;
    db.Prepare("INSERT INTO RadioStream (RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, "
               "SplitpointCorrectionMethod, SearchWindowLength, SearchWindowOffset, PrePadding, PostPadding, "
               "LoudnessAnalyzeWindowSize, LoudnessFrameWindowSize) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               &statement);
    db.BindInt64(&statement, 1, stream.RadioStreamID());
    db.BindInt64(&statement, 2, stream.getRadioID());
    db.BindText(&statement, 3, stream.Url());
    db.BindBool(&statement, 4, stream.Active());
    db.BindBool(&statement, 5, stream.Disabled());
    db.BindInt(&statement, 6, static_cast<int>(stream.Format()));
    db.BindInt(&statement, 7, stream.Bitrate());
    db.BindInt(&statement, 8, static_cast<int>(stream.SplitpointCorrectionMethod()));
    db.BindInt(&statement, 9, stream.SearchWindowLength());
    db.BindInt(&statement, 10, stream.SearchWindowOffset());
    db.BindInt(&statement, 11, stream.PrePadding());
    db.BindInt(&statement, 12, stream.PostPadding());
    db.BindInt(&statement, 13, stream.LoudnessAnalyzeWindowSize());
    db.BindInt(&statement, 14, stream.LoudnessFrameWindowSize());
    const int64_t rowID = db.ExecInsert(&statement);
    db.Reset(&statement);
    db.Finalize(&statement);
    return rowID;
}

void RadioRepository::InsertPlaylist(const RadioPlaylist& playlist)
{
    Database& db = *DB();
    sqlite3_stmt* statement = nullptr;
    db.Prepare("INSERT INTO RadioPlaylist (RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               &statement);
    db.BindInt64(&statement, 1, playlist.RadioPlaylistID());
    db.BindInt64(&statement, 2, playlist.getRadioID());
    db.BindText(&statement, 3, playlist.Url());
    db.BindInt(&statement, 4, playlist.Bitrate());
    db.BindBool(&statement, 5, playlist.Active());
    db.BindBool(&statement, 6, playlist.Disabled());
    db.ExecInsert(&statement);
    db.Reset(&statement);
    db.Finalize(&statement);
}

void RadioRepository::InsertGenre(const RadioGenre& link)
{
    sqlite3_stmt* statement = nullptr;
    DB()->Prepare("INSERT INTO RadioGenre (RadioID, GenreID) VALUES (?, ?)", &statement);
    DB()->BindInt64(&statement, 1, link.RadioID());
    DB()->BindInt64(&statement, 2, link.GenreID());
    DB()->ExecInsert(&statement);
    DB()->Reset(&statement);
    DB()->Finalize(&statement);
}

void RadioRepository::takeChildIDs(Radio& station, int64_t radioID, const std::vector<int64_t>& streamIDs)
{
    for (RadioGenre& link : station.GenreList())
        link.RadioID(radioID);
    for (RadioPlaylist& playlist : station.Playlists())
        playlist.setRadioID(radioID);
    takeStreamIDs(station, radioID, streamIDs);
}

void RadioRepository::takeStreamIDs(Radio& station, int64_t radioID, const std::vector<int64_t>& streamIDs)
{
    // The caller holds the station's lock since the rows were written, so the list is the one written.
    station.updateStreams(
        [&](std::vector<RadioStream>& streams)
        {
            for (size_t i = 0; i < streams.size() && i < streamIDs.size(); ++i)
            {
                streams[i].setRadioID(radioID);
                streams[i].RadioStreamID(streamIDs[i]);
            }
        });
}

void RadioRepository::Delete(const RadioPtr& station)
{
    Delete(station->getID());
}

void RadioRepository::Delete(int64_t id)
{
    ScopedSavepoint savepoint(*DB());
    for (const char* sql : { "DELETE FROM RadioGenre WHERE RadioID = ", "DELETE FROM RadioPlaylist WHERE RadioID = ",
                             "DELETE FROM RadioStream WHERE RadioID = ", "DELETE FROM RadioLanguage WHERE RadioID = ",
                             "DELETE FROM Radio WHERE RadioID = " })
        DB()->ExecNonQuery(withID(sql, id));
    savepoint.release();
    stations.erase(id);
}

void RadioRepository::Clear()
{
    ScopedSavepoint savepoint(*DB());
    for (const char* sql : { "DELETE FROM Radio", "DELETE FROM RadioGenre", "DELETE FROM RadioPlaylist",
                             "DELETE FROM RadioStream", "DELETE FROM RadioLanguage" })
        DB()->ExecNonQuery(sql);
    savepoint.release();
    stations.clear();
}

} // namespace oc
