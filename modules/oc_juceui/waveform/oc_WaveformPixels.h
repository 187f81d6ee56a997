#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Arithmetic and images shared by the waveform views.
namespace oc::waveform
{

// To the nearest integer, halves to the even neighbour.
inline int roundEven(double value)
{
    return static_cast<int>(std::lrint(value));
}

inline double clampZoomRatio(double ratio)
{
    return std::clamp(ratio, 1e-6, 1e4);
}

// A 3 px wide black strip as high as the view (at least 1) with a white line down its middle column.
inline juce::Image makePlayheadImage(int height)
{
    juce::Image image(juce::Image::RGB, 3, std::max(height, 1), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.fillRect(1, 0, 1, image.getHeight());
    return image;
}

} // namespace oc::waveform
