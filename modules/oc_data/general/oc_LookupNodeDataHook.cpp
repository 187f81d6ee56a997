/*
 * Keeps the two installed functions in function-local statics and forwards build and copy requests
 * to them, answering null for an empty one.
 */
#include "oc_data/general/oc_LookupNodeDataHook.h"

#include <utility>

namespace oc
{

namespace
{
LookupNodeDataHook::FromJson& installedFromJson()
{
    // Constructed on first call, so it exists even if install runs during static initialisation.
    static LookupNodeDataHook::FromJson hook;
    return hook;
}

LookupNodeDataHook::Copy& installedCopy()
{
    static LookupNodeDataHook::Copy hook;
    return hook;
}
} // namespace

void LookupNodeDataHook::install(FromJson fromJson, Copy copy)
{
    // Both are replaced together; passing an empty function makes its requests return null again.
    installedFromJson() = std::move(fromJson);
    installedCopy() = std::move(copy);
}

ReferenceCountedObjectPtr<OVNodeData> LookupNodeDataHook::fromJson(int32_t kind, const rapidjson::Value& json)
{
    return installedFromJson() ? installedFromJson()(kind, json) : nullptr;
}

ReferenceCountedObjectPtr<OVNodeData> LookupNodeDataHook::copy(const ReferenceCountedObjectPtr<IOVNodeData>& source)
{
    return installedCopy() ? installedCopy()(source) : nullptr;
}

} // namespace oc
