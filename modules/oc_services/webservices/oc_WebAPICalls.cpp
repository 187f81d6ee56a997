/*
 * Sends two user forms and the queued user activities through RESTCall, on paths that begin with
 * "/api" and so travel as plain forms. The form calls share submitForm, which also turns the
 * reply's field errors into text. The activity upload reads the repository, packs all activities
 * into one form with numbered field names, and removes them from the repository once the service
 * has reported success.
 */
#include "oc_services/entities/oc_UserActivity.h"
#include "oc_services/entities/oc_UserActivityRepository.h"
#include "oc_services/webservices/oc_WebAPI.h"

#include "oc_basics/database/oc_Database.h"

#include <rapidjson/document.h>

#include <initializer_list>

namespace oc
{

namespace
{
const char* const kSuggestStationPath = "/api/users/suggeststation3.0";
const char* const kGiveFeedbackPath = "/api/users/givefeedback3.0";
const char* const kUserActivityPath = "/api/useractivity/log";

// The texts of the listed members of the reply's "e" object, one line each, in the order listed.
// Without an "e" object the errors keep their value.
void readFieldErrors(const rapidjson::Document& document, std::initializer_list<const char*> fields,
                     std::string& errors)
{
    // The document is still null when RESTCall gave up before parsing a reply, and FindMember may
    // only be called on an object.
    if (!document.IsObject())
        return;
    const auto e = document.FindMember("e");
    if (e == document.MemberEnd() || !e->value.IsObject())
        return;
    // Collected apart from errors, so an "e" object with none of the listed fields leaves errors
    // empty instead of keeping an older text.
    std::string lines;
    for (const char* field : fields)
    {
        const auto member = e->value.FindMember(field);
        if (member == e->value.MemberEnd())
            continue;
        if (!lines.empty())
            lines += "\n";
        if (member->value.IsString())
            lines.append(member->value.GetString(), member->value.GetStringLength());
    }
    errors = lines;
}

WebAPIResult submitForm(const char* path, const WebAPI::Parameters& parameters,
                        std::initializer_list<const char*> errorFields, std::string& errors)
{
    // Starts as a failure because RESTCall leaves result untouched when a transfer is cancelled,
    // and its return value is not looked at here.
    WebAPIResult result(false, std::string());
    rapidjson::Document document;
    WebAPI::RESTCall(path, parameters, nullptr, result, document);
    readFieldErrors(document, errorFields, errors);
    return result;
}

std::string indexed(const char* word, size_t index)
{
    return std::string(word) + "[" + std::to_string(index) + "]";
}

// The index ties the fields of one activity together: the second activity fills
// "activitytypeID[1]", "timestamp[1]" and so on. The map sorts by name, so these fields do not
// stay side by side in the form.
void addActivityFields(const UserActivity& activity, size_t index, WebAPI::Parameters& form)
{
    form[indexed("activitytypeID", index)] = std::to_string(activity.ActivityTypeID());
    form[indexed("timestamp", index)] = std::to_string(Database::ToEpoch(activity.Timestamp()));
    form[indexed("feedtypeID", index)] = std::to_string(activity.FeedTypeID());
    form[indexed("feedID", index)] = std::to_string(activity.FeedID());
    form[indexed("titlembid", index)] = activity.TitleMBID();
    form[indexed("titleartist", index)] = activity.TitleArtist();
    form[indexed("titlename", index)] = activity.TitleName();
    form[indexed("titlelengthinseconds", index)] = std::to_string(activity.TitleLengthInSeconds());
    form[indexed("sharedtypeID", index)] = std::to_string(activity.SharedTypeID());
}
} // namespace

WebAPIResult WebAPI::SuggestStation(const Parameters& parameters, std::string& errors)
{
    return submitForm(kSuggestStationPath, parameters, { "radioname", "radiohomepage", "radiostreamurl", "email" },
                      errors);
}

WebAPIResult WebAPI::GiveFeedback(const Parameters& parameters, std::string& errors)
{
    return submitForm(kGiveFeedbackPath, parameters, { "name", "email", "remarks" }, errors);
}

bool WebAPI::LogUserActivity(IOCHttpRequestDelegate* delegate, WebAPIResult& result, UserActivityRepository& repository)
{
    std::vector<UserActivity> activities;
    repository.Get(activities);
    // With nothing queued no request is made and result keeps the value it came in with.
    if (!result.getSuccess() || activities.empty())
        return false;
    return LogUserActivityOrvane(delegate, result, activities, repository);
}

bool WebAPI::LogUserActivityOrvane(IOCHttpRequestDelegate* delegate, WebAPIResult& result,
                                   const std::vector<UserActivity>& activities, UserActivityRepository& repository)
{
    Parameters form;
    for (size_t i = 0; i < activities.size(); ++i)
        addActivityFields(activities[i], i, form);

    rapidjson::Document document;
    const bool cancelled = RESTCall(kUserActivityPath, form, delegate, result, document);
    // A cancelled call leaves result as it was, possibly still successful from before, so success
    // alone does not prove delivery. Activities that were not delivered stay in the repository for
    // a later call. Only those in the list are deleted, so one added during the transfer is kept.
    if (!cancelled && result.getSuccess())
        for (const UserActivity& activity : activities)
            repository.Delete(activity.UserActivityID());
    return cancelled;
}

} // namespace oc
