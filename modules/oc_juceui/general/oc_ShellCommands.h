#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc::ShellCommands
{

// The top bar's commands: its dialogs and the online manual.
constexpr juce::CommandID about = 0x201000;
constexpr juce::CommandID settings = 0x201010;
constexpr juce::CommandID giveFeedback = 0x201020;
constexpr juce::CommandID suggestRadio = 0x201030;
constexpr juce::CommandID sleepTimer = 0x201040;
constexpr juce::CommandID help = 0x203070;

// The transport panel's commands; the menus list them, the transport panel declares and performs them.
constexpr juce::CommandID playPause = 0x202000;
constexpr juce::CommandID record = 0x202035;
constexpr juce::CommandID stop = 0x202010;
constexpr juce::CommandID nextTrack = 0x202020;
constexpr juce::CommandID previousTrack = 0x202030;
constexpr juce::CommandID showCurrentTrack = 0x202040;
constexpr juce::CommandID volumeUp = 0x202050;
constexpr juce::CommandID volumeDown = 0x202060;
constexpr juce::CommandID shortJumpForward = 0x202070;
constexpr juce::CommandID shortJumpBackward = 0x202080;
constexpr juce::CommandID mediumJumpForward = 0x202090;
constexpr juce::CommandID mediumJumpBackward = 0x202100;
constexpr juce::CommandID bigJumpForward = 0x202110;
constexpr juce::CommandID bigJumpBackward = 0x202120;
constexpr juce::CommandID jumpToLive = 0x202130;

// Every command's category.
inline const char* const category = "General";

// The translation of the key with "{AppName}" replaced by the application's name.
juce::String translateWithAppName(const char* key);
// The running application's name, or the build's when no application object exists.
juce::String applicationName();

} // namespace oc::ShellCommands
