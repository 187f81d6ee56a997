#pragma once

#include "deviceinfo/oc_DesktopState.h"
#include "mediaplayer/oc_RemoteCommandCenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace oc
{

// The application's glue to the desktop: bringing the window to the front, the media keys through the
// command manager, and activation. Message thread only; the media keys arrive on the bus thread and are
// posted to the message thread, where their commands run synchronously.
class MacOSEnvironment : private platform::DesktopState::Observer
{
public:
    static constexpr juce::CommandID playPauseCommand = 0x202000;
    static constexpr juce::CommandID stopCommand = 0x202010;
    static constexpr juce::CommandID nextCommand = 0x202020;
    static constexpr juce::CommandID previousCommand = 0x202030;

    struct Owner
    {
        std::function<void()> resumed;         // the program became active
        juce::ApplicationCommandManager* commands = nullptr;
        std::function<void(const std::string&)> trace;
    };

    // Clears hidden, connects the media keys and listens for activation.
    explicit MacOSEnvironment(Owner owner);
    ~MacOSEnvironment() override;
    MacOSEnvironment(const MacOSEnvironment&) = delete;
    MacOSEnvironment& operator=(const MacOSEnvironment&) = delete;

    // Raises the window and gives it the keyboard focus.
    static void toFront(juce::Component& window);
    void setupRemoteControls();

    bool isHidden() const { return hidden; }
    void setHidden(bool value) { hidden = value; }
    bool areRemoteControlsConnected() const { return remote != nullptr && remote->isConnected(); }

    // The command a media key invokes.
    static juce::CommandID commandFor(platform::RemoteCommandCenter::Command command);

private:
    struct Target
    {
        juce::ApplicationCommandManager* commands = nullptr;
    };

    Owner owner;
    bool hidden = false;
    std::shared_ptr<Target> target;
    std::unique_ptr<platform::RemoteCommandCenter> remote;

    void applicationDidBecomeActive() override;
};

} // namespace oc
