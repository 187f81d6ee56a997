#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/buttonstrip/oc_MouseEnterGroup.h"
#include "oc_juceui/controls/image/oc_RoundImageComponent.h"
#include "oc_juceui/nowplaying/oc_PlayingListRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class MiniTrackList;

// One 60-px row of the mini track list: picture, "title - artist", and a second line of status icons with
// the station and the length. Rows are reused for other tracks as the list scrolls, so every filling sets
// every text, colour and icon anew. The action button shows while the pointer is over the row.
class MiniTrackListEntry : public PlayingListRow, public MouseEnterGroup, public juce::Button::Listener
{
public:
    MiniTrackListEntry(MiniTrackList& list, ReferenceCountedObjectPtr<ITrackRef> ref, int row);
    ~MiniTrackListEntry() override;

    void setReference(ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber);
    // Fills the row from its track-view entry.
    void fill(const ITrackView::Item& entry);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void onMouseEnterGroup(const juce::MouseEvent& event) override;
    void onMouseExitGroup(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;
    void lookAndFeelChanged() override;

    ReferenceCountedObjectPtr<ITrackRef> getReference() const { return trackRef; }
    int getRow() const { return row; }
    bool getHover() const { return hover; }
    int getPlayStatus() const { return playStatus; }

    RoundImageComponent albumPicture { "Album Art", false };
    juce::DrawableButton placeholder { "Album Art Placeholder", juce::DrawableButton::ImageFitted };
    juce::Label titleLabel;

private:
    void playRow() override;
    void dragRow() override;
    void style();
    void fillPicture(const ReferenceCountedObjectPtr<ITrack>& track);
    void fillMediaLine(const ITrackView::Item& entry, juce::Colour iconColour);

    MiniTrackList& list;
    ReferenceCountedObjectPtr<ITrackRef> trackRef;
    bool hover = false;
    int row;
    int playStatus = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiniTrackListEntry)
};

} // namespace oc
