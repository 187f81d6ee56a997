/*
 * Holds the state of one server query: text parameters behind a mutex, the path and the total.
 * Construction makes sure that a page size is present, initDefaults restores a first page of
 * active entries, and copy takes over another query as a whole. The typed accessors all pass
 * through setParam and getParam, which lock for each single access, so a series of setters is not
 * one atomic change.
 */
#include "oc_services/serverlookup/oc_ServerNodeLookup.h"

#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <rapidjson/document.h>

#include <algorithm>

namespace oc
{

ServerNodeLookup::ServerNodeLookup(int32_t kind, const std::string& url, const std::string& name,
                                   const std::string& icon, const std::string& tooltip,
                                   const std::string& accessibilityLabel)
    : OVNodeData(kind, name, icon, tooltip, accessibilityLabel), url(url)
{
    setMaxResults(SystemInfo::getRadioListsLength());
    setFilterText(std::string());
}

ServerNodeLookup::ServerNodeLookup(int32_t kind, const std::string& url, const rapidjson::Value& json)
    : OVNodeData(kind, json), url(url), total(JsonUtils::GetIntMemberFromJson(json, "to", 0))
{
    if (json.IsObject())
    {
        const auto member = json.FindMember("p");
        if (member != json.MemberEnd() && member->value.IsObject())
            for (const auto& param : member->value.GetObject())
                setParam(std::string(param.name.GetString(), param.name.GetStringLength()),
                         JsonUtils::GetStringFromJson(param.value));
    }
    // Checked on a copy after the JSON was read, so values it supplied are kept and only missing
    // ones are filled in.
    const Params read = getParams();
    if (read.count("si") == 0)
        setParam("si", "0");
    if (read.count("mr") == 0)
        setMaxResults(SystemInfo::getRadioListsLength());
}

// Turns the stored 1-based index back to 0-based: "1" gives 0 and "26" gives 25. The "0" put in by
// the JSON constructor would give -1 and is raised to 0.
int ServerNodeLookup::getStartIndex() const
{
    return std::max(0, getIntParam("si") - 1);
}

void ServerNodeLookup::initDefaults()
{
    OVNodeData::initDefaults();
    total = 0;
    setFilterText(std::string());
    setActiveOnly(true);
    setSortBy(3);
    setSortOrder(0);
    setStartIndex(0);
    setMaxResults(SystemInfo::getRadioListsLength());
}

void ServerNodeLookup::copy(const ReferenceCountedObjectPtr<IOVNodeData>& other)
{
    OVNodeData::copy(other);
    // Another kind of node contributes only its display fields.
    const auto* source = dynamic_cast<const ServerNodeLookup*>(other.get());
    if (source == nullptr)
        return;
    // Copying onto itself would lock the same mutex twice.
    if (source != this)
    {
        // Takes both locks without deadlock, even when two lookups are copied onto each other at
        // the same time.
        std::scoped_lock guard(paramsLock, source->paramsLock);
        params = source->params;
    }
    url = source->url;
    total = source->total;
}

void ServerNodeLookup::setParam(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(paramsLock);
    params[key] = value;
}

ServerNodeLookup::Params ServerNodeLookup::getParams() const
{
    std::lock_guard<std::mutex> guard(paramsLock);
    return params;
}

std::string ServerNodeLookup::getParam(const std::string& key) const
{
    std::lock_guard<std::mutex> guard(paramsLock);
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

int ServerNodeLookup::getIntParam(const std::string& key) const
{
    return StringUtils::StringToInt(getParam(key));
}

} // namespace oc
