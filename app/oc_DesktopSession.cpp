#include "app/oc_DesktopSession.h"

#include <juce_events/juce_events.h>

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

} // namespace

bool DesktopSession::handOverToRunningInstance(const std::string& commandLine)
{
    return platform::SingleInstance::sendToRunningInstance(instanceName, commandLine);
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
