/*
 * Opens modal dialog windows and keeps a weak pointer to each, so that closeAll can delete those
 * still open. A window dismissed by the user deletes itself and its pointer turns null.
 */
#include "oc_LaunchedDialogs.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

LaunchedDialogs::Look LaunchedDialogs::Look::of(juce::Component& owner, const char* titleKey, bool escapeCloses)
{
    Look look;
    look.titleKey = titleKey;
    look.escapeCloses = escapeCloses;
    // Without a theme the default dark grey stays.
    if (auto* theme = OVLookAndFeelBase::find(owner))
        look.background = theme->getDialogBackgroundColour();
    return look;
}

juce::DialogWindow* LaunchedDialogs::launch(juce::Component* content, bool owned, const Look& look,
                                            juce::ModalComponentManager::Callback* callback)
{
    juce::DialogWindow::LaunchOptions options;
    if (owned)
        options.content.setOwned(content);
    else
        options.content.setNonOwned(content);
    options.dialogTitle = Resources::JuceTranslate(look.titleKey);
    options.dialogBackgroundColour = look.background;
    options.escapeKeyTriggersCloseButton = look.escapeCloses;
    options.useNativeTitleBar = true;
    options.resizable = false;
    juce::DialogWindow* window = options.create();
    // The last argument has the window deleted on dismissal; the modal manager takes over the
    // callback.
    window->enterModalState(true, callback, true);
    // Drops windows already gone, so the list does not grow with every dialog opened.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const auto& each) { return each == nullptr; }),
                  windows.end());
    windows.emplace_back(window);
    return window;
}

juce::DialogWindow* LaunchedDialogs::launch(juce::Component* content, bool owned, const Look& look,
                                            std::function<void(int)> onClose)
{
    return launch(content, owned, look, onClose ? juce::ModalCallbackFunction::create(std::move(onClose)) : nullptr);
}

void LaunchedDialogs::closeAll()
{
    // The list is emptied before anything is deleted, so code run by a window's destructor cannot
    // disturb the loop by changing it.
    auto open = std::move(windows);
    windows.clear();
    for (auto& window : open)
        delete window.getComponent();
}

} // namespace oc
