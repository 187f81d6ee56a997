#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The run of buttons the transport bar and the mini player lay out alike: record (with its mode arrow while
// that shows), previous, play/pause, next, stop and jump to live, each a gap after the last; the record
// button and jump to live only while they show.
struct TransportButtonRow
{
    juce::Component& record;
    juce::Component& recordMode;
    juce::Component& previous;
    juce::Component& playPause;
    juce::Component& next;
    juce::Component& stop;
    juce::Component& jumpToLive;

    struct Metrics
    {
        int x;          // where the run starts
        int buttonTop;  // the top of every button but play/pause
        int playTop;    // the top of play/pause
        int buttonSize; // the buttons' side
        int playSize;   // play/pause's side
        int gap;        // between two buttons
    };

    // Sets the buttons' bounds; returns the x after the run, where the next button goes.
    int layOut(const Metrics& metrics) const;
};

} // namespace oc
