/*
 * Builds menu entries that carry a parameter node next to their own display texts. The parameter
 * is held through a counted pointer, so it lives at least as long as the entry and is shared with
 * whoever else holds it, not duplicated.
 */
#include "oc_data/general/oc_OVBrowseNodeData.h"

namespace oc
{

OVBrowseNodeData::OVBrowseNodeData(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params,
                                   const std::string& name, const std::string& icon, const std::string& tooltip,
                                   const std::string& accessibilityLabel)
    : OVNodeData(kind, name, icon, tooltip, accessibilityLabel), params(params)
{
}

// The object supplies the display texts alone; the parameter is not looked for in it, so the
// caller has to build that first and pass it in.
OVBrowseNodeData::OVBrowseNodeData(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params,
                                   const rapidjson::Value& json)
    : OVNodeData(kind, json), params(params)
{
}

ReferenceCountedObjectPtr<OVBrowseNodeData>
OVBrowseNodeData::New(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const std::string& name,
                      const std::string& icon, const std::string& tooltip, const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<OVBrowseNodeData>(
        new OVBrowseNodeData(kind, params, name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<OVBrowseNodeData>
OVBrowseNodeData::New(int32_t kind, const ReferenceCountedObjectPtr<OVNodeData>& params, const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<OVBrowseNodeData>(new OVBrowseNodeData(kind, params, json));
}

} // namespace oc
