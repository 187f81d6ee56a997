/*
 * Shows the storage settings held in Options and writes the user's changes back to them. The
 * constructor fills the controls, registers the listeners and ends with restyle(), which measures
 * texts, sizes the buttons and then calls resized(); a change of look and feel takes the same path
 * again. Input comes back through comboBoxChanged() and buttonClicked(), which store the value
 * first and then raise the options-changed signal. Moving the folder is different: it only sets a
 * flag and asks the application to quit.
 */
#include "oc_juceui/dialogs/oc_SettingsRecordingAndStoragePanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/dialogs/oc_SettingsChoice.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "workspace/oc_Workspace.h"

namespace oc
{

namespace
{
// A zero-based position in the list, not an amount of storage: 3 selects the fourth entry, so the
// list must have at least four.
constexpr int recordingFreeStorageDefault = 3;
}

SettingsRecordingAndStoragePanel::SettingsRecordingAndStoragePanel()
{
    const std::pair<juce::Label*, const char*> labels[] = {
        { &storageHeader, "Storage" },           { &mediaFolderCaption, "Media Folder" },
        { &descriptionLabel, "MediaFolderDesc" }, { &freeStorageCaption, "Free Storage To Keep" },
        { &tracksHeader, "Tracks" },             { &minimumLengthCaption, "Remove Songs Shorter" },
    };
    addAndMakeVisible(storageHeader);
    // Added before the labels and buttons that stand inside its frame, so that it lies behind
    // them; resized() sends it to the back as well.
    addAndMakeVisible(mediaFolderGroup);
    for (const auto& [label, key] : labels)
    {
        label->setText(Resources::JuceTranslate(key), juce::dontSendNotification);
        addAndMakeVisible(*label);
    }
    pathLabel.setText(juce::String::fromUTF8(Options::StorageDirectory().getFullPathName().c_str()),
                      juce::dontSendNotification);
    addAndMakeVisible(pathLabel);
    for (OVTextButton* button : { &openButton, &moveButton })
    {
        const juce::String text = Resources::JuceTranslate(button == &openButton ? "Open" : "Move");
        button->label.setText(text, juce::dontSendNotification);
        button->setButtonText(text);
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    // Ids start at 1 because a ComboBox uses 0 for "nothing selected". They follow the list order,
    // so the entry at position 3 has id 4.
    int id = 1;
    for (const std::string& text : Options::getMinimumRemainingStorageStrings())
        freeStorageBox.addItem(juce::String::fromUTF8(text.c_str()), id++);
    const auto storagePosition =
        SettingsChoice::positionOf(Options::getMinimumRemainingStorageValues(), Options::MinimumRemainingStorage());
    // A value that is none of the list is rewritten to the shown default as the page opens.
    freeStorageBox.setSelectedItemIndex(storagePosition ? static_cast<int>(*storagePosition) : recordingFreeStorageDefault,
                                        juce::sendNotificationAsync);
    freeStorageBox.setWantsKeyboardFocus(false);
    addAndMakeVisible(freeStorageBox);

    for (juce::ToggleButton* toggle : { &partialToggle, &shortToggle })
    {
        const bool partial = toggle == &partialToggle;
        toggle->setButtonText(Resources::JuceTranslate(partial ? "Remove Partial Songs" : "Remove Short Songs"));
        toggle->setToggleState(partial ? Options::RemovePartialMedias() : Options::RemoveShortMedias(),
                               juce::dontSendNotification);
        toggle->setWantsKeyboardFocus(false);
        toggle->addListener(this);
        addAndMakeVisible(*toggle);
    }

    // Each box has its own ids, so the count starts again at 1.
    id = 1;
    for (int seconds : Options::getMinimumMediaLengths())
        minimumLengthBox.addItem(Resources::JuceTranslate(std::to_string(seconds) + " Seconds"), id++);
    // A length that is none of the list shows the nearest one and stays until the user picks one: rewriting
    // it would drop the recordings shorter than the new length.
    minimumLengthBox.setSelectedItemIndex(
        static_cast<int>(SettingsChoice::nearestPosition(Options::getMinimumMediaLengths(), Options::MinimumMediaLength())),
        juce::dontSendNotification);
    minimumLengthBox.setWantsKeyboardFocus(false);
    addAndMakeVisible(minimumLengthBox);

    // Registered after the selections are made, yet the asynchronous notification of
    // freeStorageBox still reaches comboBoxChanged(), because it is delivered later by the message
    // loop. minimumLengthBox was set silently, so opening the page writes nothing for it.
    freeStorageBox.addListener(this);
    minimumLengthBox.addListener(this);
    // With false the caption sits above its box and follows it from then on, which is why
    // resized() sets no bounds for these two captions.
    freeStorageCaption.attachToComponent(&freeStorageBox, false);
    minimumLengthCaption.attachToComponent(&minimumLengthBox, false);
    // Must come last: it measures the translated texts set above and lays out all the children.
    restyle();
}

SettingsRecordingAndStoragePanel::~SettingsRecordingAndStoragePanel() = default;

void SettingsRecordingAndStoragePanel::restyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Colour text = theme.getDialogPrimaryTextColour();
    // Starts again from 0 so that the column can also shrink: headers of 60 and 45 pixels give 60,
    // even if an earlier font needed 80.
    headerWidth = 0;
    for (juce::Label* label : { &storageHeader, &tracksHeader, &mediaFolderCaption, &pathLabel, &freeStorageCaption,
                                &minimumLengthCaption })
        theme.prepareLabel(*label, theme.getRegularTextFont(), text);
    for (juce::Label* header : { &storageHeader, &tracksHeader })
    {
        header->setJustificationType(juce::Justification::centredRight);
        headerWidth = juce::jmax(headerWidth, theme.getWidthToFitText(*header));
    }
    for (juce::Label* label : { &mediaFolderCaption, &pathLabel, &freeStorageCaption, &minimumLengthCaption })
        label->setJustificationType(juce::Justification::centredLeft);
    theme.prepareLabel(descriptionLabel, theme.getRegularTinyTextFont(), text);
    descriptionLabel.setJustificationType(juce::Justification::topLeft);
    for (OVTextButton* button : { &openButton, &moveButton })
    {
        theme.prepareSecondaryTextButton(*button, theme.getRegularSmallTextFont());
        // resized() only positions these buttons and reads their width and height, so they need
        // their size before it runs.
        button->sizeToFitContent();
    }
    for (juce::ToggleButton* toggle : { &partialToggle, &shortToggle })
        toggle->setColour(juce::ToggleButton::textColourId, text);
    // A new font or text width does not change the page's own bounds, so JUCE would not trigger
    // the layout here by itself.
    resized();
}

void SettingsRecordingAndStoragePanel::lookAndFeelChanged()
{
    restyle();
}

void SettingsRecordingAndStoragePanel::resized()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    // Left edge of the content column. With a headerWidth of 60 the content starts at 92, the
    // group frame at 84 and the description at 96.
    const int x = headerWidth + 32;
    storageHeader.setBounds(16, 32, headerWidth, 22);
    // Only the size is known here; the position depends on freeStorageBox and is set further down.
    tracksHeader.setSize(headerWidth, 22);

    mediaFolderCaption.setBounds(x, 32, theme.getWidthToFitText(mediaFolderCaption), 22);
    const int y1 = mediaFolderCaption.getBottom();
    // The row is worked out from right to left. For a width of 600, a headerWidth of 60 and
    // buttons 80 and 70 wide, moveButton gets x 496, openButton 418, and the path keeps 318 pixels
    // between them and the column's left edge. The buttons are then shifted vertically so that
    // their bottoms line up with the path's.
    moveButton.setTopLeftPosition(width - moveButton.getWidth() - 24, y1);
    openButton.setTopLeftPosition(moveButton.getX() - openButton.getWidth() - 8, y1);
    pathLabel.setBounds(x, y1, juce::jmax(0, openButton.getX() - x - 8), 22);
    moveButton.setTopLeftPosition(moveButton.getX(), pathLabel.getBottom() - moveButton.getHeight());
    openButton.setTopLeftPosition(openButton.getX(), pathLabel.getBottom() - openButton.getHeight());

    // Kept at 1 or more, as the layout can run while the page has no width yet. For a width of 600
    // and a headerWidth of 60 it is 472, so the text runs from 96 to 568, inside the frame that
    // ends at 584.
    const int descriptionWidth = juce::jmax(1, width - headerWidth - 68);
    int fittedWidth = 0;
    int fittedHeight = 0;
    // The last two arguments receive the result; only the height is used, since the width is
    // already fixed.
    theme.getDimensionsToFit(descriptionLabel, descriptionWidth, fittedWidth, fittedHeight);
    descriptionLabel.setBounds(headerWidth + 36, openButton.getBottom() + 8, descriptionWidth, fittedHeight);
    // The frame is derived from the children it surrounds, so it can be computed only after the
    // caption, the buttons and the description have their places.
    mediaFolderGroup.setBounds(juce::Rectangle<int>::leftTopRightBottom(
        headerWidth + 24, mediaFolderCaption.getY() - 16, moveButton.getRight() + 8, descriptionLabel.getBottom() + 16));
    mediaFolderGroup.toBack();

    // The attached caption takes its height once its box is placed.
    freeStorageBox.setBounds(x, descriptionLabel.getBottom() + 48, 300, 30);
    // If the description ends at 150 and the caption is 22 high, the box lands first at 198 and
    // then at 220, which leaves 198 to 220 for the caption.
    freeStorageBox.setTopLeftPosition(x, descriptionLabel.getBottom() + 48 + freeStorageCaption.getHeight());

    tracksHeader.setTopLeftPosition(16, freeStorageBox.getBottom() + 48);
    partialToggle.setBounds(x, tracksHeader.getY(), 300, 22);
    shortToggle.setBounds(x, partialToggle.getBottom() + 16, 300, 22);
    // The gap of 28 is where the attached caption goes, directly above the box.
    minimumLengthBox.setBounds(x, shortToggle.getBottom() + 28, 300, 30);
}

void SettingsRecordingAndStoragePanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &freeStorageBox)
    {
        // The list is fetched again, so the ids given in the constructor match only while Options
        // returns the same values in the same order.
        const auto values = Options::getMinimumRemainingStorageValues();
        const auto at = SettingsChoice::positionOfItemId(box->getSelectedId(), values.size());
        // The position is empty when the id belongs to no entry, so it is tested before it is used
        // as an index. The comparison keeps the notification sent while the page opens from
        // raising a change when the stored value is already the selected one.
        if (at && values[*at] != Options::MinimumRemainingStorage())
        {
            Options::MinimumRemainingStorage(values[*at]);
            Options::raiseOptionsChanged();
        }
    }
    else if (box == &minimumLengthBox)
    {
        const auto values = Options::getMinimumMediaLengths();
        const auto at = SettingsChoice::positionOfItemId(box->getSelectedId(), values.size());
        if (at && values[*at] != Options::MinimumMediaLength())
        {
            Options::MinimumMediaLength(values[*at]);
            Options::raiseOptionsChanged();
        }
    }
}

void SettingsRecordingAndStoragePanel::buttonClicked(juce::Button* button)
{
    if (button == &openButton)
    {
        platform::Workspace::openFolder(Options::StorageDirectory().getFullPathName());
        // Ends the modal state of the surrounding dialog, if there is one, once the folder has
        // been requested.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(0);
    }
    else if (button == &moveButton)
        askToMoveStorage();
    else if (button == &partialToggle)
    {
        // JUCE flips the toggle before it calls the listener, so this reads the new state.
        Options::RemovePartialMedias(button->getToggleState());
        Options::raiseOptionsChanged();
    }
    else if (button == &shortToggle)
    {
        Options::RemoveShortMedias(button->getToggleState());
        Options::raiseOptionsChanged();
    }
}

void SettingsRecordingAndStoragePanel::askToMoveStorage()
{
    // Can live on the stack because runModalLoop() returns only after the window has been
    // answered.
    juce::AlertWindow question(Resources::JuceTranslate("Move Orvane Media Folder"),
                               Resources::JuceTranslate("Move Orvane Media Folder Confirm"),
                               juce::MessageBoxIconType::QuestionIcon);
    question.addButton(Resources::JuceTranslate("Yes"), 1);
    question.addButton(Resources::JuceTranslate("No"), 0);
    // Only the Yes button returns 1; any other result leaves the folder and the application as
    // they are.
    if (question.runModalLoop() != 1)
        return;
    // Set before the quit request, so that the flag is already stored when the shutdown begins.
    Options::MoveStorage(true);
    // The move itself happens at the next start.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

} // namespace oc
