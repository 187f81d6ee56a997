#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace oc
{

class CoreView;
class ProgressWheel;

// The About window: logo, name and version, the state of a fresh update check with the download offered
// in place, the privacy and open-source links, the FFmpeg notice and the manual. Message thread only.
class AboutPanel : public juce::Component, public juce::Button::Listener, public IAppUpdater::Listener
{
public:
    // A link that opens its address through the desktop's handler.
    class WebLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void clicked() override;
    };

    explicit AboutPanel(CoreView& view);
    ~AboutPanel() override;

    void onAppUpdaterStatusChanged(IAppUpdater::State state, std::string version, File file, std::string notes) override;
    void onAppUpdaterDownloadProgressChanged(int64_t done, int64_t total) override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void showProgressWheel(bool show);
    // Shows the text when this panel asked for the check that ended; otherwise asks for one first.
    void checkForUpdateOrShowMessage(const juce::String& text);

    juce::Label& getStatusLabel() { return statusLabel; }
    juce::Label& getVersionLabel() { return versionLabel; }
    juce::Label& getFfmpegNotice() { return ffmpegNotice; }
    juce::HyperlinkButton& getOpenSourceLink() { return openSourceLink; }
    juce::HyperlinkButton& getPrivacyLink() { return privacyLink; }
    OVTextButton& getHelpButton() { return helpButton; }
    OVTextButton& getDownloadButton() { return downloadButton; }
    ProgressWheel* getProgressWheel() const { return progressWheel.get(); }

private:
    void showInfo(bool show);
    void offer(const char* actionKey, const juce::String& message);

    CoreView& view;
    IAppUpdater* updater = nullptr;
    bool checkRequested = false;
    IAppUpdater::State state = IAppUpdater::NotChecked;
    juce::Label titleLabel;
    juce::DrawableButton logo { "Logo", juce::DrawableButton::ImageFitted };
    juce::Label nameLabel;
    juce::Label versionLabel;
    juce::Label ffmpegNotice;
    WebLink openSourceLink;
    WebLink privacyLink;
    OVTextButton helpButton { "Help Button" };
    bool closing = false;
    juce::Label statusLabel;
    std::unique_ptr<ProgressWheel> progressWheel;
    OVTextButton downloadButton { "Download Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};

} // namespace oc
