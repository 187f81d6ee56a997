/*
 * Keeps a queue of user activities in the SQLite table UserActivity: callers add rows, read them
 * back by time, and change or remove them. The convenience inserts build an activity and hand it
 * to Insert(UserActivity&), which writes the row and stores the new identifier in the object.
 * Frequent statements go through prepareOnce and stay prepared between calls, while lookups go
 * through getFirst, which prepares and finalizes its own. Init with a database has to come before
 * a query, since only Close checks for null. The column list in m_getPrefix, bindColumns and
 * readRow share one column order and have to change together.
 */
#include "oc_services/entities/oc_UserActivityRepository.h"

#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <sqlite3.h>

namespace oc
{

namespace
{
// Compared with whole seconds: 60 is stored, 59 is not.
constexpr int kMinimumTrackSeconds = 60;

// Without media the length is 0, which puts a TrackRecorded activity below the minimum. The cast
// cuts off a fraction, so 59.9 seconds would count as 59.
int32_t wholeSecondsOf(const ReferenceCountedObjectPtr<ITrackMedia>& media)
{
    return media != nullptr ? static_cast<int32_t>(media->getLengthInSeconds()) : 0;
}

// The track and its artist may each be null; both cases give an empty text.
std::string artistMBIDOf(const ITrackRef& trackRef)
{
    const ReferenceCountedObjectPtr<ITrack> track = trackRef.getITrack();
    const ReferenceCountedObjectPtr<Artist> artist = track != nullptr ? track->getArtist() : nullptr;
    return artist != nullptr ? artist->MBID() : std::string();
}
} // namespace

// readRow takes the columns by position, so moving one here shifts its indexes. The trailing space
// lets callers append WHERE or ORDER BY directly.
const char* const UserActivityRepository::m_getPrefix =
    "SELECT UserActivityID, ActivityTypeID, Timestamp, FeedTypeID, FeedID, TitleMBID, TitleLengthInSeconds, "
    "TitleArtist, TitleName, SharedTypeID FROM UserActivity ";

// The statements have to go while the database reference is still held: members are released only
// after this body.
UserActivityRepository::~UserActivityRepository()
{
    Close();
}

// Finalizing rather than dropping the kept statements: a statement left behind keeps its connection open.
void UserActivityRepository::Init()
{
    Close();
}

// The old statements belong to the old connection, so they are finalized through it before the
// reference is replaced.
void UserActivityRepository::Init(const ReferenceCountedObjectPtr<Database>& newDatabase)
{
    Init();
    database = newDatabase;
}

void UserActivityRepository::Close()
{
    // Nothing can have been prepared without a database.
    if (database == nullptr)
        return;
    // Finalize clears each handle, so the next use prepares it again.
    for (sqlite3_stmt** statement : { &insertStatement, &updateStatement, &deleteStatement, &selectAllStatement })
        database->Finalize(statement);
}

// The text in sql counts only while the handle is null; a kept statement ignores it. Each handle
// therefore needs one fixed text, and callers bind its parameters again on each use.
void UserActivityRepository::prepareOnce(sqlite3_stmt** statement, const std::string& sql)
{
    if (*statement == nullptr)
        database->Prepare(sql, statement);
    else
        database->Reset(statement);
}

// SQLite numbers parameters from 1 but result columns from 0. As the identifier takes column 0 in
// a select, a field has the same number here and in readRow: FeedID is parameter 4 and column 4.
void UserActivityRepository::bindColumns(sqlite3_stmt** statement, const UserActivity& activity)
{
    database->BindInt(statement, 1, activity.ActivityTypeID());
    database->BindDateTime(statement, 2, activity.Timestamp());
    database->BindInt(statement, 3, activity.FeedTypeID());
    database->BindInt64(statement, 4, activity.FeedID());
    database->BindText(statement, 5, activity.TitleMBID());
    database->BindInt(statement, 6, activity.TitleLengthInSeconds());
    database->BindText(statement, 7, activity.TitleArtist());
    database->BindText(statement, 8, activity.TitleName());
    database->BindInt(statement, 9, activity.SharedTypeID());
}

// The statement has to stand on a row, so Step must have returned SQLITE_ROW just before.
UserActivity UserActivityRepository::readRow(sqlite3_stmt* statement)
{
    UserActivity activity;
    activity.UserActivityID(sqlite3_column_int64(statement, 0));
    // The cast is unchecked: a stored number without a named constant comes through unchanged.
    activity.ActivityTypeID(static_cast<UserActivityType::eUserActivityType>(sqlite3_column_int(statement, 1)));
    activity.Timestamp(Database::ColumnTime(statement, 2));
    activity.FeedTypeID(sqlite3_column_int(statement, 3));
    activity.FeedID(sqlite3_column_int64(statement, 4));
    activity.TitleMBID(Database::ColumnText(statement, 5));
    activity.TitleLengthInSeconds(sqlite3_column_int(statement, 6));
    activity.TitleArtist(Database::ColumnText(statement, 7));
    activity.TitleName(Database::ColumnText(statement, 8));
    activity.SharedTypeID(sqlite3_column_int(statement, 9));
    return activity;
}

void UserActivityRepository::Get(std::vector<UserActivity>& activities)
{
    prepareOnce(&selectAllStatement, std::string(m_getPrefix) + "ORDER BY Timestamp");
    while (database->Step(&selectAllStatement) == SQLITE_ROW)
    {
        UserActivity activity = readRow(selectAllStatement);
        // Identifier 0 means "not stored" throughout this class, so a row carrying it is not
        // passed on.
        if (activity.UserActivityID() != 0)
            activities.push_back(activity);
    }
    // Reset after the last row or a failed step, so that the kept statement holds no read open
    // until the next call.
    database->Reset(&selectAllStatement);
}

void UserActivityRepository::Insert(UserActivity& activity)
{
    prepareOnce(&insertStatement,
                "INSERT INTO UserActivity (ActivityTypeID, Timestamp, FeedTypeID, FeedID, TitleMBID, "
                "TitleLengthInSeconds, TitleArtist, TitleName, SharedTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindColumns(&insertStatement, activity);
    // The identifier is not among the bound columns: the database assigns it, and a value the
    // activity held before is overwritten.
    activity.UserActivityID(database->ExecInsert(&insertStatement));
    database->Reset(&insertStatement);
}

void UserActivityRepository::Insert(UserActivityType::eUserActivityType type, int64_t serverID)
{
    // Only StationUnavailable is checked for a queued row. Adding the same favorite twice gives
    // two rows.
    if (type == UserActivityType::StationUnavailable && getByActivityTypeRadio(type, serverID).UserActivityID() != 0)
        return;
    UserActivity activity;
    activity.ActivityTypeID(type);
    activity.FeedTypeID(TrackSourceKind::radioStation);
    activity.FeedID(serverID);
    activity.Timestamp(Time::getCurrentTime());
    Insert(activity);
}

void UserActivityRepository::Insert(UserActivityType::eUserActivityType type,
                                    const ReferenceCountedObjectPtr<ITrackRef>& trackRef)
{
    if (trackRef == nullptr)
        return;
    const ReferenceCountedObjectPtr<ITrackMedia> media = trackRef->getITrackMedia();
    const int32_t seconds = wholeSecondsOf(media);
    // A track without media has 0 seconds and is dropped here too. Other types are stored at any
    // length.
    if (type == UserActivityType::TrackRecorded && seconds < kMinimumTrackSeconds)
        return;

    UserActivity activity;
    activity.ActivityTypeID(type);
    activity.TitleLengthInSeconds(seconds);
    // Either the media or its feed may be missing; FeedTypeID and FeedID then keep their default
    // of 0.
    if (const ReferenceCountedObjectPtr<OVTrackSource> feed = media != nullptr ? media->getFeed() : nullptr)
    {
        activity.FeedTypeID(feed->getKind());
        activity.FeedID(feed->getServerID());
    }
    activity.Timestamp(Time::getCurrentTime());
    activity.TitleArtist(trackRef->getColumnString(TrackRefColumn::artist));
    activity.TitleName(trackRef->getColumnString(TrackRefColumn::title));
    activity.TitleMBID(artistMBIDOf(*trackRef));
    Insert(activity);
}

void UserActivityRepository::Insert(UserActivityType::eUserActivityType type)
{
    UserActivity activity;
    activity.ActivityTypeID(type);
    activity.Timestamp(Time::getCurrentTime());
    Insert(activity);
}

UserActivity UserActivityRepository::getFirst(const std::string& sql, const std::vector<int64_t>& parameters)
{
    // Keeps identifier 0 when no row matches, which is how callers recognize "not found".
    UserActivity activity;
    sqlite3_stmt* statement = nullptr;
    database->Prepare(sql, &statement);
    for (size_t i = 0; i < parameters.size(); ++i)
        database->BindInt64(&statement, static_cast<int>(i + 1), parameters[i]);
    // The row has to be copied out before Finalize, because the column data belongs to the
    // statement.
    if (database->Step(&statement) == SQLITE_ROW)
        activity = readRow(statement);
    database->Finalize(&statement);
    return activity;
}

UserActivity UserActivityRepository::getByActivityTypeRadio(UserActivityType::eUserActivityType type, int64_t serverID)
{
    return getFirst(std::string(m_getPrefix) + "WHERE ActivityTypeID = ? AND FeedID = ?", { type, serverID });
}

UserActivity UserActivityRepository::GetByID(int64_t userActivityID)
{
    return getFirst(std::string(m_getPrefix) + "WHERE UserActivityID = ?", { userActivityID });
}

void UserActivityRepository::Update(const UserActivity& activity)
{
    prepareOnce(&updateStatement,
                "UPDATE UserActivity SET ActivityTypeID=?, Timestamp=?, FeedTypeID=?, FeedID=?, TitleMBID=?, "
                "TitleLengthInSeconds=?, TitleArtist=?, TitleName=?, SharedTypeID=? WHERE UserActivityID = ?");
    bindColumns(&updateStatement, activity);
    // Parameter 10 follows the nine that bindColumns fills and selects the row. If no row has this
    // identifier, nothing changes.
    database->BindInt64(&updateStatement, 10, activity.UserActivityID());
    database->ExecNonQuery(&updateStatement);
}

void UserActivityRepository::Delete(UserActivity& activity)
{
    Delete(activity.UserActivityID());
    // Set only after the delete, which still needs the old identifier.
    activity.UserActivityID(0);
}

void UserActivityRepository::Delete(int64_t userActivityID)
{
    prepareOnce(&deleteStatement, "DELETE FROM UserActivity WHERE UserActivityID = ?");
    database->BindInt64(&deleteStatement, 1, userActivityID);
    database->ExecNonQuery(&deleteStatement);
}

void UserActivityRepository::Clear()
{
    // Runs as a one-off text, so the four kept statements stay prepared and usable afterwards.
    database->ExecNonQuery("DELETE FROM UserActivity");
}

int64_t UserActivityRepository::GetCount()
{
    return database->ExecGetInt("SELECT COUNT(*) FROM UserActivity");
}

} // namespace oc
