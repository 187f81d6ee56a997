/*
 * Makes the top bar a JUCE command target for its dialogs and the online manual. commandTable
 * supplies the IDs, texts and shortcut that getAllCommands and getCommandInfo report, and perform
 * maps the same IDs to actions, so a new command needs both a table row and a case. Apart from
 * About, which opens as a call-out, the dialogs go through launchDialog, which sizes the content
 * and hands it to launchedDialogs. Only Settings passes a closing callback, used to apply the
 * changed options.
 */
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/general/oc_TopPanel.h"

#include "workspace/oc_Workspace.h"

namespace oc
{

namespace
{

// One row of the command table. The name and description are translation keys, not finished texts,
// and are translated each time the command info is asked for.
struct TopPanelCommand
{
    juce::CommandID id;
    const char* name;
    const char* description;
    // Chooses translateWithAppName over the plain translation, for both the name and the
    // description.
    bool nameHasAppName;
    // Zero means no default shortcut; otherwise the key is combined with the platform's command
    // modifier, so ',' becomes Command and comma on macOS.
    int keyCode;
};

// In the order the bar lists them.
const TopPanelCommand commandTable[] = {
    { ShellCommands::about, "About Orvane", "About Orvane Desc", true, 0 },
    { ShellCommands::settings, "Settings", "Settings Desc", false, ',' },
    { ShellCommands::sleepTimer, "Sleep Timer", "Sleep Timer Desc", false, 0 },
    { ShellCommands::giveFeedback, "Give Feedback", "Give Feedback Desc", false, 0 },
    { ShellCommands::suggestRadio, "Suggest Radio", "Suggest Radio Desc", false, 0 },
    { ShellCommands::help, "Orvane Help", "Show Help for Orvane", true, 0 },
};

constexpr int aboutWidth = 500, aboutHeight = 640;
constexpr int settingsWidth = 600, settingsHeight = 662;
constexpr int feedbackWidth = 420, feedbackHeight = 380;
constexpr int suggestWidth = 520, suggestHeight = 560;
constexpr int sleepTimerWidth = 380, sleepTimerHeight = 526;

} // namespace

juce::ApplicationCommandTarget* TopPanel::getNextCommandTarget()
{
    // Commands that the bar does not handle go on to the nearest parent component that is a
    // command target.
    return findFirstTargetParentComponent();
}

void TopPanel::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : commandTable)
        commands.add(command.id);
}

void TopPanel::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // An ID that is not in the table leaves result untouched.
    for (const auto& command : commandTable)
    {
        if (command.id != commandID)
            continue;
        if (command.nameHasAppName)
            result.setInfo(ShellCommands::translateWithAppName(command.name),
                           ShellCommands::translateWithAppName(command.description), ShellCommands::category,
                           AppCommands::commandFlags);
        else
            result.setInfo(Resources::JuceTranslate(command.name), Resources::JuceTranslate(command.description),
                           ShellCommands::category, AppCommands::commandFlags);
        if (command.keyCode != 0)
            result.addDefaultKeypress(command.keyCode, juce::ModifierKeys::commandModifier);
        return;
    }
}

bool TopPanel::perform(const InvocationInfo& info)
{
    // A known command returns true even when its screen could not be created and nothing opened.
    // False is kept for unknown IDs, which lets JUCE try the next target.
    ShellScreens& screens = ShellScreens::get();
    switch (info.commandID)
    {
    case ShellCommands::about:
        showAbout();
        return true;
    case ShellCommands::settings:
        showSettings();
        return true;
    case ShellCommands::giveFeedback:
        launchDialog(screens.createGiveFeedbackPanel(coreView), "Give Feedback", feedbackWidth, feedbackHeight);
        return true;
    case ShellCommands::suggestRadio:
        launchDialog(screens.createSuggestRadioPanel(coreView), "Suggest Radio", suggestWidth, suggestHeight);
        return true;
    case ShellCommands::sleepTimer:
        launchDialog(screens.createSleepTimerPanel(coreView), "Sleep Timer", sleepTimerWidth, sleepTimerHeight);
        return true;
    case ShellCommands::help:
        openManual();
        return true;
    default:
        return false;
    }
}

// Without an About button in the menu the call-out points at the bar itself.
void TopPanel::showAbout()
{
    auto content = ShellScreens::get().createAboutPanel(coreView);
    if (content == nullptr)
        return;
    content->setSize(aboutWidth, aboutHeight);
    juce::Component* anchor = aboutButton != nullptr ? aboutButton : this;
    // With no parent component the call-out sits on the desktop, which is why the anchor's area is
    // given in screen coordinates.
    juce::CallOutBox::launchAsynchronously(std::move(content), anchor->getScreenBounds(), nullptr);
}

void TopPanel::launchDialog(std::unique_ptr<juce::Component> content, const char* titleKey, int width, int height,
                            std::function<void(int)> onClose)
{
    // Without content nothing opens, and onClose is dropped without being called.
    if (content == nullptr)
        return;
    content->setSize(width, height);
    // release gives up ownership here, so content is null afterwards and must not be used below
    // this line.
    launchedDialogs.launch(content.release(), true, LaunchedDialogs::Look::of(*this, titleKey), std::move(onClose));
}

void TopPanel::showSettings()
{
    // The dialog may end after the bar has been deleted. The safe pointer then yields null,
    // whereas a captured this would dangle.
    juce::Component::SafePointer<TopPanel> self(this);
    launchDialog(ShellScreens::get().createPreferencesPanel(), "Settings", settingsWidth, settingsHeight,
                 [self](int result) { settingsDialogCallback(result, self.getComponent()); });
}

void TopPanel::settingsDialogCallback(int, TopPanel* panel)
{
    // A null panel means the bar has gone, and then neither the library nor the option listeners
    // are told.
    if (panel != nullptr)
        panel->performSettingsDialogCallback();
}

void TopPanel::performSettingsDialogCallback()
{
    // The library updates its options before the general notice goes out, so listeners run after
    // that step. The notice is raised even without a core or a library.
    if (coreView.core != nullptr)
        if (auto library = coreView.core->getLibrary())
            library->updateOptions();
    Options::raiseOptionsChanged();
}

std::string TopPanel::manualAddress(const std::string& language)
{
    // The language is used twice: to pick the home page and as the first path segment after it.
    return HttpUtils::HomePageUrl(language) + "/" + language + "/orvane-for-mac/manual";
}

// Through the workspace opener: one argument, never a shell, http and https only.
void TopPanel::openManual()
{
    platform::Workspace::openWebAddress(manualAddress(Options::Lang()));
}

} // namespace oc
