/*
 * Starts the application on a storage folder it has no access to and checks that it shows two
 * alerts, asks for a folder once, requests to quit and leaves no main window.
 */
#include "oc_StorageTestApp.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_FakeOVCore.h"

namespace oc::test
{

namespace
{

// The application object on an engine root that answers nothing; the message loop keeps running.
class StartupTestApp : public StorageTestApp
{
public:
    bool quitAsked = false;

protected:
    std::unique_ptr<CoreView> createCoreView(juce::ApplicationCommandManager* commands) override
    {
        return std::make_unique<CoreView>(commands, [](OCGuiCallQueue&, auto, auto, auto, auto)
                                          { return ReferenceCountedObjectPtr<IOVCore>(new FakeOVCore()); });
    }
    void quitMessageLoop() override { quitAsked = true; }
};

using StorageStartup = StorageFixture;

TEST_F(StorageStartup, AnUnusableStorageFolderEndsStartUpWithItsMessage)
{
    const std::filesystem::path unreachable = makeStorage("Unreachable"); // no bookmark: no access
    Options::StorageDirectory(File(unreachable.string()));
    Options::Save();
    // Saved before closing, so that the second application object can read the unreachable folder
    // back from the stored settings.
    Options::Close();
    app.reset();

    auto startup = std::make_unique<StartupTestApp>();
    startup->answers = { OrvaneApp::selectFolder }; // and the open panel is cancelled
    startup->initialise({});

    // The second alert follows from the cancelled panel: one answer leads to one panel request,
    // and with no folder chosen the start ends.
    ASSERT_EQ(startup->alerts.size(), 2u);
    EXPECT_EQ(startup->alerts[0].title, Resources::JuceTranslate("Error"));
    EXPECT_EQ(startup->alerts[1].title, "Can't open media folder");
    EXPECT_EQ(startup->alerts[1].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(panelRequests.size(), 1u);
    EXPECT_TRUE(startup->quitAsked);
    EXPECT_EQ(startup->getMainWindow(), nullptr);
    startup->shutdown();
    startup.reset();
    // The options were closed above, so they are set up again for what the fixture does after the
    // test.
    initOptions();
}

} // namespace

} // namespace oc::test
