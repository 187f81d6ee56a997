#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The eased swing of a dashed ring: two turns forward over the period, then back.
class BufferingRing
{
public:
    void reset();
    void tick(juce::uint32 now);
    void useTimeslice(int elapsedMs);
    double timeToDistance(double t) const;
    double getAngle() const { return angle; }
    int getPosition() const { return position; }

    // A 3-pixel dashed ring inset by 2, turned by 45 degrees and the current angle.
    void paint(juce::Graphics& g, int width, int height, juce::Colour colour) const;

private:
    juce::uint32 lastTick = 0;
    int position = 0;
    bool forward = true;
    int period = 2000;
    double startSpeed = 0.0;
    double middleSpeed = 2.0;
    double endSpeed = 0.0;
    double angle = 0.0;
};

} // namespace oc
