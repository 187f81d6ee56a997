/*
 * Fills a track source from server JSON, converting its times from seconds to milliseconds, and
 * translates a numeric play mode into three playback flags.
 */
#include "oc_data/general/oc_OVTrackSource.h"

#include "oc_basics/string/oc_JsonUtils.h"

#include <rapidjson/document.h>

#include <limits>

namespace oc
{

namespace
{
// Server times are whole seconds; one too large for milliseconds reads as missing rather than overflowing.
Time timeFromSeconds(const rapidjson::Value& json, const char* key)
{
    const int64_t seconds = JsonUtils::GetInt64MemberFromJson(json, key, 0);
    // The limit is 9223372036854775, the largest count whose product with 1000 still fits in 64
    // bits. A time of 1700000000 becomes 1700000000000, and a missing key counts as 0 seconds.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000;
    if (seconds > limit || seconds < -limit)
        return Time();
    return Time(seconds * 1000);
}
} // namespace

OVTrackSource::OVTrackSource(int32_t kind, const rapidjson::Value& json)
    : OVNodeData(kind, json), serverID(JsonUtils::GetInt64MemberFromJson(json, "id", 0)),
      serverLastChanged(timeFromSeconds(json, "lc")), serverCreated(timeFromSeconds(json, "cr")),
      genres(JsonUtils::GetStringMemberFromJson(json, "st", std::string()))
{
}

void OVTrackSource::PlayModeToPlaybackFlags(int32_t mode, bool& tracksOnly, bool& live, bool& splitStream)
{
    // All three are cleared first, so what the caller passed in never survives and each case sets
    // one flag at most. Mode 3 relies on this and leaves all of them false.
    tracksOnly = false;
    live = false;
    splitStream = false;
    switch (mode)
    {
    case 1:
        live = true;
        break;
    case 2:
        splitStream = true;
        break;
    case 3:
        break;
    default:
        tracksOnly = true;
        break;
    }
}

} // namespace oc
