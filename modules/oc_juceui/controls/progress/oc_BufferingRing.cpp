/*
 * Animates a dashed ring whose angle swings back and forth with time. tick() measures the time
 * since the last call, useTimeslice() moves position between 0 and period and maps it to an angle,
 * and paint() draws with the latest angle.
 */
#include "oc_juceui/controls/progress/oc_BufferingRing.h"

#include <algorithm>

namespace oc
{

void BufferingRing::reset()
{
    lastTick = 0;
    position = 0;
    forward = true;
    angle = 0.0;
}

void BufferingRing::tick(juce::uint32 now)
{
    // 0 marks a clock not yet started: the first tick after reset() counts as 0 ms.
    if (lastTick == 0 || lastTick == now)
        lastTick = now;
    useTimeslice(static_cast<int>(now - lastTick));
    lastTick = now;
}

void BufferingRing::useTimeslice(int elapsedMs)
{
    position += forward ? elapsedMs : -elapsedMs;
    // Overshoot is dropped: going back from 10 by 25 ms gives -15, which becomes 0 and turns
    // forward.
    if (position < 0)
    {
        position = 0;
        forward = !forward;
    }
    else if (position > period)
    {
        position = period;
        forward = !forward;
    }
    angle = timeToDistance(static_cast<double>(position) / period) * 720.0;
}

double BufferingRing::timeToDistance(double t) const
{
    // The slope runs linearly from s at 0 through m at 0.5 to e at 1, so the halves join smoothly.
    // With all three at 1, t = 0.5 gives 0.5, a 360 degree turn.
    const double s = startSpeed, m = middleSpeed, e = endSpeed;
    if (t < 0.5)
        return t * (s + t * (m - s));
    return 0.5 * (s + 0.5 * (m - s)) + (t - 0.5) * (m + (t - 0.5) * (e - m));
}

void BufferingRing::paint(juce::Graphics& g, int width, int height, juce::Colour colour) const
{
    const float w = static_cast<float>(std::max(0, width - 4));
    const float h = static_cast<float>(std::max(0, height - 4));
    juce::Path ellipse;
    ellipse.addEllipse(2.0f, 2.0f, w, h);
    // A quarter of a circle's circumference, giving two dashes and two gaps: for width 44, w is 40
    // and a dash about 31.4.
    const float dash = juce::MathConstants<float>::pi * w / 4.0f;
    const float pattern[2] = { dash, dash };
    juce::Path dashed;
    juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke(dashed, ellipse, pattern, 2);
    const float centre = static_cast<float>(width) / 2.0f;
    dashed.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::pi / 4.0f, centre, centre)
                              .rotated(static_cast<float>(juce::degreesToRadians(angle)), centre, centre));
    g.setColour(colour);
    g.fillPath(dashed);
}

} // namespace oc
