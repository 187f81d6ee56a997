#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace oc
{

class CoreView;
class ITrackView;

// The search bar of a track table: every keystroke filters the view, "Pinned" keeps pinned tracks only, and
// Cancel or Escape clear the filter before the bar asks to be hidden.
class TrackListSearchPanel : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onHide() = 0;
    };

    explicit TrackListSearchPanel(CoreView& coreView);
    ~TrackListSearchPanel() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // Binding a view always ends a search.
    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> view);
    void resetSearchSettings();
    void refresh();

    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void lookAndFeelChanged() override;
    void resized() override;

    juce::TextEditor& getTextField() { return textField; }
    OVTextButton& getCancelButton() { return cancelButton; }
    OVToggleButton& getPinnedButton() { return pinnedButton; }
    bool getPinnedOnly() const { return pinnedOnly; }

private:
    void style();
    void cancelSearch();

    CoreView& coreView;
    bool pinnedOnly = false;
    OVTextButton cancelButton { "Cancel Button" };
    HighlightedTextEditor textField;
    OVToggleButton pinnedButton { "Search Pinned Button" };
    ReferenceCountedObjectPtr<ITrackView> trackView;
    std::string searchText;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListSearchPanel)
};

} // namespace oc
