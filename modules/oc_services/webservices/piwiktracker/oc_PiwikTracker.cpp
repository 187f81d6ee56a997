/*
 * Records page views and goals as query strings in a database queue and delivers them later in
 * JSON bulks. Tracking calls build the common parameters, add their own and store the finished
 * text with the current time; they do no network traffic. performBulkTrack then reads the queue
 * bulk by bulk, posts each one and deletes what was delivered. initialize has to come first,
 * because it gives the queue its database and sets the address, token and visitor data that the
 * other methods use.
 */
#include "oc_services/webservices/piwiktracker/oc_PiwikTracker.h"

#include "oc_basics/containers/oc_Random.h"
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace oc
{

namespace
{
constexpr int randomBound = 50000;

// The text as a JSON string, quotation marks included.
std::string jsonString(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The form text of the HTTP layer, which keeps it for its subclasses.
class FormText : public OCHttpRequestString
{
public:
    using OCHttpRequestString::prepareParamString;
};

// Whole seconds, with the rest cut off: 1999 ms gives "1".
std::string seconds(const Time& time)
{
    return StringUtils::IntToString(static_cast<long long>(time.toMilliseconds() / 1000));
}
} // namespace

PiwikTracker::PiwikTracker(Clock& clock) : clock(clock) {}

void PiwikTracker::initialize(const ReferenceCountedObjectPtr<Database>& database, const std::string& trackerUrl,
                              int32_t siteID, const std::string& token, const std::string& applicationUrl,
                              const std::string& applicationID, const std::string& applicationVersion,
                              const std::string& distribution, const std::string& visitorID, const Time& firstVisit,
                              const Time& lastVisit, int64_t numberOfVisits)
{
    requests.Init(database);
    this->trackerUrl = trackerUrl;
    this->siteID = siteID;
    this->token = token;
    this->applicationUrl = applicationUrl;
    this->visitorID = visitorID;
    this->firstVisit = firstVisit;
    this->lastVisit = lastVisit;
    this->numberOfVisits = numberOfVisits;
    // Cleared first, so that a second initialize does not leave two entries for the same index.
    customVariables.clear();
    addCustomVariable(1, CUSTOM_VARIABLE_DEVICE_NAME, SystemInfo::getDeviceModel(), customVariables);
    addCustomVariable(2, CUSTOM_VARIABLE_OS_NAME, SystemInfo::getDeviceOS(), customVariables);
    addCustomVariable(3, CUSTOM_VARIABLE_APPVERSION_NAME, applicationVersion, customVariables);
    addCustomVariable(4, CUSTOM_VARIABLE_APP_NAME, applicationID, customVariables);
    addCustomVariable(5, CUSTOM_VARIABLE_APP_DISTRIBUTION_NAME, distribution, customVariables);
}

// Index 1, name Device and value My "Phone" give "1":["Device","My \"Phone\""], a member that
// still lacks its surrounding braces.
void PiwikTracker::addCustomVariable(int index, const std::string& name, const std::string& value,
                                     std::vector<std::string>& list)
{
    // Escaped as JSON strings, so that a quotation mark in a device name cannot break the object.
    list.push_back("\"" + StringUtils::IntToString(index) + "\":[" + jsonString(name) + "," + jsonString(value) + "]");
}

// Until this is called, requests report the resolution "0x0".
void PiwikTracker::setScreenSize(int32_t width, int32_t height)
{
    screenWidth = width;
    screenHeight = height;
}

// Takes the time once, so that the hour, minute and second sent belong to the same moment. They
// are fixed when the event is tracked, not when its bulk is sent, which may be much later.
PiwikTracker::Parameters PiwikTracker::getCommonParams() const
{
    const Time now = clock.now();
    Random random(now.toMilliseconds());

    // Joins the ready-made members into one JSON object, such as
    // {"1":["Device","X"],"2":["OS","Y"]}. The comma goes before each member but the first, so no
    // trailing comma can make the JSON invalid.
    std::string variables = "{";
    for (size_t i = 0; i < customVariables.size(); ++i)
        variables += (i == 0 ? "" : ",") + customVariables[i];
    variables += "}";

    return {
        { RECORD_PARAM_NAME, RECORD_VALUE },
        { API_VERSION_PARAM_NAME, API_VERSION_VALUE },
        { SITE_ID_PARAM_NAME, StringUtils::IntToString(siteID) },
        { VISITOR_ID_PARAM_NAME, visitorID },
        { VISITOR_ID_FORCE_PARAM_NAME, visitorID },
        { RANDOM_NUMBER_PARAM_NAME, StringUtils::IntToString(random.nextInt(randomBound)) },
        { FIRST_VISIT_TIMESTAMP_PARAM_NAME, seconds(firstVisit) },
        { LAST_VISIT_TIMESTAMP_PARAM_NAME, seconds(lastVisit) },
        { TOTAL_NUMNER_OF_VISIT_PARAM_NAME, StringUtils::IntToString(static_cast<long long>(numberOfVisits)) },
        { HOURS_PARAM_NAME, StringUtils::IntToString(now.getHours()) },
        { MINUTES_PARAM_NAME, StringUtils::IntToString(now.getMinutes()) },
        { SECONDS_PARAM_NAME, StringUtils::IntToString(now.getSeconds()) },
        { SCREEN_RESOLUTION_PARAM_NAME,
          StringUtils::IntToString(screenWidth) + "x" + StringUtils::IntToString(screenHeight) },
        { LANG_PARAM_NAME, SystemInfo::getLanguage() },
        { VISIT_SCOPE_CUSTOM_VARIABLES_PARAM_NAME, variables },
    };
}

std::string PiwikTracker::getParamString(const Parameters& parameters)
{
    FormText form;
    return "?" + form.prepareParamString(parameters);
}

void PiwikTracker::trackPageView(const std::string& path, const std::string& actionName)
{
    // Switching tracking off drops new events for good, but requests already queued are still sent
    // by performBulkTrack.
    if (!trackingActive)
        return;
    Parameters parameters = getCommonParams();
    parameters[ACTION_PARAM_NAME] = actionName.empty() ? "view" : actionName;
    // Joined without a separator, so any slash between the two must come from applicationUrl or
    // path.
    parameters[URL_PARAM_NAME] = applicationUrl + path;
    store(parameters);
}

void PiwikTracker::trackGoal(int goal, double revenue)
{
    if (!trackingActive)
        return;
    Parameters parameters = getCommonParams();
    parameters[GOAL_ID_PARAM_NAME] = StringUtils::IntToString(goal);
    // The one-argument trackGoal passes -1.0, which this test turns into a request without a
    // revenue field.
    if (revenue > 0)
        parameters[REVENUE_PARAM_NAME] = StringUtils::DoubleToString(revenue);
    parameters[URL_PARAM_NAME] = applicationUrl + "goal";
    store(parameters);
}

void PiwikTracker::store(const Parameters& parameters)
{
    requests.insertActivity(clock.now(), getParamString(parameters));
}

std::string PiwikTracker::bulkBody(const std::vector<Activity>& batch) const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("requests");
    writer.StartArray();
    // Each stored query string, with its leading "?", becomes one element of the array. The writer
    // escapes it, and the explicit length avoids relying on a terminating zero.
    for (const Activity& activity : batch)
        writer.String(activity.getData().c_str(), static_cast<rapidjson::SizeType>(activity.getData().size()));
    writer.EndArray();
    // Added at sending time, so requests queued before a new initialize go out with the current
    // token, though they keep the site and visitor they were stored with.
    writer.Key(AUTH_TOKEN_PARAM_NAME);
    writer.String(token.c_str(), static_cast<rapidjson::SizeType>(token.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool PiwikTracker::postBulk(const std::vector<Activity>& batch, ThreadWithCallQueue* worker, bool& aborted) const
{
    OCHttpRequestWorkerDelegate delegate(worker);
    OCHttpRequestString request;
    request.setUrl(trackerUrl);
    request.setRequestMethod(IOCHttpRequest::POST);
    request.setRequestPostBody(bulkBody(batch), "application/json");
    request.setDelegate(&delegate);
    request.setMaximumResponseLength(TransferLimits::acknowledgementBytes);
    request.setTotalTimeoutMs(TransferLimits::replyTimeoutMs);
    request.execute();
    // An abort outweighs a successful transfer: if the interrupt is seen just as the reply has
    // arrived, the bulk counts as undelivered, stays queued and is sent again by a later run.
    aborted = delegate.getShouldAbort();
    return !aborted && request.getSuccess();
}

bool PiwikTracker::performBulkTrack(ThreadWithCallQueue* worker)
{
    // With 250 requests queued the bulks hold 100, 100 and 50, and the fourth read comes back
    // empty and ends the loop. Each read can start at the front of the queue because delivered
    // requests have been deleted by then.
    for (;;)
    {
        const std::vector<Activity> batch = requests.get(bulkSize);
        if (batch.empty())
            break;
        bool aborted = false;
        if (!postBulk(batch, worker, aborted))
        {
            // The delegate consumed the worker's interrupt: report it here.
            if (aborted)
                return true;
            // A failed bulk ends the run instead of being repeated at once, since the next read
            // would return the same requests. They remain queued for the next call.
            break;
        }
        // Deleting comes before the interruption check, otherwise an interrupt at this point would
        // leave delivered requests in the queue to be counted twice.
        for (const Activity& activity : batch)
            requests.deleteActivity(activity);
        if (worker != nullptr && worker->interruptionPoint())
            return true;
    }
    // Reached when the queue is empty or a bulk failed. Both give the same return value, so the
    // caller cannot tell them apart; without a worker it is false.
    return worker != nullptr && worker->interruptionPoint();
}

void PiwikTracker::clearTrackingQueue()
{
    requests.clear();
}

} // namespace oc
