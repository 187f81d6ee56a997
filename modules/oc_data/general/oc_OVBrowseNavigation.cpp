/*
 * Builds the entries of a browse screen's navigation column, either from given texts or from a
 * JSON object. In both cases OVNodeData takes the node kind and the display texts, while the
 * navigation kind and value are kept here. The New functions put the fresh object into a counted
 * pointer at once.
 */
#include "oc_data/general/oc_OVBrowseNavigation.h"

#include "oc_basics/string/oc_JsonUtils.h"

#include <rapidjson/document.h>

namespace oc
{

OVBrowseNavigation::OVBrowseNavigation(int32_t kind, int32_t navigationKind, const std::string& name,
                                       const std::string& icon, const std::string& tooltip,
                                       const std::string& accessibilityLabel)
    : OVNodeData(kind, name, icon, tooltip, accessibilityLabel), navigationKind(navigationKind)
{
}

// The base reads its display texts from the same object before the two numbers are read. An object
// with "nk" 3 and "nv" 128 gives navigation kind 3 and value 128; without "nv" the value is 0.
OVBrowseNavigation::OVBrowseNavigation(int32_t kind, int32_t navigationKind, const rapidjson::Value& json)
    : OVNodeData(kind, json), navigationKind(JsonUtils::GetIntMemberFromJson(json, "nk", 0)),
      value(JsonUtils::GetIntMemberFromJson(json, "nv", 0))
{
}

ReferenceCountedObjectPtr<OVBrowseNavigation> OVBrowseNavigation::New(int32_t kind, int32_t navigationKind,
                                                                      const std::string& name, const std::string& icon,
                                                                      const std::string& tooltip,
                                                                      const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<OVBrowseNavigation>(
        new OVBrowseNavigation(kind, navigationKind, name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<OVBrowseNavigation> OVBrowseNavigation::New(int32_t kind, int32_t navigationKind,
                                                                      const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<OVBrowseNavigation>(new OVBrowseNavigation(kind, navigationKind, json));
}

} // namespace oc
