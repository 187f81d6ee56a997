/*
 * Checks how a CoreView is put together and taken apart, using a fake engine root that writes what
 * happens to it into a shared event log. The view calls the factory it is given with its queue,
 * buffer pool, log provider, tracker and mixer; the fixture's factory stores them in the fake,
 * where tests compare them. The teardown test reads the order of events from the log. Options is
 * global state, opened and closed by the fixture around each test.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_juceui/dialogs/oc_RoutingPanel.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace oc
{
namespace
{

// An engine root that keeps what it was given, as the real one does, and writes its end into the shared log;
// its destructor queues one more call on the GUI queue, as a stopping service's last notice would.
class RecordingEngineRoot : public test::FakeOVCore
{
public:
    RecordingEngineRoot(OCGuiCallQueue& queue, test::EventLog& log, ReferenceCountedObjectPtr<IAudioMixer> mixer)
        : queue(queue), log(log), mixer(std::move(mixer))
    {
    }
    ~RecordingEngineRoot() override
    {
        log.add("engine root deleted");
        // The lambda captures the log itself and not this, because it runs after the object is
        // gone. The queue has to outlive the engine root to take the call.
        queue.queuef([&events = log] { events.add("notice queued by the engine root's end"); });
    }

    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return mixer; }
    void removeListener(Listener* listener) override
    {
        // Marks the moment of unsubscribing, which the teardown test compares with the calls still
        // waiting in the queue.
        log.add("library view left the engine root");
        FakeOVCore::removeListener(listener);
    }

    // Filled in by the fixture's factory; these references keep the objects alive as long as the
    // engine root.
    ReferenceCountedObjectPtr<BufferPoolHolder> pool;
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<VoteProvider> tracker;

private:
    OCGuiCallQueue& queue;
    test::EventLog& log;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
};

class LogChangeRecorder : public LogProvider::Listener
{
public:
    explicit LogChangeRecorder(test::EventLog& log) : log(log) {}
    void onLogChanged() override { log.add("event log changed"); }

private:
    test::EventLog& log;
};

class CoreViewTest : public ::testing::Test
{
protected:
    CoreViewTest()
    {
        // Runs after the members are built, so the temporary home already exists when the music
        // folder is named.
        Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, "en", (home.home() / "Music").string());
    }
    ~CoreViewTest() override { Options::Close(); }

    // The returned callable captures the fixture and must not be used after it. With startLog the
    // log provider is started while the engine root is being built, so the view's teardown meets a
    // running worker.
    CoreView::EngineRootFactory recordingFactory(bool startLog = false)
    {
        return [this, startLog](OCGuiCallQueue& queue, ReferenceCountedObjectPtr<BufferPoolHolder> pool,
                                ReferenceCountedObjectPtr<LogProvider> logProvider,
                                ReferenceCountedObjectPtr<VoteProvider> tracker,
                                ReferenceCountedObjectPtr<IAudioMixer> mixer) {
            ReferenceCountedObjectPtr<RecordingEngineRoot> root(new RecordingEngineRoot(queue, log, mixer));
            root->pool = pool;
            root->logProvider = logProvider;
            root->tracker = tracker;
            if (startLog)
                logProvider->start();
            // A plain pointer, valid while the view holds the engine root. A counted reference
            // here would keep the root alive past the view's deletion and upset the order under
            // test.
            engineRoot = root.get();
            return ReferenceCountedObjectPtr<IOVCore>(root.get());
        };
    }

    std::vector<std::string> events() const { return log.snapshot(); }
    size_t indexOf(const std::string& event) const
    {
        const auto all = events();
        // A missing event gets the index one past the last, so a log of 5 entries yields 5;
        // comparing with all.size() therefore checks presence.
        return static_cast<size_t>(std::find(all.begin(), all.end(), event) - all.begin());
    }

    test::TempHome home;
    test::EventLog log;
    RecordingEngineRoot* engineRoot = nullptr;
    juce::ApplicationCommandManager commands;
};

TEST_F(CoreViewTest, HandsItsOwnObjectsToTheEngineRootAndKeepsTheMixerOnlyThere)
{
    auto view = std::make_unique<CoreView>(&commands, recordingFactory());

    ASSERT_NE(engineRoot, nullptr);
    EXPECT_EQ(view->core.get(), engineRoot);
    ASSERT_NE(view->bufferPool, nullptr);
    EXPECT_EQ(engineRoot->pool, view->bufferPool);
    EXPECT_EQ(engineRoot->logProvider, view->logProvider);
    EXPECT_EQ(engineRoot->tracker, view->activityTracker);
    ASSERT_NE(engineRoot->getIMixer(), nullptr);
    // Only the engine root holds the mixer; the core view hands it on from there.
    EXPECT_EQ(engineRoot->getIMixerPtr()->getReferenceCount(), 2); // the root's and this temporary
    EXPECT_EQ(view->getIMixer().get(), engineRoot->getIMixer());
    // The view is itself the GUI queue, by inheritance.
    EXPECT_EQ(&view->getGuiCallQueue(), static_cast<OCGuiCallQueue*>(view.get()));
}

TEST_F(CoreViewTest, StartsWithoutCommandTargetsAndWithTheLibraryViewListening)
{
    CoreView view(&commands, recordingFactory());

    EXPECT_EQ(view.commandManager, &commands);
    EXPECT_EQ(view.topPanelCommandTarget, nullptr);
    EXPECT_EQ(view.transportPanelCommandTarget, nullptr);
    ASSERT_NE(view.libraryView, nullptr);
    // Exactly one recorded call: the constructor subscribes and asks for nothing else that the
    // fake records.
    EXPECT_EQ(engineRoot->calls.snapshot(), std::vector<std::string>{ "addListener" });
    // The volume control's routing pop-up comes from the shell's screens.
    const auto routing = view.createRoutingPanel();
    EXPECT_NE(dynamic_cast<RoutingPanel*>(routing.get()), nullptr);
}

TEST_F(CoreViewTest, DeletingRunsQueuedCallsBeforeTheEngineRootGoesAndTheNoticesOfStoppingServices)
{
    // Declared before the view so that it outlives it, since it is still registered when the view
    // is deleted.
    LogChangeRecorder logRecorder(log);
    auto view = std::make_unique<CoreView>(&commands, recordingFactory(true));
    view->logProvider->addListener(&logRecorder, *view);
    view->queuef([this] { log.add("call queued before the delete"); });
    // Gives the log's worker an entry to write, whose notice must have arrived by the time the
    // delete is over.
    view->logProvider->logStartup("1.0.7");

    view.reset();

    const auto all = events();
    ASSERT_LT(indexOf("library view left the engine root"), all.size());
    // The comparisons form a chain, each event before the next and the last before all.size(), so
    // none of them can be missing.
    EXPECT_LT(indexOf("library view left the engine root"), indexOf("call queued before the delete"));
    EXPECT_LT(indexOf("call queued before the delete"), indexOf("engine root deleted"));
    EXPECT_LT(indexOf("engine root deleted"), indexOf("notice queued by the engine root's end"));
    EXPECT_LT(indexOf("notice queued by the engine root's end"), all.size());
    // The event log's worker wrote the entry and told its listener before it stopped.
    EXPECT_LT(indexOf("event log changed"), all.size());
}

TEST_F(CoreViewTest, AnEngineRootThatCannotBeBuiltLeavesTheConstructor)
{
    ReferenceCountedObjectPtr<LogProvider> startedLog;
    auto failing = [&](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                       ReferenceCountedObjectPtr<LogProvider> logProvider, ReferenceCountedObjectPtr<VoteProvider>,
                       ReferenceCountedObjectPtr<IAudioMixer>) -> ReferenceCountedObjectPtr<IOVCore> {
        logProvider->start();
        // The extra reference keeps the log provider usable after the constructor has thrown.
        startedLog = logProvider;
        throw std::runtime_error("no engine");
    };

    try
    {
        CoreView view(&commands, failing);
        FAIL() << "the constructor returned";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "no engine");
    }
    // The event log was stopped on the way out: a log call now only queues.
    ASSERT_NE(startedLog, nullptr);
    startedLog->logStartup("1.0.7");
    startedLog = nullptr;
}

} // namespace
} // namespace oc
