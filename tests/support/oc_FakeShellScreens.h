#pragma once

// Header only: it needs the shell's screen factory, which the support library does not link.

#include "oc_juceui/general/oc_ShellScreens.h"
#include "support/oc_EventLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace oc::test
{

// Screens that write down every creator call and answer as told; installed for the object's lifetime.
// The migration dialog is a plain modal window that a ModalAnswerer ends with the result the test wants.
class FakeShellScreens : public ShellScreens
{
public:
    FakeShellScreens() { ShellScreens::install(this); }
    ~FakeShellScreens() override
    {
        ShellScreens::install(nullptr);
        migrationDialog.reset();
    }

    bool askForAppStoreMigration() override
    {
        calls.add("askForAppStoreMigration");
        return storeEditionDataWaiting;
    }

    juce::Component* launchAppStoreMigrationPanel(juce::Colour background) override
    {
        calls.add("launchAppStoreMigrationPanel " + background.toDisplayString(true).toStdString());
        migrationDialog = std::make_unique<juce::DocumentWindow>("Move recordings and settings", background, 0, true);
        migrationDialog->setBounds(0, 0, 700, 480);
        migrationDialog->setVisible(true);
        migrationDialog->enterModalState(true);
        return migrationDialog.get();
    }

    std::unique_ptr<juce::Component> createRoutingPanel(CoreView&) override
    {
        calls.add("createRoutingPanel");
        return nullptr;
    }

    bool storeEditionDataWaiting = false;
    EventLog calls;

private:
    std::unique_ptr<juce::DocumentWindow> migrationDialog;
};

} // namespace oc::test
