/*
 * Fills a node's display texts from a server object or from another node data. The kind is set at
 * construction and stays: copy takes over the texts and the two flags but not the kind.
 */
#include "oc_data/general/oc_OVNodeData.h"

#include "oc_basics/string/oc_JsonUtils.h"

#include <rapidjson/document.h>

namespace oc
{

// The disabled and secondary flags are not read from the object and start as false.
OVNodeData::OVNodeData(int32_t kind, const rapidjson::Value& json)
    : kind(kind), name(JsonUtils::GetStringMemberFromJson(json, "tx", std::string())),
      icon(JsonUtils::GetStringMemberFromJson(json, "l", std::string())),
      tooltip(JsonUtils::GetStringMemberFromJson(json, "tt", std::string())),
      accessibilityLabel(JsonUtils::GetStringMemberFromJson(json, "al", std::string()))
{
}

ReferenceCountedObjectPtr<OVNodeData> OVNodeData::New(int32_t kind, const std::string& name, const std::string& icon,
                                                      const std::string& tooltip, const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<OVNodeData>(new OVNodeData(kind, name, icon, tooltip, accessibilityLabel));
}

void OVNodeData::copy(const ReferenceCountedObjectPtr<IOVNodeData>& other)
{
    // Every node data of the system is an OVNodeData.
    const auto* source = dynamic_cast<const OVNodeData*>(other.get());
    // A null source fails the cast as well, so copying from nothing leaves this node as it was.
    if (source == nullptr)
        return;
    name = source->name;
    icon = source->icon;
    tooltip = source->tooltip;
    accessibilityLabel = source->accessibilityLabel;
    isDisabled = source->isDisabled;
    isSecondary = source->isSecondary;
}

} // namespace oc
