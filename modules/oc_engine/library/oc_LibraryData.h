#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_OVNode.h"

namespace oc
{

// The fixed node trees of the navigation model, built once with the library's shared state, and the three
// main menus, built on first request and kept. Read only under the library's lock.
class LibraryData
{
public:
    using NodePtr = ReferenceCountedObjectPtr<OVNode>;

    // Names are translated now, in the language active while the trees are built.
    LibraryData();

    static NodePtr createAllFavorites();
    static NodePtr createAllRecentlyPlayed();
    static NodePtr createAllTracks();
    static NodePtr createYourPersonalRadios();
    static NodePtr createYourRadioStations();
    static NodePtr createYourPlaylists();
    static NodePtr createPlaylistSelection();
    // The station tree "Library"; the four given nodes become its children.
    static NodePtr createRadios(const NodePtr& favorites, const NodePtr& recentlyPlayed, const NodePtr& personalRadios,
                                const NodePtr& playlists);
    // The station selection tree "Radios".
    static NodePtr createRadioSelection();
    // The personal-radio tree "Personal Radios".
    static NodePtr createPersonalRadios();
    static NodePtr createPersonalRadioSelection();

    // Main menus: each built on its first request (under the library's lock) and then kept.
    NodePtr getMainMenuPhone();
    NodePtr getMainMenuTablet();
    NodePtr getMainMenuDesktop();
    // New menus; only the phone menu uses an argument: it lists the all-tracks node itself.
    static NodePtr createMainMenuPhone(const NodePtr& favorites, const NodePtr& recentlyPlayed,
                                       const NodePtr& allTracks);
    static NodePtr createMainMenuTablet(const NodePtr& favorites, const NodePtr& recentlyPlayed,
                                        const NodePtr& allTracks);
    static NodePtr createMainMenuDesktop(const NodePtr& favorites, const NodePtr& recentlyPlayed,
                                         const NodePtr& allTracks);
    static NodePtr createMainMenu(const NodePtr& favorites, const NodePtr& recentlyPlayed, const NodePtr& allTracks);
    // The mini player's chooser "Library": a new tree on every call, with favourites and recently played
    // nodes of its own.
    static NodePtr getTrackSourceSelection();
    // The five station lookups that the station trees end with.
    static void appendStationLookups(OVNode& root);

    NodePtr m_allFavorites;
    NodePtr m_allRecentlyPlayed;
    NodePtr m_allTracks;
    NodePtr m_yourPersonalRadios;
    NodePtr m_yourRadioStations;
    NodePtr m_yourPlaylists;
    NodePtr m_playlistSelection;
    NodePtr m_radios;
    NodePtr m_radioSelection;
    NodePtr m_personalRadios;
    NodePtr m_personalRadioSelection;
    NodePtr m_mainMenuPhone;
    NodePtr m_mainMenuTablet;
    NodePtr m_mainMenuDesktop;
};

} // namespace oc
