#pragma once

#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace oc::test
{

// What one reference of a test list shows.
struct TrackRow
{
    // In this order, as the tests' tables give them.
    TrackRow(std::string title, std::string artist = "", std::string album = "", std::string station = "",
             int64_t seconds = 180, bool finished = true, int64_t createdMillis = 1700000000000LL, bool pinned = false,
             bool withMedia = true)
        : title(std::move(title)), artist(std::move(artist)), album(std::move(album)), station(std::move(station)),
          seconds(seconds), finished(finished), createdMillis(createdMillis), pinned(pinned), withMedia(withMedia)
    {
    }

    std::string title;
    std::string artist;
    std::string album;
    std::string station;
    int64_t seconds;
    bool finished; // false: still being recorded
    int64_t createdMillis;
    bool pinned;
    bool withMedia;
};

// Appends a reference (with an identifier of its own) with a new track (and its artist and album) and, unless told otherwise, a media
// without file of that length. The media keeps no deletion rule, so nothing is ever removed from disk.
inline ReferenceCountedObjectPtr<TrackRef> addTrackRow(TrackList& list, const TrackRow& row)
{
    ReferenceCountedObjectPtr<Track> track(new Track());
    track->setTitle(row.title);
    if (!row.artist.empty())
    {
        ReferenceCountedObjectPtr<Artist> artist(new Artist());
        artist->Name(row.artist);
        track->setArtist(artist);
    }
    if (!row.album.empty())
    {
        ReferenceCountedObjectPtr<Album> album(new Album());
        album->setName(row.album);
        track->setAlbum(album);
    }
    ReferenceCountedObjectPtr<TrackMedia> media;
    if (row.withMedia)
    {
        constexpr int64_t rate = 44100;
        media = TrackMedia::New(0, nullptr, row.station, "", "", "audio/mpeg");
        media->setNoTrackLengthCheck(true);
        media->setNoPartialTrackCheck(true);
        media->setBegin(0, 0, 0, 2, rate);
        media->setOutSample(row.seconds * rate);
        media->setWritingHasFinished(row.finished);
        media->setCreated(Time(row.createdMillis));
        media->setTrack(track.get());
    }
    auto ref = list.addTrack(track, media);
    // Distinct identifiers, as stored references have.
    static std::atomic<int64_t> nextTrackRefID { 1 };
    ref->setTrackRefID(nextTrackRefID++);
    if (row.pinned)
        ref->setPinned(true);
    return ref;
}

} // namespace oc::test
