#pragma once

#include <cstdint>
#include <string>

namespace oc
{

// The cue sheet beside a media file: track 01 the lead-in, track 02 the song from the in sample, track 03
// the tail from the out sample.
class CueSheet
{
public:
    // "mm:ss:ff" with 75 frames a second. The position is rounded once to whole frames, so the frame
    // number stays within 00 to 74 and a near-whole second carries over.
    static std::string formatTime(int64_t sample, int64_t sampleRate);
    // The seven lines, each ended by a line feed; the type is "MP3" for every content type.
    static std::string text(const std::string& fileName, int64_t inSample, int64_t outSample, int64_t sampleRate);
};

} // namespace oc
