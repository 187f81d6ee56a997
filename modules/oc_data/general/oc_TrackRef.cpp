#include "oc_data/general/oc_TrackRef.h"

#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <mutex>
#include <utility>

namespace oc
{

TrackRef::TrackRef(const ReferenceCountedObjectPtr<TrackList>& trackList, const TrackPtr& track,
                   const TrackMediaPtr& trackMedia)
    : trackList(trackList), track(track), trackMedia(trackMedia)
{
}

TrackRef::~TrackRef() = default;

TrackRef::TrackPtr TrackRef::getTrack() const
{
    std::lock_guard<SpinLock> guard(pointerLock);
    return track;
}

TrackRef::TrackMediaPtr TrackRef::getTrackMedia() const
{
    std::lock_guard<SpinLock> guard(pointerLock);
    return trackMedia;
}

ReferenceCountedObjectPtr<ITrackMedia> TrackRef::getITrackMedia() const
{
    return getTrackMedia();
}

ReferenceCountedObjectPtr<ITrack> TrackRef::getITrack() const
{
    return getTrack();
}

ReferenceCountedObjectPtr<ITrackList> TrackRef::getITrackList() const
{
    return trackList;
}

void TrackRef::setTrack(const TrackPtr& newTrack)
{
    TrackPtr previous = newTrack;
    {
        std::lock_guard<SpinLock> guard(pointerLock);
        std::swap(track, previous);
    }
    ColumnTextRevision::changed();
    // The old track is let go outside the lock: it may be its last holder.
}

void TrackRef::setTrackMedia(const TrackMediaPtr& newMedia)
{
    TrackMediaPtr previous = newMedia;
    {
        std::lock_guard<SpinLock> guard(pointerLock);
        std::swap(trackMedia, previous);
    }
    ColumnTextRevision::changed();
}

void TrackRef::setPinned(bool flag)
{
    pinned.store(flag);
    if (const TrackMediaPtr media = getTrackMedia())
        media->setPinned(flag);
}

namespace
{
std::string trackColumn(const TrackRef::TrackPtr& track, TrackColumn::Id column)
{
    return track != nullptr ? track->getColumnString(column) : std::string();
}
} // namespace

std::string TrackRef::getColumnString(TrackRefColumn::Id column) const
{
    // Track lists read these for every row they show: take only the pointer the column needs.
    switch (column)
    {
    case TrackRefColumn::title:
        return trackColumn(getTrack(), TrackColumn::title);
    case TrackRefColumn::artist:
        return trackColumn(getTrack(), TrackColumn::artist);
    case TrackRefColumn::album:
        return trackColumn(getTrack(), TrackColumn::album);
    case TrackRefColumn::titleAndArtist:
        return trackColumn(getTrack(), TrackColumn::titleAndArtist);
    default:
        break;
    }
    const TrackMediaPtr media = getTrackMedia();
    switch (column)
    {
    case TrackRefColumn::duration:
        return media != nullptr && media->getWritingHasFinished()
                   ? StringUtils::GetDurationString(media->getLengthInSeconds())
                   : std::string();
    case TrackRefColumn::station:
        return media != nullptr ? media->getFeedName() : std::string();
    case TrackRefColumn::stationHomepage:
        return media != nullptr ? media->getFeedHomepage() : std::string();
    case TrackRefColumn::created:
        return media != nullptr ? StringUtils::GetDateTimeString(media->getCreated(), SystemInfo::getLanguage())
                                : std::string();
    default:
        return {};
    }
}

} // namespace oc
