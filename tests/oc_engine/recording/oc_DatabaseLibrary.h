/*
 * Lets a test run code against a library whose database writes really happen, while the test can
 * still see which calls were made. A public call first takes a snapshot on the calling thread
 * through record; the calls that change rows then hand a closure to run, which queues it on the
 * worker. The database is opened, used and closed on that worker thread, whereas the recorded
 * calls and the failure texts are shared between threads under one mutex. A test makes its calls,
 * waits for waitUntilIdle to return true, and then reads failures or the stored rows.
 */
#pragma once

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/threads/oc_WaitableEvent.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_NullLibrary.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// The library as the recorder meets it: every operation is noted at once with the media's state at that
// moment, and its work is queued onto a "Library" thread that writes the artist, track and media rows
// through the real repositories into an existing "Orvane.db" and keeps the track list's references.
// The track references exist in memory only: the rows of track lists are not written.
class DatabaseLibrary : public NullLibrary, private ThreadWithCallQueue::EntryPoints
{
public:
    // One recorded call. The media pointer refers to the live object, which may change later,
    // while the fields below it are copies: if inOffset was 0 at the call and the media is later
    // moved to 500, the call still shows 0.
    struct Call
    {
        std::string operation;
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

    // The thread starts in the constructor body, when path, the repositories and the mutex already
    // exist, because threadInit uses them from the new thread.
    explicit DatabaseLibrary(const std::filesystem::path& databaseFile) : path(databaseFile.string())
    {
        worker.start(this);
    }
    // Stops the worker while the members are still alive, since queued closures hold a plain this
    // pointer and threadExit reaches the database through it.
    ~DatabaseLibrary() override { worker.stop(true); }

    void addListener(Listener*, CallQueue&) override {}
    void removeListener(Listener*) override {}

    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList> trackList,
                       const std::string& artist, const std::string& title, bool allowDuplicate,
                       bool lookUpMetadata) override
    {
        record("addTrackMedia", media, artist, title, lookUpMetadata);
        // The closure copies the pointers and also the strings that came in as references, so the
        // caller's strings may be gone by the time the library thread runs it.
        run([=, this] { storeNewMedia(media, trackList, artist, title, allowDuplicate); });
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media) override
    {
        // Recording comes before queuing, so the call is listed at once and stays listed even if
        // its database work fails later.
        record("updateTrackMedia", media, {}, {}, false);
        run([=, this] { tracks.update(media); });
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackMedia> media,
                          const std::string& artist, const std::string& title, const std::string&, int, int, int, int,
                          const std::string&, bool) override
    {
        // Has its own operation name so that calls(operation) can tell the two overloads apart.
        // Nothing is queued here: the new artist and title appear in the record but are not
        // written to the database.
        record("updateTrackMediaContent", media, artist, title, false);
    }
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                          ReferenceCountedObjectPtr<TrackList> trackList) override
    {
        record("finishTrackMedia", media, {}, {}, false);
        run([=, this] { storeFinishedMedia(media, trackList); });
    }
    void trackActivity(int, ReferenceCountedObjectPtr<Radio>) override
    {
        record("trackActivity", nullptr, {}, {}, false);
    }
    // Said in the event log given to the library, as the program's library says it.
    void reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                    ReferenceCountedObjectPtr<OVTrackSource> station, const std::string& folder,
                                    int error) override
    {
        // The folder goes into the title field of the record; source, station and error code are
        // passed on to the event log only.
        record("reportRecordingWriteFailed", nullptr, {}, folder, false);
        if (eventLog != nullptr)
            eventLog->logRecordingWriteFailed(source, station, folder, error);
    }
    // Optional: while it is null, a failed write is recorded but not logged.
    ReferenceCountedObjectPtr<LogProvider> eventLog;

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

    // True once everything queued before has run on the library thread.
    bool waitUntilIdle(int timeoutMs = 60000)
    {
        // Shared with the queued closure, because after a timeout this method returns while the
        // closure may still be waiting in the queue and will signal the event later.
        auto done = std::make_shared<WaitableEvent>(true);
        worker.queuef([done] { done->signal(); });
        return done->wait(timeoutMs);
    }

    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // recording.
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return recorded;
    }
    std::vector<Call> calls(const std::string& operation) const
    {
        // Takes no lock of its own: calls() does that, and std::mutex must not be locked twice by
        // the same thread.
        std::vector<Call> matching;
        for (const Call& call : calls())
            if (call.operation == operation)
                matching.push_back(call);
        return matching;
    }
    // What failed on the library thread, one text per failed call.
    std::vector<std::string> failures() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return failed;
    }

private:
    const std::string path;
    ReferenceCountedObjectPtr<OrvaneDatabase> database;
    ArtistRepository artists;
    TrackRepository tracks;
    // Guards recorded and failed, and is mutable so that the const getters can lock it.
    mutable std::mutex lock;
    std::vector<Call> recorded;
    std::vector<std::string> failed;
    // Last, so that it stops before the repositories go.
    ThreadWithCallQueue worker { "Library" };

    // Runs on the library thread and prepares what the queued work relies on. The database must be
    // open before the genre list and the repositories receive it, and the track repository gets
    // the artist repository only after that one has been initialised.
    void threadInit() override
    {
        database = OrvaneDatabase::Create(path);
        Genre::InitializeGenreList(database);
        artists.Init(database);
        tracks.Init(database);
        tracks.setArtistRepository(&artists);
    }
    void threadExit() override { database->CloseImpl(); }

    // Queues work for the library thread and turns a std::exception thrown by it into a text in
    // failed, so one failed call does not keep the later ones from running. The work itself runs
    // without the mutex; only storing the text takes it.
    template <typename Work> void run(Work work)
    {
        worker.queuef(
            [this, work]() mutable
            {
                try
                {
                    work();
                }
                catch (const std::exception& failure)
                {
                    std::lock_guard<std::mutex> guard(lock);
                    failed.emplace_back(failure.what());
                }
            });
    }

    // Finds the artist by name or inserts a new one. An empty name becomes "Unknown Artist" before
    // the lookup, so two recordings without an artist share one entry instead of each adding their
    // own.
    ReferenceCountedObjectPtr<Artist> artistNamed(const std::string& name)
    {
        const std::string stored = name.empty() ? std::string("Unknown Artist") : name;
        ReferenceCountedObjectPtr<Artist> artist = artists.getByName(stored);
        if (artist == nullptr)
        {
            artist = new Artist();
            artist->Name(stored);
            artists.insert(artist);
        }
        return artist;
    }

    // Stores the media under an existing or new track, then adds a reference to the list if there
    // is one. The media is stored in either case: with allowDuplicate false and a list that
    // already contains the track, a second recording gives a second media of that track but no
    // second reference.
    void storeNewMedia(const ReferenceCountedObjectPtr<TrackMedia>& media,
                       const ReferenceCountedObjectPtr<TrackList>& list, const std::string& artistName,
                       const std::string& title, bool allowDuplicate)
    {
        const ReferenceCountedObjectPtr<Artist> artist = artistNamed(artistName);
        ReferenceCountedObjectPtr<Track> track = tracks.getTrackByArtistTitle(artist, title);
        if (track == nullptr)
        {
            track = new Track();
            track->setArtist(artist);
            track->setTitle(title);
            tracks.insert(track);
        }
        // The track is found or inserted before this point, and the media is tied to it before its
        // own insert, so the media is stored with its track already set.
        media->setTrack(track.get());
        tracks.insert(media);
        track->addTrackMedia(media);
        if (list != nullptr && (allowDuplicate || !list->getContainsTrack(track.get())))
            list->addTrack(track, media);
    }

    // A media to be deleted loses its references; any other gets its cue sheet.
    void storeFinishedMedia(const ReferenceCountedObjectPtr<TrackMedia>& media,
                            const ReferenceCountedObjectPtr<TrackList>& list)
    {
        // The media is written back in both cases, so a media marked for deletion keeps its row
        // here and loses only its list reference. The mark is read when this work runs, which can
        // be later than the value recorded in Call.
        tracks.update(media);
        if (media->markedForDeletion())
        {
            if (list != nullptr)
                list->removeTrackRefByTrackMediaID(media->getTrackMediaID());
        }
        else
            media->writeCueSheet(false);
    }

    // Copies the media's state on the calling thread, before any work queued for the same call can
    // run. Without a media the state fields keep their defaults: false, 0 and an empty reason.
    void record(const std::string& operation, const ReferenceCountedObjectPtr<TrackMedia>& media,
                const std::string& artist, const std::string& title, bool lookUp)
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
        // Locked only for the append, so the media's getters above are called without holding the
        // mutex.
        std::lock_guard<std::mutex> guard(lock);
        recorded.push_back(call);
    }
};

} // namespace oc::test
