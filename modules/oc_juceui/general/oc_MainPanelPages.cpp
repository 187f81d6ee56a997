/*
 * Decides what the main panel does when a navigation entry is chosen: run a shell command, show
 * the stream manager or open a page. performOnNavigationPageChanged tries these in that order and
 * hands browse entries to createBrowsePage; createTrackSourcePage makes the same sort of choice
 * for a prepared track source. Both factories do their type checks up front and return a
 * PageMaker, a closure that builds the page only when it is run, or null when there is nothing to
 * build. The closures own counted references to their data but hold plain references to the shell
 * screens and the core view, which must outlive them.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

namespace
{

// The entry's lookup as the type its kind implies; null (and traced) when it is another one.
template <typename Lookup>
ReferenceCountedObjectPtr<Lookup> lookupOf(const ReferenceCountedObjectPtr<IOVNode>& node, int32_t kind)
{
    // The lookup sits two steps down: the entry's data must be browse data, and its params must be
    // the wanted lookup type. Since dynamic_cast of null gives null, wrong data, absent params and
    // a lookup of another type all end in the same null result.
    auto* browse = dynamic_cast<OVBrowseNodeData*>(node->getData().get());
    // The counted reference keeps the params alive while the raw lookup pointer below is in use.
    ReferenceCountedObjectPtr<OVNodeData> params = browse != nullptr ? browse->getParams() : nullptr;
    auto* lookup = dynamic_cast<Lookup*>(params.get());
    if (lookup == nullptr)
        CTracer::Instance()->Write(CTracer::WARNING, "Menu entry of kind %d carries no lookup of its kind", kind);
    return ReferenceCountedObjectPtr<Lookup>(lookup);
}

// Narrows a prepared source to the class its kind implies, or traces a warning and returns null.
// The source itself must not be null, because the trace reads its kind.
template <typename Source> ReferenceCountedObjectPtr<Source> sourceAs(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    auto* typed = dynamic_cast<Source*>(source.get());
    if (typed == nullptr)
        CTracer::Instance()->Write(CTracer::WARNING, "Prepared source of kind %d is not of its kind's type",
                                   source->getKind());
    return ReferenceCountedObjectPtr<Source>(typed);
}

// The command a menu entry opens; 0 for entries that open a page or nothing.
juce::CommandID commandForKind(int32_t kind)
{
    // 0 can stand for "no command" because JUCE treats it as an invalid command ID, and it lets
    // the caller test the result directly.
    switch (kind)
    {
    case NodeKind::giveFeedback:
        return ShellCommands::giveFeedback;
    case NodeKind::suggestRadio:
        return ShellCommands::suggestRadio;
    case NodeKind::settings:
        return ShellCommands::settings;
    case NodeKind::sleepTimer:
        return ShellCommands::sleepTimer;
    case NodeKind::helpAndAbout:
        return ShellCommands::about;
    default:
        return 0;
    }
}

// This list must agree with the cases in createBrowsePage: a kind missing here never reaches that
// switch, and a kind listed only here gets a null maker and so no page.
bool opensBrowsePage(int32_t kind)
{
    switch (kind)
    {
    case NodeKind::browseRadioStations:
    case NodeKind::browseStationLists:
    case NodeKind::browsePlaylists:
    case NodeKind::browseFavorites:
    case NodeKind::browseRecentlyPlayed:
    case NodeKind::browseAllTracks:
    case NodeKind::browseLog:
        return true;
    default:
        return false;
    }
}

} // namespace

void MainPanel::performOnNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node,
                                               ReferenceCountedObjectPtr<IOVNode> prepared)
{
    if (node == nullptr || node->getData() == nullptr)
        return;
    const int32_t kind = node->getData()->getKind();
    if (const juce::CommandID command = commandForKind(kind))
    {
        invokeCommandAsync(command);
        return;
    }
    if (kind == NodeKind::recording)
    {
        showStreamManager();
        return;
    }
    // Only browse pages need the prepared node and the library, so these are tested after the
    // other branches; the settings command, for instance, still goes out while library is null.
    if (!opensBrowsePage(kind) || prepared == nullptr || library == nullptr)
        return;
    // A null maker means that the entry had the wrong lookup; showPage is then not called.
    if (auto makePage = createBrowsePage(kind, node, prepared))
        showPage(makePage);
}

// Checked before the current page goes; the page and its list view are made after that.
MainPanel::PageMaker MainPanel::createBrowsePage(int32_t kind, const ReferenceCountedObjectPtr<IOVNode>& node,
                                                 const ReferenceCountedObjectPtr<IOVNode>& prepared)
{
    // The makers name screens and view with & because a plain [=] would copy the objects behind
    // these references.
    ShellScreens& screens = ShellScreens::get();
    CoreView& view = coreView;
    // A local copy gives each maker its own counted reference to the library; using the member
    // inside a maker would capture this instead.
    ReferenceCountedObjectPtr<ILibrary> lib = library;
    // Copied into the makers, this closure takes the library and the prepared node with it. The
    // list view is created only when it is called, so a failed lookup check creates none.
    auto listView = [&view, lib, prepared] { return lib->createIListView(view, prepared, false); };
    switch (kind)
    {
    case NodeKind::browseRadioStations:
        if (auto lookup = lookupOf<RadioStationsLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowseRadioStationsPanel(view, lib, listView(), lookup); };
        break;
    case NodeKind::browseStationLists:
        if (auto lookup = lookupOf<StationListsLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowseStationListsPanel(view, lib, listView(), lookup); };
        break;
    case NodeKind::browsePlaylists:
        if (auto lookup = lookupOf<PlaylistsLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowsePlaylistsPanel(view, lib, listView(), lookup); };
        break;
    case NodeKind::browseFavorites:
        if (auto lookup = lookupOf<FavoritesLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowseFavoritesPanel(view, lib, listView(), lookup); };
        break;
    case NodeKind::browseRecentlyPlayed:
        if (auto lookup = lookupOf<RecentlyPlayedLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowseRecentlyPlayedPanel(view, lib, listView(), lookup); };
        break;
    case NodeKind::browseAllTracks:
        if (auto lookup = lookupOf<AllTracksLookup>(node, kind))
            return [=, &screens, &view]
            {
                // The track view is also made only when the maker runs, and is sorted before the
                // panel gets it. If it is null, just the sort is skipped: the panel is still
                // created and is passed the null.
                auto trackView = lib->createITrackView(view, view.getIMixer());
                if (trackView != nullptr)
                    trackView->filterAndSort("", false, TrackRefColumn::title, true);
                return screens.createBrowseAllTracksPanel(view, lib, listView(), trackView, lookup);
            };
        break;
    case NodeKind::browseLog:
        if (auto lookup = lookupOf<LogLookup>(node, kind))
            return [=, &screens, &view] { return screens.createBrowseLogPanel(view, lib, listView(), lookup); };
        break;
    default:
        break;
    }
    return nullptr;
}

// Chooses the page by the source's kind; source must not be null. The maker copies the counted
// pointers, so the source and track list live at least as long as it does. Other kinds and
// mismatched types give null.
MainPanel::PageMaker MainPanel::createTrackSourcePage(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                                      const ReferenceCountedObjectPtr<TrackList>& trackList)
{
    ShellScreens& screens = ShellScreens::get();
    CoreView& view = coreView;
    switch (source->getKind())
    {
    case NodeKind::radioStation:
        if (auto radio = sourceAs<Radio>(source))
            return [=, &screens, &view] { return screens.createInternetRadioPanel(view, radio, trackList); };
        break;
    case NodeKind::personalRadio:
        if (auto personalRadio = sourceAs<OVPersonalRadio>(source))
            return [=, &screens, &view] { return screens.createPersonalRadioPanel(view, personalRadio, trackList); };
        break;
    case NodeKind::playlist:
        if (auto playlist = sourceAs<OVPlaylist>(source))
            return [=, &screens, &view] { return screens.createPlaylistPanel(view, playlist, trackList); };
        break;
    // Shares the playlist panel but passes the source as its base type. With no cast to fail, this
    // case always returns a maker.
    case NodeKind::allTracks:
        return [=, &screens, &view] { return screens.createPlaylistPanel(view, source, trackList); };
    default:
        break;
    }
    return nullptr;
}

} // namespace oc
