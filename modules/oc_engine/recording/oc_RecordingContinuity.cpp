/*
 * Keeps what one connection of a feed leaves for the next in process-wide maps keyed by the feed's
 * address, which is compared and not followed here. One mutex guards them all, so feeds on
 * different threads may call in at the same time. Old titles are swept out whenever a title is
 * stored, asked for or forgotten; failures and unindexed media have no age limit and stay until
 * writesAgain or takeIndexLater removes them.
 */
#include "oc_engine/recording/oc_RecordingContinuity.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <chrono>
#include <map>
#include <mutex>

namespace oc
{

namespace
{
using SteadyClock = std::chrono::steady_clock;

struct Ended
{
    // Held, so that no other station takes its address while the entry lives.
    ReferenceCountedObjectPtr<Radio> station;
    RecordingContinuity::Title playing;
    SteadyClock::time_point when;
};

// Never destroyed: a station or media released at the program's exit would run its destructor after the
// parts it uses are gone (a media to be deleted removes its files then).
std::mutex& lock()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<const IShoutcastStreamer*, Ended>& entries()
{
    static auto* ended = new std::map<const IShoutcastStreamer*, Ended>;
    return *ended;
}

using Unindexed = std::map<const IShoutcastStreamer*, std::vector<ReferenceCountedObjectPtr<TrackMedia>>>;

Unindexed& unindexed()
{
    static auto* media = new Unindexed;
    return *media;
}

// The caller holds the lock. With keptMs at 600000, a title stored 601 seconds ago goes and one
// stored 599 seconds ago stays. erase returns the entry after the removed one, so the walk goes on
// from a valid iterator.
void dropExpired(std::map<const IShoutcastStreamer*, Ended>& ended)
{
    const auto oldest = SteadyClock::now() - std::chrono::milliseconds(RecordingContinuity::keptMs);
    for (auto entry = ended.begin(); entry != ended.end();)
        entry = entry->second.when < oldest ? ended.erase(entry) : std::next(entry);
}
} // namespace

void RecordingContinuity::connectionEnded(const IShoutcastStreamer* feed,
                                          const ReferenceCountedObjectPtr<Radio>& station, const Title& playing)
{
    std::lock_guard<std::mutex> guard(lock());
    dropExpired(entries());
    // A later end replaces the feed's earlier entry and starts its ten minutes again.
    entries()[feed] = { station, playing, SteadyClock::now() };
}

// The media waiting for their index stay: a new start of the recording writes them.
void RecordingContinuity::forget(const IShoutcastStreamer* feed)
{
    std::lock_guard<std::mutex> guard(lock());
    entries().erase(feed);
    dropExpired(entries());
}

namespace
{
std::map<const IShoutcastStreamer*, std::pair<std::string, int>>& failures()
{
    static auto* said = new std::map<const IShoutcastStreamer*, std::pair<std::string, int>>;
    return *said;
}
} // namespace

// Compares folder and error with the last pair stored for the feed. Errors 5, 5, 7, 5 in one
// folder give true, false, true, true, since just the latest pair is kept.
bool RecordingContinuity::writeFailureIsNew(const IShoutcastStreamer* feed, const std::string& folder, int error)
{
    std::lock_guard<std::mutex> guard(lock());
    const std::pair<std::string, int> failure { folder, error };
    const auto entry = failures().find(feed);
    if (entry != failures().end() && entry->second == failure)
        return false;
    failures()[feed] = failure;
    return true;
}

void RecordingContinuity::writesAgain(const IShoutcastStreamer* feed)
{
    std::lock_guard<std::mutex> guard(lock());
    failures().erase(feed);
}

void RecordingContinuity::indexLater(const IShoutcastStreamer* feed, const ReferenceCountedObjectPtr<TrackMedia>& media)
{
    std::lock_guard<std::mutex> guard(lock());
    unindexed()[feed].push_back(media);
}

// Moves the list out and drops the entry, so each stored media is handed over once; one that still
// cannot be written must go through indexLater again to be kept.
std::vector<ReferenceCountedObjectPtr<TrackMedia>> RecordingContinuity::takeIndexLater(const IShoutcastStreamer* feed)
{
    std::lock_guard<std::mutex> guard(lock());
    const auto entry = unindexed().find(feed);
    if (entry == unindexed().end())
        return {};
    std::vector<ReferenceCountedObjectPtr<TrackMedia>> media = std::move(entry->second);
    unindexed().erase(entry);
    return media;
}

// Returns a copy and leaves the entry in place, so a second call gives the same title until it
// expires. A feed whose entry was stored for another station gets none.
std::optional<RecordingContinuity::Title> RecordingContinuity::lastTitle(const IShoutcastStreamer* feed,
                                                                         const Radio* station)
{
    std::lock_guard<std::mutex> guard(lock());
    dropExpired(entries());
    const auto entry = entries().find(feed);
    if (entry == entries().end() || entry->second.station.get() != station)
        return std::nullopt;
    return entry->second.playing;
}

} // namespace oc
