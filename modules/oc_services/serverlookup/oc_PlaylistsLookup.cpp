/*
 * Builds the playlists lookup and manages its defaults and its choice between the library's own
 * playlists and the general list. That flag also decides the displayed name, which is worked out
 * on each call and not stored. Changing the flag does not notify the listeners; resetFilters does.
 */
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

namespace
{
// Shared by both constructors, so a lookup built from texts and one built from JSON ask the same
// path.
const char* const playlistsPath = "/api/playlists/get";
}

PlaylistsLookup::PlaylistsLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                                 const std::string& accessibilityLabel)
    : BrowseDetailsLookup(NodeKind::playlistsLookup, playlistsPath, name, icon, tooltip, accessibilityLabel)
{
}

PlaylistsLookup::PlaylistsLookup(const rapidjson::Value& json)
    : BrowseDetailsLookup(NodeKind::playlistsLookup, playlistsPath, json)
{
}

ReferenceCountedObjectPtr<PlaylistsLookup> PlaylistsLookup::New(const std::string& name, const std::string& icon,
                                                                const std::string& tooltip,
                                                                const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<PlaylistsLookup>(new PlaylistsLookup(name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<PlaylistsLookup> PlaylistsLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<PlaylistsLookup>(new PlaylistsLookup(json));
}

void PlaylistsLookup::initDefaults()
{
    BrowseDetailsLookup::initDefaults();
    setSortBy(3);
    setSortOrder(0);
    setStartIndex(0);
    yourPlaylists = true;
    // No default name is set here, because getName derives it from yourPlaylists and ignores any
    // stored name.
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("Playlists"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Playlists Desc"));
}

std::string PlaylistsLookup::getName() const
{
    return Resources::Translate(yourPlaylists ? "Your Playlists" : "Playlists");
}

void PlaylistsLookup::resetFilters(bool clearFilterText)
{
    // The search text is left as it is whatever the argument says.
    setStartIndex(0);
    // Sort settings and yourPlaylists also keep their values; what listeners find reset is the
    // start index.
    paramsChanged();
}

void PlaylistsLookup::setYourPlaylistsIsSelected(bool flag)
{
    if (flag)
        initDefaults();
    // Passing false changes the flag alone and keeps the current sorting and start index; passing
    // true has already reset those through initDefaults.
    yourPlaylists = flag;
}

} // namespace oc
