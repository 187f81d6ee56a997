#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <optional>
#include <string>
#include <vector>

namespace oc
{

class IShoutcastStreamer;
class Radio;
class TrackMedia;

// What a feed's recording was at when one of its connections ended, for the next connection of the same feed:
// the title then playing, so that the next connection's first title tells a new song from the same one going
// on, and the finished media whose frame index a full disk kept from being written. The title is kept for a
// while after the end; a stop by the user forgets it.
class RecordingContinuity
{
public:
    struct Title
    {
        std::string artist;
        std::string title;
    };

    static constexpr int keptMs = 10 * 60 * 1000;

    static void connectionEnded(const IShoutcastStreamer* feed, const ReferenceCountedObjectPtr<Radio>& station,
                                const Title& playing);
    static void forget(const IShoutcastStreamer* feed);
    // The title the feed's last connection to the station ended in, when it ended lately.
    static std::optional<Title> lastTitle(const IShoutcastStreamer* feed, const Radio* station);

    // A write failure is said once for a series of connections that meet it: true when this one is new.
    static bool writeFailureIsNew(const IShoutcastStreamer* feed, const std::string& folder, int error);
    // A connection wrote again: the next failure is said.
    static void writesAgain(const IShoutcastStreamer* feed);

    // The media's index is written by the feed's next connection that can write.
    static void indexLater(const IShoutcastStreamer* feed, const ReferenceCountedObjectPtr<TrackMedia>& media);
    static std::vector<ReferenceCountedObjectPtr<TrackMedia>> takeIndexLater(const IShoutcastStreamer* feed);
};

} // namespace oc
