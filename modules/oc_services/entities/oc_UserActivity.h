#pragma once

#include "oc_basics/time/oc_Time.h"
#include "oc_services/entities/oc_UserActivityType.h"

#include <cstdint>
#include <string>

namespace oc
{

// One thing the user did with a station or a recording, queued in "Sync.db" until it is uploaded.
// Each accessor reads without an argument and writes with one.
class UserActivity
{
public:
    int64_t UserActivityID() const { return userActivityID; }
    void UserActivityID(int64_t id) { userActivityID = id; }
    int64_t FeedID() const { return feedID; }
    void FeedID(int64_t id) { feedID = id; }
    UserActivityType::eUserActivityType ActivityTypeID() const { return activityTypeID; }
    void ActivityTypeID(UserActivityType::eUserActivityType type) { activityTypeID = type; }
    int32_t SharedTypeID() const { return sharedTypeID; }
    void SharedTypeID(int32_t type) { sharedTypeID = type; }
    int32_t TitleLengthInSeconds() const { return titleLengthInSeconds; }
    void TitleLengthInSeconds(int32_t seconds) { titleLengthInSeconds = seconds; }
    // Node kind of the track source concerned: 1 for a station.
    int32_t FeedTypeID() const { return feedTypeID; }
    void FeedTypeID(int32_t kind) { feedTypeID = kind; }
    const std::string& TitleName() const { return titleName; }
    void TitleName(const std::string& text) { titleName = text; }
    const std::string& TitleArtist() const { return titleArtist; }
    void TitleArtist(const std::string& text) { titleArtist = text; }
    // MusicBrainz identifier of the recorded track's artist.
    const std::string& TitleMBID() const { return titleMBID; }
    void TitleMBID(const std::string& text) { titleMBID = text; }
    const Time& Timestamp() const { return timestamp; }
    void Timestamp(const Time& time) { timestamp = time; }

private:
    int64_t userActivityID = 0;
    int64_t feedID = 0;
    UserActivityType::eUserActivityType activityTypeID = UserActivityType::TrackRecorded;
    int32_t sharedTypeID = 0;
    int32_t titleLengthInSeconds = 0;
    int32_t feedTypeID = 0;
    std::string titleName;
    std::string titleArtist;
    std::string titleMBID;
    Time timestamp;
};

} // namespace oc
