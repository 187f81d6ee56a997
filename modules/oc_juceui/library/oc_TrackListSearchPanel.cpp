/*
 * Filters the bound track view by a search text and a pinned flag. Typing, the pinned button and
 * cancelling all change searchText or pinnedOnly and then go through refresh, which hands both to
 * the view's filterAndSort. Listeners hear onHide when a search is cancelled and when another view
 * is bound; the panel does not hide itself.
 */
#include "oc_juceui/library/oc_TrackListSearchPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

TrackListSearchPanel::TrackListSearchPanel(CoreView& view) : coreView(view)
{
    setInterceptsMouseClicks(false, true);
    textField.addListener(this);
    cancelButton.addListener(this);
    pinnedButton.addListener(this);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(textField);
    addAndMakeVisible(pinnedButton);
    style();
}

TrackListSearchPanel::~TrackListSearchPanel()
{
    textField.removeListener(this);
    cancelButton.removeListener(this);
    pinnedButton.removeListener(this);
}

void TrackListSearchPanel::style()
{
    OVLookAndFeelBase* lookAndFeel = OVLookAndFeelBase::find(*this);
    // Without the look and feel the children stay unstyled; lookAndFeelChanged runs this again.
    if (lookAndFeel == nullptr)
        return;
    textField.setFont(lookAndFeel->getRegularTextFont());
    // Shown as written: the placeholder is no translation key.
    textField.setTextToShowWhenEmpty("Search", lookAndFeel->getTextEditorPlaceholderColour());

    lookAndFeel->prepareSecondaryTextButton(cancelButton, lookAndFeel->getRegularSmallTextFont());
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    // The size follows from the font and label text, so it is fitted after both are set. resized
    // relies on these widths.
    cancelButton.sizeToFitContent();

    lookAndFeel->prepareSecondaryTextButton(pinnedButton, lookAndFeel->getRegularSmallTextFont());
    pinnedButton.setTextColours(lookAndFeel->getSecondaryButtonTextColour(), lookAndFeel->getPrimaryButtonTextColour());
    pinnedButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    pinnedButton.label.setJustificationType(juce::Justification::centred);
    pinnedButton.label.setText(Resources::JuceTranslate("Pinned Tracks"), juce::dontSendNotification);
    pinnedButton.sizeToFitContent();
}

void TrackListSearchPanel::lookAndFeelChanged()
{
    style();
    // New fonts can change the button widths, from which the positions are worked out.
    resized();
}

void TrackListSearchPanel::addListener(Listener* listener) { listeners.add(listener); }

void TrackListSearchPanel::removeListener(Listener* listener) { listeners.remove(listener); }

void TrackListSearchPanel::selectTrackView(ReferenceCountedObjectPtr<ITrackView> view)
{
    // The new view is stored before the reset, so a filter run set off by clearing the text
    // reaches this view and not the former one.
    trackView = std::move(view);
    resetSearchSettings();
    listeners.call([](Listener& listener) { listener.onHide(); });
}

void TrackListSearchPanel::resetSearchSettings()
{
    // Both values are cleared before the field, so the filter run that follows sees no leftover
    // pinned flag.
    searchText.clear();
    pinnedOnly = false;
    // The change notice runs the filter through textEditorTextChanged.
    textField.setText({}, true);
    // A notification would arrive in buttonClicked, which flips pinnedOnly back on.
    pinnedButton.setToggleState(false, juce::dontSendNotification);
}

void TrackListSearchPanel::refresh()
{
    if (trackView != nullptr)
        trackView->filterAndSort(searchText, pinnedOnly, TrackRefColumn::listOrder, true);
}

void TrackListSearchPanel::cancelSearch()
{
    resetSearchSettings();
    // Clearing a field that is already empty sends no change, so this call is what lifts a filter
    // that was on pinned tracks alone.
    refresh();
    listeners.call([](Listener& listener) { listener.onHide(); });
}

void TrackListSearchPanel::buttonClicked(juce::Button* button)
{
    if (button == &pinnedButton)
    {
        pinnedOnly = !pinnedOnly;
        refresh();
    }
    else if (button == &cancelButton)
        cancelSearch();
}

void TrackListSearchPanel::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &textField)
        return;
    searchText = textField.getText().toStdString();
    refresh();
}

void TrackListSearchPanel::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &textField)
        cancelSearch();
}

void TrackListSearchPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int cancelWidth = cancelButton.getWidth();
    // Worked out from the right: with width 400, Cancel 60 wide and Pinned 80 wide, Cancel starts
    // at 325 with a margin of 15, Pinned at 237 and the field ends at 229, with gaps of 8 between
    // them. If Pinned is hidden, the field reaches 317.
    cancelButton.setTopLeftPosition(width - cancelWidth - 15, (height - cancelButton.getHeight()) / 2);
    int limit = width - cancelWidth - 23;
    if (pinnedButton.isVisible())
    {
        pinnedButton.setTopLeftPosition(limit - pinnedButton.getWidth(), (height - pinnedButton.getHeight()) / 2);
        limit = width - cancelWidth - pinnedButton.getWidth() - 31;
    }
    // A panel narrower than its buttons gives the field width 0, not a negative one.
    textField.setBounds(0, (height - 30) / 2, std::max(0, limit), 30);
}

} // namespace oc
