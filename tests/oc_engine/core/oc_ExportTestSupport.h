#pragma once

// Doubles for the track export: a track reference with its column texts, a media over a real audio file,
// and a library that records which tracks were marked as exported.

#include "oc_basics/files/oc_File.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_FakeTrackMedia.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_Track.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_LibraryState.h"

#include <map>
#include <string>
#include <vector>

namespace oc::test
{

// A recorded (or still growing) byte range of an audio file.
class ExportMedia : public FakeTrackMedia
{
public:
    ExportMedia(const std::string& path, const std::string& contentType, int64_t in, int64_t out)
        : FakeTrackMedia(1), file(path), contentType(contentType), in(in), out(out)
    {
    }

    const File& getFile() const override { return file; }
    const std::string& getContentType() const override { return contentType; }
    int64_t getInOffset() const override { return in; }
    int64_t getOutOffset() const override { return out; }
    const std::string& getComments() const override { return comments; }
    const Time& getCreated() const override { return created; }
    bool getWritingHasFinished() const override { return finished; }
    bool getIsLiveStreaming() const override { return live; }
    const std::string& getFeedName() const override { return feedName; }
    const std::string& getFeedHomepage() const override { return feedHomepage; }

    File file;
    std::string contentType;
    int64_t in;
    int64_t out;
    std::string comments;
    Time created = Time(1700000000000LL);
    bool finished = true;
    bool live = false;
    std::string feedName;
    std::string feedHomepage;
};

class ExportTrackRef : public ITrackRef
{
public:
    ExportTrackRef(ReferenceCountedObjectPtr<ITrackMedia> media, ReferenceCountedObjectPtr<Track> track,
                   const std::string& artist, const std::string& album, const std::string& title)
        : media(std::move(media)), track(std::move(track)), columns { { 1, title }, { 3, artist }, { 4, album } }
    {
    }

    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return track; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return nullptr; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(int column) const override
    {
        const auto found = columns.find(column);
        return found == columns.end() ? std::string() : found->second;
    }

    ReferenceCountedObjectPtr<ITrackMedia> media;
    ReferenceCountedObjectPtr<Track> track;
    std::map<int, std::string> columns;
};

class ExportedMarks : public ILibrary
{
public:
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) override
    {
        for (const auto& track : tracks)
            marked.push_back({ track.get(), exported });
    }

    // The export uses nothing else of the library.
    ReferenceCountedObjectPtr<OVNode> getFavoritesNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourRadioStationsNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourPersonalRadiosNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getPersonalRadioSelectionNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourPlaylistsNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getPlaylistSelectionNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getAllTracksNode() override { return nullptr; }
    void storeProperty(const std::string&, const std::string&) override {}
    void storeProperty(const std::string&, bool) override {}
    void storeProperty(const std::string&, int64_t) override {}
    void storeProperty(const std::string&, double) override {}
    void updateOptions() override {}
    void trackPageView(const std::string&, const std::string&) override {}
    void startPurgingTimer() override {}
    SharedData<LibraryState>& getSharedState() override { return sharedState; }
    SharedData<LibraryState> sharedState;

    void addListener(Listener*, CallQueue&) override {}
    void removeListener(Listener*) override {}
    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia>, ReferenceCountedObjectPtr<TrackList>,
                       const std::string&, const std::string&, bool, bool) override
    {
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia>) override {}
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackMedia>,
                          const std::string&, const std::string&, const std::string&, int, int, int, int,
                          const std::string&, bool) override
    {
    }
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia>, int32_t) override {}
    void trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia>, int64_t, int64_t) override {}
    void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef>, int64_t, ReferenceCountedObjectPtr<TrackList>) override {}
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia>, ReferenceCountedObjectPtr<TrackList>) override {}
    void trackActivity(int, ReferenceCountedObjectPtr<Radio>) override {}
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio>) override {}
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>) override {}

    std::vector<std::pair<ITrack*, bool>> marked;
};

} // namespace oc::test
