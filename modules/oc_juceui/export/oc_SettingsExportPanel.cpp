/*
 * Shows the export settings and writes the user's changes to the options as they are made, so
 * cancelling the dialog later does not undo them. The constructor fills the controls from the
 * options without notifying listeners, then updatePanel() applies the theme and measures, and
 * resized() places the controls from top to bottom. Folder access goes through one
 * BookmarkedFolder object, and the path label is read again from the options after a successful
 * call. With checkFolderAccess, a timer runs that check once, shortly after construction.
 */
#include "oc_juceui/export/oc_SettingsExportPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "oc_engine/core/oc_MusicApp.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "workspace/oc_Workspace.h"

#include <initializer_list>

namespace oc
{

namespace
{
// Has to match the number of entries in Options::getExportFilenameTemplates(), since it limits
// which stored index is accepted.
constexpr int settingsExportTemplateCount = 11;
}

SettingsExportPanel::SettingsExportPanel(const juce::String& playlistName, bool checkFolderAccess)
    : callersPlaylistName(playlistName), musicAppOffered(MusicApp::isInstalled())
{
    exportToLabel.setText(Resources::JuceTranslate("Export to"), juce::dontSendNotification);
    filenameLabel.setText(Resources::JuceTranslate("Filename"), juce::dontSendNotification);
    tagLabel.setText(Resources::JuceTranslate("ID3 Tag"), juce::dontSendNotification);
    for (juce::Label* label : { &exportToLabel, &filenameLabel, &tagLabel })
        addAndMakeVisible(*label);

    // Shown as off when the music app isn't installed, whatever the option says; the option itself
    // is left unchanged.
    prepareToggle(musicAppToggle, "iTunes", Options::ExportToiTunes() && musicAppOffered, 200);

    // A name given by the caller takes precedence over the stored one. The final false suppresses
    // the change message, so filling the editor doesn't count as an edit.
    playlistEditor.setText(callersPlaylistName.isNotEmpty()
                               ? callersPlaylistName
                               : juce::String::fromUTF8(Options::ExportToiTunesPlaylist().c_str()),
                           false);
    playlistEditor.addListener(this);
    // Return and Escape reach the dialog: Return is its "Export" shortcut.
    playlistEditor.setEscapeAndReturnKeysConsumed(false);
    addAndMakeVisible(playlistEditor);

    playlistDescriptionLabel.setText(Resources::JuceTranslate("ExportToiTunesDesc"), juce::dontSendNotification);
    addAndMakeVisible(playlistDescriptionLabel);
    // Must follow the addAndMakeVisible calls, which would show the parts again. Hidden parts
    // remain children and are still laid out.
    for (juce::Component* musicAppPart : std::initializer_list<juce::Component*> { &musicAppToggle, &playlistEditor,
                                                                                 &playlistDescriptionLabel })
        musicAppPart->setVisible(musicAppOffered);

    addAndMakeVisible(folderGroup);
    prepareToggle(folderToggle, Resources::JuceTranslate("Folder"), Options::ExportToFolder(), 200);
    addAndMakeVisible(folderPathLabel);

    for (OVTextButton* button : { &openButton, &changeButton })
    {
        const juce::String text = Resources::JuceTranslate(button == &openButton ? "Open" : "Change");
        button->label.setText(text, juce::dontSendNotification);
        button->setButtonText(text);
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    // Item ids start at 1 because a JUCE combo box uses 0 for no selection. The option stores the
    // index, which starts at 0.
    int id = 1;
    for (const std::string& text : Options::getExportFilenameTemplates())
        templateBox.addItem(juce::String::fromUTF8(Resources::Translate(text).c_str()), id++);
    // With 11 templates, 0 to 10 are kept, while -1 or 11 selects index 0.
    const int stored = Options::ExportFilenameTemplate();
    // A stored number that is no template shows the first one; the setting waits for the user's choice.
    templateBox.setSelectedItemIndex(stored >= 0 && stored < settingsExportTemplateCount ? stored : 0,
                                     juce::dontSendNotification);
    // Added after the selection is set, so that opening the panel doesn't write the option.
    templateBox.addListener(this);
    templateBox.setWantsKeyboardFocus(false);
    addAndMakeVisible(templateBox);

    prepareToggle(tagToggle, Resources::JuceTranslate("Add ID3 Tag to file"), Options::AddID3Tag(), 300);
    prepareToggle(coverToggle, Resources::JuceTranslate("Add Album Cover to ID3 Tag"), Options::AddAlbumCoverToID3Tag(),
                  300);
    prepareToggle(summaryToggle, Resources::JuceTranslate("Show export summary"), Options::ShowExportConfirmationDialog(),
                  300);

    // Needs the texts set above, since it measures them and then lays out the panel.
    updatePanel();
    updateExportFolderLabel();
    // The check may bring up a folder chooser, so it waits for a timer tick instead of running
    // inside the constructor.
    if (checkFolderAccess)
        startTimer(250);
}

SettingsExportPanel::~SettingsExportPanel()
{
    // Ensures that no tick arrives while the members are being destroyed.
    stopTimer();
}

void SettingsExportPanel::prepareToggle(juce::ToggleButton& toggle, const juce::String& text, bool state, int width)
{
    toggle.setButtonText(text);
    toggle.setWantsKeyboardFocus(false);
    // Set silently and before the listener is added, because buttonClicked would write the state
    // back to the options.
    toggle.setToggleState(state, juce::dontSendNotification);
    toggle.setSize(width, 22);
    toggle.addListener(this);
    addAndMakeVisible(toggle);
}

void SettingsExportPanel::updatePanel()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Colour text = theme.getDialogPrimaryTextColour();
    for (juce::Label* label : { &exportToLabel, &filenameLabel, &tagLabel })
    {
        theme.prepareLabel(*label, theme.getRegularTextFont(), text);
        label->setJustificationType(juce::Justification::centredRight);
    }
    // Sets the column that the controls start after: measured widths of 95 and 70 give 95, and two
    // short texts still give 80.
    labelWidth = juce::jmax(80, theme.getWidthToFitText(filenameLabel), theme.getWidthToFitText(tagLabel));
    exportToLabel.setSize(labelWidth, 44);
    // The heights of 30 and 22 equal those of the template box and the toggles beside these
    // labels, so the vertically centred texts line up.
    filenameLabel.setSize(labelWidth, 30);
    tagLabel.setSize(labelWidth, 22);

    for (juce::ToggleButton* toggle : { &musicAppToggle, &folderToggle, &tagToggle, &coverToggle, &summaryToggle })
        toggle->setColour(juce::ToggleButton::textColourId, text);
    theme.prepareEditor(playlistEditor, theme.getRegularTextFont());
    // A JUCE editor's font setting affects only text added later; this call changes the text
    // already in it.
    playlistEditor.applyFontToAllText(theme.getRegularTextFont());
    theme.prepareLabel(playlistDescriptionLabel, theme.getRegularTinyTextFont(), text);
    playlistDescriptionLabel.setJustificationType(juce::Justification::topLeft);
    theme.prepareLabel(folderPathLabel, theme.getRegularTextFont(), text);
    folderPathLabel.setJustificationType(juce::Justification::centredLeft);
    for (OVTextButton* button : { &openButton, &changeButton })
    {
        theme.prepareSecondaryTextButton(*button, theme.getRegularSmallTextFont());
        button->sizeToFitContent();
    }
    // New fonts change label and button sizes without changing the panel's size, so the layout
    // must be run here.
    resized();
}

void SettingsExportPanel::lookAndFeelChanged()
{
    updatePanel();
}

void SettingsExportPanel::updateExportFolderLabel()
{
    folderPathLabel.setText(juce::String::fromUTF8(Options::ExportDirectory().getFullPathName().c_str()),
                            juce::dontSendNotification);
    resized();
}

// Creates the object on first use and returns the same one afterwards, so the check and the
// chooser share its state.
BookmarkedFolder& SettingsExportPanel::folderAccess()
{
    if (exportFolderBookmark == nullptr)
        exportFolderBookmark = std::make_unique<BookmarkedFolder>();
    return *exportFolderBookmark;
}

// Returns whether the folder can be reached. On failure the label keeps the path it showed before.
bool SettingsExportPanel::ensureExportFolderAccess()
{
    const bool reachable = folderAccess().ensureExportFolderAccess();
    if (reachable)
        updateExportFolderLabel();
    return reachable;
}

void SettingsExportPanel::askUserForExportFolder()
{
    if (folderAccess().askUserForExportFolder())
        updateExportFolderLabel();
}

void SettingsExportPanel::closeEnclosingDialog()
{
    // The result 0 is the same as that of the dialog's Cancel button, so opening the folder
    // doesn't start an export. Without an enclosing dialog window nothing happens.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

void SettingsExportPanel::timerCallback()
{
    // A JUCE timer repeats until stopped. Stopping it first makes this a single check, even if a
    // chooser stays open longer than the 250 ms interval.
    stopTimer();
    // A chooser the user cancelled leaves the dialog open: the folder can be changed there, or the export
    // cancelled.
    ensureExportFolderAccess();
}

// The Options functions read without an argument and write with one. Each toggle therefore stores
// its new state at once.
void SettingsExportPanel::buttonClicked(juce::Button* button)
{
    if (button == &openButton)
    {
        // A folder that is gone opens nothing; the dialog closes all the same.
        platform::Workspace::openFolder(Options::ExportDirectory().getFullPathName());
        closeEnclosingDialog();
    }
    else if (button == &changeButton)
        askUserForExportFolder();
    else if (button == &musicAppToggle)
        Options::ExportToiTunes(button->getToggleState());
    else if (button == &folderToggle)
        Options::ExportToFolder(button->getToggleState());
    else if (button == &tagToggle)
        Options::AddID3Tag(button->getToggleState());
    else if (button == &coverToggle)
        Options::AddAlbumCoverToID3Tag(button->getToggleState());
    else if (button == &summaryToggle)
        Options::ShowExportConfirmationDialog(button->getToggleState());
}

void SettingsExportPanel::comboBoxChanged(juce::ComboBox* box)
{
    // The index is -1 when nothing is selected, and that must not be stored. Choosing the third
    // template stores 2, not its item id 3.
    if (box == &templateBox && box->getSelectedItemIndex() >= 0)
        Options::ExportFilenameTemplate(box->getSelectedItemIndex());
}

void SettingsExportPanel::textEditorTextChanged(juce::TextEditor& editor)
{
    // A caller's name is for this export only: the setting keeps its value.
    if (&editor == &playlistEditor && callersPlaylistName.isEmpty())
        Options::ExportToiTunesPlaylist(editor.getText().toStdString());
}

// Works from top to bottom, placing each row from the bottom edge of the one before, so the order
// of the calls matters. It relies on labelWidth and the control sizes from updatePanel().
void SettingsExportPanel::resized()
{
    const int width = getWidth();
    // The labels start at 15 and the controls 15 after them: a label width of 80 puts the controls
    // at 110.
    const int x = labelWidth + 30;
    exportToLabel.setTopLeftPosition(15, 30);
    musicAppToggle.setTopLeftPosition(x, 30);
    // The 45 is the column offset of 30 plus a right margin of 15. In a panel 500 wide with labels
    // of 80, the editor runs from 110 to 485.
    playlistEditor.setBounds(x, 30 + musicAppToggle.getHeight() + 15, width - labelWidth - 45, 30);

    const int descriptionWidth = width - labelWidth - 64;
    int fittedWidth = 0;
    int fittedHeight = 0;
    // Finds the height of the wrapped description. Before the panel has a size the width is
    // negative, such as 0 - 80 - 64 = -144, so at least 1 is passed.
    OVLookAndFeelBase::of(*this).getDimensionsToFit(playlistDescriptionLabel, juce::jmax(1, descriptionWidth),
                                                    fittedWidth, fittedHeight);
    playlistDescriptionLabel.setBounds(labelWidth + 34, playlistEditor.getBottom() + 8, descriptionWidth, fittedHeight);

    // Without the music app the folder block moves up to 45. Its frame begins 15 higher, at 30,
    // level with the "Export to" label.
    folderToggle.setTopLeftPosition(x, musicAppOffered ? playlistDescriptionLabel.getBottom() + 30 : 30 + 15);
    const int rowY = folderToggle.getBottom();
    // The row is filled from the right: Change ends 30 before the edge, Open sits 8 to its left,
    // and the path gets the remaining width up to 15 before Open.
    changeButton.setTopLeftPosition(width - changeButton.getWidth() - 30, rowY);
    openButton.setTopLeftPosition(changeButton.getX() - openButton.getWidth() - 8, rowY);
    folderPathLabel.setBounds(x, openButton.getY() + (openButton.getHeight() - 22) / 2, openButton.getX() - labelWidth - 45,
                              22);
    // Runs 8 pixels outside the controls on the left and right, and 15 above and below them.
    folderGroup.setBounds(juce::Rectangle<int>::leftTopRightBottom(labelWidth + 22, folderToggle.getY() - 15,
                                                                   changeButton.getRight() + 8,
                                                                   openButton.getBottom() + 15));
    // The frame covers the area of the folder controls, so it has to lie behind them for them to
    // receive the mouse.
    folderGroup.toBack();

    filenameLabel.setTopLeftPosition(15, folderGroup.getBottom() + 30);
    templateBox.setBounds(x, filenameLabel.getY(), 300, 30);
    tagLabel.setTopLeftPosition(15, templateBox.getBottom() + 30);
    tagToggle.setTopLeftPosition(x, tagLabel.getY());
    coverToggle.setTopLeftPosition(x, tagToggle.getBottom());
    summaryToggle.setTopLeftPosition(x, coverToggle.getBottom());
}

} // namespace oc
