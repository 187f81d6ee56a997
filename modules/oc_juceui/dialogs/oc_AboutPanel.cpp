/*
 * Builds a centred column of labels, links and buttons and drives it from the updater's callbacks.
 * Once the constructor has registered the panel as a listener, onAppUpdaterStatusChanged decides
 * what the status line, the progress wheel and the download button show. A result that arrives
 * before the panel has asked for a check leads to a new check, and checkRequested remembers that.
 * The last reported state is kept because a click on the download button means download or install
 * depending on it. Code that changes the status text or the wheel must call resized() afterwards,
 * since the positions are computed there.
 */
#include "oc_juceui/dialogs/oc_AboutPanel.h"

#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/dialogs/oc_AppUpdaterTexts.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "workspace/oc_Workspace.h"

namespace oc
{

namespace
{

juce::String aboutHomePage(const char* path)
{
    return juce::String::fromUTF8((HttpUtils::HomePageUrl(Options::Lang()) + path).c_str());
}

juce::String aboutApplicationName()
{
    // The instance is null when no JUCE application object exists, so the fixed name stands in for
    // it.
    auto* application = juce::JUCEApplicationBase::getInstance();
    return application != nullptr ? application->getApplicationName() : juce::String("Orvane");
}

void prepareAboutLine(juce::Label& label, OVLookAndFeelBase& lf)
{
    // A minimum scale of 1 stops the label from squeezing its text. With no border either, the
    // name and version labels can be given just the font's height in resized().
    label.setMinimumHorizontalScale(1.0f);
    label.setBorderSize(juce::BorderSize<int>(0));
    label.setFont(lf.getRegularTextFont());
    label.setColour(juce::Label::textColourId, lf.getDialogPrimaryTextColour());
    label.setJustificationType(juce::Justification::centred);
}

} // namespace

void AboutPanel::WebLink::clicked()
{
    // Replaces the base class's own launching of the URL. Passing true keeps the GET parameters in
    // the address.
    platform::Workspace::openWebAddress(getURL().toString(true).toStdString());
}

AboutPanel::AboutPanel(CoreView& coreView)
    : view(coreView), updater(coreView.core != nullptr ? coreView.core->getAppUpdater() : nullptr)
{
    OC_ASSERT_MESSAGE_THREAD();
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(titleLabel, lf.getDialogCaptionFont(), lf.getDialogCaptionTextColour());
    titleLabel.setText(Resources::JuceTranslate("About"), juce::dontSendNotification);
    const std::unique_ptr<juce::Drawable> logoImage(
        OVIcons().createLogoRound(lf.getHighlightBackgroundColour(), lf.getThemeColour(ThemeColour::logoStroke)));
    // DrawableButton copies the images it is given, so the local drawable may go at the end of the
    // constructor.
    logo.setImages(logoImage.get());
    logo.setEdgeIndent(0);
    logo.setSize(80, 80);
    logo.setInterceptsMouseClicks(false, false);
    for (juce::Label* label : { &nameLabel, &versionLabel, &ffmpegNotice, &statusLabel })
        prepareAboutLine(*label, lf);
    nameLabel.setText(aboutApplicationName(), juce::dontSendNotification);
    versionLabel.setText(Resources::JuceTranslate("Version") + " " + juce::String(Options::AppVersion()) + "."
                             + juce::String(Options::AppBuild()),
                         juce::dontSendNotification);
    ffmpegNotice.setText(
        Resources::JuceTranslate("This software uses libraries from the FFmpeg project under the LGPLv2.1."),
        juce::dontSendNotification);
    const juce::Font linkFont = lf.getRegularTextFont().withStyle(juce::Font::underlined);
    openSourceLink.setButtonText(Resources::JuceTranslate("Orvane uses Open Source Software"));
    openSourceLink.setURL(juce::URL(aboutHomePage("/orvane-for-mac/opensource")));
    privacyLink.setButtonText(Resources::JuceTranslate("Privacy Policy"));
    privacyLink.setURL(juce::URL(aboutHomePage("/privacy")));
    for (WebLink* link : { &openSourceLink, &privacyLink })
    {
        link->setColour(juce::HyperlinkButton::textColourId, lf.getDialogPrimaryTextColour());
        link->setFont(linkFont, false, juce::Justification::horizontallyCentred);
    }
    lf.prepareSecondaryTextButton(helpButton, lf.getRegularTextFont());
    helpButton.setButtonText(Resources::JuceTranslate("Show Help for Orvane"));
    // The button text and the text of its inner label are set separately, so both must be given.
    // The fitting comes after them because resized() centres the button by the width it has then.
    helpButton.label.setText(helpButton.getButtonText(), juce::dontSendNotification);
    helpButton.sizeToFitContent();
    lf.preparePrimaryTextButton(downloadButton, lf.getRegularTextFont());
    helpButton.addListener(this);
    downloadButton.addListener(this);
    for (juce::Component* part : std::initializer_list<juce::Component*> { &titleLabel, &logo, &nameLabel, &versionLabel,
                                                                           &ffmpegNotice, &openSourceLink, &privacyLink,
                                                                           &helpButton, &statusLabel })
        addAndMakeVisible(part);
    // Added hidden: offer() makes it visible, and the next status change hides it again.
    addChildComponent(downloadButton);
    // Registration comes last so that a callback finds the controls set up and added.
    if (updater != nullptr)
        updater->addListener(this, view);
}

AboutPanel::~AboutPanel()
{
    // Set before the listener is removed and the view flushed, so that a status or progress call
    // still arriving meanwhile returns without touching the controls.
    closing = true;
    if (updater != nullptr)
        updater->removeListener(this);
    view.flush();
}

void AboutPanel::showInfo(bool show)
{
    // The privacy link goes with the open-source link, so that no notice leaves it hidden for good.
    for (juce::Component* part : std::initializer_list<juce::Component*> { &openSourceLink, &privacyLink, &ffmpegNotice,
                                                                           &helpButton })
        part->setVisible(show);
}

void AboutPanel::onAppUpdaterStatusChanged(IAppUpdater::State newState, std::string version, File, std::string notes)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (closing)
        return;
    state = newState;
    // Each status starts from the plain layout with the notices shown and no download button. Only
    // offer() turns this round, so an offer from an earlier status cannot linger.
    showInfo(true);
    downloadButton.setVisible(false);
    const juce::String shownVersion = juce::String::fromUTF8(version.c_str());
    switch (state)
    {
    // checkRequested stays as it is here. If the running check was started elsewhere, its result
    // still makes the panel ask for one of its own.
    case IAppUpdater::Checking:
        statusLabel.setText(Resources::JuceTranslate("Checking for update"), juce::dontSendNotification);
        showProgressWheel(true);
        resized();
        return;
    case IAppUpdater::UpdateAvailable:
    case IAppUpdater::UpdateAvailableSkipped:
    case IAppUpdater::UpdateDownloaded:
    case IAppUpdater::UpdateDownloadedSkipped:
        if (checkRequested)
        {
            // The skipped variants are treated like the others, so a version skipped earlier is
            // offered here again. For example, UpdateDownloadedSkipped gives the restart question
            // and "Update and Restart Now", while UpdateAvailableSkipped gives "Download Now".
            const bool downloaded = state == IAppUpdater::UpdateDownloaded || state == IAppUpdater::UpdateDownloadedSkipped;
            const char* messageKey = downloaded ? "Orvane {version} is downloaded and ready to install. Would you like "
                                                  "to restart Orvane and install the update now?"
                                                : "Orvane {version} is available. Would you like to download the update now?";
            offer(downloaded ? "Update and Restart Now" : "Download Now",
                  Resources::JuceTranslate(messageKey).replace("{version}", shownVersion));
            return;
        }
        // The update was found before this panel asked for a check, so it is not offered yet;
        // control goes on to the request below the switch.
        break;
    case IAppUpdater::UpToDate:
        checkForUpdateOrShowMessage(Resources::JuceTranslate("Orvane is up to date"));
        return;
    case IAppUpdater::DownloadInvalid:
    case IAppUpdater::Aborted:
    case IAppUpdater::Failed:
        checkForUpdateOrShowMessage(AppUpdaterTexts::failureText(juce::String::fromUTF8(notes.c_str())));
        return;
    case IAppUpdater::NotChecked:
        break;
    // The remaining states leave the status text and the wheel as they were.
    default:
        return;
    }
    if (updater != nullptr)
        updater->checkForUpdate();
    checkRequested = true;
}

void AboutPanel::offer(const char* actionKey, const juce::String& message)
{
    // Hides the links, the notice and the help button, because the download button takes up space
    // below the status text that resized() does not add to their positions.
    showInfo(false);
    statusLabel.setText(message, juce::dontSendNotification);
    downloadButton.setButtonText(Resources::JuceTranslate(actionKey));
    downloadButton.label.setText(downloadButton.getButtonText(), juce::dontSendNotification);
    downloadButton.sizeToFitContent();
    downloadButton.setVisible(true);
    showProgressWheel(false);
    resized();
}

void AboutPanel::checkForUpdateOrShowMessage(const juce::String& text)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A result from before the panel's own request is dropped and its text is not shown. The
    // outcome of the new check comes back through onAppUpdaterStatusChanged, which then finds
    // checkRequested set.
    if (!checkRequested)
    {
        if (updater != nullptr)
            updater->checkForUpdate();
        checkRequested = true;
        return;
    }
    statusLabel.setText(text, juce::dontSendNotification);
    showProgressWheel(false);
    resized();
}

void AboutPanel::onAppUpdaterDownloadProgressChanged(int64_t done, int64_t total)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (closing)
        return;
    const juce::String text = AppUpdaterTexts::progressText(done, total);
    // Progress calls that lead to the same wording are ignored, which spares a repaint and a new
    // layout for each of them.
    if (text == statusLabel.getText())
        return;
    statusLabel.setText(text, juce::dontSendNotification);
    showProgressWheel(true);
    resized();
}

void AboutPanel::showProgressWheel(bool show)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Repeated calls with the same value change nothing, so a running wheel is not restarted. A
    // new wheel has no bounds until the caller runs resized().
    if (show && progressWheel == nullptr)
    {
        progressWheel = std::make_unique<ProgressWheel>();
        addAndMakeVisible(*progressWheel);
    }
    else if (!show)
        progressWheel.reset();
}

void AboutPanel::buttonClicked(juce::Button* button)
{
    if (button == &helpButton)
        platform::Workspace::openWebAddress(aboutHomePage("/orvane-for-mac/manual").toStdString());
    else if (button == &downloadButton && updater != nullptr)
    {
        // The state kept from the last status call picks the action. In any other state a click
        // does nothing.
        if (state == IAppUpdater::UpdateAvailable || state == IAppUpdater::UpdateAvailableSkipped)
            updater->downloadAndValidateUpdate();
        else if (state == IAppUpdater::UpdateDownloaded || state == IAppUpdater::UpdateDownloadedSkipped)
            updater->performUpdate();
    }
}

void AboutPanel::paint(juce::Graphics& g)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    // The title starts at 15, so 30 plus its height leaves 15 above and 15 below it. resized()
    // uses the same 15.
    lf.drawDialogTitleSeparator(g, 0, lf.getHeightToFitText(titleLabel) + 30, getWidth(), getHeight());
}

void AboutPanel::resized()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int titleWidth = lf.getWidthToFitText(titleLabel);
    const int titleHeight = lf.getHeightToFitText(titleLabel);
    titleLabel.setBounds((width - titleWidth) / 2, 15, titleWidth, titleHeight);
    logo.setTopLeftPosition((width - 80) / 2, titleHeight + 60);
    nameLabel.setBounds(0, titleHeight + 170, width, static_cast<int>(nameLabel.getFont().getHeight()));
    versionLabel.setBounds(0, nameLabel.getBottom() + 15, width, static_cast<int>(versionLabel.getFont().getHeight()));

    const int top = versionLabel.getBottom();
    const int wheel = progressWheel != nullptr ? 22 : 0;
    const juce::BorderSize<int> border = statusLabel.getBorderSize();
    const juce::Font font = statusLabel.getFont();
    const int textWidth = font.getStringWidth(statusLabel.getText()) + border.getLeftAndRight();
    const int line = border.getTopAndBottom() + static_cast<int>(font.getHeight()) + 6;
    // One line is used if text and wheel fit with 15 free on either side. With width 400, a wheel
    // of 22 and text of 200, 226 fits into 370: the label starts at 87 and the wheel at 291. Text
    // of 360 needs 386, so the label gets two lines, starts at 15 and is 348 wide, which puts the
    // wheel at 363 to 385.
    if (wheel + textWidth + 4 <= width - 30)
        statusLabel.setBounds((width - (wheel + textWidth + 4)) / 2, top, textWidth + 4, line);
    else
        statusLabel.setBounds(15, top + 15, std::max(0, width - wheel - 30), 2 * line);
    if (progressWheel != nullptr)
        progressWheel->setBounds(statusLabel.getRight(), statusLabel.getY() + (statusLabel.getHeight() - wheel) / 2, wheel,
                                 wheel);

    int content = statusLabel.getBottom();
    if (downloadButton.isVisible())
    {
        content += 15;
        downloadButton.setTopLeftPosition((width - downloadButton.getWidth()) / 2, content);
    }
    // The offsets leave gaps of 23: 60 + 22 + 23 = 105, 105 + 22 + 23 = 150, and 150 + 66 + 23 =
    // 239 for the help button. Changing one height means moving everything below it.
    privacyLink.setBounds(0, content + 60, width, 22);
    openSourceLink.setBounds(0, content + 105, width, 22);
    ffmpegNotice.setBounds(0, content + 150, width, 66);
    helpButton.setTopLeftPosition((width - helpButton.getWidth()) / 2, content + 239);
}

} // namespace oc
