#include "app/oc_DesktopSession.h"

#include "oc_basics/files/oc_File.h"

#include "launchservices/oc_InstanceLock.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace oc
{

namespace
{

void onMessageThread(std::function<void(juce::JUCEApplicationBase&)> call)
{
    juce::MessageManager::callAsync([call = std::move(call)] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            call(*app);
    });
}

// Long enough for an instance that has the lock to reach its listening socket, under the sanitizers too.
constexpr auto startingInstanceWait = std::chrono::seconds(30);
constexpr auto retryInterval = std::chrono::milliseconds(100);

// Held until the process ends.
std::unique_ptr<platform::InstanceLock> heldLock;

} // namespace

DesktopSession::Launch DesktopSession::claimOrHandOver(const std::string& commandLine)
{
    const auto giveUp = std::chrono::steady_clock::now() + startingInstanceWait;
    for (;;)
    {
        if (platform::SingleInstance::sendToRunningInstance(instanceName, commandLine))
            return Launch::handedOver;
        // Without a runtime folder the lock lies beside the library, and there is no socket to ask.
        auto lock = std::make_unique<platform::InstanceLock>(
            instanceName, File::getSpecialLocation(File::userApplicationDataDirectory).getFullPathName());
        if (!lock->isHeldElsewhere())
        {
            heldLock = std::move(lock);
            return Launch::run;
        }
        if (lock->isFallback())
            return Launch::runningWithoutSocket;
        // An instance that is still starting holds the lock before it listens.
        if (std::chrono::steady_clock::now() >= giveUp)
            return Launch::unanswered;
        std::this_thread::sleep_for(retryInterval);
    }
}

DesktopSession::DesktopSession()
    : signals([](int) { onMessageThread([](juce::JUCEApplicationBase& app) { app.systemRequestedQuit(); }); }),
      instance(instanceName, [](const std::string& line) {
          const juce::String commandLine = juce::String::fromUTF8(line.c_str());
          onMessageThread([commandLine](juce::JUCEApplicationBase& app) { app.anotherInstanceStarted(commandLine); });
      })
{
}

DesktopSession::~DesktopSession() = default;

} // namespace oc
