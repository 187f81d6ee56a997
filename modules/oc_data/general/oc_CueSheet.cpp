#include "oc_data/general/oc_CueSheet.h"

#include "oc_basics/string/oc_StringUtils.h"

#include <algorithm>
#include <limits>

namespace oc
{

namespace
{

constexpr int64_t kFramesPerSecond = 75;

} // namespace

std::string CueSheet::formatTime(int64_t sample, int64_t sampleRate)
{
    // A media without a known rate has no positions to give: every index then stands at the start.
    if (sample < 0 || sampleRate <= 0)
        sample = 0;
    if (sampleRate <= 0)
        sampleRate = 1;
    // Rounded to the nearest frame in integers: exact for every sample position. Wide enough that no
    // stored position overflows.
    const __int128 wideFrames =
        (static_cast<__int128>(sample) * kFramesPerSecond * 2 + sampleRate) / (static_cast<__int128>(sampleRate) * 2);
    const int64_t frames = static_cast<int64_t>(std::min<__int128>(wideFrames, std::numeric_limits<int64_t>::max()));
    const int64_t seconds = frames / kFramesPerSecond;
    return StringUtils::GetZeroPaddedString(2, seconds / 60) + ":" + StringUtils::GetZeroPaddedString(2, seconds % 60) +
           ":" + StringUtils::GetZeroPaddedString(2, frames % kFramesPerSecond);
}

std::string CueSheet::text(const std::string& fileName, int64_t inSample, int64_t outSample, int64_t sampleRate)
{
    return "FILE \"" + fileName + "\" MP3\n" + "\tTRACK 01 AUDIO\n" + "\t\tINDEX 01 00:00:00\n" + "\tTRACK 02 AUDIO\n" +
           "\t\tINDEX 01 " + formatTime(inSample, sampleRate) + "\n" + "\tTRACK 03 AUDIO\n" + "\t\tINDEX 01 " +
           formatTime(outSample, sampleRate) + "\n";
}

} // namespace oc
