#pragma once

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/volume/oc_IVolumeComponentHost.h"

#include <functional>
#include <memory>

namespace juce
{
class ApplicationCommandManager;
class ApplicationCommandTarget;
} // namespace juce

namespace oc
{

class BufferPoolHolder;
class IAudioMixer;
class IOVCore;
class LibraryView;
class LogProvider;
class VoteProvider;

// The root of the user interface: the GUI call queue itself, and the owner of the engine (block pool, event
// log, activity tracker, engine root) and of the library view. Every panel is built with a reference to it.
// Message thread only; the engine root must have been shut down before the core view is deleted.
class CoreView : public OCGuiCallQueue, public IVolumeComponentHost
{
public:
    using EngineRootFactory = std::function<ReferenceCountedObjectPtr<IOVCore>(
        OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
        ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)>;

    // The engine root comes from IOVCore::New.
    explicit CoreView(juce::ApplicationCommandManager* commandManager);
    // Tests hand in an engine root of their own; it gets the same objects as IOVCore::New would.
    CoreView(juce::ApplicationCommandManager* commandManager, const EngineRootFactory& newEngineRoot);
    ~CoreView() override;

    CoreView(const CoreView&) = delete;
    CoreView& operator=(const CoreView&) = delete;

    OCGuiCallQueue& getGuiCallQueue() override { return *this; }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixer() override;
    std::unique_ptr<juce::Component> createRoutingPanel() override;

    ReferenceCountedObjectPtr<BufferPoolHolder> bufferPool;
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<VoteProvider> activityTracker;
    ReferenceCountedObjectPtr<IOVCore> core;
    std::unique_ptr<LibraryView> libraryView;
    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::ApplicationCommandTarget* topPanelCommandTarget = nullptr;
    juce::ApplicationCommandTarget* transportPanelCommandTarget = nullptr;

private:
    void build(const EngineRootFactory& newEngineRoot);
    void tearDown();
};

} // namespace oc
