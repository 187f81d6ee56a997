/*
 * Gives each test a CoreView running on the recording engine, with settings and theme set up
 * around it. Tests act through coreView or engine and read the outcome from log.
 */
#pragma once

#include "oc_ShellTestEngine.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "support/oc_RecordingShellScreens.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc::test
{

// A fresh home with its settings, the dark theme, the recording screens and a core view on the shell engine.
class ShellFixture : public ::testing::Test
{
protected:
    ShellFixture()
    {
        Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        coreView = makeShellCoreView(commands, log, engine);
    }
    // Takes things down in reverse: dialogs end while their view still exists, and the view goes
    // before the theme and settings it was built with.
    ~ShellFixture() override
    {
        closeModals();
        coreView.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
    }

    TempHome home;
    OVLookAndFeel theme;
    EventLog log;
    RecordingShellScreens screens { log };
    ScopedShellScreens installed { screens };
    juce::ApplicationCommandManager commands;
    // Set by the factory given to CoreView; not owned here.
    ShellEngineRoot* engine = nullptr;
    std::unique_ptr<CoreView> coreView;
};

} // namespace oc::test
