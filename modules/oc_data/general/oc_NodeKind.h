#pragma once

#include "oc_data/general/oc_TrackSourceKind.h"

#include <cstdint>

namespace oc
{

// The kind number of every node data the program creates or handles. Builders and consumers agree on
// these numbers, and the settings and track-list rows store the track-source ones, so the values never
// change. The gaps (21 to 49 and 85) are numbers no node uses.
namespace NodeKind
{
// Root of a menu or page tree, page title, root of a lookup reply.
constexpr int32_t plain = 0;
constexpr int32_t radioStation = TrackSourceKind::radioStation;
// The older directory lookup on the server path "/radios/get".
constexpr int32_t serverLookup = 2;
constexpr int32_t separator = 3;
constexpr int32_t personalRadio = TrackSourceKind::personalRadio;
constexpr int32_t playlist = TrackSourceKind::playlist;
constexpr int32_t allFavorites = 6;
constexpr int32_t allRecentlyPlayed = 7;

// Main-menu entries that open a browse screen; their parameter is the screen's lookup.
constexpr int32_t browseRadioStations = 8;
constexpr int32_t browseStationLists = 9;
constexpr int32_t browsePlaylists = 10;
constexpr int32_t browseFavorites = 14;
constexpr int32_t browseRecentlyPlayed = 15;
constexpr int32_t browseAllTracks = 16;
constexpr int32_t browseLog = 89;

constexpr int32_t radioStationsLookup = 11;
constexpr int32_t stationListsLookup = 12;
constexpr int32_t favoritesLookup = 17;
constexpr int32_t recentlyPlayedLookup = 18;
constexpr int32_t playlistsLookup = 19;
// Shared by the all-tracks and the log lookup; the lookup's key tells them apart.
constexpr int32_t localLookup = 20;

// A group header inside a page ("Sort By", "Genre", ...).
constexpr int32_t groupHeader = 13;

// Entries of a browse screen's navigation column.
constexpr int32_t favoritesNavigation = 50;
constexpr int32_t recentlyPlayedNavigation = 51;
constexpr int32_t radioStationsNavigation = 52;
constexpr int32_t stationListsNavigation = 53;
constexpr int32_t playlistsNavigation = 54;
constexpr int32_t allTracksNavigation = 55;
constexpr int32_t logNavigation = 90;

// Filter pages the list view model answers from the library.
constexpr int32_t radioStationsFilterPage = 56;
constexpr int32_t stationListsFilterPage = 57;
// The row after a server reply's entities that loads more results.
constexpr int32_t pager = 58;

constexpr int32_t yourPersonalRadios = 59;
constexpr int32_t yourRadioStations = 60;
constexpr int32_t yourPlaylists = 61;
constexpr int32_t allTracks = TrackSourceKind::allTracks;
// Favourites and recently played inside the radio selection.
constexpr int32_t selectionFavorites = 63;
constexpr int32_t selectionRecentlyPlayed = 64;
constexpr int32_t addToPersonalRadio = 65;
constexpr int32_t addToPlaylist = 66;

constexpr int32_t giveFeedback = 67;
constexpr int32_t suggestRadio = 68;
constexpr int32_t settings = 69;
constexpr int32_t newRadioStation = 70;
constexpr int32_t newPersonalRadio = 71;
constexpr int32_t newPlaylist = 72;

// The track-action menu.
constexpr int32_t trackPlayNext = 73;
constexpr int32_t trackAppendToNowPlaying = 74;
constexpr int32_t trackTrim = 75;
constexpr int32_t trackPin = 76;
constexpr int32_t trackRemoveFromPlaylist = 77;
constexpr int32_t trackDelete = 78;
constexpr int32_t trackExport = 79;
constexpr int32_t trackEditInfos = 80;
constexpr int32_t trackListenOnAppleMusic = 82;
// Kinds that no menu of this program builds but that a node list still shows by their own rules: 81 as a
// row without icon, 83 and 84 as track actions.
constexpr int32_t unbuiltIconlessRow = 81;
constexpr int32_t unbuiltTrackAction = 83;
constexpr int32_t unbuiltTrackAction2 = 84;

constexpr int32_t sleepTimer = 86;
constexpr int32_t helpAndAbout = 87;
constexpr int32_t recording = 88;
} // namespace NodeKind

} // namespace oc
