/*
 * Walks MPEG audio data from header to header by computing each frame's length, and counts frames
 * by their start offset. Until a first frame is found it tries byte after byte; from then on the
 * first bad or cut frame ends the walk.
 */
#include "support/oc_MpegFrames.h"

#include <algorithm>

namespace oc::test
{

namespace
{
// Zero means no usable header at this offset. A third byte of 0x90 selects 128 and 44100, so 144 *
// 128000 / 44100 gives 417; 0x92 also sets the padding bit and gives 418.
int64_t mpegFrameLength(const std::string& bytes, size_t at)
{
    static const int kBitrates[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static const int kRates[4] = { 44100, 48000, 32000, 0 };
    if (at + 4 > bytes.size())
        return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA)
        return 0;
    const int bitrate = kBitrates[byte(2) >> 4];
    const int rate = kRates[(byte(2) >> 2) & 3];
    if (bitrate == 0 || rate == 0)
        return 0;
    return 144 * bitrate * 1000 / rate + ((byte(2) >> 1) & 1);
}
} // namespace

std::vector<int64_t> mpegFrameStarts(const std::string& bytes)
{
    std::vector<int64_t> starts;
    size_t at = 0;
    while (at < bytes.size())
    {
        const int64_t length = mpegFrameLength(bytes, at);
        const bool whole = length > 0 && at + static_cast<size_t>(length) <= bytes.size();
        // Only the first frame needs a valid header behind it, so a lone frame yields no start.
        if (whole && (!starts.empty() || mpegFrameLength(bytes, at + static_cast<size_t>(length)) > 0))
        {
            starts.push_back(static_cast<int64_t>(at));
            at += static_cast<size_t>(length);
        }
        else if (starts.empty())
            ++at;
        else
            break;
    }
    return starts;
}

int64_t mpegFramesBetween(const std::string& bytes, int64_t from, int64_t to)
{
    const std::vector<int64_t> starts = mpegFrameStarts(bytes);
    return std::count_if(starts.begin(), starts.end(), [&](int64_t start) { return start >= from && start < to; });
}

} // namespace oc::test
