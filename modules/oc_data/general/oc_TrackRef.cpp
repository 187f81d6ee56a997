/*
 * Ties one track and one media together as a row of a track list and produces the row's column
 * texts. Readers take a counted copy of either pointer under the spin lock and work on it after
 * release; the setters swap a new pointer in under the same lock and then announce that column
 * texts changed. Texts that belong to the track are appended under the lock, those of the media
 * from a counted copy.
 */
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
    // Goes through the locked getter; reading the member directly could race with setTrackMedia.
    return getTrackMedia();
}

ReferenceCountedObjectPtr<ITrack> TrackRef::getITrack() const
{
    return getTrack();
}

ReferenceCountedObjectPtr<ITrackList> TrackRef::getITrackList() const
{
    // Needs no lock: the pointer is const and set in the constructor.
    return trackList;
}

void TrackRef::setTrack(const TrackPtr& newTrack)
{
    TrackPtr previous = newTrack;
    {
        std::lock_guard<SpinLock> guard(pointerLock);
        std::swap(track, previous);
    }
    // Comes after the swap, so whoever reacts to the new revision already finds the new track.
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
    // The reference keeps its own flag even without a media. The media is pinned through a counted
    // copy, outside the lock.
    pinned.store(flag);
    if (const TrackMediaPtr media = getTrackMedia())
        media->setPinned(flag);
}

namespace
{
// The track's column of a reference's column; false for the media's columns and unknown numbers.
bool trackColumnOf(TrackRefColumn::Id column, TrackColumn::Id& trackColumn)
{
    // The default case leaves trackColumn untouched, so the caller gives it a value beforehand.
    switch (column)
    {
    case TrackRefColumn::title:
        trackColumn = TrackColumn::title;
        return true;
    case TrackRefColumn::artist:
        trackColumn = TrackColumn::artist;
        return true;
    case TrackRefColumn::album:
        trackColumn = TrackColumn::album;
        return true;
    case TrackRefColumn::titleAndArtist:
        trackColumn = TrackColumn::titleAndArtist;
        return true;
    default:
        return false;
    }
}
} // namespace

std::string TrackRef::getColumnString(TrackRefColumn::Id column) const
{
    std::string text;
    appendColumnString(column, text);
    return text;
}

void TrackRef::appendColumnString(TrackRefColumn::Id column, std::string& text) const
{
    TrackColumn::Id trackColumn = TrackColumn::title;
    if (trackColumnOf(column, trackColumn))
    {
        // Track lists read these for every row they sort: the lock keeps the track alive while its text is
        // copied, without counting it up and down.
        std::lock_guard<SpinLock> guard(pointerLock);
        if (track != nullptr)
            track->appendColumnString(trackColumn, text);
        // Returns even when the track is null: a track column never falls through to the media,
        // and the text stays as it was.
        return;
    }
    // The counted copy keeps the media alive while dates and durations are formatted without the
    // lock.
    const TrackMediaPtr media = getTrackMedia();
    if (media == nullptr)
        return;
    switch (column)
    {
    case TrackRefColumn::duration:
        // The duration stays blank until writing has finished.
        if (media->getWritingHasFinished())
            text += StringUtils::GetDurationString(media->getLengthInSeconds());
        break;
    case TrackRefColumn::station:
        text += media->getFeedName();
        break;
    case TrackRefColumn::stationHomepage:
        text += media->getFeedHomepage();
        break;
    case TrackRefColumn::created:
        text += StringUtils::GetDateTimeString(media->getCreated(), SystemInfo::getLanguage());
        break;
    default:
        break;
    }
}

} // namespace oc
