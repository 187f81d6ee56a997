#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc::AppCommands
{

// The application object's commands; the main window performs them.
constexpr juce::CommandID minimise = 0x202500;
constexpr juce::CommandID fullScreen = 0x202550;
constexpr juce::CommandID newPersonalRadio = 0x203000;
constexpr juce::CommandID newPlaylist = 0x203010;
constexpr juce::CommandID quickStart = 0x203020;
constexpr juce::CommandID newRadioStation = 0x203030;
constexpr juce::CommandID favoritesManager = 0x203040;
constexpr juce::CommandID showWindow = 0x204000;

// Every command of the program: no visual feedback when it is triggered.
constexpr int commandFlags = 32;

} // namespace oc::AppCommands
