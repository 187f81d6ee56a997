#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_data/general/oc_TrackRefRemovalLog.h"
#include "oc_services/entities/oc_Log.h"
#include "oc_services/entities/oc_LogRepository.h"

#include <string>
#include <vector>

namespace oc
{

class ITrackRef;
class OVTrackSource;

// The event log: each log operation builds its entry, translated and filled in, on the caller's thread
// and queues the insert onto "LogProvider Worker", which owns "Log.db" beside the main database.
class LogProvider : public ReferenceCountedObject, public ThreadWithCallQueue::EntryPoints, public TrackRefRemovalLog
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onLogChanged() {}
        // The answer to getLog; requester is the pointer given there.
        virtual void onGetLogFinished(void* requester, std::vector<Log> rows) {}
    };

    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using TrackRefPtr = ReferenceCountedObjectPtr<ITrackRef>;

    // The clock dates the entries.
    explicit LogProvider(Clock& clock = Clock::system());
    ~LogProvider() override;

    void start();
    // Once; the calls queued before still run.
    void stop();

    void addListener(Listener* listener, CallQueue& queue);
    void removeListener(Listener* listener);

    // The arguments of LogRepository::get; every listener receives the rows.
    void getLog(void* requester, const std::string& filter, int category, const Time& from, const Time& to, int limit,
                bool descending);

    void logStartup(const std::string& version);
    void logStreamConnecting(const SourcePtr& source, const SourcePtr& station, const std::string& streamUrl);
    void logStreamConnected(const SourcePtr& source, const SourcePtr& station, const std::string& streamUrl);
    void logStreamConnectionFailed(const SourcePtr& source, const SourcePtr& station);
    // One row for an outage of a feed, however many tries it takes.
    void logStreamReconnecting(const SourcePtr& source, const SourcePtr& station);
    void logUpdatingStreams(const SourcePtr& source, const SourcePtr& station);
    void logStreamsUpdated(const SourcePtr& source, const SourcePtr& station);
    void logNewMedia(const SourcePtr& source, const SourcePtr& station, const std::string& artist,
                     const std::string& title);
    void logTrackRefAdded(const TrackRefPtr& ref);
    void logTrackRefRemoved(const TrackRefPtr& ref, const std::string& reason) override;
    void logTrackRefRecodingFinished(const TrackRefPtr& ref);
    void logTrackRenamed(const SourcePtr& source, const std::string& oldText, const std::string& newText);
    void logTrackSourceStartedStreamingOrRecording(const SourcePtr& source, bool live, const std::string& reason);
    void logTrackSourceStoppedStreamingOrRecording(const SourcePtr& source, bool live, const std::string& reason);
    void logTrackSourcePausedRecording(const SourcePtr& source, const std::string& reason);
    void logMediaFolderUnreadable(const std::string& folder);
    // A recording that could not be written into the folder; error is errno's value.
    void logRecordingWriteFailed(const SourcePtr& source, const SourcePtr& station, const std::string& folder,
                                 int error);

    void threadInit() override;
    void threadExit() override;
    // The entries of one drain of the queue are written in one transaction, not one each.
    bool threadIdle() override;

private:
    struct Placeholder
    {
        const char* name;
        std::string value;
    };

    void insertLog(const Log& entry);
    void doInsertLog(Log entry);
    void writePendingEntries();
    void doGetLog(void* requester, std::string filter, int category, Time from, Time to, int limit, bool descending);

    // Translates the key, fills the placeholders in and appends the tail.
    static std::string message(const std::string& key, const std::vector<Placeholder>& placeholders,
                               const std::string& tail = std::string());
    void log(Log::Category category, const std::string& source, const std::string& text);
    // The feed variant for a personal radio, with "{feed}" as the station's name.
    void logFeedEvent(const SourcePtr& source, const SourcePtr& station, const char* feedKey, const char* plainKey,
                      std::vector<Placeholder> placeholders = {});
    void logTrackRefEvent(const TrackRefPtr& ref, Log::Category category, const char* key,
                          const std::string& tail = std::string());

    static std::string nameOf(const SourcePtr& source);
    static std::string ownerName(const TrackRefPtr& ref);
    static std::string trackText(const std::string& artist, const std::string& title);
    // ". " and the reason, when there is one.
    static std::string reasonTail(const std::string& reason);

    ThreadWithCallQueue worker;
    Listeners<Listener> listeners;
    LogRepository repository;
    std::vector<Log> pendingEntries; // queued inserts not yet written; worker only
    Clock& clock;
};

} // namespace oc
