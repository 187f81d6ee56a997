/*
 * Gives tests a library that only remembers what it was asked to do. The calls of interest pass
 * through record, which copies the arguments it keeps and the media's current state into a list
 * under a mutex; the remaining methods do nothing or return null. Everything happens on the
 * calling thread before the call returns, so a test can read calls() straight afterwards without
 * waiting.
 */
#pragma once

#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_LibraryState.h"

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A library that records every call with its arguments and keeps the media it was given, as the real
// service does until it stores them. It stores nothing in a database.
class FakeLibrary : public ILibrary
{
public:
    // One recorded call. A media that is added and later finished gives two entries with the same
    // pointer; if it was marked for deletion in between, deleted is false in the first and true in
    // the second.
    struct Call
    {
        std::string operation;
        // This reference keeps the media alive for as long as the entry or a copy of it exists,
        // even when the code under test has let go of it. It is null for operations without a
        // media.
        ReferenceCountedObjectPtr<TrackMedia> media;
        std::string artist;
        std::string title;
        bool lookUpMetadata = false;
        // The media's state when the call was made.
        bool deleted = false;
        std::string deletionReason;
        int64_t inOffset = 0;
        int64_t outOffset = 0;
        bool writingHasFinished = false;
    };

    void addListener(Listener*, CallQueue&) override {}
    void removeListener(Listener*) override {}
    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList>,
                       const std::string& artist, const std::string& title, bool, bool lookUpMetadata) override
    {
        // The track list and the flag for duplicates are not kept, so a test cannot check them
        // through Call.
        record("addTrackMedia", media, artist, title, lookUpMetadata);
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media) override
    {
        record("updateTrackMedia", media, {}, {}, false);
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackMedia> media,
                          const std::string& artist, const std::string& title, const std::string&, int, int, int, int,
                          const std::string&, bool) override
    {
        // Recorded under a name of its own, which keeps it apart from the overload above when
        // calls are filtered by operation.
        record("updateTrackMediaContent", media, artist, title, false);
    }
    // This method and the next two leave no entry in calls(), so their absence there does not show
    // that they were not called.
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia>, int32_t) override {}
    void trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia>, int64_t, int64_t) override {}
    void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef>, int64_t, ReferenceCountedObjectPtr<TrackList>) override {}
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList>) override
    {
        record("finishTrackMedia", media, {}, {}, false);
    }
    void trackActivity(int, ReferenceCountedObjectPtr<Radio>) override
    {
        record("trackActivity", nullptr, {}, {}, false);
    }
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio>) override
    {
        record("updateRadioStationStreams", nullptr, {}, {}, false);
    }
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource>) override
    {
        record("deleteTrackSourceFromLibrary", nullptr, {}, {}, false);
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>) override
    {
        record("removeTrackRefsFromPlaylist", nullptr, {}, {}, false);
    }
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>>, bool) override
    {
        record("setAlreadyExported", nullptr, {}, {}, false);
    }

    // Not used by the recorder and the export.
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
    // Returns a reference to the member below, so callers share one state object and must not use
    // it after the fake is gone.
    SharedData<LibraryState>& getSharedState() override { return sharedState; }
    SharedData<LibraryState> sharedState;

    std::vector<Call> calls() const
    {
        // The list is copied while the lock is held, so the result stays unchanged when another
        // thread records more calls.
        std::lock_guard<std::mutex> guard(lock);
        return recorded;
    }
    std::vector<Call> calls(const std::string& operation) const
    {
        // Filters a copy taken by the other overload and keeps the order of the calls. It must not
        // hold the lock itself, because that overload locks the same non-recursive mutex.
        std::vector<Call> matching;
        for (const Call& call : calls())
            if (call.operation == operation)
                matching.push_back(call);
        return matching;
    }

private:
    mutable std::mutex lock;
    std::vector<Call> recorded;

    // Fills the entry first and locks only to append it. For a null media the state fields keep
    // their defaults, so deleted false or an offset of 0 says something only when media is set.
    void record(const std::string& operation, ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                const std::string& title, bool lookUp)
    {
        Call call;
        call.operation = operation;
        call.media = media;
        call.artist = artist;
        call.title = title;
        call.lookUpMetadata = lookUp;
        if (media != nullptr)
        {
            call.deleted = media->markedForDeletion();
            call.deletionReason = media->getShouldBeDeletedReason();
            call.inOffset = media->getInOffset();
            call.outOffset = media->getOutOffset();
            call.writingHasFinished = media->getWritingHasFinished();
        }
        std::lock_guard<std::mutex> guard(lock);
        recorded.push_back(call);
    }
};

} // namespace oc::test
