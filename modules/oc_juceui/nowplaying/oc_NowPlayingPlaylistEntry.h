#pragma once

#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/buttonstrip/oc_MouseEnterGroup.h"
#include "oc_juceui/controls/image/oc_RoundImageComponent.h"
#include "oc_juceui/nowplaying/oc_PlayingListRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class NowPlayingPlaylist;

// One row of the now-playing list: picture, clickable title, artist, and a line of status icons with the
// station and the length. The list refills a row for other rows as it scrolls, so every filling sets every
// text, colour and icon anew.
class NowPlayingPlaylistEntry : public PlayingListRow, public MouseEnterGroup, public juce::Button::Listener
{
public:
    NowPlayingPlaylistEntry(NowPlayingPlaylist& list, ReferenceCountedObjectPtr<ITrackRef> reference, int row);
    ~NowPlayingPlaylistEntry() override;

    void setReference(ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber);
    // Fills the row from the list's track view.
    void fill();
    void updateLookAndFeel();

    void paint(juce::Graphics& g) override;
    void resized() override;
    // A theme switch restyles the row, its placeholder included.
    void lookAndFeelChanged() override { updateLookAndFeel(); }
    void onMouseEnterGroup(const juce::MouseEvent& event) override;
    void onMouseExitGroup(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

    ReferenceCountedObjectPtr<ITrackRef> getReference() const { return reference; }
    int getRow() const { return row; }
    bool getMouseOver() const { return mouseOver; }

    RoundImageComponent albumArt { "Album Art", false };
    RoundImageComponent placeholder { "Placeholder", false };
    LabelButton titleButton { "Title", {} };
    juce::Label artistLabel;

private:
    void playRow() override;
    void dragRow() override;
    void fillColours(bool playing, juce::Colour& primary, juce::Colour& secondary) const;
    void fillPicture(const ReferenceCountedObjectPtr<ITrack>& track);
    void fillMediaLine(bool playing, juce::Colour secondary);

    NowPlayingPlaylist& list;
    ReferenceCountedObjectPtr<ITrackRef> reference;
    bool mouseOver = false;
    int row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NowPlayingPlaylistEntry)
};

} // namespace oc
