/*
 * Builds the "Library" tree: favourites and recently played first, then stations, radios and
 * playlists, with separators between the groups. Each call creates a new root and hands it to the
 * caller, after the station lookups have been appended to it.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/library/oc_LibraryData.h"

namespace oc
{

namespace
{

// Separators pass an empty key, which skips the translation lookup and leaves the node without a
// name.
LibraryData::NodePtr plainNode(int32_t kind, const char* nameKey)
{
    const std::string name = nameKey[0] != '\0' ? Resources::Translate(nameKey) : std::string();
    return OVNode::New(OVNodeData::New(kind, name, "", "", ""));
}

} // namespace

LibraryData::NodePtr LibraryData::getTrackSourceSelection()
{
    NodePtr root = plainNode(NodeKind::plain, "Library");
    root->addChild(plainNode(NodeKind::separator, ""));
    root->addChild(plainNode(NodeKind::separator, ""));
    root->addChild(createAllFavorites());
    root->addChild(createAllRecentlyPlayed());
    root->addChild(plainNode(NodeKind::separator, ""));
    // Without the icons of the shared templates; the personal radios are not "yours" here.
    root->addChild(plainNode(NodeKind::yourRadioStations, "Your Radio Stations"));
    root->addChild(plainNode(NodeKind::yourPersonalRadios, "Personal Radios"));
    root->addChild(plainNode(NodeKind::yourPlaylists, "Playlists"));
    root->addChild(plainNode(NodeKind::separator, ""));
    appendStationLookups(*root);
    return root;
}

} // namespace oc
