#pragma once

#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_IFrameIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

// What the song-boundary search knows of a window of a recording after one decode: for every whole short
// window of sample frames its mean power, the power of its bass (below about 200 Hz) and of its treble
// (above about 2.5 kHz) of the channels' mix, and the index of the compressed frames, to turn a frame
// offset into the byte at which its compressed frame begins. A partial last window is dropped.
struct BoundaryFeatures
{
    long sampleRate = 0;
    int32_t framesPerWindow = 0;
    std::vector<float> power;
    std::vector<float> bass;
    std::vector<float> treble;
    ReferenceCountedObjectPtr<IFrameIndex> index;

    size_t windows() const { return power.size(); }
    double secondsPerWindow() const
    {
        return sampleRate > 0 ? static_cast<double>(framesPerWindow) / static_cast<double>(sampleRate) : 0.0;
    }
};

// Decodes the (open) reader's audio once; windows of `windowMs` milliseconds. Without a decoder for the
// content type, or when nothing decodes, the features hold no window and no sample rate.
BoundaryFeatures measureBoundaryFeatures(const std::string& contentType, ReferenceCountedObjectPtr<IFileReader> reader,
                                         int windowMs);

} // namespace oc
