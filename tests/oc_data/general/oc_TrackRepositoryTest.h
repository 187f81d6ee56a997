#pragma once

// The track repository on a real library file, started as the library starts it, with a log that
// records every reference it drops and helpers that write tracks, media with files, lists and references.

#include "oc_TrackMediaTest.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_RadioRepository.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRefRemovalLog.h"
#include "oc_data/general/oc_TrackRepository.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// Every dropped reference as "<title>|<reason>", in the order they were reported.
class RecordingRemovalLog : public TrackRefRemovalLog
{
public:
    void logTrackRefRemoved(const ReferenceCountedObjectPtr<ITrackRef>& ref, const std::string& reason) override
    {
        lines.push_back(ref->getColumnString(TrackRefColumn::title) + "|" + reason);
    }

    std::vector<std::string> lines;
};

// A station, personal radio or playlist of the given kind and local id.
class TestSource : public OVTrackSource
{
public:
    TestSource(int32_t kind, int64_t id) : OVTrackSource(kind, "Source " + std::to_string(id), "", "") { setID(id); }
    void getResumePlayModeFlags(bool&, bool&, bool&) const override {}
};

// Repositories started as the library starts them: genres, Init, the four collaborators, then the
// all-tracks list.
struct Repositories
{
    Repositories(const ReferenceCountedObjectPtr<Database>& database, TrackRefRemovalLog* log)
        : artists(database), albums(database, artists), radios(database)
    {
        Genre::InitializeGenreList(database);
        tracks.Init(database);
        tracks.setLogProvider(log);
        tracks.setRadioRepository(&radios);
        tracks.setArtistRepository(&artists);
        tracks.setAlbumRepository(&albums);
        tracks.ensureAllTracksTrackList(allTracks);
    }

    const ReferenceCountedObjectPtr<AllTracksTrackSource> allTracks = AllTracksTrackSource::New();
    ArtistRepository artists;
    AlbumRepository albums;
    RadioRepository radios;
    TrackRepository tracks;
};

class TrackRepositoryTest : public TrackMediaTest
{
protected:
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    using ArtistPtr = ReferenceCountedObjectPtr<Artist>;
    using AlbumPtr = ReferenceCountedObjectPtr<Album>;
    using ListPtr = ReferenceCountedObjectPtr<TrackList>;
    using RefPtr = ReferenceCountedObjectPtr<TrackRef>;
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    ~TrackRepositoryTest() override
    {
        repos.reset();
        LocalisedStrings::setCurrentMappings(nullptr);
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }

    // A fresh set of repositories: empty caches over what the last one wrote.
    std::unique_ptr<Repositories> restart() { return std::make_unique<Repositories>(database, &log); }

    ArtistPtr insertArtist(const std::string& name)
    {
        ArtistPtr artist = new Artist();
        artist->Name(name);
        repos->artists.insert(artist);
        return artist;
    }

    AlbumPtr insertAlbum(const ArtistPtr& artist, const std::string& name)
    {
        AlbumPtr album = new Album();
        album->setArtist(artist);
        album->setName(name);
        repos->albums.insert(album);
        return album;
    }

    TrackPtr insertTrack(const ArtistPtr& artist, const std::string& title, const AlbumPtr& album = nullptr)
    {
        TrackPtr track = new Track();
        track->setArtist(artist);
        track->setAlbum(album);
        track->setTitle(title);
        repos->tracks.insert(track);
        return track;
    }

    // A stored media without a file, as the recorder starts one: not finished.
    MediaPtr insertMedia(const TrackPtr& track, const std::string& name)
    {
        MediaPtr media = mediaOf("medias/" + name);
        media->setTrack(track.get());
        media->setComments("comment of " + name);
        repos->tracks.insert(media);
        track->addTrackMedia(media);
        return media;
    }

    // A finished recording with a small file in the storage folder's "medias" folder.
    MediaPtr recordedMedia(const TrackPtr& track, const std::string& name, int64_t createdSeconds = 1000)
    {
        writeFile(storage / "medias" / name, "audio of " + name);
        MediaPtr media = mediaOf("medias/" + name);
        media->setTrack(track.get());
        media->setOutOffset(1000);
        media->setOutSample(44100);
        media->setLengthInFrames(44100);
        media->setCreated(Time(createdSeconds * 1000));
        media->setWritingHasFinished(true);
        repos->tracks.insert(media);
        track->addTrackMedia(media);
        return media;
    }

    static void writeFile(const std::filesystem::path& path, const std::string& content)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    ListPtr listOf(const SourcePtr& source) { return repos->tracks.getTrackList(source, true); }

    RefPtr addRef(const ListPtr& list, const TrackPtr& track, const MediaPtr& media)
    {
        const RefPtr ref = list->addTrack(track, media);
        repos->tracks.insert(ref);
        return ref;
    }

    // The titles of a loaded list in list order.
    static std::vector<std::string> titlesOf(const TrackList& list)
    {
        std::vector<std::string> titles;
        TrackList::SharedState::ReadAccess state(list.getState());
        for (const TrackRef& ref : state->trackRefs)
            titles.push_back(ref.getColumnString(TrackRefColumn::title));
        return titles;
    }

    // "<title> <pos>" of every stored reference of the list, by position.
    std::string storedPositions(int64_t trackListID)
    {
        return probe->row("SELECT group_concat(Title || ' ' || Pos, ', ') FROM (SELECT T.Title, TR.Pos FROM TrackRef "
                          "TR JOIN Track T ON T.TrackID = TR.TrackID WHERE TR.TrackListID = " +
                          std::to_string(trackListID) + " ORDER BY TR.Pos, TR.TrackRefID)");
    }

    std::string rowOfMedia(const MediaPtr& media, const std::string& columns)
    {
        return probe->row("SELECT " + columns + " FROM TrackMedia WHERE TrackMediaID = " +
                          std::to_string(media->getTrackMediaID()));
    }

    RecordingRemovalLog log;
    std::unique_ptr<Repositories> repos = restart();
};

} // namespace oc::test
