/*
 * Keeps a directory query as a map of text parameters behind a mutex, next to a path and a few
 * display settings. The constructors fill the map from typed arguments or from the "p" object of a
 * JSON action. The typed getters turn the text back into numbers and flags, each with its own
 * default for an absent key. Map access goes through four small functions that take the lock
 * themselves, so none of them may be called with the lock already held.
 */
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

#include <rapidjson/document.h>

namespace oc
{

ServerLookup::ServerLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                           bool showIcon, bool indent, const std::string& filterText, int lookupKind, int sortBy,
                           bool activeOnly, bool offlineOnly)
    : OVNodeData(NodeKind::serverLookup, name, icon, tooltip, std::string()), url("/radios/get"),
      showIcon(showIcon), indent(indent)
{
    setFilterText(filterText);
    setLookupKind(lookupKind);
    setSortBy(sortBy);
    setActiveOnly(activeOnly);
    setOfflineOnly(offlineOnly);
}

ServerLookup::ServerLookup(const rapidjson::Value& json)
    : OVNodeData(NodeKind::serverLookup, json), subtext(JsonUtils::GetStringMemberFromJson(json, "st", std::string())),
      showIcon(JsonUtils::GetBoolMemberFromJson(json, "si", false)),
      indent(JsonUtils::GetBoolMemberFromJson(json, "in", false))
{
    // FindMember may only be used on an object, so other JSON ends here with an empty path and no
    // parameters.
    if (!json.IsObject())
        return;
    const auto action = json.FindMember("a");
    if (action == json.MemberEnd() || !action->value.IsObject())
        return;
    // An action without "u" leaves the path empty; "/radios/get" is set only by the other
    // constructor.
    url = JsonUtils::GetStringMemberFromJson(action->value, "u", std::string());
    const auto member = action->value.FindMember("p");
    // The name is built with its length, so a null character inside it does not cut it short.
    if (member != action->value.MemberEnd() && member->value.IsObject())
        for (const auto& param : member->value.GetObject())
            setParam(std::string(param.name.GetString(), param.name.GetStringLength()),
                     JsonUtils::GetStringFromJson(param.value));
}

ReferenceCountedObjectPtr<ServerLookup> ServerLookup::New(const std::string& name, const std::string& icon,
                                                          const std::string& tooltip, bool showIcon, bool indent,
                                                          const std::string& filterText, int lookupKind, int sortBy,
                                                          bool activeOnly, bool offlineOnly)
{
    return ReferenceCountedObjectPtr<ServerLookup>(new ServerLookup(
        name, icon, tooltip, showIcon, indent, filterText, lookupKind, sortBy, activeOnly, offlineOnly));
}

ReferenceCountedObjectPtr<ServerLookup> ServerLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<ServerLookup>(new ServerLookup(json));
}

// Inside the parameters "st" is the lookup kind, while "st" at the top level of the JSON is the
// subtext.
int ServerLookup::getLookupKind() const
{
    return StringUtils::StringToInt(getParam("st", "3"));
}

int ServerLookup::getSortBy() const
{
    return StringUtils::StringToInt(getParam("sb", "0"));
}

// An absent "ao" counts as on, whereas an absent "oo" counts as off.
bool ServerLookup::getActiveOnly() const
{
    return StringUtils::StringToInt(getParam("ao", "1")) > 0;
}

bool ServerLookup::getOfflineOnly() const
{
    return StringUtils::StringToInt(getParam("oo", "0")) > 0;
}

int64_t ServerLookup::getGenreID() const
{
    return StringUtils::StringToInt64(getParam("ge", "0"));
}

ServerLookup::Params ServerLookup::getParams() const
{
    std::lock_guard<std::mutex> guard(paramsLock);
    return params;
}

void ServerLookup::setParams(const Params& values)
{
    std::lock_guard<std::mutex> guard(paramsLock);
    params = values;
}

// Adds the key or overwrites its value, so the last write to a key wins.
void ServerLookup::setParam(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(paramsLock);
    params[key] = value;
}

// Returns a copy, because a reference into the map could be changed by another thread once the
// lock is released.
std::string ServerLookup::getParam(const std::string& key, const std::string& absent) const
{
    std::lock_guard<std::mutex> guard(paramsLock);
    const auto it = params.find(key);
    return it == params.end() ? absent : it->second;
}

} // namespace oc
