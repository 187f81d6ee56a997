#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzMetadata.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace oc
{

class ITrack;
class ITrackMedia;
class ThreadPool;

// Finds the MusicBrainz identifiers of a track's artist, recording and release, one queued request at a
// time on the "MusicBrainzProvider Worker" thread, with requests spaced by the throttle.
class MusicBrainzProvider : public ThreadWithCallQueue::EntryPoints
{
public:
    using TrackPtr = ReferenceCountedObjectPtr<ITrack>;
    using MediaPtr = ReferenceCountedObjectPtr<ITrackMedia>;

    struct Work
    {
        TrackPtr track;
        MediaPtr media;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onMusicBrainzSearchFinished(TrackPtr track, MediaPtr media, MusicBrainzMetadata metadata) {}
    };

    static constexpr int32_t MinThrottleTimeout = 1000;
    static constexpr int32_t MaxThrottleTimeout = 30000;

    explicit MusicBrainzProvider(ThreadPool& pool, Clock& clock = Clock::system());
    ~MusicBrainzProvider() override;

    void start();
    void stop();
    // Any thread. A track that is already queued is not queued again.
    void appendWork(TrackPtr track, MediaPtr media);
    bool hasWork() const;
    bool isStopped() const;

    virtual void addListener(Listener* listener, CallQueue* queue);
    virtual void removeListener(Listener* listener);

    // The reply parsers and helpers of the search.
    static void ParseArtistListImpl(const std::string& artist, const std::string& body,
                                    std::vector<MusicBrainzMetadata>& result);
    static void ParseRecordingListImpl(const std::string& body, const MusicBrainzMetadata& base,
                                       std::vector<MusicBrainzMetadata>& result);
    static void ParseReleaseList(const std::string& body, MusicBrainzMetadata& metadata);
    // "YYYY" is 1 January, "YYYY-MM-DD" that day, both local midnight; anything else the epoch.
    static Time DateFromString(const std::string& text);
    static bool SortByArtistScoreDescending(const MusicBrainzMetadata& a, const MusicBrainzMetadata& b);
    // Whether a recording's cleaned title names the track's title: equal, or equal before a version
    // suffix (" - …"; bracketed parts are cleaned away anyway).
    static bool TitlesMatch(const std::string& recordingTitle, const std::string& trackTitle);

private:
    enum class Outcome
    {
        Interrupted,
        Succeeded,
        Failed
    };

    void threadInit() override;
    void threadExit() override {}
    bool threadIdle() override;

    // Fills metadata with the record for the listeners; true when interrupted.
    bool prepareMediaImpl(const TrackPtr& track, const MediaPtr& media, MusicBrainzMetadata& metadata);
    bool findMetadataImpl(MusicBrainzMetadata& metadata);
    bool FindArtistsImpl(const std::string& artist, std::vector<MusicBrainzMetadata>& candidates);
    bool FindTitleImpl(MusicBrainzMetadata& candidate);
    bool RequestTitlesImpl(const std::string& artistID, const std::string& title, const std::string& primaryType,
                           bool officialOnly, MusicBrainzMetadata& best);
    bool FindAlbumImpl(const std::string& releaseID, MusicBrainzMetadata& metadata);
    bool ThrottleRequestsImpl();
    Outcome request(const std::string& resource, const std::string& query, std::string& body);
    bool isInterrupted();
    // No 503 since the last success, and no request of this search failed.
    bool serviceAnswering() const { return requestCount > 0 && !requestFailed; }
    void post(const TrackPtr& track, const MediaPtr& media, const MusicBrainzMetadata& metadata);
    void finishHead(const Work& head);

    ThreadPool& pool;
    Clock& clock;
    ThreadWithCallQueue thread { "MusicBrainzProvider Worker" };
    mutable RecursiveMutex lock;
    bool busy = false;
    std::deque<Work> queue;
    Listeners<Listener> listeners;
    // Worker only.
    uint32_t lastRequestTime;
    int32_t throttleTimeout = MinThrottleTimeout;
    int32_t requestCount = 0;
    bool requestFailed = false;
};

} // namespace oc
