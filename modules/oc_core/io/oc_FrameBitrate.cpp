/*
 * Derives a stream's bit rate from its raw bytes by following chains of MPEG audio or ADTS frame
 * headers. Two parsers fill the same small record, and one search routine, given either of them,
 * tries successive start offsets and sums bits and seconds along the chain; their quotient is the
 * rate. A plausible announced rate wins without the bytes being looked at.
 */
#include "oc_core/io/oc_FrameBitrate.h"

#include <algorithm>
#include <cmath>

namespace oc
{

namespace
{
struct Frame
{
    size_t length = 0;
    double bits = 0.0;
    double seconds = 0.0;
};

uint8_t at(const std::string& bytes, size_t i)
{
    return static_cast<uint8_t>(bytes[i]);
}

// One MPEG audio frame header (layers I to III, MPEG 1, 2 and 2.5) at the offset.
bool mp3FrameAt(const std::string& bytes, size_t offset, Frame& frame)
{
    // The length test comes first, so that no byte past the end is read. The sync pattern is
    // eleven set bits.
    if (offset + 4 > bytes.size() || at(bytes, offset) != 0xFF || (at(bytes, offset + 1) & 0xE0) != 0xE0)
        return false;
    const int version = (at(bytes, offset + 1) >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (at(bytes, offset + 1) >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = at(bytes, offset + 2) >> 4;
    const int rateIndex = (at(bytes, offset + 2) >> 2) & 3;
    const int padding = (at(bytes, offset + 2) >> 1) & 1;
    // Reserved and free-format values are refused here, before they are used as indexes: layer 0,
    // bit rate 15 and sample rate 3 would all read outside the tables below.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int mpeg1[3][15] = { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
                                      { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
                                      { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } };
    static const int mpeg2[2][15] = { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
                                      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } };
    static const int rates[3] = { 44100, 48000, 32000 };
    const bool isMpeg1 = version == 3;
    const int layerNumber = 4 - layer; // 1, 2 or 3
    const int kbps = isMpeg1 ? mpeg1[layerNumber - 1][bitrateIndex] : mpeg2[layerNumber == 1 ? 0 : 1][bitrateIndex];
    // MPEG 2 halves the rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = rates[rateIndex] >> (isMpeg1 ? 0 : version == 2 ? 1 : 2);
    int samples = 1152;
    if (layerNumber == 1)
        samples = 384;
    else if (layerNumber == 3 && !isMpeg1)
        samples = 576;
    if (layerNumber == 1)
        frame.length = static_cast<size_t>((12 * kbps * 1000 / rate + padding) * 4);
    else
        frame.length = static_cast<size_t>(samples / 8 * kbps * 1000 / rate + padding);
    frame.seconds = static_cast<double>(samples) / rate;
    frame.bits = static_cast<double>(kbps) * 1000.0 * frame.seconds;
    return frame.length > 4;
}

// One ADTS frame header at the offset.
bool adtsFrameAt(const std::string& bytes, size_t offset, Frame& frame)
{
    // The mask also demands that both layer bits be zero, which the MP3 parser refuses, so no
    // offset passes as both.
    if (offset + 7 > bytes.size() || at(bytes, offset) != 0xFF || (at(bytes, offset + 1) & 0xF6) != 0xF0)
        return false;
    static const int rates[13] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350 };
    const int rateIndex = (at(bytes, offset + 2) >> 2) & 0x0F;
    if (rateIndex >= 13)
        return false;
    // Thirteen bits spread over three bytes, header included: 0, 0x2E and 0x60 give 46 * 8 + 3 =
    // 371.
    frame.length = (static_cast<size_t>(at(bytes, offset + 3) & 0x03) << 11) | (static_cast<size_t>(at(bytes, offset + 4)) << 3) |
                   (static_cast<size_t>(at(bytes, offset + 5)) >> 5);
    const int blocks = (at(bytes, offset + 6) & 0x03) + 1;
    frame.seconds = 1024.0 * blocks / rates[rateIndex];
    frame.bits = static_cast<double>(frame.length) * 8.0;
    return frame.length > 7;
}

template <typename ReadFrame> int kbpsOfRun(const std::string& bytes, ReadFrame readFrame)
{
    for (size_t start = 0; start + 4 <= bytes.size(); ++start)
    {
        Frame frame;
        if (!readFrame(bytes, start, frame))
            continue;
        double bits = 0.0;
        double seconds = 0.0;
        int frames = 0;
        size_t offset = start;
        // Each header must start exactly where the previous frame ends. Accepted lengths are above
        // zero, so the walk moves on; the last frame counts by its header even if its body is cut
        // off.
        while (readFrame(bytes, offset, frame))
        {
            bits += frame.bits;
            seconds += frame.seconds;
            ++frames;
            offset += frame.length;
        }
        if (frames >= FrameBitrate::framesNeeded && seconds > 0.0)
            return static_cast<int>(std::lround(bits / seconds / 1000.0));
    }
    return 0;
}
} // namespace

int FrameBitrate::mp3Kbps(const std::string& bytes)
{
    return kbpsOfRun(bytes, mp3FrameAt);
}

int FrameBitrate::adtsKbps(const std::string& bytes)
{
    return kbpsOfRun(bytes, adtsFrameAt);
}

int FrameBitrate::kbpsOf(const std::string& bytes)
{
    const int mp3 = mp3Kbps(bytes);
    return mp3 > 0 ? mp3 : adtsKbps(bytes);
}

int FrameBitrate::sizingKbps(int announcedKbps, const std::string& firstBytes)
{
    if (isPlausibleKbps(announcedKbps))
        return announcedKbps;
    // An announced 0 or 128000 ends up here. The cap leaves 0, for no rate found, as it is.
    return std::min(kbpsOf(firstBytes), maxPlausibleKbps);
}

} // namespace oc
