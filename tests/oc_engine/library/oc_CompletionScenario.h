/*
 * Test fixture that drives a recording from its registration to the end of its searches. record()
 * adds the media, the test then answers the search through finishMetadata() or finishAlbumArt(),
 * and the readers below look at the outcome in the database, the worker call log and the trace.
 * The answers are made up by match() and inconclusive(), so no real service is asked.
 */
#pragma once

#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_TrackMediaScenario.h"

#include <algorithm>
#include <string>
#include <vector>

namespace oc::test
{

// Recordings registered on the station's list, and their searches finished through the fake workers.
class CompletionScenario : public TrackMediaScenario
{
protected:
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

    // Registers a recording of a new song, which asks for its metadata search; returns the media.
    MediaPtr record(const std::string& artist, const std::string& title, const std::string& feedName = "Feed")
    {
        // The counter gives each recording its own file, "medias/1.mp3" first, so two recordings
        // of the same song still differ.
        MediaPtr media = TrackMedia::New(0, station, feedName, "http://127.0.0.1/7",
                                         "medias/" + std::to_string(++files) + ".mp3", "audio/mpeg");
        add(media, artist, title);
        return media;
    }

    // Null when the media's track is not a Track; the column readers below dereference their
    // track, so check it first where that can happen.
    static TrackPtr trackOf(const MediaPtr& media) { return TrackPtr(dynamic_cast<Track*>(media->getTrack())); }

    void finishMetadata(const TrackPtr& track, const ReferenceCountedObjectPtr<ITrackMedia>& media,
                        const MusicBrainzMetadata& metadata)
    {
        // The fake worker drops its first request for this track, without comparing the media, and
        // only queues the answer; settle() has to follow before the outcome is looked at.
        metadataWorker->finish(MusicBrainzProvider::TrackPtr(track.get()), media, metadata);
        settle();
    }

    void finishAlbumArt(const AlbumArtProvider::WorkPtr& work)
    {
        // No result is passed along: the listener gets this same work object, so whatever the
        // search is to have found must be in it before the call.
        albumArtWorker->finish(work);
        settle();
    }

    static MusicBrainzMetadata match(const std::string& artistMBID, const std::string& recordingMBID,
                                     const std::string& album = std::string(), const std::string& albumMBID = std::string(),
                                     int16_t year = 0)
    {
        MusicBrainzMetadata metadata;
        metadata.artistName = "Found Artist";
        metadata.artistMBID = artistMBID;
        metadata.title = "Found Title";
        metadata.trackMBID = recordingMBID;
        metadata.albumName = album;
        metadata.albumMBID = albumMBID;
        metadata.year = year;
        return metadata;
    }

    static MusicBrainzMetadata inconclusive(bool interrupted, bool unavailable)
    {
        MusicBrainzMetadata metadata;
        // The names and IDs stay as constructed; only the two flags tell why the search came to no
        // end.
        metadata.searchFinished = false;
        metadata.searchInterrupted = interrupted;
        metadata.serviceUnavailable = unavailable;
        return metadata;
    }

    size_t calls(const std::string& name) const
    {
        // One local snapshot supplies both iterators, and names must match in full.
        const auto all = workerCalls.snapshot();
        return static_cast<size_t>(std::count(all.begin(), all.end(), name));
    }

    // "TrackChanged" deliveries to the plugin for media of that feed name.
    size_t trackChanges(const std::string& feedName) const
    {
        return traceLines("INFO", "library.onTrackChanged: \"" + feedName + "\".").size();
    }

    // One column of the track's row.
    std::string trackColumn(const TrackPtr& track, const std::string& name) const
    {
        // The name goes into the SQL as it stands, so it must be a column name. NULL and empty
        // text read alike, while a missing row reads "<no row>".
        const auto values = column("SELECT IFNULL(" + name + ", '') FROM Track WHERE TrackID = " +
                                   std::to_string(track->getTrackID()));
        return values.empty() ? "<no row>" : values[0];
    }

    std::string artistColumn(const TrackPtr& track, const std::string& name) const
    {
        // Goes by the artist the track object has now, which must not be null, and not by the one
        // stored in its row.
        const auto values = column("SELECT IFNULL(" + name + ", '') FROM Artist WHERE ArtistID = " +
                                   std::to_string(track->getArtist()->ArtistID()));
        return values.empty() ? "<no row>" : values[0];
    }

    // "ArtistID|MBID|Name|Year|ShopUrl|AlbumArtSearchPerformed" of every album, by AlbumID.
    std::vector<std::string> albums() const
    {
        // Joining a NULL would make the whole text NULL, hence IFNULL around the nullable columns.
        return column("SELECT AlbumID || '|' || IFNULL(ArtistID, 0) || '|' || IFNULL(MBID, '') || '|' || "
                      "IFNULL(Name, '') || '|' || IFNULL(Year, 0) || '|' || IFNULL(ShopUrl, '') || '|' || "
                      "IFNULL(AlbumArtSearchPerformed, 0) FROM Album ORDER BY AlbumID");
    }

    // Stores an album behind the library's back; its repository has not read it yet.
    void storeAlbum(int64_t artistID, const std::string& mbid, const std::string& name, int year, bool searched = false)
    {
        // The texts are placed between single quotes unescaped, so they must not contain one. The
        // AlbumID is left to the database.
        execute(databasePath(), "INSERT INTO Album (ArtistID, MBID, Name, Year, ShopUrl, AlbumArtSearchPerformed) "
                                "VALUES (" + std::to_string(artistID) + ", '" + mbid + "', '" + name + "', " +
                                    std::to_string(year) + ", '', " + (searched ? "1" : "0") + ")");
    }

    int files = 0;
};

} // namespace oc::test
