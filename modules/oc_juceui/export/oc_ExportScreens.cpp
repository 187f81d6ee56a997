/*
 * Implements the ShellScreens factory functions for the export screens, so that callers can work
 * with the returned base types and need not include the concrete dialog and panels. Each function
 * builds one object and hands its ownership to the caller.
 */
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/export/oc_ErrorConflictPanel.h"
#include "oc_juceui/export/oc_ExportSettingsDialog.h"
#include "oc_juceui/export/oc_OverwriteConflictPanel.h"
#include "oc_juceui/export/oc_TrackExportPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc
{

std::unique_ptr<ShellScreens::ExportSettingsContent>
ShellScreens::createExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                         const juce::String& playlistName, bool checkFolderAccess)
{
    // The dialog copies the track list, so the caller's vector need not outlive this call.
    return std::make_unique<ExportSettingsDialog>(refs, playlistName, checkFolderAccess);
}

std::unique_ptr<ShellScreens::TrackExportContent>
ShellScreens::createTrackExportPanel(ReferenceCountedObjectPtr<ILibrary> library,
                                     const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                     const juce::String& playlistName)
{
    return std::make_unique<TrackExportPanel>(std::move(library), refs, playlistName);
}

std::unique_ptr<juce::Component> ShellScreens::createOverwriteConflictPanel(const File& source, const File& target)
{
    // Returned as a plain component: the caller learns the answer from the modal result, not from
    // the panel's type.
    return std::make_unique<OverwriteConflictPanel>(source, target);
}

std::unique_ptr<juce::Component> ShellScreens::createErrorConflictPanel(const File& source, const File& target)
{
    return std::make_unique<ErrorConflictPanel>(source, target);
}

} // namespace oc
