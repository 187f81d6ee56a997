/*
 * Maps rows of the PersonalRadio and PersonalRadioFeed tables to shared objects in memory and
 * back. Reads look in the id map first; a row not held yet becomes a new object, whose feeds are
 * loaded through the station repository before it enters the map. Writes bind the object's fields
 * in a fixed order, and the map follows on insert and delete. Feed rows have statements of their
 * own, so a personal radio must be inserted before its feeds: they refer to the id that the insert
 * assigns.
 */
#include "oc_data/general/oc_OVPersonalRadioRepository.h"

#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/database/oc_Statement.h"
#include "oc_data/general/oc_RadioRepository.h"

#include <sqlite3.h>

namespace oc
{

// The column order is a contract: adoptRow takes column 0 as the local id, and
// OVPersonalRadio::New is handed the same row. The trailing blank lets a WHERE clause be appended
// directly.
const char* const OVPersonalRadioRepository::m_getPersonalRadioPrefix =
    "SELECT PR.PersonalRadioID, PR.ServerID, PR.ServerLastChanged, PR.Name, PR.Genres, PR.UserStarted, "
    "PR.UserRecorded, PR.Favorite, PR.FavoriteSortOrder, PR.LastFeedActivity FROM PersonalRadio PR ";

OVPersonalRadioRepository::PersonalRadioPtr OVPersonalRadioRepository::getPersonalRadioByID(int64_t id)
{
    // A held object wins over its row, so changes made in memory but not yet stored are not lost
    // by asking again.
    const auto cached = personalRadios.find(id);
    if (cached != personalRadios.end())
        return cached->second;
    Statement statement(*DB(), std::string(m_getPersonalRadioPrefix) + "WHERE PersonalRadioID = ?");
    DB()->BindInt64(statement.handle(), 1, id);
    const bool hasRow = DB()->Step(statement.handle()) == SQLITE_ROW;
    PersonalRadioPtr personalRadio = hasRow ? OVPersonalRadio::New(DB(), statement.get()) : nullptr;
    statement.finalize();
    if (personalRadio == nullptr)
        return nullptr;
    // The select is finalized by now, because loading the feeds runs statements of its own. The
    // object enters the map only with its feeds in place. A miss is not remembered, so an unknown
    // id is queried again next time.
    fillSources(*personalRadio);
    personalRadios[id] = personalRadio;
    return personalRadio;
}

OVPersonalRadioRepository::PersonalRadioPtr OVPersonalRadioRepository::getByServerID(int64_t serverID)
{
    // Fetches just the local id and leaves the rest to getPersonalRadioByID, so that a held object
    // is found by its map key. User-made sources carry server id 0, so 0 does not identify a
    // single one.
    Statement statement(*DB(),
                        "SELECT PersonalRadioID FROM PersonalRadio WHERE ServerID = " + std::to_string(serverID));
    const bool found = DB()->Step(statement.handle()) == SQLITE_ROW;
    const int64_t id = found ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return found ? getPersonalRadioByID(id) : nullptr;
}

void OVPersonalRadioRepository::getAll(std::vector<PersonalRadioPtr>& out)
{
    getEntities(std::string(m_getPersonalRadioPrefix) + "WHERE PR.UserStarted = 1 ORDER BY PR.NAME", out);
}

void OVPersonalRadioRepository::getFavorites(std::vector<PersonalRadioPtr>& out)
{
    getEntities(std::string(m_getPersonalRadioPrefix) + "WHERE PR.UserStarted = 1 AND PR.Favorite=1 ORDER BY PR.NAME",
                out);
}

void OVPersonalRadioRepository::getRecents(std::vector<PersonalRadioPtr>& out)
{
    getEntities(std::string(m_getPersonalRadioPrefix) +
                    "WHERE PR.UserStarted = 1 AND PR.LastFeedActivity IS NOT NULL ORDER BY PR.LastFeedActivity DESC",
                out);
}

void OVPersonalRadioRepository::getRecordingTrackSources(std::vector<PersonalRadioPtr>& out)
{
    // Unlike the lists above, this does not ask for UserStarted, so a personal radio that is
    // recorded but not started is included.
    getEntities(std::string(m_getPersonalRadioPrefix) + "WHERE PR.UserRecorded = 1", out);
}

void OVPersonalRadioRepository::getCached(std::vector<PersonalRadioPtr>& out) const
{
    // Reads memory alone: a stored personal radio that no call has loaded yet does not appear.
    for (const auto& entry : personalRadios)
        out.push_back(entry.second);
}

void OVPersonalRadioRepository::getEntities(const std::string& sql, std::vector<PersonalRadioPtr>& out)
{
    // The rows first: filling the feeds loads stations with statements of their own.
    std::vector<PersonalRadioPtr> rows;
    Statement statement(*DB(), sql);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        rows.push_back(adoptRow(statement.get()));
    statement.finalize();
    for (const PersonalRadioPtr& personalRadio : rows)
    {
        // adoptRow gave either the held object, with its feeds in place, or a new one that the map
        // does not know. Only the new one may be filled: the in-memory addFeed appends without
        // checking, so a second fill of feeds 5 and 7 would leave 5, 7, 5, 7.
        const auto cached = personalRadios.find(personalRadio->getID());
        if (cached == personalRadios.end())
        {
            fillSources(*personalRadio);
            personalRadios[personalRadio->getID()] = personalRadio;
        }
        // Held and new objects go out in row order, which keeps the ORDER BY. What the caller
        // already had in the list stays in front.
        out.push_back(personalRadio);
    }
}

OVPersonalRadioRepository::PersonalRadioPtr OVPersonalRadioRepository::adoptRow(sqlite3_stmt* statement)
{
    // A held object is handed out as it is; the row's other columns are not applied to it.
    const auto cached = personalRadios.find(sqlite3_column_int64(statement, 0));
    if (cached != personalRadios.end())
        return cached->second;
    // Not put in the map here: its feeds are still missing, and getEntities takes absence from the
    // map as the sign to load them.
    return OVPersonalRadio::New(DB(), statement);
}

void OVPersonalRadioRepository::fillSources(OVPersonalRadio& personalRadio)
{
    // The ids are collected first, so that this select is finished before the station repository
    // is asked and possibly queries the database itself.
    std::vector<int64_t> feedIDs;
    Statement statement(*DB(), "SELECT FeedID, FeedKind FROM PersonalRadioFeed WHERE PersonalRadioID = ?");
    DB()->BindInt64(statement.handle(), 1, personalRadio.getID());
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        feedIDs.push_back(sqlite3_column_int64(statement.get(), 0));
    statement.finalize();
    for (const int64_t feedID : feedIDs)
        if (ReferenceCountedObjectPtr<Radio> station = radioRepository->getByID(feedID))
            personalRadio.addFeed(station);
}

// Binds parameters 1 to 9, which stand in the same order in the INSERT and the UPDATE text; a new
// column must be added to both and here. The local id is not among them, so update binds it
// separately.
void OVPersonalRadioRepository::bindPersonalRadio(sqlite3_stmt** statement, const OVPersonalRadio& personalRadio)
{
    Database& db = *DB();
    db.BindInt64(statement, 1, personalRadio.getServerID());
    db.BindInt64(statement, 2, Database::ToEpoch(personalRadio.getServerLastChanged()));
    db.BindText(statement, 3, personalRadio.getName());
    db.BindText(statement, 4, personalRadio.getGenres());
    db.BindBool(statement, 5, personalRadio.getUserStarted());
    db.BindBool(statement, 6, personalRadio.getUserRecorded());
    db.BindBool(statement, 7, personalRadio.getFavorite());
    db.BindInt(statement, 8, personalRadio.getFavoriteSortOrder());
    // Never played stays NULL, out of the recently played.
    db.BindDateTimeOrNull(statement, 9, personalRadio.getLastFeedActivity());
}

void OVPersonalRadioRepository::insert(const PersonalRadioPtr& personalRadio)
{
    Statement statement(
        *DB(), "INSERT INTO PersonalRadio (ServerID, ServerLastChanged, Name, Genres, UserStarted, UserRecorded, "
               "Favorite, FavoriteSortOrder, LastFeedActivity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindPersonalRadio(statement.handle(), *personalRadio);
    const int64_t id = DB()->ExecInsert(statement.handle());
    statement.finalize();
    // The id is set before the object enters the map, so that key and getID agree. update,
    // deletePersonalRadio and the feed statements all find their rows through getID.
    personalRadio->setID(id);
    personalRadios[id] = personalRadio;
}

void OVPersonalRadioRepository::update(const PersonalRadioPtr& personalRadio)
{
    Statement statement(*DB(),
                        "UPDATE PersonalRadio SET ServerID = ?, ServerLastChanged = ?, Name = ?, Genres = ?, "
                        "UserStarted = ?, UserRecorded = ?, Favorite = ?, FavoriteSortOrder = ?, LastFeedActivity = ? "
                        "WHERE PersonalRadioID = ?");
    bindPersonalRadio(statement.handle(), *personalRadio);
    // Follows the nine shared parameters. An object that was never inserted still has id 0, which
    // normally matches no row, so nothing is written.
    DB()->BindInt64(statement.handle(), 10, personalRadio->getID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

void OVPersonalRadioRepository::deletePersonalRadio(const PersonalRadioPtr& personalRadio)
{
    const std::string id = std::to_string(personalRadio->getID());
    // Groups the two deletes, so that feed rows and their personal radio go as one unit.
    ScopedSavepoint savepoint(*DB());
    DB()->ExecNonQuery("DELETE FROM PersonalRadioFeed WHERE PersonalRadioID = " + id);
    DB()->ExecNonQuery("DELETE FROM PersonalRadio WHERE PersonalRadioID = " + id);
    savepoint.release();
    // The map lets go only after the savepoint is released. Other holders of the pointer keep a
    // usable object, but the repository no longer hands it out.
    personalRadios.erase(personalRadio->getID());
}

void OVPersonalRadioRepository::addFeed(const PersonalRadioPtr& personalRadio,
                                        const ReferenceCountedObjectPtr<Radio>& station)
{
    // The text must name its parameters in the order radio id, station id, station kind, because
    // runFeedStatement binds them by position.
    runFeedStatement("INSERT INTO PersonalRadioFeed (PersonalRadioID, FeedID, FeedKind) VALUES (?, ?, ?)",
                     personalRadio, station);
}

void OVPersonalRadioRepository::removeFeed(const PersonalRadioPtr& personalRadio,
                                           const ReferenceCountedObjectPtr<Radio>& station)
{
    // Deletes every row with this combination, just as the in-memory removal drops every
    // occurrence of the station.
    runFeedStatement("DELETE FROM PersonalRadioFeed WHERE PersonalRadioID = ? AND FeedID = ? AND FeedKind = ?",
                     personalRadio, station);
}

void OVPersonalRadioRepository::runFeedStatement(const char* sql, const PersonalRadioPtr& personalRadio,
                                                 const ReferenceCountedObjectPtr<Radio>& station)
{
    Statement statement(*DB(), sql);
    // Both objects need their stored ids by now; a personal radio not yet inserted would leave a
    // feed row under id 0.
    DB()->BindInt64(statement.handle(), 1, personalRadio->getID());
    DB()->BindInt64(statement.handle(), 2, station->getID());
    DB()->BindInt(statement.handle(), 3, station->getKind());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

} // namespace oc
