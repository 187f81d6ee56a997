#pragma once

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/files/oc_File.h"
#include "oc_engine/core/oc_IFolderSizeCalculator.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace oc
{

class ProgressWheel;

// The dialog that moves the store edition's recordings and settings: access to its folders, the space the
// data takes and the free space at the target, and the move itself. Its modal run ends with 3 once the data
// was moved and the settings reloaded, and with 0 on Cancel.
class AppStoreMigrationPanel : public juce::Component, public juce::Button::Listener, public IFolderSizeCalculator::Listener
{
public:
    using CalculatorFactory = std::function<ReferenceCountedObjectPtr<IFolderSizeCalculator>(std::vector<File>)>;
    static constexpr int width = 700, height = 480;
    static constexpr int dataMoved = 3;

    // The calculator factory replaces the folder-size calculator (tests).
    explicit AppStoreMigrationPanel(CalculatorFactory newCalculator = {});
    ~AppStoreMigrationPanel() override;

    static juce::DialogWindow* launchAsync(juce::Colour background);

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void onFolderSizeCalculatorProgressChanged(IFolderSizeCalculator::State state, std::string message,
                                               int64_t bytes) override;

    juce::Label& getInstallPath() { return installPath; }
    juce::Label& getMediaPath() { return mediaPath; }
    juce::Label& getTargetPath() { return targetPath; }
    juce::Label& getSizeLabel() { return sizeLabel; }
    juce::Label& getSpaceLabel() { return spaceLabel; }
    OVTextButton& getMigrateButton() { return migrateButton; }
    OVTextButton& getCancelButton() { return cancelButton; }
    OVTextButton& getDefaultButton() { return defaultButton; }
    bool isCalculating() const { return calculator != nullptr; }
    int64_t getUsedBytes() const { return usedBytes; }
    int64_t getFreeBytes() const { return freeBytes; }

private:
    void startAppStoreSizeCalculation();
    void stopListening();
    void updateUI();
    void updateSizeUsedUI();
    void migrate();
    // True when the other edition's database is refused, which is then said.
    bool refuseUnusableStoreDatabase();
    void end(int result);
    bool idle() const { return calculator == nullptr; }

    OCGuiCallQueue queue;
    CalculatorFactory newCalculator;
    OpaqueGroupComponent installGroup { {}, {} };
    juce::Label installCaption, installPath;
    OVTextButton installAccessButton { "App Store Installation Give Permission Button" };
    OpaqueGroupComponent mediaGroup { {}, {} };
    juce::Label mediaCaption, mediaPath;
    OVTextButton mediaAccessButton { "App Store Media Folder Give Permission Button" };
    juce::Label sizeLabel;
    std::unique_ptr<ProgressWheel> progressWheel;
    OpaqueGroupComponent targetGroup { {}, {} };
    juce::Label targetCaption, targetPath;
    OVTextButton changeButton { "Target Media Folder Change Button" };
    OVTextButton defaultButton { "Target Media Folder Reset To Default Button" };
    OVTextButton targetAccessButton { "Target Media Folder Give Permission Button" };
    juce::Label spaceLabel;
    juce::Label descriptionLabel;
    OVTextButton migrateButton { "Migrate Button" };
    OVTextButton cancelButton { "Cancel Button" };
    File installDir;
    File mediaDir;
    int64_t usedBytes = -1;
    File targetDir;
    int64_t freeBytes = 0;
    ReferenceCountedObjectPtr<IFolderSizeCalculator> calculator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppStoreMigrationPanel)
};

} // namespace oc
