/*
 * Supplies the two functions through which lower-level node code creates lookups without knowing
 * their classes. One picks the class by node kind and builds it from JSON, the other duplicates an
 * existing lookup; both answer null for a kind they do not handle.
 */
#include "oc_services/serverlookup/oc_LookupNodeData.h"

#include "oc_data/general/oc_LookupNodeDataHook.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

namespace
{
ReferenceCountedObjectPtr<OVNodeData> lookupFromJson(int32_t kind, const rapidjson::Value& json)
{
    switch (kind)
    {
    case NodeKind::serverLookup:
        // The returned pointer takes its own reference before the temporary from New releases its
        // one, so the object survives the conversion through get().
        return ServerLookup::New(json).get();
    case NodeKind::radioStationsLookup:
        return RadioStationsLookup::New(json).get();
    case NodeKind::stationListsLookup:
        return StationListsLookup::New(json).get();
    default:
        return nullptr;
    }
}

// The source must not be null. The new lookup starts with empty texts and gets its content from
// copy.
ReferenceCountedObjectPtr<OVNodeData> copyLookup(const ReferenceCountedObjectPtr<IOVNodeData>& source)
{
    ReferenceCountedObjectPtr<OVNodeData> fresh;
    if (source->getKind() == NodeKind::radioStationsLookup)
        fresh = RadioStationsLookup::New("", "", "", "").get();
    else if (source->getKind() == NodeKind::stationListsLookup)
        fresh = StationListsLookup::New("", "", "", "").get();
    else
        return nullptr;
    fresh->copy(source);
    return fresh;
}
} // namespace

void installLookupNodeData()
{
    LookupNodeDataHook::install(lookupFromJson, copyLookup);
}

} // namespace oc
