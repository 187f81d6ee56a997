/*
 * Asks whether an export should replace an existing file, keep it or keep both, and shows the size
 * and date of the files concerned. The constructor gathers the texts and file details once, so
 * later changes on disk don't show in an open panel. resized() stacks the three answers below the
 * message and raises the panel's height if needed, and paint() draws the message at the same
 * width. A click combines the chosen answer with the state of the toggle into one modal result.
 */
#include "oc_juceui/export/oc_OverwriteConflictPanel.h"

#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_juceui/export/oc_ExportConflictText.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

juce::String overwriteConflictSize(const File& file)
{
    return Resources::JuceTranslate("Size") + ": " +
           juce::String::fromUTF8(File::descriptionOfSizeInBytes(file.getSize()).c_str());
}

// The date is formatted for the language set in the options.
juce::String overwriteConflictChanged(const File& file)
{
    return Resources::JuceTranslate("Changed") + ": " +
           juce::String::fromUTF8(StringUtils::GetDateTimeString(file.getLastModificationTime(), Options::Lang()).c_str());
}

} // namespace

OverwriteConflictPanel::OverwriteConflictPanel(const File& source, const File& target) : source(source), target(target)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    message = ExportConflictText::message(Resources::JuceTranslate("ExistsDesc"), target,
                                          theme.getThemeFont(ThemeFont::bigText), theme.getDialogCaptionTextColour(),
                                          theme.getDialogPrimaryTextColour(), theme.getRegularTextFont());

    // Replacing keeps the source's content, so this answer shows the size and date of the source;
    // the next answer shows those of the target.
    prepareAnswer(overwriteButton, 100, Resources::JuceTranslate("Export and replace"));
    overwriteButton.setDescription1(Resources::JuceTranslate("WillBeReplacedDesc") + ":");
    overwriteButton.setDescription2(overwriteConflictSize(source));
    overwriteButton.setDescription3(overwriteConflictChanged(source));

    prepareAnswer(keepExistingButton, 200, Resources::JuceTranslate("Dont export"));
    keepExistingButton.setDescription1(Resources::JuceTranslate("WillBeKeptDesc") + ":");
    keepExistingButton.setDescription2(overwriteConflictSize(target));
    keepExistingButton.setDescription3(overwriteConflictChanged(target));

    // This answer shows a file name instead of size and date. UniquifyPath derives it from the
    // target's path, and it is shown relative to the export folder, put in place of {filename} in
    // the translated sentence.
    prepareAnswer(keepBothButton, 300, Resources::JuceTranslate("KeepBothDesc"));
    std::string renamed = Resources::Translate("TrackRenamedDesc");
    StringUtils::ReplaceAll("{filename}",
                            FileUtils::UniquifyPath(target.getFullPathName()).getRelativePathFrom(Options::ExportDirectory()),
                            renamed);
    keepBothButton.setDescription1(juce::String::fromUTF8(renamed.c_str()));

    // The focus orders 100 to 500 make Tab visit the three answers from top to bottom, then this
    // toggle, then Cancel.
    alwaysToggle.setExplicitFocusOrder(400);
    alwaysToggle.setColour(juce::ToggleButton::textColourId, theme.getDialogPrimaryTextColour());
    alwaysToggle.setButtonText(Resources::JuceTranslate("Always use the selected action"));
    // The height is set first because JUCE fits the width for the button's current height. The 12
    // pixels added afterwards give the text some room.
    alwaysToggle.setSize(50, 26);
    alwaysToggle.changeWidthToFitText();
    alwaysToggle.setSize(alwaysToggle.getWidth() + 12, 26);
    addAndMakeVisible(alwaysToggle);

    theme.prepareSecondaryTextButton(cancelButton, theme.getRegularTextFont());
    cancelButton.setExplicitFocusOrder(500);
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    cancelButton.setButtonText(cancelButton.label.getText());
    // Needs the style and the text from the lines above, as both affect the size.
    cancelButton.sizeToFitContent();
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
}

// Gives an answer button its common setup. The callers add the description lines afterwards, so
// the height isn't final when this returns.
void OverwriteConflictPanel::prepareAnswer(AttributedStringButton& button, int focusOrder, const juce::String& caption)
{
    button.setExplicitFocusOrder(focusOrder);
    button.setWantsKeyboardFocus(true);
    // The button grows to fit its lines as they are set.
    button.setSize(200, 22);
    button.setCaption(caption);
    button.addListener(this);
    addAndMakeVisible(button);
}

// Shared by paint() and resized(), so that the text is drawn with the same wrapping that the
// buttons were placed for. The 32 pixels are the margins of 16 on both sides.
juce::TextLayout OverwriteConflictPanel::messageLayout() const
{
    return ExportConflictText::layout(message, getWidth() - 32);
}

void OverwriteConflictPanel::paint(juce::Graphics& g)
{
    const juce::TextLayout laidOut = messageLayout();
    laidOut.draw(g, juce::Rectangle<float>(16.0f, 16.0f, static_cast<float>(getWidth() - 32), laidOut.getHeight()));
}

void OverwriteConflictPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int messageHeight = juce::roundToInt(messageLayout().getHeight());
    // The message starts at 16, so 40 leaves a gap of 24 below it. The answers take the panel's
    // width but keep the height they grew to.
    overwriteButton.setBounds(16, messageHeight + 40, width - 32, overwriteButton.getHeight());
    keepExistingButton.setBounds(16, overwriteButton.getBottom() + 24, width - 32, keepExistingButton.getHeight());
    keepBothButton.setBounds(16, keepExistingButton.getBottom() + 24, width - 32, keepBothButton.getHeight());
    cancelButton.setTopLeftPosition(width - cancelButton.getWidth() - 16, height - cancelButton.getHeight() - 16);
    // Centres the toggle on the Cancel button: if that is 30 high, the toggle with its 26 starts 2
    // pixels lower.
    alwaysToggle.setTopLeftPosition(11, cancelButton.getY() + (cancelButton.getHeight() - alwaysToggle.getHeight()) / 2);
    // The 40 is a gap of 24 above Cancel plus the margin of 16 below it. If the last answer ends
    // at 300 and Cancel is 26 high, the panel needs 366 and Cancel starts at 324.
    const int needed = keepBothButton.getBottom() + cancelButton.getHeight() + 40;
    // setSize() calls resized() again, which moves Cancel and the toggle to the new bottom edge.
    // The check stops the recursion once the height is enough.
    if (height < needed)
        setSize(width, needed);
}

void OverwriteConflictPanel::buttonClicked(juce::Button* button)
{
    // Adds one to the code of the chosen answer: keeping the existing file gives 3, or 4 with the
    // toggle on. Cancel gives 0 either way.
    const int always = alwaysToggle.getToggleState() ? 1 : 0;
    if (button == &overwriteButton)
        ExportConflictText::endDialog(*this, 1 + always);
    else if (button == &keepExistingButton)
        ExportConflictText::endDialog(*this, 3 + always);
    else if (button == &keepBothButton)
        ExportConflictText::endDialog(*this, 5 + always);
    else if (button == &cancelButton)
        ExportConflictText::endDialog(*this, 0);
}

} // namespace oc
