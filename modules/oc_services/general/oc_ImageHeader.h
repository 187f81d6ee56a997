#pragma once

#include <juce_graphics/juce_graphics.h>

namespace oc
{

// The picture size a PNG, JPEG or GIF file declares, read without decoding anything: the size JUCE's
// decoder of that format allocates (for a GIF the first image descriptor's, not the logical screen's).
struct ImageHeader
{
    int width = 0;
    int height = 0;

    // False for a stream that is none of the three formats, whose header is cut short, or that JUCE's decoder
    // would give no picture for.
    static bool read(juce::InputStream& stream, ImageHeader& header);

    // What a picture file may take before it is decoded.
    struct Bounds
    {
        int maximumSide;
        juce::int64 maximumBytes;
    };
    // The file decoded only when it is within the bounds, its declared size read first: a hostile file cannot
    // make the decoder allocate gigabytes. Otherwise an invalid image.
    static juce::Image loadWithin(const juce::File& file, const Bounds& bounds);
};

} // namespace oc
