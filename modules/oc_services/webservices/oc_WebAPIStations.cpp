/*
 * Fetches the streams of a station and uploads a station's data, each with one RESTCall on a plain
 * "/api" path. The station travels as an id in the first call and as JSON text in the single form
 * field "r" in the second.
 */
#include "oc_services/webservices/oc_WebAPI.h"

#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"

#include <rapidjson/document.h>

namespace oc
{

bool WebAPI::GetRadioStreams(IOCHttpRequestDelegate* delegate, const Radio& station, WebAPIResult& result,
                             std::vector<RadioStream>& streams)
{
    rapidjson::Document document;
    const bool cancelled = RESTCall("/api/streams/getbystationid", { { "id", std::to_string(station.getServerID()) } },
                                    delegate, result, document);
    // False means only "not cancelled"; whether the call worked is in result. A successful reply
    // without a "streams" array adds nothing and still counts as a success.
    if (cancelled || !result.getSuccess() || !document.IsObject())
        return cancelled;
    const auto list = document.FindMember("streams");
    if (list == document.MemberEnd() || !list->value.IsArray())
        return cancelled;
    for (const rapidjson::Value& element : list->value.GetArray())
    {
        RadioStream stream;
        stream.FromJson(element);
        streams.push_back(stream);
    }
    return cancelled;
}

WebAPIResult WebAPI::InsertOrUpdateRadio(const Radio& station, rapidjson::Document& document)
{
    rapidjson::Document json(rapidjson::kObjectType);
    station.ToJson(json, json.GetAllocator());
    // Stays a failure if the transfer is cancelled, since RESTCall then does not write result.
    WebAPIResult result(false, std::string());
    RESTCall("/api/stations/insertorupdate", { { "r", JsonUtils::ToString(json, true) } }, nullptr, result, document);
    return result;
}

} // namespace oc
