/*
 * Declares the lookup behind the playlists screen, whose single own field, yourPlaylists, drives
 * both the name and the filter state.
 */
#pragma once

#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// The playlists screen; lists the library's own playlists when its flag is set.
class PlaylistsLookup : public BrowseDetailsLookup
{
public:
    PlaylistsLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                    const std::string& accessibilityLabel);
    explicit PlaylistsLookup(const rapidjson::Value& json);

    // Both factories hand the new object straight to a counting pointer, which then owns it.
    static ReferenceCountedObjectPtr<PlaylistsLookup> New(const std::string& name, const std::string& icon,
                                                          const std::string& tooltip,
                                                          const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<PlaylistsLookup> New(const rapidjson::Value& json);

    void initDefaults() override;
    std::string getName() const override;
    std::string getFilterDescription() const override { return std::string(); }
    // The library's own playlists are the default view, so leaving them counts as an active filter
    // even with no search text.
    bool isFilterActive() const override { return !getFilterText().empty() || !yourPlaylists; }
    void resetFilters(bool clearFilterText) override;

    // true restores the defaults first.
    void setYourPlaylistsIsSelected(bool flag);
    bool getYourPlaylistsIsSelected() const { return yourPlaylists; }

private:
    // Starts as true, the same value initDefaults restores, so a new lookup and a reset one agree.
    bool yourPlaylists = true;
};

} // namespace oc
