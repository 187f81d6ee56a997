#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

class OVTrackSource;

// One relabelling or edit of a media, copied into the queued call.
struct UpdateTrackMediaParams
{
    // Empty: the translated "Unknown Artist".
    std::string artist;
    std::string title;
    // Blanks at both ends do not count.
    std::string album;
    int32_t trackNumber = 0;
    int32_t year = 0;
    // -1: none.
    int32_t genre = -1;
    int32_t rating = 0;
    std::string comments;
    // The user's edit; an automatic relabel only moves the media.
    bool editedByUser = false;
    // For the event log; may be null.
    ReferenceCountedObjectPtr<OVTrackSource> trackSource;
};

} // namespace oc
