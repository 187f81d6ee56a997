#pragma once

#include <cstdint>

namespace oc
{

// The columns of a station (Radio::getColumnString). Any number not listed has an empty text.
namespace RadioColumn
{
enum Id : int32_t
{
    name = 1,
    genres = 2,
    // "128 kbps"; empty while the rate is not known.
    bitRate = 3,
    // "MP3", "AAC" or empty.
    format = 4,
    // The format, a blank when there is one, then the bit rate.
    formatAndBitRate = 5,
    description = 6,
};
} // namespace RadioColumn

} // namespace oc
