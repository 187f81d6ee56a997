/*
 * Turns a search text, a pinned-only switch and a choice of sort column into one filterAndSort()
 * call on the track view. The controls change the stored settings first, then refresh() sends the
 * whole set. Two modes share the panel: a normal list offers the scope buttons and list order,
 * while the all-tracks mode replaces these with sorting by recording. Closing does not hide the
 * panel here; it resets the settings and tells the listeners, who act on onHide().
 */
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistSearchPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

namespace
{
// JUCE switches off the other buttons of a radio group among the same siblings, so the two groups
// need different non-zero ids to keep scope and sorting independent.
enum NowPlayingSearchGroup
{
    nowPlayingScopeGroup = 1,
    nowPlayingSortGroup = 2
};
} // namespace

NowPlayingPlaylistSearchPanel::NowPlayingPlaylistSearchPanel(CoreView& coreView) : view(coreView)
{
    setInterceptsMouseClicks(false, true);
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    const auto toggle = [this](OVToggleButton& button, const char* text, int group, int edges)
    {
        button.label.setText(Resources::JuceTranslate(text), juce::dontSendNotification);
        button.setClickingTogglesState(true);
        button.setRadioGroupId(group);
        button.setConnectedEdges(edges);
        addAndMakeVisible(button);
        button.addListener(this);
    };
    toggle(sortByListButton, "Playlist Order", nowPlayingSortGroup, juce::Button::ConnectedOnRight);
    toggle(sortByTitleButton, "Sort By Title", nowPlayingSortGroup,
           juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    toggle(sortByArtistButton, "Sort By Artist", nowPlayingSortGroup, juce::Button::ConnectedOnLeft);
    toggle(sortByRecordedButton, "Recorded", nowPlayingSortGroup, juce::Button::ConnectedOnLeft);
    // toggle() has just made it visible, but it belongs to the all-tracks mode.
    sortByRecordedButton.setVisible(false);
    toggle(searchAllButton, "All", nowPlayingScopeGroup, juce::Button::ConnectedOnRight);
    toggle(searchPinnedButton, "Pinned Tracks", nowPlayingScopeGroup, juce::Button::ConnectedOnLeft);
    // The first choices are set without notice, so no filtering is triggered during construction.
    sortByListButton.setToggleState(true, juce::dontSendNotification);
    searchAllButton.setToggleState(true, juce::dontSendNotification);
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
    searchField.setMultiLine(false);
    searchField.addListener(this);
    addAndMakeVisible(searchField);
    style();
}

NowPlayingPlaylistSearchPanel::~NowPlayingPlaylistSearchPanel()
{
    searchField.removeListener(this);
    // The cancel button and the toggles are of different classes, so the braced list needs the
    // casts to get one element type.
    for (auto* button : { static_cast<juce::Button*>(&cancelButton), static_cast<juce::Button*>(&sortByListButton),
                          static_cast<juce::Button*>(&sortByTitleButton), static_cast<juce::Button*>(&sortByArtistButton),
                          static_cast<juce::Button*>(&sortByRecordedButton), static_cast<juce::Button*>(&searchAllButton),
                          static_cast<juce::Button*>(&searchPinnedButton) })
        button->removeListener(this);
}

void NowPlayingPlaylistSearchPanel::style()
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    OVLookAndFeelBase& theme = *found;
    const juce::Font small = theme.getRegularSmallTextFont();
    searchField.setFont(theme.getRegularTextFont());
    searchField.applyFontToAllText(theme.getRegularTextFont());
    searchField.setTextToShowWhenEmpty("Search", theme.getTextEditorPlaceholderColour());
    theme.prepareSecondaryTextButton(cancelButton, small);
    cancelButton.sizeToFitContent();
    for (auto* button : { &sortByListButton, &sortByTitleButton, &sortByArtistButton, &sortByRecordedButton,
                          &searchAllButton, &searchPinnedButton })
    {
        theme.prepareSecondaryToggleButton(*button, small);
        button->label.setJustificationType(juce::Justification::centred);
        // resized() moves the buttons but does not size them, so their widths must be settled here
        // first.
        button->sizeToFitContent();
    }
}

void NowPlayingPlaylistSearchPanel::lookAndFeelChanged()
{
    style();
    // New fonts change the button widths, and the panel's own size may stay the same, so the
    // layout is run by hand.
    resized();
}

void NowPlayingPlaylistSearchPanel::addListener(Listener* listener)
{
    // Null and repeated listeners are ignored, so nobody is told twice.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void NowPlayingPlaylistSearchPanel::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void NowPlayingPlaylistSearchPanel::notifyHide()
{
    // Works on a copy, so a listener may add or remove itself inside onHide() without upsetting
    // the loop. The last one added is told first.
    const auto copy = listeners;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        (*it)->onHide();
}

// The old settings must not carry over to the new view. Listeners are told once the panel is back
// at its defaults.
void NowPlayingPlaylistSearchPanel::selectTrackView(ReferenceCountedObjectPtr<ITrackView> newView)
{
    trackView = std::move(newView);
    resetSearchSettings();
    notifyHide();
}

void NowPlayingPlaylistSearchPanel::setIsAllTracksTrackSource(bool allTracks)
{
    // An unchanged mode returns early, which keeps the user's sorting and leaves the search bar
    // open.
    if (allTracks == isAllTracks)
        return;
    isAllTracks = allTracks;
    // Must come before resized(), which places the buttons by the visibility set here.
    resetSortColumn();
    resized();
    // The view must sort as the toggles now say.
    refresh();
    notifyHide();
}

void NowPlayingPlaylistSearchPanel::reset()
{
    resetSearchSettings();
    refresh();
}

void NowPlayingPlaylistSearchPanel::refresh()
{
    // The four settings go together, so a change of one keeps the others in force.
    if (trackView != nullptr)
        trackView->filterAndSort(searchText.toStdString(), pinnedOnly, sortColumnId, ascending);
}

void NowPlayingPlaylistSearchPanel::resetSearchSettings()
{
    searchText.clear();
    pinnedOnly = false;
    // The true asks for a change notice, which leads to textEditorTextChanged() and a refresh.
    // Callers that need the view updated still call refresh(), since clearing an empty field
    // changes nothing.
    searchField.setText({}, true);
    searchAllButton.setToggleState(true, juce::dontSendNotification);
    resetSortColumn();
}

void NowPlayingPlaylistSearchPanel::resetSortColumn()
{
    // The all-tracks mode offers no list order, so it falls back to the title.
    sortColumnId = isAllTracks ? TrackRefColumn::title : TrackRefColumn::listOrder;
    ascending = true;
    searchAllButton.setVisible(!isAllTracks);
    searchPinnedButton.setVisible(!isAllTracks);
    sortByListButton.setVisible(!isAllTracks);
    sortByRecordedButton.setVisible(isAllTracks);
    // The toggle has to match sortColumnId. Switching one on turns off the rest of its group, and
    // without notice buttonClicked() does not run.
    if (sortByListButton.isVisible())
        sortByListButton.setToggleState(true, juce::dontSendNotification);
    else
        sortByTitleButton.setToggleState(true, juce::dontSendNotification);
}

void NowPlayingPlaylistSearchPanel::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
    {
        // The settings are reset and applied before the listeners hear of it, so the view is
        // unfiltered by then.
        resetSearchSettings();
        refresh();
        notifyHide();
        return;
    }
    if (button == &searchAllButton)
        pinnedOnly = false;
    else if (button == &searchPinnedButton)
        pinnedOnly = true;
    else if (button == &sortByListButton)
        sortColumnId = TrackRefColumn::listOrder;
    else if (button == &sortByTitleButton)
        sortColumnId = TrackRefColumn::title;
    else if (button == &sortByArtistButton)
        sortColumnId = TrackRefColumn::artist;
    else if (button == &sortByRecordedButton)
        sortColumnId = TrackRefColumn::created;
    else
        return;
    // Reached after a change of scope or column. The search text stays in force.
    refresh();
}

void NowPlayingPlaylistSearchPanel::textEditorTextChanged(juce::TextEditor&)
{
    searchText = searchField.getText();
    refresh();
}

void NowPlayingPlaylistSearchPanel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape does the same as the cancel button.
    resetSearchSettings();
    refresh();
    notifyHide();
}

void NowPlayingPlaylistSearchPanel::resized()
{
    const int width = getWidth();
    // Centred on the 30 pixel line of the search field. With a width of 400 and a button of 50 it
    // starts at 330, and the field ends at 322.
    cancelButton.setTopLeftPosition(width - cancelButton.getWidth() - 20, (30 - cancelButton.getHeight()) / 2);
    searchField.setBounds(20, 0, width - cancelButton.getWidth() - 48, 30);
    const int y = searchField.getHeight() + 8;
    int x = 20;
    if (searchAllButton.isVisible())
    {
        searchAllButton.setTopLeftPosition(20, y);
        x = searchAllButton.getWidth() + 20;
    }
    if (searchPinnedButton.isVisible())
    {
        searchPinnedButton.setTopLeftPosition(x, y);
        x += searchPinnedButton.getWidth() + 8;
    }
    // Here the sort buttons follow from the left, as the scope buttons are hidden and x is still
    // 20.
    if (isAllTracks)
    {
        sortByTitleButton.setTopLeftPosition(x, y);
        sortByArtistButton.setTopLeftPosition(sortByTitleButton.getRight(), y);
        sortByRecordedButton.setTopLeftPosition(sortByArtistButton.getRight(), y);
        return;
    }
    // Otherwise they are placed from the right edge backwards, touching each other to look like
    // one strip. With a width of 400 and buttons of 90 they start at 290, 200 and 110.
    sortByArtistButton.setTopLeftPosition(width - sortByArtistButton.getWidth() - 20, y);
    sortByTitleButton.setTopLeftPosition(sortByArtistButton.getX() - sortByTitleButton.getWidth(), y);
    sortByListButton.setTopLeftPosition(sortByTitleButton.getX() - sortByListButton.getWidth(), y);
}

} // namespace oc
