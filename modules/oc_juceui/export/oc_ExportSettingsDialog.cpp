/*
 * Wraps the export settings panel in a dialog with Export, Cancel and a link to the legal page.
 * The constructor sets the texts first and then calls prepareControls(), which applies the theme,
 * measures the controls and lays them out; a theme change runs the same method again. Export and
 * Cancel end the enclosing modal dialog, while the track list, playlist name and folder bookmark
 * stay readable on the dialog object.
 */
#include "oc_juceui/export/oc_ExportSettingsDialog.h"

#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "workspace/oc_Workspace.h"

namespace oc
{

namespace
{

void endEnclosingDialog(juce::Component& component, int result)
{
    if (auto* window = component.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
    else
        component.exitModalState(result);
}

} // namespace

ExportSettingsDialog::ExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                           const juce::String& playlistName, bool checkFolderAccess)
    : trackRefs(refs), settings(playlistName, checkFolderAccess)
{
    addAndMakeVisible(settings);
    for (OVTextButton* button : { &exportButton, &cancelButton })
    {
        const juce::String text = Resources::JuceTranslate(button == &exportButton ? "Export" : "Cancel");
        button->label.setText(text, juce::dontSendNotification);
        button->setButtonText(text);
        // A focused JUCE button clicks itself on Return. Without focus on Cancel, Return stays
        // with the Export shortcut.
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    exportButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));

    legalLink.setButtonText(Resources::JuceTranslate("Legal information"));
    legalLink.setWantsKeyboardFocus(false);
    legalLink.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    legalLink.addListener(this);
    addAndMakeVisible(legalLink);
    // Has to come last, since the sizes are measured from the texts set above.
    prepareControls();
}

ExportSettingsDialog::~ExportSettingsDialog() = default;

std::string ExportSettingsDialog::getExportFolderBookmark() const
{
    // There may be no folder access object, in which case the bookmark is an empty string.
    const BookmarkedFolder* access = settings.getExportFolderBookmark();
    return access != nullptr ? access->getBookmarkData() : std::string();
}

void ExportSettingsDialog::prepareControls()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    for (OVTextButton* button : { &exportButton, &cancelButton })
    {
        theme.prepareSecondaryTextButton(*button, theme.getRegularTextFont());
        button->sizeToFitContent();
    }
    const juce::Font font = theme.getRegularSmallTextFont().withStyle(juce::Font::underlined);
    legalLink.font = font;
    legalLink.colour = theme.getDialogPrimaryTextColour();
    // The 4 spare pixels keep a rounded-down width from shortening the text, since paintButton
    // draws with ellipses enabled.
    legalLink.setSize(juce::roundToInt(font.getStringWidthFloat(legalLink.getButtonText())) + 4,
                      juce::roundToInt(font.getHeight()));
    legalLink.repaint();
    // The controls may have new sizes although the dialog has not, so the layout must be run by
    // hand.
    resized();
}

void ExportSettingsDialog::lookAndFeelChanged()
{
    prepareControls();
    repaint();
}

void ExportSettingsDialog::paint(juce::Graphics& g)
{
    g.fillAll(OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
}

void ExportSettingsDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Leaves 15 pixels above the settings, between them and the buttons, and below the buttons.
    // With a height of 500 and a button height of 26, the settings span 15 to 444 and the button
    // 459 to 485.
    settings.setBounds(0, 15, width, height - exportButton.getHeight() - 45);
    exportButton.setTopLeftPosition(width - exportButton.getWidth() - 15, height - exportButton.getHeight() - 15);
    cancelButton.setTopLeftPosition(width - exportButton.getWidth() - cancelButton.getWidth() - 30, exportButton.getY());
    // Centres the link on the Cancel button's row: for a height of 500, a button of 26 and a link
    // of 16, y is 500 - 16 - 5 - 15 = 464, so both have their middle at 472.
    legalLink.setTopLeftPosition(15, height - legalLink.getHeight() - (cancelButton.getHeight() - legalLink.getHeight()) / 2 - 15);
}

void ExportSettingsDialog::LegalLink::paintButton(juce::Graphics& g, bool isMouseOver, bool)
{
    g.setFont(font);
    g.setColour(isMouseOver ? colour.brighter(0.3f) : colour);
    g.drawText(getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

// The link opens its page in the current language and leaves the dialog open; only the two buttons
// end it.
void ExportSettingsDialog::buttonClicked(juce::Button* button)
{
    if (button == &exportButton)
        endEnclosingDialog(*this, 1);
    else if (button == &cancelButton)
        endEnclosingDialog(*this, 0);
    else if (button == &legalLink)
        platform::Workspace::openWebAddress(HttpUtils::HomePageUrl(Options::Lang()) + "/legal");
}

} // namespace oc
