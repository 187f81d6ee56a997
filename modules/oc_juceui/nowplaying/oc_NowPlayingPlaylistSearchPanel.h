/*
 * Declares a component that receives button and text-editor callbacks itself and keeps the
 * resulting filter and sort state next to the track view it applies to. The state starts in list
 * order, ascending, with neither the pinned-only nor the all-tracks flag set. An owner connects
 * through Listener, hands over a track view and can read the state back through the getters. The
 * buttons are public members, while the search field is reached through an accessor.
 */
#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_TrackRefColumn.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

class CoreView;
class ITrackView;

// The search field and the scope and sort toggles over the now-playing list. Every change goes to the track
// view at once; Cancel, Escape and a change of view ask the owner to hide the bar.
class NowPlayingPlaylistSearchPanel : public juce::Component,
                                      public juce::Button::Listener,
                                      public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        // Virtual because implementers are handled through Listener pointers.
        virtual ~Listener() = default;
        virtual void onHide() = 0;
    };

    explicit NowPlayingPlaylistSearchPanel(CoreView& view);
    ~NowPlayingPlaylistSearchPanel() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> trackView);
    void setIsAllTracksTrackSource(bool allTracks);
    void reset();
    // Sends the settings to the view.
    void refresh();

    void lookAndFeelChanged() override;
    void resized() override;
    // One callback serves whichever buttons the panel is registered with, so the pointer is what
    // tells them apart.
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    bool getPinnedOnly() const { return pinnedOnly; }
    int getSortColumnId() const { return sortColumnId; }
    bool getIsAllTracks() const { return isAllTracks; }
    HighlightedTextEditor& getSearchField() { return searchField; }
    OVTextButton cancelButton { "Cancel Button" };
    OVToggleButton sortByListButton { "Sort By List Button" };
    OVToggleButton sortByTitleButton { "Sort By Title Button" };
    OVToggleButton sortByArtistButton { "Sort By Artist Button" };
    OVToggleButton sortByRecordedButton { "Sort By Recorded Button" };
    OVToggleButton searchAllButton { "Search All Button" };
    OVToggleButton searchPinnedButton { "Search Pinned Button" };

private:
    void resetSearchSettings();
    void resetSortColumn();
    void notifyHide();
    void style();

    // A plain reference: the CoreView has to outlive the panel.
    CoreView& view;
    bool pinnedOnly = false;
    int sortColumnId = TrackRefColumn::listOrder;
    bool ascending = true;
    bool isAllTracks = false;
    HighlightedTextEditor searchField;
    // Counted reference, so the track view stays alive while the panel holds it, even if its other
    // holders let go.
    ReferenceCountedObjectPtr<ITrackView> trackView;
    juce::String searchText;
    // Raw pointers that the panel does not own; a listener has to be removed before it is
    // destroyed.
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NowPlayingPlaylistSearchPanel)
};

} // namespace oc
