#pragma once

#include "oc_data/general/oc_OVTrackSource.h"

#include <rapidjson/fwd.h>

struct sqlite3_stmt;

namespace oc
{

class Database;

// A list of library tracks that the user fills by hand; its tracks live in its track list.
class OVPlaylist : public OVTrackSource
{
public:
    static ReferenceCountedObjectPtr<OVPlaylist> New();
    static ReferenceCountedObjectPtr<OVPlaylist> New(const rapidjson::Value& json);
    // The current row of the playlist repository's select.
    static ReferenceCountedObjectPtr<OVPlaylist> New(const ReferenceCountedObjectPtr<Database>& database,
                                                     sqlite3_stmt* statement);

    // Tracks only, recorded split.
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override;

private:
    OVPlaylist();
    explicit OVPlaylist(const rapidjson::Value& json);
    explicit OVPlaylist(sqlite3_stmt* statement);
};

} // namespace oc
