#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class RecordingListBox;

// An indicator of a cell; it keeps the modifiers of its last click, whose button is gone from the current
// modifiers by the time the listeners hear of it.
class RecordingIndicatorButton : public juce::DrawableButton
{
public:
    explicit RecordingIndicatorButton(const juce::String& name) : juce::DrawableButton(name, juce::DrawableButton::ImageFitted) {}
    juce::ModifierKeys getLastClickModifiers() const { return lastClickModifiers; }

protected:
    void clicked(const juce::ModifierKeys& modifiers) override { lastClickModifiers = modifiers; }

private:
    juce::ModifierKeys lastClickModifiers;
};

// One cell of the recording table: a line of text and, in the tracks column, the play and state
// indicators. A click on an indicator selects the row; a right-click there also opens the row's menu.
class RecordingListCell : public juce::Component, public juce::Button::Listener
{
public:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    RecordingListCell(RecordingListBox& owner, SourcePtr source, const IStreamManager::ActiveTrackSource& record,
                      int row, int columnId);
    ~RecordingListCell() override;

    // For a cell the table hands back for reuse: the filling is done by the table.
    void refresh(SourcePtr source, const IStreamManager::ActiveTrackSource& record, int row, int columnId);

    // The width that shows the whole text and the visible indicators.
    int getPreferedSize();

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    LabelButton& getText() { return text; }
    RecordingIndicatorButton& getPlayIndicator() { return playIndicator; }
    RecordingIndicatorButton& getStateIndicator() { return stateIndicator; }
    int getRow() const { return row; }
    int getColumnId() const { return columnId; }
    const SourcePtr& getTrackSource() const { return source; }

private:
    RecordingListBox& owner;
    SourcePtr source;
    IStreamManager::ActiveTrackSource record;
    int row = 0;
    int columnId = 0;
    LabelButton text { "Text", {} };
    RecordingIndicatorButton playIndicator { "Playing" };
    RecordingIndicatorButton stateIndicator { "Streaming State" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RecordingListCell)
};

} // namespace oc
