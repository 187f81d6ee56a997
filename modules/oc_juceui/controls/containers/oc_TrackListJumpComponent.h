#pragma once

#include "oc_juceui/controls/buttons/oc_LabelButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

// The bar above a track list: "Tracks (current/count)", each part a link that jumps in the list.
class TrackListJumpComponent : public juce::Component, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onJumpToBegin() {}
        virtual void onJumpToEnd() {}
        virtual void onJumpToCurrent() {}
    };

    TrackListJumpComponent();
    ~TrackListJumpComponent() override;

    // 0 hides the current number and its "/".
    void setCurrentTrackNumber(int number);
    void setNumberOfTracks(int number);
    // Both numbers at once; the layout is redone only when one of them changed.
    void showPosition(int currentNumber, int numberOfTracks);
    int getCurrentTrackNumber() const { return currentTrackNumber; }
    int getNumberOfTracks() const { return numberOfTracks; }
    int getPreferedHeight();

    // Null and listeners already added are ignored.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void buttonClicked(juce::Button* button) override;
    void lookAndFeelChanged() override;
    void resized() override;

    LabelButton& getTracksButton() { return tracksButton; }
    LabelButton& getCurrentButton() { return currentButton; }
    LabelButton& getEndButton() { return endButton; }
    juce::Label& getOpeningLabel() { return openingLabel; }
    juce::Label& getSlashLabel() { return slashLabel; }
    juce::Label& getClosingLabel() { return closingLabel; }

private:
    void style();
    void callListeners(void (Listener::*event)());

    LabelButton tracksButton;
    juce::Label openingLabel;
    LabelButton currentButton;
    juce::Label slashLabel;
    LabelButton endButton;
    juce::Label closingLabel;
    std::vector<Listener*> listeners;
    int currentTrackNumber = 0;
    int numberOfTracks = 0;
};

} // namespace oc
