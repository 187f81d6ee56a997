#pragma once

#include "oc_core/io/oc_FeedFormat.h"

namespace oc
{

// A stored or received format number; a number outside the known formats reads as not classified, since the
// enumeration cannot hold it.
inline FeedFormat::FeedFormatType feedFormatFromNumber(int number)
{
    switch (number)
    {
    case FeedFormat::MP3:
        return FeedFormat::MP3;
    case FeedFormat::AAC:
        return FeedFormat::AAC;
    case FeedFormat::Ogg:
        return FeedFormat::Ogg;
    default:
        return FeedFormat::Unknown;
    }
}

} // namespace oc
