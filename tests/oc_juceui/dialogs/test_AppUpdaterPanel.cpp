#include "oc_UpdaterFixture.h"

#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/dialogs/oc_AppUpdaterPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <optional>

namespace oc::test
{
namespace
{

class AppUpdaterPanelTest : public UpdaterFixture
{
protected:
    ~AppUpdaterPanelTest() override
    {
        if (window != nullptr)
            window->exitModalState(0);
        pumpUntil([&] { return window == nullptr; });
    }

    // The dialog as the main window launches it: the window owns the panel and Escape does not close it.
    AppUpdaterPanel& open()
    {
        auto made = ShellScreens::get().createAppUpdaterPanel(*coreView);
        auto* panel = dynamic_cast<AppUpdaterPanel*>(made.get());
        EXPECT_NE(panel, nullptr);
        made->setSize(620, 300);
        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned(made.release());
        options.dialogTitle = "Update Orvane?";
        options.dialogBackgroundColour = theme.getDialogBackgroundColour();
        options.escapeKeyTriggersCloseButton = false;
        options.useNativeTitleBar = true;
        options.resizable = false;
        window = options.launchAsync();
        juce::ModalComponentManager::getInstance()->attachCallback(
            window, juce::ModalCallbackFunction::create([this](int answer) { result = answer; }));
        pumpBriefly();
        return *panel;
    }

    static std::vector<bool> buttonsShown(AppUpdaterPanel& panel)
    {
        return { panel.getActionButton().isVisible(), panel.getLaterButton().isVisible(), panel.getSkipButton().isVisible() };
    }

    bool closed() { return pumpUntil([&] { return window == nullptr; }); }

    juce::Component::SafePointer<juce::DialogWindow> window;
    std::optional<int> result;
};

TEST_F(AppUpdaterPanelTest, AnAvailableUpdateOffersItsDownloadAndPutsOffOrSkips)
{
    updater().post(IAppUpdater::UpdateAvailable, "4.1", "Faster recording.");
    auto& panel = open();
    EXPECT_EQ(panel.getMessageLabel().getText(), "Orvane 4.1 is available. Would you like to download the update now?");
    EXPECT_EQ(buttonsShown(panel), std::vector<bool>({ true, true, true }));
    EXPECT_EQ(panel.getActionButton().getButtonText(), "Download Now");
    EXPECT_EQ(panel.getLaterButton().getButtonText(), "Maybe Later");
    EXPECT_EQ(panel.getSkipButton().getButtonText(), "Skip This Version");
    EXPECT_EQ(panel.getNotesEditor().getText(), "Faster recording.");
    // Layout: the action button bottom right, "Maybe Later" 16 left of it, "Skip" at the left.
    const auto action = panel.getActionButton().getBounds();
    EXPECT_EQ(action.getRight(), panel.getWidth() - 16);
    EXPECT_EQ(action.getBottom(), panel.getHeight() - 16);
    EXPECT_EQ(panel.getLaterButton().getRight(), action.getX() - 16);
    EXPECT_EQ(panel.getSkipButton().getX(), 16);
    EXPECT_EQ(action.getHeight(), 26);
    EXPECT_EQ(panel.getNotesEditor().getBounds(), juce::Rectangle<int>(16, 76, panel.getWidth() - 32, action.getY() - 16 - 76));

    panel.getActionButton().triggerClick();
    pumpBriefly();
    EXPECT_EQ(updater().downloads, 1);
    EXPECT_NE(window, nullptr) << "the download's progress shows in the dialog";

    // Escape does nothing.
    window->toFront(true);
    window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpBriefly();
    EXPECT_NE(window, nullptr);

    panel.getSkipButton().triggerClick();
    EXPECT_TRUE(closed());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Options::SkipThisVersion(), "4.1");
}

TEST_F(AppUpdaterPanelTest, ProgressShowsWholePercentsWithTheWheelAndLeavesAnUnchangedTextAlone)
{
    updater().post(IAppUpdater::UpdateAvailable, "4.1");
    auto& panel = open();
    updater().post(IAppUpdater::Downloading, "4.1");
    struct Case
    {
        int64_t done;
        int64_t total;
        const char* shown;
    };
    for (const Case& test : { Case { 0, 0, "Downloading Update 0%" }, Case { 500, 0, "Downloading Update 0%" },
                              Case { 1, 3, "Downloading Update 33%" }, Case { 999, 1000, "Downloading Update 99%" },
                              Case { 1000, 1000, "Downloading Update 100%" } })
    {
        SCOPED_TRACE(test.shown);
        updater().progress(test.done, test.total);
        pumpBriefly();
        EXPECT_EQ(panel.getMessageLabel().getText(), test.shown);
        ASSERT_NE(panel.getProgressWheel(), nullptr);
        EXPECT_EQ(panel.getProgressWheel()->getBounds(), juce::Rectangle<int>(panel.getWidth() - 22 - 16, 16 + 11, 22, 22));
    }
    EXPECT_EQ(buttonsShown(panel), std::vector<bool>({ false, false, false }));
    // The same percent again: the label keeps its text and is not laid out again.
    panel.getMessageLabel().setText("marker", juce::dontSendNotification);
    updater().progress(1, 3);
    pumpBriefly();
    EXPECT_EQ(panel.getMessageLabel().getText(), "Downloading Update 33%");
    updater().progress(2, 6);
    panel.getMessageLabel().setSize(10, 10);
    pumpBriefly();
    EXPECT_EQ(panel.getMessageLabel().getWidth(), 10) << "an unchanged percent lays nothing out";
}

TEST_F(AppUpdaterPanelTest, FailuresShowTheirTextAndStopTheWheel)
{
    updater().post(IAppUpdater::UpdateAvailable, "4.1");
    auto& panel = open();
    struct Case
    {
        IAppUpdater::State state;
        const char* notes;
        const char* shown;
    };
    for (const Case& test : { Case { IAppUpdater::DownloadInvalid, "The downloaded update is invalid",
                                     "The downloaded update is invalid" },
                              Case { IAppUpdater::Aborted, "", "Downloading the update failed" },
                              Case { IAppUpdater::Aborted, "Downloading the update was aborted",
                                     "Downloading the update was aborted" },
                              Case { IAppUpdater::Failed, "Downloading the update failed",
                                     "Downloading the update failed" } })
    {
        SCOPED_TRACE(test.shown);
        updater().post(IAppUpdater::Downloading, "4.1");
        updater().progress(10, 100);
        pumpBriefly();
        ASSERT_NE(panel.getProgressWheel(), nullptr);
        updater().post(test.state, "4.1", test.notes);
        pumpBriefly();
        EXPECT_EQ(panel.getMessageLabel().getText(), test.shown);
        EXPECT_EQ(panel.getProgressWheel(), nullptr);
        EXPECT_EQ(panel.getMessageLabel().getWidth(), panel.getWidth() - 32);
        EXPECT_EQ(buttonsShown(panel), std::vector<bool>({ false, false, false }));
    }
}

TEST_F(AppUpdaterPanelTest, ADownloadedUpdateIsShownNotInstalledAndTheDialogCloses)
{
    updater().post(IAppUpdater::UpdateDownloaded, "4.1");
    auto& panel = open();
    EXPECT_EQ(panel.getActionButton().getButtonText(), "Show Update");
    EXPECT_EQ(panel.getMessageLabel().getText(),
              "Orvane 4.1 is downloaded. Would you like to open the folder that holds the update now?");
    EXPECT_FALSE(panel.getMessageLabel().getText().containsIgnoreCase("install"));
    EXPECT_EQ(buttonsShown(panel), std::vector<bool>({ true, true, true }));
    panel.getActionButton().triggerClick();
    EXPECT_TRUE(closed());
    EXPECT_EQ(updater().installs, 1);
    EXPECT_EQ(updater().downloads, 0);
    EXPECT_EQ(result, 0);
}

TEST_F(AppUpdaterPanelTest, MaybeLaterClosesWithoutStoringAnything)
{
    updater().post(IAppUpdater::UpdateAvailableSkipped, "4.1");
    auto& panel = open();
    EXPECT_TRUE(panel.getLaterButton().isVisible());
    panel.getLaterButton().triggerClick();
    EXPECT_TRUE(closed());
    EXPECT_EQ(Options::SkipThisVersion(), "");
    EXPECT_EQ(updater().downloads + updater().installs, 0);
}

// Notices still queued when the dialog goes reach nothing (clean under the address sanitizer).
TEST_F(AppUpdaterPanelTest, NoticesQueuedAtTheCloseRunNone)
{
    updater().post(IAppUpdater::UpdateAvailable, "4.1");
    open();
    updater().post(IAppUpdater::Downloading, "4.1");
    updater().progress(5, 10);
    updater().post(IAppUpdater::Failed, "4.1", "Downloading the update failed");
    window->exitModalState(0);
    EXPECT_TRUE(closed());
    pumpBriefly();
}

} // namespace
} // namespace oc::test
