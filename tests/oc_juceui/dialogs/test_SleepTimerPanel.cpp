// The sleep-timer dialog in a dialog window as the top bar launches it, on a provider with a manual clock,
// a transport and a mixer that record their calls, and the settings store on a temporary "Orvane.db".
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_juceui/dialogs/oc_SleepTimerPanel.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_FakeTransport.h"
#include "support/oc_ManualClock.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Hands the dialog the same SleepTimerProvider that the tests read and drive. The provider runs on
// the clock passed in by reference, so that clock has to outlive this object. The two fakes are
// wired in before anyone can arm the timer, so a run that ends is always recorded.
class SleepTimerCore : public FakeOVCore
{
public:
    explicit SleepTimerCore(Clock& clock) : timer(new SleepTimerProvider(60, clock))
    {
        timer->setTransport(transport);
        timer->setMixer(mixer);
    }
    SleepTimerProvider* getSleepTimerProvider() override { return timer.get(); }
    ReferenceCountedObjectPtr<SleepTimerProvider> getSleepTimerProviderPtr() override { return timer; }

    ReferenceCountedObjectPtr<FakeTransport> transport { new FakeTransport() };
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    ReferenceCountedObjectPtr<SleepTimerProvider> timer;
};

// Keeps each reported remaining time in order. The fixture relies on the vector's size to tell
// that a click has reached the timer.
class SleepTimerListener : public SleepTimerProvider::Listener
{
public:
    void onSleepTimerChanged(float remaining) override { values.push_back(remaining); }
    std::vector<float> values;
};

// Sets up process-wide state (options, default look and feel, text mappings) for one test and
// undoes it afterwards. Tests call launch() to get the panel, click() to press its buttons and
// runToTheEnd() to let an armed timer expire, then check the listener, the recording fakes or the
// database row.
class SleepTimerPanelTest : public ::testing::Test
{
protected:
    SleepTimerPanelTest()
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // The factory ignores the arguments offered to it and returns the fixture's own core, so
        // the timer the dialog arms is the one the tests inspect through core->timer.
        coreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
                            ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(core.get()); });
        // The listener is registered with the core view, so its calls arrive when that is flushed.
        // Flushing and clearing here drops anything sent on registration; after that, values holds
        // just what the test caused.
        core->timer->addListener(&remaining, coreView.get());
        coreView->flush();
        remaining.values.clear();
    }

    ~SleepTimerPanelTest() override
    {
        // The window is modal and deletes itself once its modal state ends, which needs the
        // message loop. The wait lets the panel go while the core view, provider and theme it uses
        // still exist.
        if (window != nullptr)
            window->exitModalState(0);
        pumpUntil([&] { return window == nullptr; });
        // The listener goes before the core view it was registered with. A timer that a test left
        // armed is stopped, and the last flush empties the queue while its targets are alive.
        core->timer->removeListener(&remaining);
        core->timer->stopTimer();
        coreView->flush();
        coreView.reset();
        // JUCE holds the default look and feel as a global pointer, so it must stop pointing at
        // the theme member before that is destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Returns true as soon as the condition holds and false once the timeout has passed. The
    // condition is tested before the deadline, so it gets at least one look even with a timeout of
    // zero. Each round flushes queued calls first, then gives the message loop 5 ms.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            coreView->flush();
            if (holds())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    // As the top bar launches it: 380 x 526, owned by its window, Escape closes it.
    SleepTimerPanel& launch()
    {
        auto content = ShellScreens::get().createSleepTimerPanel(*coreView);
        auto* made = dynamic_cast<SleepTimerPanel*>(content.get());
        EXPECT_NE(made, nullptr);
        content->setSize(380, 526);
        juce::DialogWindow::LaunchOptions options;
        // Ownership passes to the dialog window, so the returned reference is good only until the
        // window closes.
        options.content.setOwned(content.release());
        options.dialogTitle = Resources::JuceTranslate("Sleep Timer");
        options.dialogBackgroundColour = theme.getDialogBackgroundColour();
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        window = options.launchAsync();
        // Attached after launchAsync because the manager needs the window to be modal already. It
        // runs the callback before deleting the window, so result is set by the time window turns
        // null.
        juce::ModalComponentManager::getInstance()->attachCallback(
            window, juce::ModalCallbackFunction::create([this](int answer) { result = answer; }));
        pumpUntil([&] { return window != nullptr && window->isShowing(); });
        return *made;
    }

    // triggerClick only posts the click, so the count taken after it is still the one from before
    // the button acts. The wait ends on a new timer value or a closed window. The option toggle
    // causes neither, so a test stores it in toggle first and then waits for the new state itself.
    void click(juce::Button& button)
    {
        button.triggerClick();
        const size_t before = remaining.values.size();
        pumpUntil([&] { return remaining.values.size() > before || window == nullptr || &button == toggle; },
                  std::chrono::seconds(5));
    }

    // The row as the database holds it, read through a connection of our own.
    std::optional<std::string> storedRow(const std::string& key)
    {
        // Stays empty if the file can't be opened, the query fails or the key has no row; a row
        // holding NULL gives an empty string instead. SQLite converts an integer column to text,
        // so a stored 1 comes back as "1".
        std::optional<std::string> value;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(Options::DatabaseFile().getFullPathName().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK)
        {
            // Waits up to five seconds if the store holds a lock, instead of failing at once.
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT IntValue FROM Property WHERE KeyName = ?", -1, &statement, nullptr) == SQLITE_OK)
            {
                sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(statement) == SQLITE_ROW)
                {
                    const unsigned char* text = sqlite3_column_text(statement, 0);
                    value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
                }
            }
            // The statement must be finalized before the connection is closed, and the text was
            // copied out above because its pointer dies here. Finalizing a null statement does
            // nothing.
            sqlite3_finalize(statement);
        }
        // Also needed after a failed open, since SQLite may still have handed out a handle.
        sqlite3_close(db);
        return value;
    }

    // Runs the provider's ticks on the manual clock until it has ended.
    void runToTheEnd()
    {
        // Calls the tick directly, so no real time has to pass. The bound keeps a timer that never
        // ends from hanging the test; a timer that isn't running leaves the loop at once.
        for (int i = 0; i < 100000 && core->timer->isTimerRunning(); ++i)
        {
            clock.advance(1000);
            core->timer->timerCallback();
        }
        coreView->flush();
    }

    TempHome home;
    OVLookAndFeel theme;
    // Started at the wall clock, which the dialog reads for the click: the two stay seconds apart at most.
    ManualClock clock { Time::getCurrentTime() };
    ReferenceCountedObjectPtr<SleepTimerCore> core { new SleepTimerCore(clock) };
    std::unique_ptr<CoreView> coreView;
    SleepTimerListener remaining;
    juce::Component::SafePointer<juce::DialogWindow> window;
    std::optional<int> result;
    juce::Button* toggle = nullptr;
};

TEST_F(SleepTimerPanelTest, LaysOutTheDurationsInTwoColumnsWithTheOptionAndCancelBelow)
{
    SleepTimerPanel& panel = launch();
    // The window may give its content a border's worth more than asked.
    const int width = panel.getWidth();
    ASSERT_NEAR(width, 380, 4);
    const int headerHeight = OVLookAndFeelBase::of(panel).getHeightToFitText(panel.getHeader());
    EXPECT_EQ(panel.getHeader().getY(), 15);
    EXPECT_EQ(panel.getHeader().getText(), Resources::JuceTranslate("Sleep Timer"));
    EXPECT_NEAR(panel.getHeader().getBounds().getCentreX(), width / 2, 1);
    // At a width of 380 a column is (380 - 60) / 2 = 160: the left one spans 15 to 175, the right
    // one 205 to 365, leaving margins of 15 and a gap of 30. Button 10 falls in the left column of
    // row 5.
    const int column = (width - 60) / 2;
    const int height = panel.getDurationButton(0).getHeight();
    ASSERT_GT(height, 0);
    for (int i = 0; i < SleepTimerPanel::durationCount; ++i)
    {
        const auto& duration = SleepTimerPanel::durations[static_cast<size_t>(i)];
        OVTextButton& button = panel.getDurationButton(i);
        EXPECT_EQ(button.getName(), duration.name);
        EXPECT_EQ(button.label.getText(), Resources::JuceTranslate(duration.textKey));
        EXPECT_EQ(button.getBounds(),
                  juce::Rectangle<int>(i % 2 == 0 ? 15 : column + 45, headerHeight + 60 + (i / 2) * (height + 15),
                                       column, height))
            << duration.name;
    }
    const std::vector<int> seconds = { 21600, 18000, 14400, 10800, 7200, 5400, 3600, 2700, 1800, 900, 0 };
    for (size_t i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(SleepTimerPanel::durations[i].seconds, seconds[i]);

    EXPECT_EQ(panel.getOptionToggle().getBounds(),
              juce::Rectangle<int>(15, panel.getDurationButton(10).getBottom() + 15, width - 30, 2 * height));
    EXPECT_EQ(panel.getOptionToggle().getButtonText(),
              Resources::JuceTranslate("Also stop recording after stopping playback"));
    OVTextButton& cancel = panel.getCancelButton();
    EXPECT_EQ(cancel.getName(), "Cancel Button");
    EXPECT_EQ(cancel.label.getText(), Resources::JuceTranslate("Cancel"));
    EXPECT_EQ(cancel.getRight(), width - 15);
    EXPECT_EQ(cancel.getBottom(), panel.getHeight() - 30);

    // The dialog as drawn, for the developer to look at.
    const juce::File folder = juce::File(juce::String(std::getenv("HOME"))).getSiblingFile("ui-snapshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("sleep-timer-dark.png");
    // A FileOutputStream on an existing file appends, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f), out);
}

TEST_F(SleepTimerPanelTest, ADurationArmsFromTheClickASecondChoiceReplacesItOffCancelsAndCancelKeepsIt)
{
    SleepTimerPanel& panel = launch();
    click(panel.getDurationButton(9)); // 15 minutes
    ASSERT_FALSE(remaining.values.empty());
    // The click is timed by the wall clock and the provider by the manual one, hence the tolerance
    // of ten seconds.
    EXPECT_NEAR(remaining.values.back(), 900.0f, 10.0f);
    EXPECT_NE(window, nullptr) << "the dialog stays open";

    click(panel.getDurationButton(0)); // 6 hours, counted from this click
    // Adding to the first choice would give 900 + 21600 = 22500, far outside the tolerance.
    EXPECT_NEAR(core->timer->getRemaining(clock.now()), 21600.0f, 10.0f);

    click(panel.getDurationButton(10)); // Off
    EXPECT_EQ(remaining.values.back(), 0.0f);
    EXPECT_FALSE(core->timer->isTimerRunning());

    click(panel.getDurationButton(8)); // 30 minutes
    click(panel.getCancelButton());
    EXPECT_TRUE(pumpUntil([&] { return window == nullptr; })) << "Cancel closes";
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(core->timer->getRemaining(clock.now()), 1800.0f, 10.0f) << "the timer set before stays";
}

TEST_F(SleepTimerPanelTest, TheToggleIsStoredAtOnceAndDecidesWhatTheEndStops)
{
    SleepTimerPanel& first = launch();
    EXPECT_FALSE(first.getOptionToggle().getToggleState());

    // Ended with the option off: playback pauses, recording goes on.
    click(first.getDurationButton(9));
    runToTheEnd();
    EXPECT_EQ(core->transport->calls.snapshot(), (std::vector<std::string> { "setPlay(false, false)" }));

    toggle = &first.getOptionToggle();
    click(first.getOptionToggle());
    ASSERT_TRUE(pumpUntil([&] { return first.getOptionToggle().getToggleState(); }));
    EXPECT_TRUE(Options::SleepTimerStopsRecording());
    // Read over a second connection, so the value must already be committed while the dialog is
    // still open.
    EXPECT_EQ(storedRow("SleepTimerStopsRecording"), std::optional<std::string>("1")) << "written without Save";

    click(first.getCancelButton());
    ASSERT_TRUE(pumpUntil([&] { return window == nullptr; }));
    // A new dialog reads the option again.
    SleepTimerPanel& second = launch();
    EXPECT_TRUE(second.getOptionToggle().getToggleState());

    click(second.getDurationButton(9));
    runToTheEnd();
    // The recorded calls accumulate: the first entry is from the earlier run, the other two from
    // this one.
    EXPECT_EQ(core->transport->calls.snapshot(),
              (std::vector<std::string> { "setPlay(false, false)", "stop()", "stopRecordingAllTrackSources()" }));

    toggle = &second.getOptionToggle();
    click(second.getOptionToggle());
    ASSERT_TRUE(pumpUntil([&] { return !second.getOptionToggle().getToggleState(); }));
    // Switching off writes "0" to the row; a removed row would give an empty optional.
    EXPECT_EQ(storedRow("SleepTimerStopsRecording"), std::optional<std::string>("0"));
}

} // namespace
} // namespace oc::test
