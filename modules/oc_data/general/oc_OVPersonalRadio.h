#pragma once

#include "oc_basics/threads/oc_SharedData.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class Database;

// A named set of stations, its feeds, played and recorded as one source. The feeds are shared by the
// library, the user interface and the stream manager, so they live under the personal radio's lock; a
// station counts as a feed only as the very same object.
class OVPersonalRadio : public OVTrackSource
{
public:
    struct Shared_state
    {
        std::vector<ReferenceCountedObjectPtr<Radio>> feeds;
    };

    static ReferenceCountedObjectPtr<OVPersonalRadio> New();
    // The node and track-source keys, and a station for each object of "feeds", in order.
    static ReferenceCountedObjectPtr<OVPersonalRadio> New(const rapidjson::Value& json);
    // The current row of the personal-radio repository's select; the feeds come separately.
    static ReferenceCountedObjectPtr<OVPersonalRadio> New(const ReferenceCountedObjectPtr<Database>& database,
                                                          sqlite3_stmt* statement);

    int32_t getFeedCount() const override;
    // Tracks only, recorded split.
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override;

    bool containsFeed(const ReferenceCountedObjectPtr<Radio>& station) const;
    bool hasFeeds() const;
    // Appends, also a station that is listed already.
    void addFeed(const ReferenceCountedObjectPtr<Radio>& station);
    // Removes every occurrence.
    void removeFeed(const ReferenceCountedObjectPtr<Radio>& station);
    // A copy of the feeds, taken under the lock.
    std::vector<ReferenceCountedObjectPtr<Radio>> getFeeds() const;
    // Changes the feeds in place in one locked call.
    void updateFeeds(const std::function<void(std::vector<ReferenceCountedObjectPtr<Radio>>&)>& change);

    // The feeds' genre words in order of first appearance, each once, separated by single blanks.
    void rebuildGenreString();
    // Takes the server copy's time stamp, name, genre text, icon and accessibility label; true when one
    // differed. The feeds are reconciled by the library itself.
    bool mergeServerState(const OVPersonalRadio& server);

private:
    OVPersonalRadio();
    explicit OVPersonalRadio(const rapidjson::Value& json);
    OVPersonalRadio(Database& database, sqlite3_stmt* statement);

    SharedData<Shared_state> state;
};

} // namespace oc
