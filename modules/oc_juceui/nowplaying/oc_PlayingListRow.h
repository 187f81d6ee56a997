#pragma once

#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/library/oc_TrackStateIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class OVLookAndFeelBase;

// What a row of the now-playing list and a row of the mini player's list share, each laid out its own way:
// the action button, the loudspeaker, the station and length labels and the state icons of the media line
// with their tooltips and pictures, and the mouse: the row is pressed while the button is down, plays on a
// double-click and drags its reference.
class PlayingListRow : public juce::Component
{
public:
    PlayingListRow();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

    // The length shows while v is set and the action button is hidden.
    void setLengthVisible(bool v);
    bool getIsPlaying() const { return isPlaying; }

    AnimatedButton actionButton { "Action" };
    juce::DrawableButton playingIcon { "Playing", juce::DrawableButton::ImageFitted };
    juce::DrawableButton streamingIcon { "Streaming State", juce::DrawableButton::ImageFitted };
    juce::DrawableButton deletedIcon { "Deleted State", juce::DrawableButton::ImageFitted };
    juce::DrawableButton pinnedIcon { "Pinned State", juce::DrawableButton::ImageFitted };
    juce::DrawableButton trimmedIcon { "Trimmed", juce::DrawableButton::ImageFitted };
    juce::DrawableButton playStatusIcon { "Play Status", juce::DrawableButton::ImageFitted };
    juce::DrawableButton exportedIcon { "Already Exported", juce::DrawableButton::ImageFitted };
    juce::Label stationLabel, lengthLabel;

protected:
    // The icons as children, the loudspeaker and the marks hidden until a filling shows them.
    void addIcons();
    TrackStateIcons stateIcons();
    // The loudspeaker in the highlight colour, the marks in the given one, the action button's three states.
    void styleIcons(const OVLookAndFeelBase& theme, juce::Colour marks);
    // An empty media line: the station label, the length and every icon of the line hidden, nothing playing.
    void clearMediaLine();

    virtual void playRow() = 0;
    virtual void dragRow() = 0;

    bool pressed = false;
    bool isPlaying = false;
    bool lengthVisible = false;
};

} // namespace oc
