#pragma once

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_services/entities/oc_ActivityRepository.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oc
{

class ThreadWithCallQueue;

// The client of the analytics tracking API: page views and goals become ready-made query strings in
// the queue of "Sync.db", which performBulkTrack sends in bulks of JSON. Used only on the activity sync
// worker. The authentication token is never stored with a request: it goes into each bulk body only.
class PiwikTracker
{
public:
    using Parameters = std::map<std::string, std::string>;

    static constexpr const char* RECORD_PARAM_NAME = "rec";
    static constexpr const char* RECORD_VALUE = "1";
    static constexpr const char* API_VERSION_PARAM_NAME = "apiv";
    static constexpr const char* API_VERSION_VALUE = "1";
    static constexpr const char* SITE_ID_PARAM_NAME = "idsite";
    static constexpr const char* AUTH_TOKEN_PARAM_NAME = "token_auth";
    static constexpr const char* VISITOR_ID_PARAM_NAME = "_id";
    static constexpr const char* VISITOR_ID_FORCE_PARAM_NAME = "cid";
    static constexpr const char* RANDOM_NUMBER_PARAM_NAME = "rand";
    static constexpr const char* FIRST_VISIT_TIMESTAMP_PARAM_NAME = "_idts";
    static constexpr const char* LAST_VISIT_TIMESTAMP_PARAM_NAME = "_viewts";
    static constexpr const char* TOTAL_NUMNER_OF_VISIT_PARAM_NAME = "_idvc";
    static constexpr const char* HOURS_PARAM_NAME = "h";
    static constexpr const char* MINUTES_PARAM_NAME = "m";
    static constexpr const char* SECONDS_PARAM_NAME = "s";
    static constexpr const char* SCREEN_RESOLUTION_PARAM_NAME = "res";
    static constexpr const char* LANG_PARAM_NAME = "lang";
    static constexpr const char* VISIT_SCOPE_CUSTOM_VARIABLES_PARAM_NAME = "_cvar";
    static constexpr const char* ACTION_PARAM_NAME = "action_name";
    static constexpr const char* URL_PARAM_NAME = "url";
    static constexpr const char* GOAL_ID_PARAM_NAME = "idgoal";
    static constexpr const char* REVENUE_PARAM_NAME = "revenue";

    static constexpr const char* CUSTOM_VARIABLE_DEVICE_NAME = "Device";
    static constexpr const char* CUSTOM_VARIABLE_OS_NAME = "OS";
    static constexpr const char* CUSTOM_VARIABLE_APPVERSION_NAME = "App Version";
    static constexpr const char* CUSTOM_VARIABLE_APP_NAME = "App";
    static constexpr const char* CUSTOM_VARIABLE_APP_DISTRIBUTION_NAME = "Distribution";

    // Requests per bulk.
    static constexpr int bulkSize = 100;

    // The clock dates the requests and gives the hour, minute and second sent with them.
    explicit PiwikTracker(Clock& clock = Clock::system());

    void initialize(const ReferenceCountedObjectPtr<Database>& database, const std::string& trackerUrl, int32_t siteID,
                    const std::string& token, const std::string& applicationUrl, const std::string& applicationID,
                    const std::string& applicationVersion, const std::string& distribution,
                    const std::string& visitorID, const Time& firstVisit, const Time& lastVisit,
                    int64_t numberOfVisits);

    // Appends "\"<index>\":[\"<name>\",\"<value>\"]" to list.
    static void addCustomVariable(int index, const std::string& name, const std::string& value,
                                  std::vector<std::string>& list);

    void setScreenSize(int32_t width, int32_t height);
    void setTrackingIsActive(bool active) { trackingActive = active; }
    bool getTrackingIsActive() const { return trackingActive; }

    void trackPageView(const std::string& path, const std::string& actionName);
    void trackGoal(int goal) { trackGoal(goal, -1.0); }
    // The revenue is sent only when it is greater than 0.
    void trackGoal(int goal, double revenue);

    // The parameters of every request; the token is not among them.
    Parameters getCommonParams() const;
    // "?" and the form text of the parameters, in byte order of their names.
    static std::string getParamString(const Parameters& parameters);

    // Sends the queued requests, oldest first, in bulks until the queue is empty, a bulk fails or an
    // interrupt of the worker (may be null) is pending. Sent requests are deleted only after a
    // successful reply. True when the worker was interrupted.
    bool performBulkTrack(ThreadWithCallQueue* worker);
    void clearTrackingQueue();

private:
    void store(const Parameters& parameters);
    std::string bulkBody(const std::vector<Activity>& batch) const;
    // True when the bulk was delivered; aborted tells whether the worker cut it short.
    bool postBulk(const std::vector<Activity>& batch, ThreadWithCallQueue* worker, bool& aborted) const;

    Clock& clock;
    std::string trackerUrl;
    int32_t siteID = 0;
    std::string token;
    std::string applicationUrl;
    std::string visitorID;
    Time firstVisit;
    Time lastVisit;
    int64_t numberOfVisits = 0;
    bool trackingActive = true;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    ActivityRepository requests;
    std::vector<std::string> customVariables;
};

} // namespace oc
