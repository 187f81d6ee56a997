/*
 * Runs the main panel's dialogs for track export, trimming, favourites and duplicates. An export
 * goes from the settings dialog to a progress panel whose modal run ends with a code; a conflict
 * code opens a question, and its answer restarts the export thread and makes the panel modal
 * again, until a code or an answer ends the export. The export, trim and favourites panels live in
 * members, and their results come back through whileCurrent, a static callback and a handle
 * method. The duplicates question instead blocks until it is answered.
 */
#include "oc_juceui/general/oc_MainPanel.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

namespace
{

// The codes with which the progress panel's modal run ends. JUCE also reports 0 for a modal
// component that is dismissed without a result, so such an end counts as exportEnded.
enum ExportCode
{
    exportEnded = 0,
    exportTargetExists = 1,
    exportFailed = 2,
    exportMusicAppRefused = 3,
};

// Answers start at 1 because a question closed without a choice gives 0, which must match none of
// them.
enum OverwriteAnswer
{
    overwrite = 1,
    overwriteAll = 2,
    keepExisting = 3,
    keepExistingAll = 4,
    keepBoth = 5,
    keepBothAll = 6,
};

// These numbers overlap with OverwriteAnswer, where 1 means overwrite and not retry, so each
// question needs its own callback.
enum ErrorAnswer
{
    retry = 1,
    skip = 2,
    skipAll = 3,
};



// A replaced panel of a flow is deleted, and its modal run then ends with 0 as well: the callback reaches
// the main panel only while the panel it was made for is still the flow's current one.
using CurrentPanel = juce::Component* (*)(MainPanel&);
juce::ModalComponentManager::Callback* whileCurrent(MainPanel& panel, juce::Component* subject, CurrentPanel current,
                                                    void (*callback)(int, MainPanel*))
{
    // The callback can outlive the main panel. It is then still called, but with null, which the
    // static callbacks ignore.
    const juce::Component::SafePointer<MainPanel> safe(&panel);
    // Held as a safe pointer: a new panel may take the address of a deleted one.
    const juce::Component::SafePointer<juce::Component> made(subject);
    // The modal manager takes ownership of the returned object and deletes it after use, so each
    // modal run needs a new one.
    return juce::ModalCallbackFunction::create(
        [safe, made, current, callback](int result)
        {
            MainPanel* alive = safe.getComponent();
            // Two cases are dropped: the subject has been deleted, or it still exists but the
            // flow's member points to another panel. If settings dialog A is replaced by B, A's
            // closing result of 0 must not reset B.
            if (alive != nullptr && (made == nullptr || current(*alive) != made.getComponent()))
                return;
            callback(result, alive);
        });
}

// This and the next three functions read the member when the callback runs, not when it is made;
// that is how a replacement is noticed.
juce::Component* currentSettings(MainPanel& panel)
{
    return panel.getExportSettings();
}

juce::Component* currentProgress(MainPanel& panel)
{
    return panel.getExportProgress();
}

juce::Component* currentTrim(MainPanel& panel)
{
    return panel.getTrimPanel();
}

juce::Component* currentFavoritesManager(MainPanel& panel)
{
    return panel.getFavoritesManager();
}

juce::Component* childNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name || child->getComponentID() == name)
            return child;
    // Only direct children are searched, by name or component id. Without a match the first child
    // is returned, so null means that the parent has no children at all.
    return parent.getNumChildComponents() > 0 ? parent.getChildComponent(0) : nullptr;
}

} // namespace

void MainPanel::trackExportDialogCallback(int result, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleTrackExportDialogCallback(result);
}

void MainPanel::trackExportProgressDialogCallback(int code, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleTrackExportProgressDialogCallback(code);
}

void MainPanel::trackExportDialogOverwriteConflictCallback(int answer, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleTrackExportDialogOverwriteConflictCallback(answer);
}

void MainPanel::trackExportDialogErrorConflictCallback(int answer, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleTrackExportErrorConflictCallback(answer);
}

void MainPanel::trimDialogCallback(int result, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleTrimDialogCallback(result);
}

// The result is dropped because the manager is cleaned up in the same way however it was closed.
void MainPanel::favoritesManagerCallback(int, MainPanel* panel)
{
    if (panel != nullptr)
        panel->handleFavoritesManagerCallback();
}

void MainPanel::onCoreShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string playlistName)
{
    OC_ASSERT_MESSAGE_THREAD();
    coreView.queue(&MainPanel::performShowTrackExportDialog, this, refs, playlistName);
}

void MainPanel::performShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string playlistName)
{
    // Assigning deletes the settings panel of an earlier request, whose callback whileCurrent then
    // discards.
    exportSettings = ShellScreens::get().createExportSettingsDialog(refs, juce::String::fromUTF8(playlistName.c_str()), true);
    if (exportSettings == nullptr)
        return;
    exportSettings->setSize(545, 500);
    // Launched with false because the member keeps ownership of the panel;
    // handleTrackExportDialogCallback releases it.
    launchedDialogs.launch(exportSettings.get(), false, LaunchedDialogs::Look::of(*this, "Export Tracks"),
                           whileCurrent(*this, exportSettings.get(), currentSettings, &MainPanel::trackExportDialogCallback));
}

void MainPanel::handleTrackExportDialogCallback(int result)
{
    // Only 1 starts an export. Any other result, such as the 0 of a closed dialog, goes straight
    // to the reset at the end.
    if (result == 1 && exportSettings != nullptr)
    {
        exportProgress = ShellScreens::get().createTrackExportPanel(library, exportSettings->getTrackRefs(),
                                                                    exportSettings->getPlaylistName());
        if (exportProgress != nullptr)
        {
            // Handed over before the thread starts, and before the settings panel that supplies it
            // is deleted below.
            exportProgress->setExportFolderBookmark(exportSettings->getExportFolderBookmark());
            // Centred in the panel: at 1200 by 800 this gives x 310 and y 300.
            exportProgress->setBounds(getLocalBounds().withSizeKeepingCentre(580, 200));
            addAndMakeVisible(*exportProgress);
            runExportProgress();
            exportProgress->startExportThread(false, false, false);
        }
    }
    exportSettings.reset();
}

void MainPanel::runExportProgress()
{
    exportProgress->toFront(true);
    // Called once for each stretch of the export, since every code the panel reports ends its
    // modal run. The final false keeps JUCE from deleting the panel on dismissal: the member owns
    // it, and it is needed again after a question.
    exportProgress->enterModalState(
        true, whileCurrent(*this, exportProgress.get(), currentProgress, &MainPanel::trackExportProgressDialogCallback), false);
}

void MainPanel::endExport()
{
    // Deleting the panel also silences callbacks still bound to it, because their safe pointer
    // becomes null.
    exportProgress.reset();
}

void MainPanel::handleTrackExportProgressDialogCallback(int code)
{
    if (exportProgress == nullptr)
        return;
    switch (code)
    {
    case exportTargetExists:
        // The progress panel is kept while the question is open: it holds the current track, its
        // index and the exporter the answer applies to.
        showExportConflict(true);
        return;
    case exportFailed:
        showExportConflict(false);
        return;
    case exportMusicAppRefused:
        // This box blocks, so the progress panel stays until the message has been acknowledged.
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                          Resources::JuceTranslate("Orvane needs access to iTunes"),
                                          Resources::JuceTranslate("Orvane needs access to iTunes Desc"),
                                          Resources::JuceTranslate("OK"));
        endExport();
        return;
    // Covers exportEnded as well as any code not listed above.
    default:
        endExport();
        return;
    }
}

void MainPanel::showExportConflict(bool overwriteQuestion)
{
    const ReferenceCountedObjectPtr<ITrackRef> ref = exportProgress->getCurrentTrackRef();
    if (ref == nullptr)
        return;
    const auto media = ref->getITrackMedia();
    // A track without media still gets its question, with an empty source file.
    const File source = media != nullptr ? media->getFile() : File();
    const File target = TrackExport::getExportFilename(Options::ExportDirectory(), Options::ExportFilenameTemplate(), ref,
                                                       exportProgress->getCurrentIndex());
    std::unique_ptr<juce::Component> question = overwriteQuestion
                                                    ? ShellScreens::get().createOverwriteConflictPanel(source, target)
                                                    : ShellScreens::get().createErrorConflictPanel(source, target);
    if (question == nullptr)
        return;
    if (overwriteQuestion)
        question->setSize(480, 300);
    else
        question->setSize(400, 150);
    // Ownership passes to the dialog, hence the true given to launch; panels that stay in a member
    // are launched with false.
    juce::Component* content = question.release();
    // Bound to the progress panel and not to the question: an answer counts as long as the export
    // it was asked for is still the current one.
    auto* callback = whileCurrent(*this, exportProgress.get(), currentProgress,
                                  overwriteQuestion ? &MainPanel::trackExportDialogOverwriteConflictCallback
                                                    : &MainPanel::trackExportDialogErrorConflictCallback);
    launchedDialogs.launch(content, true, LaunchedDialogs::Look::of(*this, "Exporting Tracks"), callback);
    if (overwriteQuestion)
        if (juce::Component* button = childNamed(*content, "Overwrite"))
            if (button->isShowing())
                button->grabKeyboardFocus();
}

void MainPanel::handleTrackExportDialogOverwriteConflictCallback(int answer)
{
    if (exportProgress == nullptr)
        return;
    const ReferenceCountedObjectPtr<TrackExport> exporter = exportProgress->getTrackExporter();
    // An answer for all is stored in the exporter for later tracks, while the flags given to the
    // thread below settle the current one. keepBothAll, 6, thus sets keep-both for all and also
    // restarts with (false, false, true).
    if (exporter != nullptr)
    {
        if (answer == overwriteAll)
            exporter->setOverwriteForAll(true);
        else if (answer == keepExistingAll)
            exporter->setKeepExistingForAll(true);
        else if (answer == keepBothAll)
            exporter->setKeepBothForAll(true);
    }
    switch (answer)
    {
    case overwrite:
    case overwriteAll:
        exportProgress->startExportThread(true, false, false);
        break;
    case keepExisting:
    case keepExistingAll:
        exportProgress->startExportThread(false, true, false);
        break;
    case keepBoth:
    case keepBothAll:
        exportProgress->startExportThread(false, false, true);
        break;
    // Closing the question without an answer ends the whole export, not only the current track.
    default:
        endExport();
        return;
    }
    // The modal run ended when the conflict was reported; without a new one the next code would
    // have no callback to reach.
    runExportProgress();
}

// A retry carries no answer: an existing target asks again, and answers given for all still hold.
void MainPanel::handleTrackExportErrorConflictCallback(int answer)
{
    if (exportProgress == nullptr)
        return;
    switch (answer)
    {
    case retry:
        exportProgress->startExportThread(false, false, false);
        break;
    case skipAll:
        // Same as skip for the current track, but the exporter is first told to ignore later
        // errors too.
        if (const auto exporter = exportProgress->getTrackExporter())
            exporter->setIgnoreErrorsForAll(true);
        exportProgress->startExportThreadAfterError(true);
        break;
    case skip:
        exportProgress->startExportThreadAfterError(true);
        break;
    // As with the overwrite question, closing this one gives 0 and ends the export.
    default:
        endExport();
        return;
    }
    runExportProgress();
}

void MainPanel::onCoreShowTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref)
{
    OC_ASSERT_MESSAGE_THREAD();
    // An overlay that is still open goes first, even if no new one can be made. Its callback finds
    // its subject deleted and does nothing.
    setTrimPanel(nullptr);
    std::unique_ptr<ShellScreens::TrimContent> trim =
        ShellScreens::get().createTrimPanel(coreView, ReferenceCountedObjectPtr<ITrackRef>(ref.get()));
    if (trim == nullptr)
        return;
    // The height of 400 is what counts: resized keeps it to centre the overlay and sets the width
    // again.
    trim->setSize(getWidth(), 400);
    // Kept because the unique pointer is moved into setTrimPanel, which then owns the overlay.
    juce::Component* shown = trim.get();
    setTrimPanel(std::move(trim));
    shown->toFront(true);
    shown->enterModalState(true, whileCurrent(*this, shown, currentTrim, &MainPanel::trimDialogCallback), false);
}

void MainPanel::handleTrimDialogCallback(int result)
{
    // setTrimPanel takes any component, so the overlay is checked to be a trim editor before its
    // values are read.
    auto* trim = dynamic_cast<ShellScreens::TrimContent*>(getTrimPanel());
    if (trim == nullptr)
        return;
    // Everything needed is copied out first, because clearing the overlay below deletes trim.
    const ReferenceCountedObjectPtr<ITrackRef> ref = trim->getTrackRef();
    const ReferenceCountedObjectPtr<ITrackMedia> media = ref != nullptr ? ref->getITrackMedia() : nullptr;
    const int64_t begin = trim->getBeginValue();
    const int64_t end = trim->getEndValue();
    // Closed whatever the result. The trim itself needs a result other than 0 and a real range:
    // begin 4000 with end 4000 changes nothing.
    setTrimPanel(nullptr);
    // An empty or inverted range would leave a track that plays nothing.
    if (result != 0 && media != nullptr && library != nullptr && begin < end)
        library->trimTrackMedia(media, begin, end);
}

void MainPanel::onCoreShowFavoritesManagerDialog()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The list view below is made by the library, so without one there is nothing to show.
    if (library == nullptr)
        return;
    const auto lookup = FavoritesLookup::New("", "", "", "");
    lookup->initDefaults();
    const auto node = OVNode::New(OVNodeData::New(0, "", "", "", ""));
    const auto listView = library->createIListView(coreView, ReferenceCountedObjectPtr<IOVNode>(node.get()), false);
    // Replacing the pointer alone would delete an open manager without letting it detach. The old
    // one lives on until the new one has been created and is then deleted by the assignment.
    if (favoritesManager != nullptr)
        favoritesManager->aboutToClose();
    favoritesManager = ShellScreens::get().createFavoritesManagerPanel(coreView, listView, lookup);
    if (favoritesManager == nullptr)
        return;
    favoritesManager->setSize(560, 640);
    launchedDialogs.launch(favoritesManager.get(), false, LaunchedDialogs::Look::of(*this, "Favorites Manager"),
                           whileCurrent(*this, favoritesManager.get(), currentFavoritesManager, &MainPanel::favoritesManagerCallback));
}

void MainPanel::handleFavoritesManagerCallback()
{
    if (favoritesManager != nullptr)
    {
        // The manager must detach before it is deleted, as a page does; launch was given false, so
        // its deletion is left to this member.
        favoritesManager->aboutToClose();
        favoritesManager.reset();
    }
    // The current page may list what the manager has changed. Only a page that can refresh is
    // asked to, and the cast also copes with there being no page.
    if (auto* favorites = dynamic_cast<ShellScreens::RefreshablePage*>(getContentComponent()))
        favorites->refresh();
}

bool MainPanel::askAddDuplicates()
{
    juce::AlertWindow question(Resources::JuceTranslate("Add Duplicates"), Resources::JuceTranslate("Add Duplicates Confirm"),
                               juce::MessageBoxIconType::QuestionIcon);
    question.addButton(Resources::JuceTranslate("Yes, add duplicates"), 1);
    question.addButton(Resources::JuceTranslate("No, skip duplicates"), 0);
    // Runs a nested message loop and returns once the box is closed. Only the yes button gives 1,
    // so dismissing the box counts as skipping the duplicates.
    return question.runModalLoop() == 1;
}

void MainPanel::onLibraryAppendTracksShouldAddDuplicates(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                         ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
{
    OC_ASSERT_MESSAGE_THREAD();
    const bool answer = askAddDuplicates();
    // Tested after the question because messages are still delivered while it is open, so the
    // library may have been replaced or dropped meanwhile. The answer goes along with the same
    // tracks, source and move flag that came with the notice.
    if (library != nullptr)
        library->appendTracks(this, refs, source, move, answer);
}

void MainPanel::onLibraryInsertTracksAfterShouldAddDuplicates(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                              ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
{
    OC_ASSERT_MESSAGE_THREAD();
    const bool answer = askAddDuplicates();
    // The target list is taken from the anchor track, so without an anchor there is no place to
    // insert and the request is dropped.
    if (library != nullptr && anchor != nullptr)
        library->insertTracksAfter(this, refs, anchor->getITrackList(), anchor, move, answer);
}

} // namespace oc
