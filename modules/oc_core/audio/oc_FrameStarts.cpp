#include "oc_core/audio/oc_FrameStarts.h"

#include "oc_core/io/oc_FeedFormat.h"

#include <algorithm>

namespace oc
{

namespace
{

// Headers that must follow one another before a header is believed: a sync pattern inside the audio data
// rarely has a second one at the length it claims, almost never a third.
constexpr int chainedHeaders = 3;

// The length of the MPEG audio frame whose header starts at h, 0 for no header.
size_t mpegFrameLength(const unsigned char* h)
{
    static const int rates[2][3][16] = {
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } },
    };
    static const int sampleRates[3] = { 44100, 48000, 32000 };
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = 4 - ((h[1] >> 1) & 3); // 1, 2 or 3; 4 is reserved
    const int rateIndex = h[2] >> 4;
    const int sampleRateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || sampleRateIndex == 3)
        return 0;
    const int kbps = rates[version == 3 ? 0 : 1][layer - 1][rateIndex];
    if (kbps == 0)
        return 0;
    const int sampleRate = sampleRates[sampleRateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    if (layer == 1)
        return static_cast<size_t>((12 * kbps * 1000 / sampleRate + padding) * 4);
    const int factor = layer == 3 && version != 3 ? 72 : 144;
    return static_cast<size_t>(factor * kbps * 1000 / sampleRate + padding);
}

// The length of the ADTS frame whose header starts at h, 0 for no header.
size_t adtsFrameLength(const unsigned char* h)
{
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || ((h[2] >> 2) & 15) > 12)
        return 0;
    const size_t length = ((h[3] & 3u) << 11) | (static_cast<size_t>(h[4]) << 3) | (h[5] >> 5);
    return length >= 7 ? length : 0;
}

// What must stay alike from one frame to the next: the version, layer and rate of MPEG audio; the
// profile, rate and channels of ADTS.
bool sameStream(const unsigned char* a, const unsigned char* b, bool adts)
{
    if (adts)
        return a[1] == b[1] && (a[2] & 0xFD) == (b[2] & 0xFD) && (a[3] & 0xC0) == (b[3] & 0xC0);
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

} // namespace

std::vector<int64_t> compressedFrameStarts(const std::string& contentType, const unsigned char* data, size_t size)
{
    const FeedFormat::FeedFormatType type = FeedFormat::GetType(contentType);
    if (type != FeedFormat::MP3 && type != FeedFormat::AAC)
        return {};
    const bool adts = type == FeedFormat::AAC;
    constexpr size_t headerBytes = 7;
    auto lengthAt = [&](size_t at) -> size_t
    {
        if (at + headerBytes > size)
            return 0;
        return adts ? adtsFrameLength(data + at) : mpegFrameLength(data + at);
    };
    // A header whose frames chain on, or run exactly to the end of the piece.
    auto chained = [&](size_t at)
    {
        size_t here = at;
        for (int k = 0; k < chainedHeaders; ++k)
        {
            const size_t length = lengthAt(here);
            if (length == 0 || (k > 0 && !sameStream(data + at, data + here, adts)))
                return false;
            if (here + length >= size)
                return here + length == size || k > 0;
            here += length;
        }
        return true;
    };
    std::vector<int64_t> starts;
    size_t at = 0;
    while (at + headerBytes <= size)
    {
        if (!chained(at))
        {
            ++at;
            continue;
        }
        // Follow the chain as long as it holds.
        const unsigned char* first = data + at;
        for (size_t length = lengthAt(at); length > 0 && sameStream(first, data + at, adts); length = lengthAt(at))
        {
            starts.push_back(static_cast<int64_t>(at));
            at += length;
        }
    }
    return starts;
}

int64_t nearestFrameStart(const std::vector<int64_t>& starts, int64_t byte)
{
    if (starts.empty())
        return byte;
    const auto after = std::lower_bound(starts.begin(), starts.end(), byte);
    if (after == starts.begin())
        return *after;
    if (after == starts.end())
        return starts.back();
    return byte - *(after - 1) <= *after - byte ? *(after - 1) : *after;
}

} // namespace oc
