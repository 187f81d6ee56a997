#include "oc_UpdaterFixture.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/dialogs/oc_AboutPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc::test
{
namespace
{

class AboutPanelTest : public UpdaterFixture
{
protected:
    ~AboutPanelTest() override { closeCallOut(); }

    // As the top bar shows it: in a call-out box that owns it.
    AboutPanel& open()
    {
        auto made = ShellScreens::get().createAboutPanel(*coreView);
        auto* panel = dynamic_cast<AboutPanel*>(made.get());
        EXPECT_NE(panel, nullptr);
        made->setSize(500, 640);
        box = &juce::CallOutBox::launchAsynchronously(std::move(made), { 600, 40, 40, 20 }, nullptr);
        pumpBriefly();
        return *panel;
    }

    void closeCallOut()
    {
        if (box != nullptr)
            box->dismiss();
        pumpUntil([&] { return box == nullptr; });
        pumpBriefly();
    }

    static std::vector<bool> infoShown(AboutPanel& panel)
    {
        return { panel.getPrivacyLink().isVisible(), panel.getOpenSourceLink().isVisible(),
                 panel.getFfmpegNotice().isVisible(), panel.getHelpButton().isVisible() };
    }

    juce::Component::SafePointer<juce::CallOutBox> box;
};

TEST_F(AboutPanelTest, AnIdleUpdaterGetsOneCheckWhoseResultIsShown)
{
    auto& panel = open();
    EXPECT_EQ(updater().checks, 1);
    EXPECT_EQ(panel.getStatusLabel().getText(), "");
    EXPECT_EQ(panel.getVersionLabel().getText(), "Version 3.2.77");
    updater().post(IAppUpdater::Checking);
    pumpBriefly();
    EXPECT_EQ(panel.getStatusLabel().getText(), Resources::JuceTranslate("Checking for update"));
    ASSERT_NE(panel.getProgressWheel(), nullptr);
    // Centred together with the wheel, right under the version line.
    const auto status = panel.getStatusLabel().getBounds();
    EXPECT_EQ(status.getY(), panel.getVersionLabel().getBottom());
    EXPECT_NEAR(status.getX() + (status.getWidth() + 22) / 2.0, 250.0, 1.0);
    EXPECT_EQ(panel.getProgressWheel()->getX(), status.getRight());
    updater().post(IAppUpdater::UpToDate);
    pumpBriefly();
    EXPECT_EQ(panel.getStatusLabel().getText(), "Orvane is up to date");
    EXPECT_EQ(panel.getProgressWheel(), nullptr);
    EXPECT_EQ(updater().checks, 1);
    EXPECT_EQ(infoShown(panel), std::vector<bool>({ true, true, true, true }));
}

// A state from before the window opened is not taken as this window's answer: it asks again first.
TEST_F(AboutPanelTest, AStateFromBeforeOpeningStartsANewCheck)
{
    for (const IAppUpdater::State earlier : { IAppUpdater::UpToDate, IAppUpdater::UpdateAvailable,
                                              IAppUpdater::UpdateDownloaded, IAppUpdater::Failed })
    {
        SCOPED_TRACE(earlier);
        updater().checks = 0;
        updater().post(earlier, "4.1", "Checking for update failed");
        auto& panel = open();
        EXPECT_EQ(updater().checks, 1);
        EXPECT_EQ(panel.getStatusLabel().getText(), "");
        EXPECT_FALSE(panel.getDownloadButton().isVisible());
        closeCallOut();
    }
}

TEST_F(AboutPanelTest, AnUpdateOffersItsDownloadBelowTheStatusInPlaceOfTheLinks)
{
    auto& panel = open();
    updater().post(IAppUpdater::UpdateAvailable, "4.1");
    pumpBriefly();
    EXPECT_EQ(panel.getStatusLabel().getText(), "Orvane 4.1 is available. Would you like to download the update now?");
    EXPECT_EQ(infoShown(panel), std::vector<bool>({ false, false, false, false }));
    ASSERT_TRUE(panel.getDownloadButton().isVisible());
    EXPECT_EQ(panel.getDownloadButton().getButtonText(), "Download Now");
    EXPECT_EQ(panel.getDownloadButton().getY(), panel.getStatusLabel().getBottom() + 15);
    EXPECT_NEAR(panel.getDownloadButton().getBounds().getCentreX(), 250, 1);
    panel.getDownloadButton().triggerClick();
    pumpBriefly();
    EXPECT_EQ(updater().downloads, 1);
    EXPECT_NE(box, nullptr) << "the window stays open";

    updater().post(IAppUpdater::UpdateDownloaded, "4.1");
    pumpBriefly();
    EXPECT_EQ(panel.getDownloadButton().getButtonText(), "Show Update");
    EXPECT_FALSE(panel.getStatusLabel().getText().containsIgnoreCase("install"));
    EXPECT_EQ(infoShown(panel), std::vector<bool>({ false, false, false, false }));
    panel.getDownloadButton().triggerClick();
    pumpBriefly();
    EXPECT_EQ(updater().installs, 1);

    // The next notice shows every link again, the privacy link as well.
    updater().post(IAppUpdater::Failed, "4.1", "Checking for update failed");
    pumpBriefly();
    EXPECT_EQ(infoShown(panel), std::vector<bool>({ true, true, true, true }));
    EXPECT_FALSE(panel.getDownloadButton().isVisible());
}

TEST_F(AboutPanelTest, ALongStatusWrapsToTwoLinesFifteenLower)
{
    auto& panel = open();
    const juce::String failure = "Downloading the update failed because the server closed the connection before the "
                                 "whole file had arrived";
    updater().post(IAppUpdater::Failed, "", failure.toStdString());
    pumpBriefly();
    EXPECT_EQ(panel.getStatusLabel().getText(), failure);
    const auto status = panel.getStatusLabel().getBounds();
    const int line = static_cast<int>(panel.getStatusLabel().getFont().getHeight()) + 6;
    EXPECT_EQ(status, juce::Rectangle<int>(15, panel.getVersionLabel().getBottom() + 15, 500 - 30, 2 * line));
    EXPECT_EQ(panel.getPrivacyLink().getY(), status.getBottom() + 60);
    EXPECT_EQ(panel.getHelpButton().getY(), status.getBottom() + 239);
}

TEST_F(AboutPanelTest, TheLinksAndHelpOpenTheirAddressesThroughTheDesktop)
{
    installFakeOpener();
    auto& panel = open();
    const std::string home = DeploymentSettings::InternationalOrigin();
    struct Case
    {
        juce::Button* button;
        std::string address;
    };
    for (const Case& test : { Case { &panel.getPrivacyLink(), home + "/privacy" },
                              Case { &panel.getOpenSourceLink(), home + "/orvane-for-mac/opensource" },
                              Case { &panel.getHelpButton(), home + "/orvane-for-mac/manual" } })
    {
        SCOPED_TRACE(test.address);
        test.button->triggerClick();
        EXPECT_EQ(opened(), "1\n" + test.address + "\n");
    }
}

TEST_F(AboutPanelTest, ClosingWithNoticesQueuedRunsNone)
{
    open();
    updater().post(IAppUpdater::Checking);
    updater().post(IAppUpdater::UpdateAvailable, "4.1");
    updater().progress(1, 2);
    box->dismiss();
    EXPECT_TRUE(pumpUntil([&] { return box == nullptr; }));
    pumpBriefly();
    EXPECT_EQ(updater().downloads, 0);
}

// For the developer to look at: the call-out in the dark theme, up to date.
TEST_F(AboutPanelTest, Screenshot)
{
    open();
    updater().post(IAppUpdater::Checking);
    updater().post(IAppUpdater::UpToDate);
    pumpBriefly();
    ASSERT_NE(box, nullptr);
    const juce::Image image = box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("ui-snapshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("about-dark.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

} // namespace
} // namespace oc::test
