/*
 * Connects media keys and activation to the application. A key travels from the remote command
 * callback through commandFor to a command ID, then as an asynchronous message to invokeDirectly,
 * where a weak Target tells whether this object still exists.
 */
#include "appkit/oc_MacOSEnvironment.h"

namespace oc
{

using Command = platform::RemoteCommandCenter::Command;

// Target reads this->owner because the parameter of that name has already been moved from; the
// member is declared before target, so it is initialised first.
MacOSEnvironment::MacOSEnvironment(Owner owner)
    : owner(std::move(owner)), target(std::make_shared<Target>(Target { this->owner.commands }))
{
    hidden = false;
    setupRemoteControls();
    platform::DesktopState::addObserver(this);
}

MacOSEnvironment::~MacOSEnvironment()
{
    platform::DesktopState::removeObserver(this);
    remote.reset();
    target.reset(); // keys still on their way to the message thread find nothing to call
}

juce::CommandID MacOSEnvironment::commandFor(Command command)
{
    switch (command)
    {
    case Command::stop:
        return stopCommand;
    case Command::nextTrack:
        return nextCommand;
    case Command::previousTrack:
        return previousCommand;
    case Command::play:
    case Command::pause:
    case Command::togglePlayPause:
    default:
        return playPauseCommand;
    }
}

void MacOSEnvironment::setupRemoteControls()
{
    if (remote != nullptr)
        return;
    // The callbacks hold a weak pointer, since a strong one would keep Target alive after the
    // destructor resets it.
    std::weak_ptr<Target> weak = target;
    remote = std::make_unique<platform::RemoteCommandCenter>(
        [weak](Command command)
        {
            const juce::CommandID id = commandFor(command);
            juce::MessageManager::callAsync(
                [weak, id]
                {
                    if (auto alive = weak.lock(); alive != nullptr && alive->commands != nullptr)
                        alive->commands->invokeDirectly(id, false);
                });
        },
        owner.trace);
}

void MacOSEnvironment::applicationDidBecomeActive()
{
    if (owner.resumed)
        owner.resumed();
    // Cleared after resumed has run, so that callback still reads the earlier value from isHidden.
    hidden = false;
}

void MacOSEnvironment::toFront(juce::Component& window)
{
    if (!juce::Process::isForegroundProcess())
        juce::Process::makeForegroundProcess();
    window.setVisible(true);
    window.toFront(true);
    window.grabKeyboardFocus();
}

} // namespace oc
