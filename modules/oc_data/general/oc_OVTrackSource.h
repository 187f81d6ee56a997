#pragma once

#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_OVNodeData.h"

#include <cstdint>
#include <string>

namespace oc
{

// Anything that plays as a list of tracks: a station, a personal radio, a playlist or all tracks.
// Subclasses answer how many feeds they draw on and how playback resumes on them.
class OVTrackSource : public OVNodeData
{
public:
    OVTrackSource(int32_t kind, const std::string& name, const std::string& icon, const std::string& tooltip)
        : OVNodeData(kind, name, icon, tooltip, std::string())
    {
    }
    // The node data keys, then the server's "id", "cr" and "lc" (whole seconds) and "st" (genres), each at its
    // default when missing. The local id and the user's relation to the source never come from the server.
    OVTrackSource(int32_t kind, const rapidjson::Value& json);

    // Mode 1 live, 2 split stream, 3 neither, 4 and any other number tracks only.
    static void PlayModeToPlaybackFlags(int32_t mode, bool& tracksOnly, bool& live, bool& splitStream);

    virtual int32_t getFeedCount() const { return 0; }
    virtual void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const = 0;

    int64_t getID() const { return id; }
    void setID(int64_t newID) { id = newID; }
    int64_t getServerID() const { return serverID; }
    void setServerID(int64_t newID) { serverID = newID; }
    const Time& getServerLastChanged() const { return serverLastChanged; }
    void setServerLastChanged(const Time& time) { serverLastChanged = time; }
    const Time& getServerCreated() const { return serverCreated; }
    void setServerCreated(const Time& time) { serverCreated = time; }
    const std::string& getGenres() const { return genres; }
    void setGenres(const std::string& text) { genres = text; }
    bool getUserStarted() const { return userStarted; }
    void setUserStarted(bool flag) { userStarted = flag; }
    bool getUserRecorded() const { return userRecorded; }
    void setUserRecorded(bool flag) { userRecorded = flag; }
    bool getFavorite() const { return favorite; }
    void setFavorite(bool flag) { favorite = flag; }
    int32_t getFavoriteSortOrder() const { return favoriteSortOrder; }
    void setFavoriteSortOrder(int32_t order) { favoriteSortOrder = order; }
    const Time& getLastFeedActivity() const { return lastFeedActivity; }
    void setLastFeedActivity(const Time& time) { lastFeedActivity = time; }
    const std::string& getTrackSourceScriptingPlugin() const { return trackSourceScriptingPlugin; }
    void setTrackSourceScriptingPlugin(const std::string& script) { trackSourceScriptingPlugin = script; }

    bool isUserDefined() const { return serverID == 0; }
    bool isRadioStation() const { return getKind() == TrackSourceKind::radioStation; }
    bool isPersonalRadio() const { return getKind() == TrackSourceKind::personalRadio; }
    bool isPlaylist() const { return getKind() == TrackSourceKind::playlist; }
    bool isAllTracks() const { return getKind() == TrackSourceKind::allTracks; }

    // The same source: kind and local id. Ordering is by last activity, the order of the recent lists.
    bool operator==(const OVTrackSource& other) const { return getKind() == other.getKind() && id == other.id; }
    bool operator!=(const OVTrackSource& other) const { return !(*this == other); }
    bool operator<(const OVTrackSource& other) const { return lastFeedActivity < other.lastFeedActivity; }
    bool operator>(const OVTrackSource& other) const { return lastFeedActivity > other.lastFeedActivity; }

private:
    int64_t id = 0;
    int64_t serverID = 0;
    Time serverLastChanged;
    Time serverCreated;
    bool userStarted = false;
    bool userRecorded = false;
    bool favorite = false;
    int32_t favoriteSortOrder = 0;
    std::string genres;
    Time lastFeedActivity;
    std::string trackSourceScriptingPlugin;
};

} // namespace oc
