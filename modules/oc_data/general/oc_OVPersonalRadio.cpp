/*
 * Implements a track source that is made up of several stations, its feeds. It can start empty,
 * from a server object that may list the feeds, or from a database row, which fills the other
 * fields and leaves the feeds to be added later. The feeds are reached through read or write
 * access to one shared state. Changing them does not touch the genre text; rebuildGenreString has
 * to be called for that. mergeServerState takes over the server's descriptive fields and leaves
 * the feeds alone.
 */
#include "oc_data/general/oc_OVPersonalRadio.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>

namespace oc
{

namespace
{
void appendNewWords(const std::string& genres, std::vector<std::string>& words)
{
    std::vector<std::string> pieces;
    StringUtils::Split(genres, " ", pieces);
    for (std::string& piece : pieces)
    {
        StringUtils::Trim(piece);
        // The comparison is exact, so "Rock" and "rock" both stay. Empty pieces are dropped, which
        // keeps extra blanks out of the joined text.
        if (!piece.empty() && std::find(words.begin(), words.end(), piece) == words.end())
            words.push_back(piece);
    }
}
} // namespace

OVPersonalRadio::OVPersonalRadio()
    : OVTrackSource(TrackSourceKind::personalRadio, std::string(), std::string(), std::string())
{
}

OVPersonalRadio::OVPersonalRadio(const rapidjson::Value& json) : OVTrackSource(TrackSourceKind::personalRadio, json)
{
    // FindMember may be called on an object only, so any other JSON value ends here with no feeds.
    if (!json.IsObject())
        return;
    const auto member = json.FindMember("feeds");
    if (member == json.MemberEnd() || !member->value.IsArray())
        return;
    SharedData<Shared_state>::WriteAccess shared(state);
    // Array elements that are not objects are skipped, so there can be fewer feeds than elements.
    for (const rapidjson::Value& station : member->value.GetArray())
        if (station.IsObject())
            shared->feeds.push_back(Radio::New(station));
}

OVPersonalRadio::OVPersonalRadio(Database& database, sqlite3_stmt* statement)
    : OVTrackSource(TrackSourceKind::personalRadio, std::string(), std::string(), std::string())
{
    // Columns are read by position, so the query must select them in exactly this order, and the
    // statement must stand on a row. A change in the query's column list has to be made here too.
    setID(sqlite3_column_int64(statement, 0));
    setServerID(sqlite3_column_int64(statement, 1));
    setServerLastChanged(Database::ColumnTime(statement, 2));
    setName(Database::ColumnText(statement, 3));
    setGenres(Database::ColumnText(statement, 4));
    setUserStarted(Database::ColumnBool(statement, 5));
    setUserRecorded(Database::ColumnBool(statement, 6));
    setFavorite(Database::ColumnBool(statement, 7));
    setFavoriteSortOrder(sqlite3_column_int(statement, 8));
    setLastFeedActivity(Database::ColumnTime(statement, 9));
}

ReferenceCountedObjectPtr<OVPersonalRadio> OVPersonalRadio::New()
{
    return ReferenceCountedObjectPtr<OVPersonalRadio>(new OVPersonalRadio());
}

ReferenceCountedObjectPtr<OVPersonalRadio> OVPersonalRadio::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<OVPersonalRadio>(new OVPersonalRadio(json));
}

// The pointer is dereferenced right away, so a database must be given.
ReferenceCountedObjectPtr<OVPersonalRadio> OVPersonalRadio::New(const ReferenceCountedObjectPtr<Database>& database,
                                                                sqlite3_stmt* statement)
{
    return ReferenceCountedObjectPtr<OVPersonalRadio>(new OVPersonalRadio(*database, statement));
}

int32_t OVPersonalRadio::getFeedCount() const
{
    SharedData<Shared_state>::ReadAccess shared(state);
    return static_cast<int32_t>(shared->feeds.size());
}

// The answers are fixed and do not depend on the feeds, so no access to the shared state is
// needed.
void OVPersonalRadio::getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const
{
    tracksOnly = true;
    live = false;
    splitStream = true;
}

bool OVPersonalRadio::containsFeed(const ReferenceCountedObjectPtr<Radio>& station) const
{
    SharedData<Shared_state>::ReadAccess shared(state);
    // Uses the same == on the pointers as removeFeed, so both agree on which entries are the given
    // station.
    return std::find(shared->feeds.begin(), shared->feeds.end(), station) != shared->feeds.end();
}

bool OVPersonalRadio::hasFeeds() const
{
    SharedData<Shared_state>::ReadAccess shared(state);
    return !shared->feeds.empty();
}

void OVPersonalRadio::addFeed(const ReferenceCountedObjectPtr<Radio>& station)
{
    SharedData<Shared_state>::WriteAccess shared(state);
    // Neither duplicates nor null are filtered out: adding a station twice makes the feed count 2.
    shared->feeds.push_back(station);
}

void OVPersonalRadio::removeFeed(const ReferenceCountedObjectPtr<Radio>& station)
{
    SharedData<Shared_state>::WriteAccess shared(state);
    auto& feeds = shared->feeds;
    // std::remove moves the entries to keep to the front and erase cuts off the rest, so a station
    // that was added twice is gone after one call; an absent one changes nothing.
    feeds.erase(std::remove(feeds.begin(), feeds.end(), station), feeds.end());
}

std::vector<ReferenceCountedObjectPtr<Radio>> OVPersonalRadio::getFeeds() const
{
    SharedData<Shared_state>::ReadAccess shared(state);
    // The list is copied while read access is held, so the caller can go through it freely. Later
    // additions do not show up in it, but the stations themselves are shared.
    return shared->feeds;
}

void OVPersonalRadio::updateFeeds(const std::function<void(std::vector<ReferenceCountedObjectPtr<Radio>>&)>& change)
{
    SharedData<Shared_state>::WriteAccess shared(state);
    // The function runs under write access, which makes several edits one step for other users of
    // the list. It should work on the vector it is given rather than call getFeeds or addFeed, and
    // must not keep the reference afterwards.
    change(shared->feeds);
}

void OVPersonalRadio::rebuildGenreString()
{
    // The write lock, since the genre text is set while the feeds are held.
    SharedData<Shared_state>::WriteAccess shared(state);
    // Words keep the order in which the feeds first bring them: feeds with "rock pop" and "pop
    // jazz" give "rock pop jazz". Without feeds the genre text becomes empty.
    std::vector<std::string> words;
    for (const ReferenceCountedObjectPtr<Radio>& feed : shared->feeds)
        if (feed != nullptr)
            appendNewWords(feed->getGenres(), words);
    std::string genres = StringUtils::JoinIntoString(words, " ");
    setGenres(StringUtils::Trim(genres));
}

// Compares field by field and sets just those that differ; the result tells whether at least one
// did. Favorite state, the IDs and the feeds are not compared.
bool OVPersonalRadio::mergeServerState(const OVPersonalRadio& server)
{
    bool changed = false;
    // Any difference counts, not just a later time, so an earlier server time is taken over as
    // well.
    if (server.getServerLastChanged() != getServerLastChanged())
    {
        setServerLastChanged(server.getServerLastChanged());
        changed = true;
    }
    if (server.getName() != getName())
    {
        setName(server.getName());
        changed = true;
    }
    if (server.getGenres() != getGenres())
    {
        setGenres(server.getGenres());
        changed = true;
    }
    if (server.getIcon() != getIcon())
    {
        setIcon(server.getIcon());
        changed = true;
    }
    if (server.getAccessibilityLabel() != getAccessibilityLabel())
    {
        setAccessibilityLabel(server.getAccessibilityLabel());
        changed = true;
    }
    return changed;
}

} // namespace oc
