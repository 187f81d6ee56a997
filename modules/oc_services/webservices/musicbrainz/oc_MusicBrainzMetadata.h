#pragma once

#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <string>

namespace oc
{

// What one MusicBrainz search found for a track. Copies serve as artist and recording candidates; in a
// candidate searchFinished means that a recording matched.
struct MusicBrainzMetadata
{
    std::string artistName;
    std::string artistMBID;
    int32_t artistScore = 0;
    std::string albumName;
    std::string albumMBID;
    std::string title;
    std::string trackMBID;
    int32_t score = 0;
    int16_t trackOffset = 0;
    int16_t trackCount = 0;
    std::string asin;
    int16_t year = 0;
    Time releaseDate;
    // Finished: apply what was found. Unfinished and interrupted, or unfinished and the service refused:
    // queue the request again. All three false: failed for good, message says why.
    bool searchFinished = true;
    bool searchInterrupted = false;
    bool serviceUnavailable = false;
    std::string message;
};

} // namespace oc
