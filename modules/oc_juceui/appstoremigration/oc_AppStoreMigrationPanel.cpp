/*
 * Runs the dialog that moves the store edition's recordings and settings into this installation.
 * The constructor works out the three folders and, when the media folder is writable, starts a
 * size calculation whose notices arrive through queue. Buttons grant access or change the target,
 * and updateUI then derives the enabled states from folder access, used and free bytes and idle.
 * The migrate step checks the other database, closes this edition's own, moves the data and
 * reopens it. It closes the dialog on success and leaves it open on failure.
 */
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationPanel.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_engine/core/oc_FolderSizeCalculator.h"
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationHelper.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include "foundation/oc_UserDefaults.h"

namespace oc
{

namespace
{

const juce::Colour migrationWarningColour(238, 93, 107);
constexpr int migrationCaptionHeight = 22;

// Opens the same defaults as the helper functions as long as the application-data path isn't
// empty, so bookmarks they store can be read and copied here.
platform::UserDefaults migrationPanelDefaults()
{
    return platform::UserDefaults(Options::AppDataDirectory().getFullPathName());
}

// File paths are UTF-8, while juce::String's plain char constructor is meant for ASCII, so folder
// names with accents need fromUTF8.
juce::String migrationPath(const File& folder)
{
    return juce::String::fromUTF8(folder.getFullPathName().c_str());
}

// The translated text holds the {space} marker, so each language can put the size where its
// sentence needs it.
juce::String migrationSpaceText(const char* key, const juce::String& space)
{
    return Resources::JuceTranslate(key).replace("{space}", space);
}

std::string migrationTranslated(const char* key)
{
    return Resources::Translate(key);
}

} // namespace

// An empty factory falls back to FolderSizeCalculator::New; a caller can pass its own to supply
// another calculator.
AppStoreMigrationPanel::AppStoreMigrationPanel(CalculatorFactory factory)
    : newCalculator(factory ? std::move(factory) : CalculatorFactory([](std::vector<File> paths)
                                                                     { return FolderSizeCalculator::New(std::move(paths)); }))
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    for (OpaqueGroupComponent* group : { &installGroup, &mediaGroup, &targetGroup })
    {
        group->setBackgroundColour(juce::Colours::transparentBlack);
        group->setOutlineColour(theme.getDialogSecondaryTextColour());
        addAndMakeVisible(*group);
    }
    const std::pair<juce::Label*, const char*> texts[] = {
        { &installCaption, "App Store Installation" }, { &mediaCaption, "App Store Installation Media Folder" },
        { &targetCaption, "Target Media Folder" },      { &descriptionLabel, "Perform App Store Migration Desc" },
    };
    for (const auto& [label, key] : texts)
        label->setText(Resources::JuceTranslate(key), juce::dontSendNotification);
    for (juce::Label* label : { &installCaption, &installPath, &mediaCaption, &mediaPath, &sizeLabel, &targetCaption,
                                &targetPath, &spaceLabel, &descriptionLabel })
    {
        theme.prepareLabel(*label, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
        label->setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(*label);
    }
    // Has to follow the loop, which gives every label centredLeft; this text fills a taller box
    // and starts at its top.
    descriptionLabel.setJustificationType(juce::Justification::topLeft);

    const std::pair<OVTextButton*, const char*> blockButtons[] = {
        { &installAccessButton, "Allow access" }, { &mediaAccessButton, "Allow access" },
        { &changeButton, "Change" },              { &defaultButton, "Default setting" },
        { &targetAccessButton, "Allow access" },
    };
    for (const auto& [button, key] : blockButtons)
    {
        button->label.setText(Resources::JuceTranslate(key), juce::dontSendNotification);
        theme.prepareSecondaryTextButton(*button, theme.getRegularSmallTextFont());
    }
    migrateButton.label.setText(Resources::JuceTranslate("Move recordings and settings"), juce::dontSendNotification);
    theme.preparePrimaryTextButton(migrateButton, theme.getRegularTextFont());
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    theme.prepareSecondaryTextButton(cancelButton, theme.getRegularTextFont());
    for (OVTextButton* button : { &installAccessButton, &mediaAccessButton, &changeButton, &defaultButton,
                                  &targetAccessButton, &migrateButton, &cancelButton })
    {
        // Comes after the texts and fonts are set, because the fitted width depends on them and
        // resized places its neighbours by that width.
        button->sizeToFitContent();
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    installDir = AppStoreMigrationHelper::AppStoreDataDirectory();
    // The media folder is looked up in the store edition's database, so it stays empty until the
    // installation folder is accessible. updateUI shows "Unknown" for it until then.
    if (installDir.hasWriteAccess())
        mediaDir = AppStoreMigrationHelper::AppStoreStorageDirectory();
    platform::UserDefaults defaults = migrationPanelDefaults();
    // The target starts out as the current storage folder, so that folder's bookmark is copied to
    // the key migrate uses for the target. The original entry stays as it is until a move has
    // succeeded.
    if (const auto bookmark = defaults.dataForKey(AppStoreMigrationHelper::storageBookmarkKey))
    {
        defaults.setData(AppStoreMigrationHelper::newStorageBookmarkKey, *bookmark);
        defaults.synchronize();
    }
    targetDir = Options::StorageDirectory();
    // Needed before the calculation, which returns without touching the controls when the media
    // folder isn't writable.
    updateUI();
    startAppStoreSizeCalculation();
}

AppStoreMigrationPanel::~AppStoreMigrationPanel()
{
    // The panel stops listening before it stops the calculator, so the notice caused by stopping
    // isn't sent to a panel that is being destroyed. The queue is flushed and closed while the
    // members still exist.
    if (calculator != nullptr)
    {
        calculator->removeListener(this);
        calculator->stop();
    }
    queue.flush();
    queue.close();
    calculator = nullptr;
}

juce::DialogWindow* AppStoreMigrationPanel::launchAsync(juce::Colour background)
{
    auto* panel = new AppStoreMigrationPanel();
    // Set before the launch, because the window takes its size from its content.
    panel->setSize(width, height);
    juce::DialogWindow::LaunchOptions options;
    // The dialog window now owns the panel and deletes it, so nothing else may.
    options.content.setOwned(panel);
    options.dialogTitle = Resources::JuceTranslate("Move recordings and settings");
    options.dialogBackgroundColour = background;
    // With this off, the Escape key can't close the window past the Cancel button, which stops a
    // running calculation first.
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;
    return options.launchAsync();
}

void AppStoreMigrationPanel::startAppStoreSizeCalculation()
{
    // Without write access no calculation starts. The move button stays disabled in that case too,
    // since updateUI asks for the same access.
    if (!mediaDir.hasWriteAccess())
        return;
    // Drops an earlier calculation, so that a single calculator at a time reports into usedBytes.
    stopListening();
    calculator = newCalculator({ AppStoreMigrationHelper::AppStoreDatabaseFile(), mediaDir });
    progressWheel = std::make_unique<ProgressWheel>();
    addAndMakeVisible(*progressWheel);
    // Listening begins before the calculation, otherwise its first notices could be missed.
    calculator->addListener(this, queue);
    calculator->calculateAsync();
    updateUI();
}

void AppStoreMigrationPanel::stopListening()
{
    if (calculator == nullptr)
        return;
    // The listener has to go before stop: an Interrupted notice from a calculation that is merely
    // being replaced would close the dialog.
    calculator->removeListener(this);
    calculator->stop();
    queue.flush();
    calculator = nullptr;
}

void AppStoreMigrationPanel::onFolderSizeCalculatorProgressChanged(IFolderSizeCalculator::State state, std::string,
                                                                   int64_t bytes)
{
    switch (state)
    {
    case IFolderSizeCalculator::Calculating:
        // A running total refreshes the size labels but not the buttons; those wait for Finished,
        // which goes through updateUI.
        usedBytes = bytes;
        updateSizeUsedUI();
        break;
    case IFolderSizeCalculator::Finished:
        usedBytes = bytes;
        if (calculator != nullptr)
            calculator->removeListener(this);
        // The calculator and the wheel are cleared before updateUI, so that the new layout gives
        // the size label its full width and the buttons are judged by the finished state.
        calculator = nullptr;
        progressWheel.reset();
        updateUI();
        break;
    // Follows a stop through the Cancel button, so the dialog closes here with 0, the same result
    // as cancelling while nothing runs.
    case IFolderSizeCalculator::Interrupted:
        end(0);
        break;
    default:
        break;
    }
}

void AppStoreMigrationPanel::updateUI()
{
    const bool isIdle = idle();
    installPath.setText(migrationPath(installDir), juce::dontSendNotification);
    installAccessButton.setEnabled(isIdle && !installDir.hasWriteAccess());
    const bool mediaKnown = !mediaDir.getFullPathName().empty();
    mediaPath.setText(mediaKnown ? migrationPath(mediaDir) : Resources::JuceTranslate("Unknown"), juce::dontSendNotification);
    // An unknown media folder can't be asked for; the installation folder has to be opened first
    // to learn its path.
    mediaAccessButton.setEnabled(isIdle && mediaKnown && !mediaDir.hasWriteAccess());
    targetPath.setText(migrationPath(targetDir), juce::dontSendNotification);
    defaultButton.setEnabled(isIdle && targetDir != Options::AppDataDirectory());
    changeButton.setEnabled(isIdle);
    const bool targetKnown = !targetDir.getFullPathName().empty();
    targetAccessButton.setEnabled(isIdle && targetKnown && !targetDir.hasWriteAccess());
    // Read afresh on each update and before the lines below, since both the move button and the
    // warning colour compare against it.
    freeBytes = targetKnown ? targetDir.getBytesFreeOnVolume() : 0;
    spaceLabel.setText(migrationSpaceText("Space Available Desc", File::descriptionOfSizeInBytes(freeBytes)),
                       juce::dontSendNotification);
    // A negative usedBytes means the size is unknown and 0 means there is nothing to move, so both
    // keep the button off. The space must be strictly larger: 500 bytes used with 500 free is not
    // enough.
    migrateButton.setEnabled(isIdle && usedBytes > 0 && usedBytes < freeBytes && installDir.hasWriteAccess()
                             && mediaDir.hasWriteAccess() && targetDir.hasWriteAccess());
    updateSizeUsedUI();
}

void AppStoreMigrationPanel::updateSizeUsedUI()
{
    if (progressWheel != nullptr)
        progressWheel->setVisible(calculator != nullptr);
    const juce::String used =
        usedBytes < 0 ? Resources::JuceTranslate("Unknown") : juce::String(File::descriptionOfSizeInBytes(usedBytes));
    sizeLabel.setText(migrationSpaceText("Space Used Desc", used), juce::dontSendNotification);
    // An unknown size gives no warning. With 900 bytes used and 500 free, both labels turn to the
    // warning colour.
    const juce::Colour colour = usedBytes >= 0 && usedBytes > freeBytes
                                    ? migrationWarningColour
                                    : OVLookAndFeelBase::of(*this).getDialogPrimaryTextColour();
    sizeLabel.setColour(juce::Label::textColourId, colour);
    spaceLabel.setColour(juce::Label::textColourId, colour);
    // The wheel's visibility changes the width of the size label, so the layout is run again.
    resized();
}

void AppStoreMigrationPanel::buttonClicked(juce::Button* button)
{
    using namespace AppStoreMigrationHelper;
    File chosen;
    const std::string allow = migrationTranslated("Allow access");
    const std::string allowMessage =
        migrationTranslated("Orvane needs access to this folder. Please click \"Allow access\" to continue.");
    if (button == &installAccessButton)
    {
        // The choice counts when it is the very folder that was asked for. Any other folder leaves
        // mediaDir alone and starts no calculation.
        if (AskForAndStartFolderAccess(installationBookmarkKey, installDir, allow, allow, allowMessage, false, chosen)
            && chosen == installDir)
        {
            // With the installation folder open, the store edition's database can be read for its
            // storage folder, which is then measured.
            mediaDir = AppStoreStorageDirectory();
            startAppStoreSizeCalculation();
        }
    }
    else if (button == &mediaAccessButton)
    {
        if (AskForAndStartFolderAccess(mediaBookmarkKey, mediaDir, allow, allow, allowMessage, false, chosen)
            && chosen == mediaDir)
            startAppStoreSizeCalculation();
    }
    else if (button == &targetAccessButton)
        AskForAndStartFolderAccess(newStorageBookmarkKey, targetDir, allow, allow, allowMessage, false, chosen);
    else if (button == &changeButton)
    {
        const std::string select = migrationTranslated("Select folder");
        // The new folder is held in targetDir and its bookmark under the separate key; the storage
        // setting itself changes after a successful move. On a cancel the old target stays.
        if (AskForAndStartFolderAccess(
                newStorageBookmarkKey, targetDir, select, select,
                migrationTranslated("Please browse to the target media folder and click \"Select folder\" to continue."),
                true, chosen)
            && chosen != targetDir)
            targetDir = chosen;
    }
    else if (button == &defaultButton)
        targetDir = Options::AppDataDirectory();
    else if (button == &migrateButton)
    {
        // migrate either refreshes the controls itself or closes the dialog, so the updateUI at
        // the end is skipped.
        migrate();
        return;
    }
    else if (button == &cancelButton)
    {
        // The calculator's end notice closes the dialog once it has stopped.
        if (calculator != nullptr)
            calculator->stop();
        else
            end(0);
        return;
    }
    // Runs after successful and failed choices alike, because access may have changed even where
    // the result was ignored.
    updateUI();
}

// Nothing is closed or moved when the move could delete what this edition keeps, or when the other edition's
// database is one this edition could not open; a failure leaves the dialog open with this edition's settings
// as they were.
void AppStoreMigrationPanel::migrate()
{
    using namespace AppStoreMigrationHelper;
    // Asked while this edition's database is still open, so a refusal has nothing to undo.
    if (refuseUnusableStoreDatabase())
        return;
    const File appData = Options::AppDataDirectory();
    bool moved = false;
    // The current storage folder is passed, not the new target, since it holds what this edition
    // keeps today. If the check fails, moved stays false and the user gets the same message as for
    // a failed copy.
    if (MigrationIsSafe(installDir, mediaDir, appData, Options::StorageDirectory()))
    {
        // Orvane.db in the application-data folder is one of the move's targets, so it must not be
        // open meanwhile. It is reopened whether or not the move worked, because the program goes
        // on using it.
        Options::CloseDB();
        moved = MigrateAppStoreData(installationBookmarkKey, installDir, mediaBookmarkKey, mediaDir, appData,
                                    newStorageBookmarkKey, targetDir);
        Options::OpenDB();
    }
    if (!moved)
    {
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                          Resources::JuceTranslate("File copying failed"),
                                          Resources::JuceTranslate("File copying failed desc"),
                                          Resources::JuceTranslate("OK"), this);
        updateUI();
        return;
    }
    platform::UserDefaults defaults = migrationPanelDefaults();
    // The target's bookmark becomes the storage bookmark now that the data is there. Up to this
    // point the old entry was untouched, so cancelling or failing needs no rollback.
    if (const auto bookmark = defaults.dataForKey(newStorageBookmarkKey))
    {
        defaults.setData(storageBookmarkKey, *bookmark);
        defaults.synchronize();
    }
    // Set after OpenDB and not before, because the moved database can carry the store edition's
    // own "StorageDirectory".
    Options::StorageDirectory(targetDir);
    Options::Save();
    end(dataMoved);
}

// A newer or damaged database would replace this edition's and then refuse to open at every start.
bool AppStoreMigrationPanel::refuseUnusableStoreDatabase()
{
    const std::string database = installDir.getChildFile("Orvane.db").getFullPathName();
    std::string text;
    try
    {
        // Check reports a bad database by throwing, so getting past it means the file is accepted
        // and migrate goes on.
        OrvaneDatabase::Check(database);
        return false;
    }
    catch (const DatabaseFileError& error)
    {
        // The reason decides between the two texts, and both get the path in place of {file}.
        // Other exceptions fall to the next handler, which uses the general copying text.
        text = Resources::Translate(error.reason() == DatabaseFileError::Reason::newerVersion
                                        ? "Library From Newer Version Desc"
                                        : "Library Damaged Desc");
        StringUtils::ReplaceAll("{file}", database, text);
        CTracer::Instance()->Write(CTracer::ERROR, "The store edition's library is refused: %s", error.what());
    }
    catch (const std::exception& error)
    {
        text = Resources::Translate("File copying failed desc");
        CTracer::Instance()->Write(CTracer::ERROR, "The store edition's library can't be read: %s", error.what());
    }
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                      Resources::JuceTranslate("File copying failed"), juce::String::fromUTF8(text.c_str()),
                                      Resources::JuceTranslate("OK"), this);
    updateUI();
    return true;
}

void AppStoreMigrationPanel::end(int result)
{
    // Without a dialog window around the panel this does nothing, so the panel can also be used
    // inside another component.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}

// Lays out from top to bottom, each block starting from the bottom of the one before, so the order
// of these statements is fixed. The group boxes get their heights last, once the rows inside them
// are placed.
void AppStoreMigrationPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    descriptionLabel.setBounds(15, 15, w - 30, 60);

    const auto placeBlock = [&](OpaqueGroupComponent& group, juce::Label& caption, int top)
    {
        // 31 is the group's left edge at 15 plus 16 of padding; w - 62 leaves the same margin on
        // the right.
        caption.setBounds(31, top + 16, w - 62, migrationCaptionHeight);
        group.setTopLeftPosition(15, top);
    };
    placeBlock(installGroup, installCaption, 90);
    installAccessButton.setTopLeftPosition(w - 31 - installAccessButton.getWidth(), installCaption.getBottom());
    // The 70 is made up of 31 on each side and a gap of 8 between the path and its button.
    installPath.setBounds(31, installCaption.getBottom(), w - 70 - installAccessButton.getWidth(),
                          installAccessButton.getHeight());
    installGroup.setSize(w - 30, installPath.getBottom() + 16 - installGroup.getY());

    // 31 is the 16 of padding inside the group above plus a gap of 15 between the groups.
    placeBlock(mediaGroup, mediaCaption, installPath.getBottom() + 31);
    mediaAccessButton.setTopLeftPosition(w - 31 - mediaAccessButton.getWidth(), mediaCaption.getBottom());
    mediaPath.setBounds(31, mediaCaption.getBottom(), w - 70 - mediaAccessButton.getWidth(), mediaAccessButton.getHeight());
    const bool wheel = progressWheel != nullptr && progressWheel->isVisible();
    sizeLabel.setBounds(31, mediaPath.getBottom(), wheel ? w - 76 : w - 62, migrationCaptionHeight);
    // w - 53 plus the wheel's width of 22 gives w - 31, the same right margin as the buttons.
    if (progressWheel != nullptr)
        progressWheel->setBounds(w - 53, sizeLabel.getY(), 22, 22);
    mediaGroup.setSize(w - 30, sizeLabel.getBottom() + 16 - mediaGroup.getY());

    placeBlock(targetGroup, targetCaption, sizeLabel.getBottom() + 31);
    const int row = targetCaption.getBottom();
    // Placed from right to left, each button 8 left of its neighbour, because translated texts
    // give them different widths. The path then takes what is left of the row.
    targetAccessButton.setTopLeftPosition(w - 31 - targetAccessButton.getWidth(), row);
    changeButton.setTopLeftPosition(targetAccessButton.getX() - 8 - changeButton.getWidth(), row);
    defaultButton.setTopLeftPosition(changeButton.getX() - 8 - defaultButton.getWidth(), row);
    targetPath.setBounds(31, row, defaultButton.getX() - 8 - 31, targetAccessButton.getHeight());
    spaceLabel.setBounds(31, targetPath.getBottom(), w - 62, migrationCaptionHeight);
    targetGroup.setSize(w - 30, spaceLabel.getBottom() + 16 - targetGroup.getY());

    // These two hang from the bottom right corner, independent of the blocks above. The move
    // button goes first, since Cancel is placed from its left edge.
    migrateButton.setTopLeftPosition(w - migrateButton.getWidth() - 15, h - migrateButton.getHeight() - 15);
    cancelButton.setTopLeftPosition(migrateButton.getX() - 15 - cancelButton.getWidth(), migrateButton.getY());
}

} // namespace oc
