#pragma once

// The dialogs among the real engine root and library (see oc_PickerFixture.h), with the loopback web-API fake,
// each launched in a dialog window as the shell launches it.
#include "oc_juceui/library/oc_PickerFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace oc::test
{

// The message boxes on the screen; a progress window, which has no button, is none.
inline std::vector<juce::AlertWindow*> dialogAlertsShown()
{
    std::vector<juce::AlertWindow*> alerts;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
            if (alert->getNumButtons() > 0)
                alerts.push_back(alert);
    return alerts;
}

class DialogFixture : public PickerFixture
{
protected:
    ~DialogFixture() override { closeDialogs(); }

    // Shows the content in a dialog window as the shell does; the window owns it when owned is true.
    juce::DialogWindow* launch(juce::Component* content, bool owned, const char* titleKey, int width, int height,
                               bool escapeCloses)
    {
        result.reset();
        content->setSize(width, height);
        juce::DialogWindow::LaunchOptions options;
        if (owned)
            options.content.setOwned(content);
        else
            options.content.setNonOwned(content);
        options.dialogTitle = Resources::JuceTranslate(titleKey);
        options.dialogBackgroundColour = theme->getDialogBackgroundColour();
        options.escapeKeyTriggersCloseButton = escapeCloses;
        options.useNativeTitleBar = true;
        options.resizable = false;
        juce::DialogWindow* window = options.launchAsync();
        dialog = window;
        juce::ModalComponentManager::getInstance()->attachCallback(
            window, juce::ModalCallbackFunction::create([this](int answer) { result = answer; }));
        pumpBriefly();
        return window;
    }

    // A click as the user makes it: the button's own posted click, delivered.
    void press(juce::Button& button)
    {
        button.triggerClick();
        pumpBriefly();
    }

    bool dialogClosed()
    {
        return pumpUntil([&] { return dialog == nullptr; }, std::chrono::seconds(20));
    }

    // The description ("title. text") of the first message box shown, once there is one; it is then dismissed.
    juce::String answerAlert(std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        juce::String shown;
        pumpUntil(
            [&]
            {
                const auto alerts = dialogAlertsShown();
                if (alerts.empty())
                    return false;
                shown = alerts.front()->getDescription();
                alerts.front()->exitModalState(0);
                return true;
            },
            timeout);
        pumpBriefly();
        return shown;
    }

    void closeDialogs()
    {
        for (auto* alert : dialogAlertsShown())
            alert->exitModalState(0);
        if (dialog != nullptr)
            dialog->exitModalState(0);
        pumpUntil([&] { return dialog == nullptr && dialogAlertsShown().empty(); }, std::chrono::seconds(20));
        pumpBriefly();
    }

    // The dialog as drawn, saved for the developer below the build tree.
    juce::File snapshotDialog(const juce::String& name)
    {
        juce::Desktop::setMousePosition({ 1, 1 });
        pumpBriefly();
        if (dialog == nullptr)
            return {};
        return save(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), name);
    }

    juce::Component::SafePointer<juce::DialogWindow> dialog;
    std::optional<int> result;
};

} // namespace oc::test
