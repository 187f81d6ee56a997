#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <vector>

namespace oc
{

class TrackMedia;

// Finishes the media that a recording left open when its process ended before closing them, as the
// recorder would have finished them. A media followed by a later media of the same recording had its cut
// pending: it is cut at the song boundary found around the point where the later title arrived (or at that
// point when none is found), and the later media begins there, so that the two meet in the stream. Any other
// open media was cut off by the end of the process: it ends with its file and is marked partial.
class InterruptedRecordings
{
public:
    using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

    // `open`: the media to finish; `listed`: every media of their list, among which the later ones are.
    static void finish(std::vector<MediaPtr> open, const std::vector<MediaPtr>& listed);

private:
    static MediaPtr laterMediaOf(const TrackMedia& media, const std::vector<MediaPtr>& listed);
    static int64_t cutBefore(TrackMedia& media, const TrackMedia& later, bool laterIsOpen);
    static void finishAt(TrackMedia& media, int64_t outOffset);
};

} // namespace oc
