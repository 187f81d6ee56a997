// The node data factory of server replies. Apart from the node data itself, since it builds subclasses.

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_LookupNodeDataHook.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"

#include <rapidjson/document.h>

namespace oc
{

namespace
{
// Kinds whose entries consist of display texts alone and need no subclass. New asks this first, so
// a kind added here no longer reaches the switch there.
bool isPlainKind(int32_t kind)
{
    switch (kind)
    {
    case NodeKind::plain:
    case NodeKind::separator:
    case NodeKind::yourPersonalRadios:
    case NodeKind::yourPlaylists:
    case NodeKind::selectionFavorites:
    case NodeKind::selectionRecentlyPlayed:
    case NodeKind::addToPersonalRadio:
    case NodeKind::addToPlaylist:
    case NodeKind::giveFeedback:
    case NodeKind::suggestRadio:
        return true;
    default:
        return false;
    }
}

// Kinds a server entry may name but that are not built from one.
bool isUnsupportedKind(int32_t kind)
{
    // The answer affects just the error text: these kinds are reported as not supported, and what
    // is left over as unknown.
    switch (kind)
    {
    case NodeKind::browseRadioStations:
    case NodeKind::browseStationLists:
    case NodeKind::browsePlaylists:
    case NodeKind::browseFavorites:
    case NodeKind::browseRecentlyPlayed:
    case NodeKind::browseAllTracks:
        return true;
    default:
        return false;
    }
}

ReferenceCountedObjectPtr<OVNodeData> newPlainEntry(int32_t kind, const rapidjson::Value& json)
{
    // The name arrives as a translation key; this branch reads "ic" and "al" as icon and tooltip.
    return OVNodeData::New(kind, Resources::Translate(JsonUtils::GetStringMemberFromJson(json, "tx", std::string())),
                           JsonUtils::GetStringMemberFromJson(json, "ic", std::string()),
                           JsonUtils::GetStringMemberFromJson(json, "al", std::string()), std::string());
}
ReferenceCountedObjectPtr<OVNodeData> newLookup(int32_t kind, const rapidjson::Value& json)
{
    // Lookups are built through the hook, and a null result means that it gave no node for this
    // kind. Turning that into an exception here spares callers of New a null check.
    auto lookup = LookupNodeDataHook::fromJson(kind, json);
    if (lookup == nullptr)
        OC_THROW("Node type %d not supported", kind);
    return lookup;
}
} // namespace

// Picks the class by the entry's kind: plain entries first, then stations, personal radios and
// lookups, each of which reads the rest of the object itself. Whatever is left ends in an
// exception that names the kind.
ReferenceCountedObjectPtr<OVNodeData> OVNodeData::New(const rapidjson::Value& json)
{
    const int32_t kind = JsonUtils::GetIntMemberFromJson(json, "t", NodeKind::plain);
    if (isPlainKind(kind))
        return newPlainEntry(kind, json);
    switch (kind)
    {
    case NodeKind::radioStation:
        return Radio::New(json);
    case NodeKind::personalRadio:
        return OVPersonalRadio::New(json);
    case NodeKind::serverLookup:
    case NodeKind::radioStationsLookup:
    case NodeKind::stationListsLookup:
        return newLookup(kind, json);
    // These three kinds are known but refused, each with its name in the message so that a failed
    // reply is easier to trace.
    case NodeKind::playlist:
        OC_THROW("Node type %d (Playlist) not supported", kind);
    case NodeKind::allFavorites:
        OC_THROW("Node type %d (Favorites) not supported", kind);
    case NodeKind::allRecentlyPlayed:
        OC_THROW("Node type %d (Recently Played) not supported", kind);
    default:
        break;
    }
    if (isUnsupportedKind(kind))
        OC_THROW("Node type %d not supported", kind);
    // Every path that gets past the switch throws, which is why no return follows.
    OC_THROW("Unknown node type %d", kind);
}

ReferenceCountedObjectPtr<OVNodeData> OVNodeData::Copy(const ReferenceCountedObjectPtr<IOVNodeData>& source)
{
    if (source == nullptr)
        OC_THROW("Cannot copy a missing lookup");
    // The hook decides which kinds can be copied; the source is known to be non-null by now, so
    // its kind can go into the message.
    auto copied = LookupNodeDataHook::copy(source);
    if (copied == nullptr)
        OC_THROW("Node type %d cannot be copied", source->getKind());
    return copied;
}

// Defined here because it only joins the factory to the node. The data is built first, so a
// refused entry throws before any node exists.
ReferenceCountedObjectPtr<OVNode> OVNode::New(const rapidjson::Value& json)
{
    return OVNode::New(OVNodeData::New(json));
}

} // namespace oc
