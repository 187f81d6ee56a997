/*
 * Finds the track sources whose lists hold at least one of the given media. The IDs are looked up
 * in batches, and a set merges the batches while the vector keeps the order in which the sources
 * were found.
 */
#include "oc_basics/database/oc_Database.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string>

namespace oc
{

namespace
{
// Well below SQLite's limit of bound parameters per statement.
constexpr size_t mediaIDsPerQuery = 500;

std::string membershipQuery(size_t count)
{
    // For a count of 3 the text ends in "IN (?,?,?)"; the count must match the parameters bound
    // afterwards.
    std::string sql = "SELECT DISTINCT TrackList.TrackSourceID, TrackList.TrackSourceKind FROM TrackRef "
                      "INNER JOIN TrackList ON TrackList.TrackListID = TrackRef.TrackListID "
                      "WHERE TrackRef.TrackMediaID IN (";
    for (size_t i = 0; i < count; ++i)
        sql += i == 0 ? "?" : ",?";
    return sql + ")";
}
} // namespace

std::vector<std::pair<int64_t, int>> TrackRepository::getTrackSourcesHoldingTrackMedia(
    const std::vector<int64_t>& trackMediaIDs)
{
    std::vector<std::pair<int64_t, int>> sources;
    std::set<std::pair<int64_t, int>> seen;
    for (size_t first = 0; first < trackMediaIDs.size(); first += mediaIDsPerQuery)
    {
        // 1200 IDs give batches of 500, 500 and 200. An empty input never enters the loop and
        // gives an empty result without a query.
        const size_t count = std::min(mediaIDsPerQuery, trackMediaIDs.size() - first);
        Statement statement(*DB(), membershipQuery(count));
        // SQLite numbers its parameters from 1.
        for (size_t i = 0; i < count; ++i)
            DB()->BindInt64(statement.handle(), static_cast<int>(i + 1), trackMediaIDs[first + i]);
        while (DB()->Step(statement.handle()) == SQLITE_ROW)
        {
            const std::pair<int64_t, int> source { sqlite3_column_int64(statement.get(), 0),
                                                   sqlite3_column_int(statement.get(), 1) };
            // Batches may name the same list again.
            if (seen.insert(source).second)
                sources.push_back(source);
        }
        statement.finalize();
    }
    return sources;
}

} // namespace oc
