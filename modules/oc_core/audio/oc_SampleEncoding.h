#pragma once

#include <cstdint>

namespace oc
{

// The sample type of decoded data, numbered like libavutil's packed sample formats.
enum SampleEncoding : int32_t
{
    SampleEncodingUnknown = -1,
    SampleEncodingUnsigned8 = 0,
    SampleEncodingSigned16 = 1,
    SampleEncodingFloat32 = 3,
    SampleEncodingFloat64 = 4,
};

// Wave format tags as in the WAVE format.
constexpr uint16_t waveFormatPcm = 1;
constexpr uint16_t waveFormatIeeeFloat = 3;

} // namespace oc
