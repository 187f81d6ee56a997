#pragma once

#include <juce_core/juce_core.h>

namespace oc
{

// The picture size a PNG, JPEG or GIF file declares in its header, read without decoding anything.
struct ImageHeader
{
    int width = 0;
    int height = 0;

    // False for a stream that is none of the three formats or whose header is cut short.
    static bool read(juce::InputStream& stream, ImageHeader& header);
};

} // namespace oc
