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
// window of sample frames its mean power and the coarse spectrum of the channels' mix (the power in bands
// a few semitones wide up to about 5 kHz, of the mix taken down to a quarter of the rate), and the index of
// the compressed frames, to turn a frame offset into the byte at which its compressed frame begins. A
// partial last window is dropped.
struct BoundaryFeatures
{
    long sampleRate = 0;
    int32_t framesPerWindow = 0;
    std::vector<float> power;
    // Window w's band b is spectrum[w * bands + b].
    int32_t bands = 0;
    std::vector<float> spectrum;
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
