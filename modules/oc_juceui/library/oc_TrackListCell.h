#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace oc
{

class ITrackMedia;

// "The track is marked for deletion", with the reason the library gives when there is one.
juce::String deletionTooltip(const ITrackMedia& media);

class TrackListBox;

// One visible cell of a track table: a line of text and, in the title and length columns, the state icons
// of its track. Cells are reused for other rows, so refresh and fill set every text, colour and icon anew.
class TrackListCell : public juce::Component, public juce::Button::Listener
{
public:
    // The icon buttons keep the modifiers of their last click: a right click also opens the actions.
    class Icon : public juce::DrawableButton
    {
    public:
        Icon(const juce::String& name, int edgeIndent);
        juce::ModifierKeys lastClickModifiers;

    protected:
        void clicked(const juce::ModifierKeys& modifiers) override;
    };

    TrackListCell(TrackListBox& owner, ReferenceCountedObjectPtr<ITrackRef> ref, int row, int columnId);
    ~TrackListCell() override;

    void refresh(ReferenceCountedObjectPtr<ITrackRef> ref, int row, int columnId);
    // Text, colours, icons and tooltips of the entry's row.
    void fill(ITrackView::Item& entry, bool selected);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    int getRow() const { return row; }
    int getColumnId() const { return columnId; }
    const ReferenceCountedObjectPtr<ITrackRef>& getReference() const { return reference; }
    LabelButton& getText() { return text; }
    Icon& getPlaying() { return playing; }
    Icon& getStreaming() { return streaming; }
    Icon& getDeleted() { return deleted; }
    Icon& getPinned() { return pinned; }
    Icon& getTrimmed() { return trimmed; }
    Icon& getPlayStatus() { return playStatus; }
    Icon& getExported() { return exported; }

private:
    void showIcon(Icon& icon, juce::Drawable* image, const juce::String& tooltipKey);
    void fillTitleColumn(ITrackView::Item& entry, juce::Colour iconColour);
    std::array<Icon*, 7> icons();

    TrackListBox& owner;
    ReferenceCountedObjectPtr<ITrackRef> reference;
    int row = 0;
    int columnId = 0;
    Icon playing { "Playing", 2 };
    Icon streaming { "Streaming State", 0 };
    Icon deleted { "Deleted State", 2 };
    Icon pinned { "Pinned State", 2 };
    Icon trimmed { "Trimmed", 2 };
    Icon playStatus { "Play Status", 2 };
    Icon exported { "Already Exported", 0 };
    LabelButton text { {}, {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListCell)
};

} // namespace oc
