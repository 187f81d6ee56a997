/*
 * Connects two ShellScreens members to the real editors. The favourites manager is returned to the
 * caller, who owns and shows it, while the track-information editor is launched by its own class
 * and nothing comes back.
 */
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/dialogs/oc_FavoritesManagerPanel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/trackinfoedit/oc_TrackInfoEditPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

// The editors the shell opens: the favourites manager and the track-information editor.

namespace oc
{

std::unique_ptr<ListeningComponent> ShellScreens::createFavoritesManagerPanel(CoreView& coreView,
                                                                              ReferenceCountedObjectPtr<IOVListView> listView,
                                                                              ReferenceCountedObjectPtr<FavoritesLookup> lookup)
{
    // Both pointers are moved because they are not needed here afterwards, so this function keeps
    // no reference to the view or the lookup.
    return std::make_unique<FavoritesManagerPanel>(coreView, std::move(listView), std::move(lookup));
}

void ShellScreens::launchTrackInfoEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                            const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                            juce::Colour background)
{
    // The references are passed on as the caller's own vector; no copy is made at this point.
    TrackInfoEditPanel::launchAsync(coreView, std::move(library), refs, background);
}

} // namespace oc
