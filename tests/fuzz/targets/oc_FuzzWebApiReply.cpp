#include "oc_FuzzTarget.h"

#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_services/serverlookup/oc_LookupNodeData.h"
#include "oc_services/webservices/oc_WebAPIResult.h"

#include <rapidjson/document.h>

#include <exception>

namespace
{
// A directory page's entries become nodes one by one; a node the system cannot make throws, and the
// page's reader catches it.
void webApiReplyNodes(const rapidjson::Value& reply, const char* name)
{
    if (!reply.IsObject())
        return;
    const auto member = reply.FindMember(name);
    if (member == reply.MemberEnd() || !member->value.IsArray())
        return;
    auto root = oc::OVNode::New(oc::OVNodeData::New(0, "", "", "", ""));
    for (const rapidjson::Value& element : member->value.GetArray())
    {
        try
        {
            root->addChild(oc::OVNode::New(element));
        }
        catch (const std::exception&)
        {
        }
    }
}
} // namespace

// One reply body of the station service, read as its callers read it: the outcome fields, a station's
// streams, a directory page and a station.
OC_FUZZ_TARGET(webapi_reply)
{
    static const bool lookupsInstalled = (oc::installLookupNodeData(), true);
    (void) lookupsInstalled;
    const std::string body(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    std::string error;
    if (!oc::JsonUtils::ParseReply(document, body, error))
        return;
    const oc::WebAPIResult result(oc::JsonUtils::GetBoolMemberFromJson(document, "s", false),
                                  oc::JsonUtils::GetStringMemberFromJson(document, "m", std::string()));
    if (document.IsObject())
    {
        const auto streams = document.FindMember("streams");
        if (streams != document.MemberEnd() && streams->value.IsArray())
            for (const rapidjson::Value& element : streams->value.GetArray())
            {
                oc::RadioStream stream;
                stream.FromJson(element);
            }
        const auto reply = document.FindMember("r");
        if (reply != document.MemberEnd())
        {
            webApiReplyNodes(reply->value, "entities");
            webApiReplyNodes(reply->value, "entries");
        }
    }
    oc::Radio::New(body);
}
