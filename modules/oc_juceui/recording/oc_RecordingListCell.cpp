/*
 * Lays out one table cell, with the text on the left and up to two indicators on the right, and
 * reports indicator clicks to the table. RecordingListBox decides the text, the icons and their
 * visibility, then calls resized so the layout follows. Cells are reused, so the stored row and
 * column are valid only until the next refresh.
 */
#include "oc_juceui/recording/oc_RecordingListCell.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/recording/oc_RecordingListBox.h"

namespace oc
{

RecordingListCell::RecordingListCell(RecordingListBox& listBox, SourcePtr trackSource,
                                     const IStreamManager::ActiveTrackSource& activeRecord, int rowNumber, int column)
    : owner(listBox), source(std::move(trackSource)), record(activeRecord), row(rowNumber), columnId(column)
{
    setName("RecordingListCell");
    // The cell itself ignores clicks but its children may take them, so a click beside the
    // indicators reaches the table row.
    setInterceptsMouseClicks(false, true);

    // A new cell has no parent yet, so a theme may not be found; the table sets the font again
    // after creating it.
    if (auto* lookAndFeel = OVLookAndFeelBase::find(*this))
        text.setFont(lookAndFeel->getRegularTextFont());
    text.setJustificationType(juce::Justification::centredLeft);
    text.setBorderSize({ 0, 0, 0, 0 });
    // Keeps the text from being squeezed to fit, so a text that is too wide is cut off and the
    // table's tooltip check holds.
    text.setMinimumHorizontalScale(1.0f);
    text.setWantsKeyboardFocus(false);
    text.setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(text);

    playIndicator.setEdgeIndent(2);
    stateIndicator.setEdgeIndent(0);
    for (RecordingIndicatorButton* indicator : { &playIndicator, &stateIndicator })
    {
        indicator->setInterceptsMouseClicks(true, false);
        indicator->setWantsKeyboardFocus(false);
        indicator->setMouseClickGrabsKeyboardFocus(false);
        indicator->addListener(this);
        addChildComponent(*indicator);
    }
}

RecordingListCell::~RecordingListCell()
{
    playIndicator.removeListener(this);
    stateIndicator.removeListener(this);
}

void RecordingListCell::refresh(SourcePtr trackSource, const IStreamManager::ActiveTrackSource& activeRecord,
                                int rowNumber, int column)
{
    // Only stores the new values; the table updates the visible parts afterwards.
    source = std::move(trackSource);
    record = activeRecord;
    row = rowNumber;
    columnId = column;
}

// The additions mirror resized. With both indicators the play icon starts at w - 40 and the text
// at 4, leaving w - 44; the others leave w - 26, w - 24 and w - 8. Change both methods together.
int RecordingListCell::getPreferedSize()
{
    const int textWidth = OVLookAndFeelBase::of(*this).getWidthToFitText(text);
    const bool play = playIndicator.isVisible();
    const bool state = stateIndicator.isVisible();
    if (play && state)
        return textWidth + 44;
    if (play)
        return textWidth + 26;
    if (state)
        return textWidth + 24;
    return textWidth + 8;
}

void RecordingListCell::buttonClicked(juce::Button* button)
{
    auto* indicator = dynamic_cast<RecordingIndicatorButton*>(button);
    if (indicator == nullptr)
        return;
    const juce::ModifierKeys modifiers = indicator->getLastClickModifiers();
    // Selection comes first, since handlePopupMenu builds its menu from the selected rows.
    owner.selectRowsBasedOnModifierKeys(row, modifiers, false);
    if (modifiers.isRightButtonDown())
        owner.handlePopupMenu(row);
}

void RecordingListCell::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int right = w - 4;
    if (stateIndicator.isVisible())
    {
        stateIndicator.setBounds(w - 20, (h - 16) / 2, 16, 16);
        right = w - 20;
    }
    if (playIndicator.isVisible())
    {
        // Beside the state indicator the play icon covers w - 40 to w - 22, which leaves a gap of
        // 2 before w - 20.
        const int x = stateIndicator.isVisible() ? w - 40 : w - 22;
        playIndicator.setBounds(x, (h - 18) / 2, 18, 18);
        right = x;
    }
    const int textWidth = OVLookAndFeelBase::of(*this).getWidthToFitText(text);
    // In a very narrow column the space turns negative: width 20 with the state indicator gives 0
    // - 4, which is raised to 0.
    text.setBounds(4, 0, juce::jmax(0, juce::jmin(textWidth, right - 4)), h);
}

} // namespace oc
