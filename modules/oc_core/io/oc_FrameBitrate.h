#pragma once

#include <cstdint>
#include <string>

namespace oc
{

// The bit rate that a stream's first audio frames carry, for streams that send no "icy-br" or an absurd one: MP3 frame
// headers name theirs, ADTS frames give theirs by their length and sample rate. Only a run of frames that follow one
// another counts, so that stray sync bytes in other data give no figure.
class FrameBitrate
{
public:
    // Consecutive frames needed before a rate is believed.
    static constexpr int framesNeeded = 4;

    // Kilobits per second rounded, or 0 when the bytes hold no such run.
    static int mp3Kbps(const std::string& bytes);
    static int adtsKbps(const std::string& bytes);
    // Whichever of the two the bytes hold, MP3 first.
    static int kbpsOf(const std::string& bytes);

    // The highest rate believed of an MP3 or AAC stream: above any an MP3 frame can name and the AAC rates
    // stations send.
    static constexpr int maxPlausibleKbps = 640;
    static bool isPlausibleKbps(int kbps) { return kbps >= 1 && kbps <= maxPlausibleKbps; }
    // The rate to size a recording by: the announced one where such a stream can have it, else the frames'
    // own, never above the highest plausible rate; 0 when neither gives one.
    static int sizingKbps(int announcedKbps, const std::string& firstBytes);
};

} // namespace oc
