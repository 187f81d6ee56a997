/*
 * Exports tracks on a thread of its own and shows the run in a modal panel. The thread walks the
 * exporter's tracks in run and leaves progress, file name and an exit code behind; a timer copies
 * these into the controls and, once the thread has ended, closes the panel or shows the summary.
 * When the thread stops with a question, the exporter stays on that track, so the host's answer,
 * given through one of the two start methods, applies to it.
 */
#include "oc_juceui/export/oc_TrackExportPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "oc_engine/core/oc_MusicApp.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "workspace/oc_Workspace.h"

#include <algorithm>
#include <mutex>

namespace oc
{

namespace
{

constexpr int trackExportPriority = 5;
constexpr int trackExportRefreshMs = 100;

// Each case is a whole sentence used as a translation key. With neither target the last sentence
// would come out, so summaryText rules that case out first.
const char* trackExportSummaryKey(int exported, bool musicApp, bool folder)
{
    if (exported == 1)
    {
        if (musicApp && folder)
            return "Export finished. Exported 1 track into the iTunes playlist {playlistname} and to {foldername}.";
        if (folder)
            return "Export finished. Exported 1 track to {foldername}.";
        return "Export finished. Exported 1 track into the iTunes playlist {playlistname}.";
    }
    if (musicApp && folder)
        return "Export finished. Exported {numberoftracks} tracks into the iTunes playlist {playlistname} and to "
               "{foldername}.";
    if (folder)
        return "Export finished. Exported {numberoftracks} tracks to {foldername}.";
    return "Export finished. Exported {numberoftracks} tracks into the iTunes playlist {playlistname}.";
}

} // namespace

TrackExportPanel::TrackExportPanel(ReferenceCountedObjectPtr<ILibrary> library,
                                   const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                   const juce::String& playlistName)
    : Thread("Track Export"), playlistName(playlistName), exportFolder(Options::ExportDirectory()),
      filenameTemplate(Options::ExportFilenameTemplate()), toMusicApp(Options::ExportToiTunes() && MusicApp::isInstalled()),
      // Files meant for a Music app that is not there go to the folder.
      toFolder(Options::ExportToFolder() || (Options::ExportToiTunes() && !toMusicApp))
{
    // Built here and not in the initialiser list, because exporter is declared before the members
    // it needs and would be initialised ahead of them.
    exporter = TrackExport::New(std::move(library), refs, toMusicApp, playlistName.toStdString(), toFolder, exportFolder,
                                filenameTemplate, Options::AddID3Tag(), Options::AddAlbumCoverToID3Tag());

    messageLabel.setText(" ", juce::dontSendNotification);
    addAndMakeVisible(progressBar);
    headerLabel.setText(Resources::JuceTranslate("Exporting Tracks"), juce::dontSendNotification);
    addAndMakeVisible(headerLabel);
    messageLabel.setBorderSize(juce::BorderSize<int>(0));
    messageLabel.setJustificationType(juce::Justification::centredTop);
    messageLabel.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(messageLabel);

    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    cancelButton.setButtonText(cancelButton.label.getText());
    addAndMakeVisible(cancelButton);
    openFolderButton.label.setText(Resources::JuceTranslate("Open Export Folder"), juce::dontSendNotification);
    openFolderButton.setButtonText(openFolderButton.label.getText());
    openFolderButton.setWantsKeyboardFocus(true);
    addChildComponent(openFolderButton);
    dontShowToggle.setButtonText(Resources::JuceTranslate("Dont show this dialog again"));
    dontShowToggle.setToggleState(false, juce::dontSendNotification);
    dontShowToggle.setWantsKeyboardFocus(true);
    addChildComponent(dontShowToggle);
    for (juce::Button* button : { static_cast<juce::Button*>(&cancelButton), static_cast<juce::Button*>(&openFolderButton),
                                  static_cast<juce::Button*>(&dontShowToggle) })
        button->addListener(this);
    prepareControls();
}

// The timer goes first so that no tick meets a half-destroyed panel. The folder access is given up
// last, because the thread may be writing there until stopThread returns.
TrackExportPanel::~TrackExportPanel()
{
    stopTimer();
    stopThread(-1);
    removeAllChildren();
    exportFolderBookmark.reset();
}

// Runs last in the constructor and again when the look changes: button widths come from font and
// text, and resized places the buttons by those widths.
void TrackExportPanel::prepareControls()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareDialogHeaderLabel(headerLabel);
    messageLabel.setFont(theme.getRegularTextFont());
    messageLabel.setColour(juce::Label::textColourId, theme.getDialogPrimaryTextColour());
    for (OVTextButton* button : { &cancelButton, &openFolderButton })
    {
        theme.prepareSecondaryTextButton(*button, theme.getRegularTextFont());
        button->sizeToFitContent();
    }
    dontShowToggle.setColour(juce::ToggleButton::textColourId, theme.getDialogPrimaryTextColour());
    resized();
}

void TrackExportPanel::lookAndFeelChanged()
{
    prepareControls();
    repaint();
}

// Access is opened for the folder the run was made with; the bookmark only decides, by being empty
// or not, whether that happens. The old access is dropped first.
void TrackExportPanel::setExportFolderBookmark(const std::string& bookmark)
{
    exportFolderBookmarkData = bookmark;
    exportFolderBookmark.reset();
    if (bookmark.empty())
        return;
    exportFolderBookmark = std::make_unique<BookmarkedFolder>();
    exportFolderBookmark->startFolderAccess(exportFolder, false);
}

void TrackExportPanel::startExportThread(bool overwriteAnswer, bool keepExistingAnswer, bool keepBothAnswer)
{
    overwrite = overwriteAnswer;
    keepExisting = keepExistingAnswer;
    keepBoth = keepBothAnswer;
    skip = false;
    start();
}

// Leaves the three answers about an existing file as they were, so a retry after an error still
// overwrites if that had been chosen. With skip set, run passes over the track without exporting
// it.
void TrackExportPanel::startExportThreadAfterError(bool skipAnswer)
{
    skip = skipAnswer;
    start();
}

void TrackExportPanel::start()
{
    if (isThreadRunning())
        return;
    // Reset before the thread starts, so that the timer cannot take the last run's code for this
    // one's.
    exitCode.store(stopped);
    startThread(trackExportPriority);
    startTimer(trackExportRefreshMs);
}

// Null while the thread runs, because run moves the exporter from track to track; the host can ask
// once the thread has stopped.
ReferenceCountedObjectPtr<ITrackRef> TrackExportPanel::getCurrentTrackRef()
{
    return isThreadRunning() ? nullptr : exporter->getCurrentTrackRef();
}

int TrackExportPanel::getCurrentIndex()
{
    return exporter->getCurrentIndex();
}

// An answer counts for one track only: run clears it once that track is done with, so it does not
// carry over to the next file.
void TrackExportPanel::clearAnswers()
{
    overwrite = false;
    keepExisting = false;
    keepBoth = false;
    skip = false;
}

// Called by the export thread, which must not touch the label; the timer picks the text up and
// hands it to setMessage.
void TrackExportPanel::setMessageImpl(const juce::String& text)
{
    std::lock_guard<RecursiveMutex> guard(messageLock);
    message = text;
}

void TrackExportPanel::setMessage(const juce::String& text)
{
    messageLabel.setText(text, juce::dontSendNotification);
    resized();
}

void TrackExportPanel::run()
{
    // A restart resumes at the exporter's current track, so the bar goes on from there; a negative
    // index counts as 0.
    int counter = std::max(0, exporter->getCurrentIndex());
    while (!threadShouldExit())
    {
        const ReferenceCountedObjectPtr<ITrackRef> ref = exporter->getCurrentTrackRef();
        if (ref != nullptr && skip)
            clearAnswers();
        else if (ref != nullptr)
        {
            const int index = exporter->getCurrentIndex();
            const File target = TrackExport::getExportFilename(exportFolder, filenameTemplate, ref, index);
            // The share of tracks already behind the current one: with 4 tracks, the third has
            // counter 2 and shows 0.5. Without the casts the integer division would give 0.
            setProgress(static_cast<double>(static_cast<float>(counter) / static_cast<float>(exporter->count())));
            setMessageImpl(juce::String::fromUTF8(target.getRelativePathFrom(exportFolder).c_str()));
            // Mind the order of the flags: keepBoth comes before keepExisting here, the other way
            // round than in startExportThread. A return from this switch leaves out next(), so the
            // exporter still stands at this track when the host asks.
            switch (exporter->exportTrack(overwrite, keepBoth, keepExisting))
            {
            case TrackExport::musicAppRefused:
                exitCode.store(musicAppRefused);
                return;
            case TrackExport::targetExists:
                exitCode.store(targetExists);
                return;
            case TrackExport::done:
                clearAnswers();
                break;
            default:
                if (!exporter->getIgnoreErrorsForAll())
                {
                    exitCode.store(exportError);
                    return;
                }
                // With errors ignored, the failed track is given up and the loop moves on; skip is
                // already false here.
                overwrite = keepExisting = keepBoth = false;
                break;
            }
        }
        ++counter;
        if (!exporter->next())
        {
            setProgress(1.0);
            exitCode.store(finished);
            return;
        }
    }
    exitCode.store(stopped);
}

void TrackExportPanel::timerCallback()
{
    shownProgress = progress.load();
    // Sampled before the message is copied: if the thread has ended by now, the text read below is
    // its last one.
    const bool running = isThreadRunning();
    juce::String text;
    {
        std::lock_guard<RecursiveMutex> guard(messageLock);
        text = message;
    }
    // The track the run stopped at stays on show while the host asks about it.
    setMessage(text);
    if (running)
        return;
    stopTimer();
    // Cancel wins over the exit code, so a run cancelled during its last track, or one that
    // stopped with a question, closes without summary or question.
    if (cancelled)
        endRun(stopped);
    else if (exitCode.load() != finished)
        endRun(exitCode.load());
    else
        showSummary();
}

// Empty when there is nothing to tell. The sentence is translated first and filled in afterwards,
// so translations must keep the placeholders; one that the sentence lacks is simply not replaced.
juce::String TrackExportPanel::summaryText(int exported, bool musicApp, bool folder, const juce::String& playlistName,
                                           const juce::String& folderPath)
{
    if (exported <= 0 || (!musicApp && !folder))
        return {};
    std::string text = Resources::Translate(trackExportSummaryKey(exported, musicApp, folder));
    StringUtils::ReplaceAll("{numberoftracks}", std::to_string(exported), text);
    StringUtils::ReplaceAll("{playlistname}", playlistName.toStdString(), text);
    StringUtils::ReplaceAll("{foldername}", folderPath.toStdString(), text);
    return juce::String::fromUTF8(text.c_str());
}

void TrackExportPanel::showSummary()
{
    summaryShown = true;
    progressBar.setVisible(false);
    // On Linux no Music app takes the files: they are in the folder whatever the settings say.
    const bool musicApp = toMusicApp && exporter->getAddedToMusicApp();
    const bool folder = toFolder || (toMusicApp && !musicApp);
    setMessage(summaryText(exporter->getExportedCount(), musicApp, folder, playlistName,
                           juce::String::fromUTF8(exportFolder.getFullPathName().c_str())));
    openFolderButton.setVisible(true);
    cancelButton.label.setText(Resources::JuceTranslate("OK"), juce::dontSendNotification);
    cancelButton.setButtonText(cancelButton.label.getText());
    cancelButton.sizeToFitContent();
    const bool ask = Options::ShowExportConfirmationDialog();
    dontShowToggle.setVisible(ask);
    resized();
    // Without the confirmation the panel closes at once; otherwise it waits for OK, which is the
    // cancel button under a new text.
    if (!ask)
        endRun(stopped);
}

// The host gets 0 for a finished or cancelled run and 1, 2 or 3 for a question; finished (4) stays
// inside the panel, as timerCallback turns it into the summary.
void TrackExportPanel::endRun(int code)
{
    exitModalState(code);
}

void TrackExportPanel::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
    {
        if (!isThreadRunning())
        {
            // The thread may have ended since the last tick; stopping the timer keeps the next one
            // from ending the modal run a second time.
            stopTimer();
            endRun(stopped);
            return;
        }
        // The track in progress finishes on the thread; the timer closes the panel once it has ended.
        cancelled = true;
        signalThreadShouldExit();
        cancelButton.setEnabled(false);
    }
    else if (button == &openFolderButton)
    {
        platform::Workspace::openFolder(exportFolder.getFullPathName());
        stopTimer();
        endRun(stopped);
    }
    else if (button == &dontShowToggle)
        Options::ShowExportConfirmationDialog(!dontShowToggle.getToggleState());
}

void TrackExportPanel::paint(juce::Graphics& g)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    g.setColour(theme.getDialogBackgroundColour());
    g.fillRoundedRectangle(area, 8.0f);
    g.setColour(theme.getThemeColour(ThemeColour::exportPanelOutline));
    g.drawRoundedRectangle(area.reduced(0.5f), 8.0f, 1.0f);
    theme.drawDialogTitleSeparator(g, 0, 34, getWidth(), getHeight());
}

// The cancel button is placed first, the folder button left of it, and the message gets the room
// above. With the bar the message starts at 30 + 74 = 104, which is 16 below the bar's end at 88;
// without it, at 58.
void TrackExportPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int headerWidth = OVLookAndFeelBase::of(*this).getWidthToFitText(headerLabel) + 3;
    headerLabel.setBounds((width - headerWidth) / 2, 0, headerWidth, 32);
    int messageY = 58;
    if (progressBar.isVisible())
    {
        progressBar.setBounds(16, 58, width - 32, 30);
        messageY = progressBar.getHeight() + 74;
    }
    cancelButton.setTopLeftPosition(width - cancelButton.getWidth() - 16, height - cancelButton.getHeight() - 16);
    openFolderButton.setTopLeftPosition(cancelButton.getX() - openFolderButton.getWidth() - 16,
                                        height - openFolderButton.getHeight() - 16);
    messageLabel.setBounds(16, messageY, width - 32, std::max(0, cancelButton.getY() - 16 - messageY));
    if (dontShowToggle.isVisible())
        dontShowToggle.setBounds(16, height - cancelButton.getHeight() - 16, openFolderButton.getX() - 48, 30);
}

} // namespace oc
