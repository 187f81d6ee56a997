/*
 * Shows the updater's state as a message, notes and up to three buttons, and passes the user's
 * choice back. Status calls store the state and version and choose what is visible; a later click
 * on the action button is judged by that stored state. Progress calls change only the message and
 * the wheel. Changes of button text or wheel are followed by a new layout, because positions
 * depend on both.
 */
#include "oc_juceui/dialogs/oc_AppUpdaterPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/dialogs/oc_AppUpdaterTexts.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

AppUpdaterPanel::AppUpdaterPanel(CoreView& coreView)
    : view(coreView), updater(coreView.core != nullptr ? coreView.core->getAppUpdater() : nullptr)
{
    OC_ASSERT_MESSAGE_THREAD();
    messageLabel.setJustificationType(juce::Justification::topLeft);
    notesEditor.setReadOnly(true);
    notesEditor.setCaretVisible(false);
    notesEditor.setMultiLine(true, true);
    lookAndFeelChanged();
    // The action button gets no text here, because its wording depends on the state and is set by
    // offer.
    laterButton.setButtonText(Resources::JuceTranslate("Remind Me Later"));
    skipButton.setButtonText(Resources::JuceTranslate("Skip This Version"));
    for (juce::TextButton* button : { &actionButton, &laterButton, &skipButton })
    {
        button->changeWidthToFitText(26);
        button->addListener(this);
        // Added hidden: the buttons appear only once a status leads to an offer.
        addChildComponent(*button);
    }
    addAndMakeVisible(messageLabel);
    addAndMakeVisible(notesEditor);
    // Registered last, so a status can reach the panel only when its controls are set up. Without
    // a core there is no updater, and the panel stays as it is here.
    if (updater != nullptr)
        updater->addListener(this, view);
}

AppUpdaterPanel::~AppUpdaterPanel()
{
    // Set first, so that a status or progress call arriving during the steps below returns before
    // it touches the panel.
    closing = true;
    if (updater != nullptr)
        updater->removeListener(this);
    view.flush();
}

void AppUpdaterPanel::lookAndFeelChanged()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareEditor(notesEditor, lf.getRegularSmallTextFont());
    notesEditor.applyFontToAllText(lf.getRegularSmallTextFont());
    lf.prepareLabel(messageLabel, lf.getRegularTextFont(), lf.getDialogPrimaryTextColour());
    // Repeated after prepareLabel, so that the message stays top-left whatever the styling did to
    // the label.
    messageLabel.setJustificationType(juce::Justification::topLeft);
}

void AppUpdaterPanel::onAppUpdaterStatusChanged(IAppUpdater::State newState, std::string newVersion, File newFile,
                                                std::string newNotes)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (closing)
        return;
    state = newState;
    version = juce::String::fromUTF8(newVersion.c_str());
    notes = juce::String::fromUTF8(newNotes.c_str());
    file = newFile;
    // Hidden for every state first; only offer shows them again, so a state without an offer
    // leaves nothing to click.
    for (juce::TextButton* button : { &actionButton, &laterButton, &skipButton })
        button->setVisible(false);
    notesEditor.setText(notes, false);
    switch (state)
    {
    case IAppUpdater::UpdateAvailable:
    case IAppUpdater::UpdateAvailableSkipped:
        offer("Download Now", "Orvane {version} is available. Would you like to download the update now?");
        break;
    case IAppUpdater::UpdateDownloaded:
    case IAppUpdater::UpdateDownloadedSkipped:
        offer("Update and Restart Now", "Orvane {version} is downloaded and ready to install. Would you like to restart "
                                        "Orvane and install the update now?");
        break;
    case IAppUpdater::DownloadInvalid:
    case IAppUpdater::Aborted:
    case IAppUpdater::Failed:
        messageLabel.setText(AppUpdaterTexts::failureText(notes), juce::dontSendNotification);
        showProgressWheel(false);
        resized();
        break;
    default:
        // Other states keep the current message and wheel; only the buttons and notes have
        // changed.
        break;
    }
}

void AppUpdaterPanel::offer(const char* actionKey, const char* messageKey)
{
    laterButton.setVisible(true);
    skipButton.setVisible(true);
    actionButton.setButtonText(Resources::JuceTranslate(actionKey));
    actionButton.changeWidthToFitText(26);
    actionButton.setVisible(true);
    // The text is translated before the version goes in, so the lookup key stays the same for
    // every version. With version "2.1" the first offer starts "Orvane 2.1 is available."
    messageLabel.setText(Resources::JuceTranslate(messageKey).replace("{version}", version), juce::dontSendNotification);
    showProgressWheel(false);
    resized();
}

void AppUpdaterPanel::onAppUpdaterDownloadProgressChanged(int64_t done, int64_t total)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (closing)
        return;
    const juce::String text = AppUpdaterTexts::progressText(done, total);
    // Skips the layout while the whole percentage is unchanged: 500 and 504 of 1000 both give 50%.
    if (text == messageLabel.getText())
        return;
    messageLabel.setText(text, juce::dontSendNotification);
    showProgressWheel(true);
    resized();
}

// Repeated calls with the same value change nothing. The caller must call resized afterwards,
// since the wheel takes width from the message.
void AppUpdaterPanel::showProgressWheel(bool show)
{
    if (show && progressWheel == nullptr)
    {
        progressWheel = std::make_unique<ProgressWheel>();
        addAndMakeVisible(*progressWheel);
    }
    else if (!show)
        progressWheel.reset();
}

void AppUpdaterPanel::buttonClicked(juce::Button* button)
{
    if (button == &actionButton && updater != nullptr)
    {
        // The same button starts the download or installs it, depending on the last status.
        // Starting the download leaves the dialog open so that it can show progress; installing
        // closes it.
        if (state == IAppUpdater::UpdateAvailable || state == IAppUpdater::UpdateAvailableSkipped)
            updater->downloadAndValidateUpdate();
        else if (state == IAppUpdater::UpdateDownloaded || state == IAppUpdater::UpdateDownloadedSkipped)
        {
            updater->performUpdate();
            close();
        }
    }
    else if (button == &laterButton)
        close();
    else if (button == &skipButton)
    {
        Options::SkipThisVersion(version.toStdString());
        close();
    }
}

void AppUpdaterPanel::close()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

void AppUpdaterPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // With a width of 500 and the wheel shown, the message is 500 - 22 - 32 = 446 wide, so the
    // wheel sits at 462 and ends 16 before the right edge.
    const int wheel = progressWheel != nullptr ? 22 : 0;
    const int top = height - actionButton.getHeight() - 16;
    actionButton.setTopLeftPosition(width - actionButton.getWidth() - 16, top);
    laterButton.setTopLeftPosition(actionButton.getX() - 16 - laterButton.getWidth(), top);
    skipButton.setTopLeftPosition(16, top);
    messageLabel.setBounds(16, 16, std::max(0, width - wheel - 32), 44);
    if (progressWheel != nullptr)
        progressWheel->setBounds(messageLabel.getRight(), messageLabel.getY() + (messageLabel.getHeight() - wheel) / 2,
                                 wheel, wheel);
    const int editorTop = messageLabel.getHeight() + 32;
    // The notes fill what is left between message and buttons; the limits at 0 keep a very small
    // window from giving a negative size.
    notesEditor.setBounds(16, editorTop, std::max(0, width - 32), std::max(0, top - 16 - editorTop));
}

} // namespace oc
