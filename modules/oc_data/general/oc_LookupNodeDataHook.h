#pragma once

#include "oc_data/general/oc_OVNodeData.h"

#include <functional>

namespace oc
{

// The browse lookups live in a library above this one: it installs here how to build (kinds 2, 11, 12) and
// copy (kinds 11, 12) them, so that the node data factory can serve them. Installed once at start-up.
class LookupNodeDataHook
{
public:
    // Null when the kind is not one the hook builds.
    using FromJson = std::function<ReferenceCountedObjectPtr<OVNodeData>(int32_t kind, const rapidjson::Value& json)>;
    using Copy = std::function<ReferenceCountedObjectPtr<OVNodeData>(const ReferenceCountedObjectPtr<IOVNodeData>&)>;

    static void install(FromJson fromJson, Copy copy);
    // Null when nothing is installed or the hook does not build that kind.
    static ReferenceCountedObjectPtr<OVNodeData> fromJson(int32_t kind, const rapidjson::Value& json);
    static ReferenceCountedObjectPtr<OVNodeData> copy(const ReferenceCountedObjectPtr<IOVNodeData>& source);
};

} // namespace oc
