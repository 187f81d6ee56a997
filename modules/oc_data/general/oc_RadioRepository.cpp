/*
 * Loads and stores stations with their child rows in SQLite and hands out one shared object per
 * station id. Lookups and lists first select ids and then go through getByID, which answers from
 * the map or builds the object with Fill. Writers that touch several tables work in two stages:
 * the rows are written under a savepoint, and only after its release are the ids in the objects or
 * the map changed, so a failure leaves memory as it was. SQL texts and code are tied together by
 * column and parameter position, so a new column must go in at the matching place everywhere.
 */
#include "oc_data/general/oc_RadioRepository.h"

#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

#include <mutex>

namespace oc
{

namespace
{
// Appends the id as decimal text, so the SQL must end where the number belongs: "... WHERE RadioID
// = " with 7 ends in "= 7". An integer needs no quoting; text goes through a bound parameter
// instead, as in firstID.
std::string withID(const char* sql, int64_t id)
{
    return std::string(sql) + std::to_string(id);
}
} // namespace

// RadioID is column 0, so each further column has the same number here as its parameter in
// bindStation: Name is column 6 and parameter 6, Favorite is 21 in both. The trailing space lets a
// WHERE clause be appended directly.
const char* const RadioRepository::_GetPrefix =
    "SELECT DISTINCT R.RadioID, R.ServerID, R.ServerLastChanged, R.Logo, R.LogoRendered, R.LogoInfo, R.Name, "
    "R.Genres, R.Description, R.Active, R.Disabled, R.ProvidesMetadata, R.ArtistTitleMetadataInverted, "
    "R.PreferedPlayMode, R.Homepage, R.City, R.CountryID, R.Format, R.Bitrate, R.UserStarted, R.UserRecorded, "
    "R.Favorite, R.FavoriteSortOrder, R.LastFeedActivity, R.TrackSourceScriptingPlugin, R.RecorderScriptingPlugin, "
    "R.RecorderScriptingPluginDefault FROM Radio R ";

RadioRepository::~RadioRepository()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    // The call reaches this class's own Close, even if a derived class overrides it.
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
    // A cached object wins over its row, so a change made to the table by other means is not seen
    // until Delete or Clear drops the entry.
    const auto cached = stations.find(id);
    if (cached != stations.end())
        return cached->second;

    RadioPtr station;
    // A failing child select of Fill leaves the station's own statement to close itself.
    Statement statement(*DB(), std::string(_GetPrefix) + "WHERE R.RadioID = ?");
    DB()->BindInt64(statement.handle(), 1, id);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        station = Fill(statement.get());
    statement.finalize();
    // Stored only after Fill has finished, so a half-loaded station never enters the map. An id
    // without a row is not remembered and is selected again next time.
    if (station != nullptr)
        stations[id] = station;
    return station;
}

// Needs a statement standing on a row of _GetPrefix. The station is built first because the child
// selects use its id and server id; they run while the caller's statement is still open on that
// row.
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
    // Server id 0 is shared by the stations that getAll lists, so it does not identify a single
    // one.
    const int64_t id = firstID(withID("SELECT RadioID FROM Radio WHERE ServerID = ", serverID));
    return id == 0 ? nullptr : getByID(id);
}

RadioRepository::RadioPtr RadioRepository::getByPlaylist(const std::string& url)
{
    // The address is bound as a parameter, so quotes in it cannot break the SQL.
    const int64_t id = firstID("SELECT RadioID FROM RadioPlaylist WHERE Url = ?", &url);
    return id == 0 ? nullptr : getByID(id);
}

void RadioRepository::getByIDs(const std::vector<int64_t>& ids, std::vector<RadioPtr>& out)
{
    // Results are appended to out in the order of the ids, without clearing it or removing
    // repeats: { 7, 0, 7 } adds station 7 twice, as the same object.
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

// Appends to out in the order of the select, whose column 0 must be the RadioID. Stations already
// in the map come from there, so their in-memory values may differ from the columns the select
// filtered or sorted by.
void RadioRepository::getEntities(const std::string& sql, std::vector<RadioPtr>& out)
{
    // The ids first: loading a station runs statements of its own.
    std::vector<int64_t> ids;
    Statement statement(*DB(), sql);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(statement.get(), 0));
    statement.finalize();
    for (const int64_t id : ids)
        if (RadioPtr station = getByID(id))
            out.push_back(station);
}

int64_t RadioRepository::firstID(const std::string& sql, const std::string* text)
{
    Statement statement(*DB(), sql);
    if (text != nullptr)
        DB()->BindText(statement.handle(), 1, *text);
    // The callers take 0 as "no station", so a row whose id is 0 could not be told from a missing
    // one.
    const int64_t id = DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return id;
}

void RadioRepository::FillGenres(Radio& station)
{
    // The links are appended to the list, so a second call on the same station would double them;
    // Fill calls this on a new object.
    Statement statement(*DB(), withID("SELECT RadioID, GenreID FROM RadioGenre WHERE RadioID = ", station.getID()));
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        RadioGenre link;
        link.FromDB(statement.get());
        station.GenreList().push_back(link);
    }
    statement.finalize();
}

void RadioRepository::FillPlaylists(Radio& station)
{
    Statement statement(*DB(),
                        withID("SELECT RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled FROM RadioPlaylist "
                               "WHERE RadioID = ",
                               station.getID()));
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        RadioPlaylist playlist;
        playlist.FromDB(*DB(), statement.get());
        // The table has no column for the server id, so it is taken from the station; FromDB has
        // just reset it to 0.
        playlist.setRadioServerID(station.getServerID());
        station.Playlists().push_back(playlist);
    }
    statement.finalize();
}

void RadioRepository::FillStreams(Radio& station)
{
    // Rows are collected in a local list first and added in one go, so no database call runs
    // inside the updateStreams callback and an error while reading leaves the station's list
    // untouched.
    std::vector<RadioStream> streams;
    Statement statement(*DB(),
                        withID("SELECT RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, "
                               "SplitpointCorrectionMethod, SearchWindowLength, SearchWindowOffset, PrePadding, "
                               "PostPadding, LoudnessAnalyzeWindowSize, LoudnessFrameWindowSize FROM RadioStream "
                               "WHERE RadioID = ",
                               station.getID()));
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        RadioStream stream;
        stream.FromDB(*DB(), statement.get());
        // As with the playlists, the server id is not stored in the row and comes from the
        // station.
        stream.setRadioServerID(station.getServerID());
        streams.push_back(stream);
    }
    statement.finalize();
    station.updateStreams([&streams](std::vector<RadioStream>& list)
                          { list.insert(list.end(), streams.begin(), streams.end()); });
}

void RadioRepository::FillLanguages(Radio& station)
{
    Statement statement(*DB(),
                        withID("SELECT RadioID, LanguageID FROM RadioLanguage WHERE RadioID = ", station.getID()));
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        RadioLanguage language;
        language.FromDB(statement.get());
        station.getLanguages().push_back(language);
    }
    statement.finalize();
}

bool RadioRepository::isInCache(const RadioPtr& station) const
{
    if (station == nullptr)
        return false;
    const auto cached = stations.find(station->getID());
    // Compares the object itself, not just the id: a second object with the same id is not the
    // cached one and gives false.
    return cached != stations.end() && cached->second == station;
}

// Queries

bool RadioRepository::IsFavorite(int64_t id)
{
    // Prepared on first use and kept for later calls, until Close finalizes it.
    if (favoriteStatement == nullptr)
        DB()->Prepare("SELECT COUNT(*) FROM Radio WHERE RadioID=? AND Favorite=1", &favoriteStatement);
    DB()->BindInt64(&favoriteStatement, 1, id);
    // COUNT(*) yields one row even when nothing matches, with 0 in it. The value must be read
    // before the reset, which ends access to the row.
    const int64_t count = DB()->Step(&favoriteStatement) == SQLITE_ROW ? sqlite3_column_int64(favoriteStatement, 0) : 0;
    // SQLite refuses new bindings on a statement that was stepped and not reset, so without this
    // the next call could not bind its id. An unreset statement could also keep a read transaction
    // open.
    DB()->Reset(&favoriteStatement);
    return count > 0;
}

bool RadioRepository::Exists(const RadioPtr& station)
{
    // Asks the table and not the map, and goes by the local RadioID only; the server id plays no
    // part.
    Statement statement(*DB(), "SELECT COUNT(*) FROM Radio WHERE RadioID=?");
    DB()->BindInt64(statement.handle(), 1, station->getID());
    const int64_t count = DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return count > 0;
}

// Writing

void RadioRepository::bindStation(sqlite3_stmt** statement, const Radio& station)
{
    // Fills parameters 1 to 26, which Insert and Update list in the same order. RadioID is not
    // among them: Insert leaves it to the database, and Update binds it itself as parameter 27.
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
    Statement statement(
        *DB(), "INSERT INTO Radio (ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, "
               "Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, "
               "Homepage, City, CountryID, Format, Bitrate, UserStarted, UserRecorded, Favorite, "
               "FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, "
               "RecorderScriptingPluginDefault) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?, ?, ?, ?)");
    bindStation(statement.handle(), *station);
    const int64_t id = DB()->ExecInsert(statement.handle());
    statement.finalize();
    // The new id is passed along as an argument because the station still carries its former one;
    // the object must not change while the writes can still be undone.
    const std::vector<int64_t> streamIDs = RefreshChildEntities(*station, id);
    savepoint.release();

    // From here on the rows are kept, so the object may take the new id, its children follow, and
    // the map gets this object under that id.
    station->setID(id);
    takeChildIDs(*station, id, streamIDs);
    stations[id] = station;
}

void RadioRepository::Update(const RadioPtr& station)
{
    // Same order as in Insert: lock, savepoint, statement. An UPDATE that matches no row is no
    // error in SQLite, so the station must already have its row; InsertOrUpdate checks that
    // through Exists. The map is left alone.
    std::lock_guard<RecursiveMutex> guard(station->getLock());
    ScopedSavepoint savepoint(*DB());
    Statement statement(
        *DB(), "UPDATE Radio SET ServerID=?, ServerLastChanged=?, Logo=?, LogoRendered=?, LogoInfo=?, Name=?, "
               "Genres=?, Description=?, Active=?, Disabled=?, ProvidesMetadata=?, ArtistTitleMetadataInverted=?, "
               "PreferedPlayMode=?, Homepage=?, City=?, CountryID=?, Format=?, Bitrate=?, UserStarted=?, "
               "UserRecorded=?, Favorite=?, FavoriteSortOrder=?, LastFeedActivity=?, TrackSourceScriptingPlugin=?, "
               "RecorderScriptingPlugin=?, RecorderScriptingPluginDefault=? WHERE RadioID = ?");
    bindStation(statement.handle(), *station);
    // The WHERE parameter comes after the 26 that bindStation fills; a further column there would
    // move it to 28.
    DB()->BindInt64(statement.handle(), 27, station->getID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
    const std::vector<int64_t> streamIDs = RefreshChildEntities(*station, station->getID());
    savepoint.release();

    takeChildIDs(*station, station->getID(), streamIDs);
}

void RadioRepository::InsertOrUpdate(const RadioPtr& station)
{
    // A station whose row has been deleted is inserted again and gets a new id, since Insert does
    // not write the old one.
    if (Exists(station))
        Update(station);
    else
        Insert(station);
}

void RadioRepository::updateLocalState(const RadioPtr& station)
{
    // Parameters are numbered for this statement alone and differ from bindStation: UserStarted is
    // 1 here and 19 there. A single statement takes effect as a whole, so no savepoint is needed.
    Statement statement(*DB(), "UPDATE Radio SET UserStarted=?, UserRecorded=?, Favorite=?, FavoriteSortOrder=?, "
                               "PreferedPlayMode=?, LastFeedActivity=? WHERE RadioID = ?");
    DB()->BindBool(statement.handle(), 1, station->getUserStarted());
    DB()->BindBool(statement.handle(), 2, station->getUserRecorded());
    DB()->BindBool(statement.handle(), 3, station->getFavorite());
    DB()->BindInt(statement.handle(), 4, station->getFavoriteSortOrder());
    DB()->BindInt(statement.handle(), 5, station->getPreferedRecordingMode());
    DB()->BindDateTimeOrNull(statement.handle(), 6, station->getLastFeedActivity());
    DB()->BindInt64(statement.handle(), 7, station->getID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

void RadioRepository::refreshStreamEntities(const RadioPtr& station)
{
    std::lock_guard<RecursiveMutex> guard(station->getLock());
    ScopedSavepoint savepoint(*DB());
    // Works under the id the station already has, so it must have been stored before. The
    // station's own row, its genres and its playlists are not touched.
    const std::vector<int64_t> streamIDs = writeStreams(*station, station->getID());
    savepoint.release();
    takeStreamIDs(*station, station->getID(), streamIDs);
}

// Replaces child rows by deleting and inserting, so entries removed from the lists disappear from
// the tables too. The loops work on copies, because the ids in the station itself may change only
// after the savepoint is released. RadioLanguage is left out, so its rows survive an update. Must
// run inside the caller's savepoint, or a failure between delete and insert would lose rows.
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
    // Entry i is the row id of stream i in the station's list; takeStreamIDs relies on this order.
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
    // Same column order as the select in FillStreams, where positions count from 0: Url is
    // parameter 3 here and column 2 there. The offline count has no column, so a reloaded stream
    // starts again at 0.
    Statement statement(
        db, "INSERT INTO RadioStream (RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, "
            "SplitpointCorrectionMethod, SearchWindowLength, SearchWindowOffset, PrePadding, PostPadding, "
            "LoudnessAnalyzeWindowSize, LoudnessFrameWindowSize) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.BindInt64(statement.handle(), 1, stream.RadioStreamID());
    db.BindInt64(statement.handle(), 2, stream.getRadioID());
    db.BindText(statement.handle(), 3, stream.Url());
    db.BindBool(statement.handle(), 4, stream.Active());
    db.BindBool(statement.handle(), 5, stream.Disabled());
    db.BindInt(statement.handle(), 6, static_cast<int>(stream.Format()));
    db.BindInt(statement.handle(), 7, stream.Bitrate());
    db.BindInt(statement.handle(), 8, static_cast<int>(stream.SplitpointCorrectionMethod()));
    db.BindInt(statement.handle(), 9, stream.SearchWindowLength());
    db.BindInt(statement.handle(), 10, stream.SearchWindowOffset());
    db.BindInt(statement.handle(), 11, stream.PrePadding());
    db.BindInt(statement.handle(), 12, stream.PostPadding());
    db.BindInt(statement.handle(), 13, stream.LoudnessAnalyzeWindowSize());
    db.BindInt(statement.handle(), 14, stream.LoudnessFrameWindowSize());
    const int64_t rowID = db.ExecInsert(statement.handle());
    statement.finalize();
    return rowID;
}

void RadioRepository::InsertPlaylist(const RadioPlaylist& playlist)
{
    Database& db = *DB();
    // Columns in the order in which FillPlaylists selects them. Server id and offline count are
    // not stored.
    Statement statement(db, "INSERT INTO RadioPlaylist (RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled) "
                            "VALUES (?, ?, ?, ?, ?, ?)");
    db.BindInt64(statement.handle(), 1, playlist.RadioPlaylistID());
    db.BindInt64(statement.handle(), 2, playlist.getRadioID());
    db.BindText(statement.handle(), 3, playlist.Url());
    db.BindInt(statement.handle(), 4, playlist.Bitrate());
    db.BindBool(statement.handle(), 5, playlist.Active());
    db.BindBool(statement.handle(), 6, playlist.Disabled());
    db.ExecInsert(statement.handle());
    statement.finalize();
}

void RadioRepository::InsertGenre(const RadioGenre& link)
{
    // Writes the link between station and genre only, not the genre.
    Statement statement(*DB(), "INSERT INTO RadioGenre (RadioID, GenreID) VALUES (?, ?)");
    DB()->BindInt64(statement.handle(), 1, link.RadioID());
    DB()->BindInt64(statement.handle(), 2, link.GenreID());
    DB()->ExecInsert(statement.handle());
    statement.finalize();
}

// Second stage of a write, to be called after the savepoint is released: brings the in-memory
// children in line with the rows just written.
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
            // Pairs by position: with row ids { 41, 42 } the first stream becomes 41 and the
            // second 42. The double bound keeps the index inside both lists.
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
    // The savepoint makes the five deletes one step, so a failure cannot leave a station without
    // its children. The child tables go first and the station's row last.
    ScopedSavepoint savepoint(*DB());
    for (const char* sql : { "DELETE FROM RadioGenre WHERE RadioID = ", "DELETE FROM RadioPlaylist WHERE RadioID = ",
                             "DELETE FROM RadioStream WHERE RadioID = ", "DELETE FROM RadioLanguage WHERE RadioID = ",
                             "DELETE FROM Radio WHERE RadioID = " })
        DB()->ExecNonQuery(withID(sql, id));
    savepoint.release();
    // Only after the release, so a failed delete keeps the cached object. Whoever still holds the
    // station keeps a valid object that isInCache no longer recognises.
    stations.erase(id);
}

void RadioRepository::Clear()
{
    ScopedSavepoint savepoint(*DB());
    for (const char* sql : { "DELETE FROM Radio", "DELETE FROM RadioGenre", "DELETE FROM RadioPlaylist",
                             "DELETE FROM RadioStream", "DELETE FROM RadioLanguage" })
        DB()->ExecNonQuery(sql);
    savepoint.release();
    // As in Delete, the map follows the tables only once the deletes are certain; objects held
    // elsewhere live on.
    stations.clear();
}

} // namespace oc
