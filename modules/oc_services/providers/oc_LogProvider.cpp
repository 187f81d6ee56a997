/*
 * Turns events of the application into translated log entries and stores them in a database that
 * only the worker thread uses. The event methods build a text on the caller's thread and pass it
 * through log and insertLog to the worker, where doInsertLog gathers the entries and
 * writePendingEntries stores them together. Reading takes the same way through the worker's queue
 * and answers through the listeners. The pending entries and the repository need no lock because
 * they are used on the worker alone, from threadInit to threadExit.
 */
#include "oc_services/providers/oc_LogProvider.h"

#include "oc_basics/database/oc_LogDatabase.h"
#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"

#include <cerrno>
#include <cstring>

namespace oc
{

namespace
{
// Stands as the source of entries that belong to no station.
constexpr const char* applicationName = "Orvane";
constexpr int lowestPriority = 0;
} // namespace

// The clock is kept by reference and must outlive the provider.
LogProvider::LogProvider(Clock& clock) : worker("LogProvider Worker"), clock(clock) {}

LogProvider::~LogProvider()
{
    // The queued calls use the repository, which goes before the worker.
    stop();
}

void LogProvider::start()
{
    worker.start(this);
}

void LogProvider::stop()
{
    worker.stop(true);
}

void LogProvider::addListener(Listener* listener, CallQueue& queue)
{
    listeners.add(listener, queue);
}

void LogProvider::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

// Runs on the worker, so that the database is opened on the thread that uses it. The repository
// gets the database before the two clean-up calls, which work on it.
void LogProvider::threadInit()
{
    worker.setPriority(lowestPriority);
    const File file = Options::DatabaseFile().getSiblingFile("Log.db");
    ReferenceCountedObjectPtr<Database> database = LogDatabase::Init(file.getFullPathName());
    database->Upgrade(1);
    repository.Init(database);
    repository.clearOld();
    repository.removeUserInfo();
}

void LogProvider::threadExit()
{
    // Entries gathered since the last idle call would otherwise be lost at the stop.
    writePendingEntries();
}

bool LogProvider::threadIdle()
{
    writePendingEntries();
    // Nothing is left to do here: further work comes as queued calls.
    return false;
}

// Returns at once. The rows go to every listener, so each has to compare the requester with its
// own to know whether the answer is meant for it.
void LogProvider::getLog(void* requester, const std::string& filter, int category, const Time& from, const Time& to,
                         int limit, bool descending)
{
    worker.queue(&LogProvider::doGetLog, this, requester, filter, category, from, to, limit, descending);
}

void LogProvider::doGetLog(void* requester, std::string filter, int category, Time from, Time to, int limit,
                           bool descending)
{
    OC_ASSERT_ON_QUEUE(worker);
    // Without an opened database (a provider stopped before it ran) there is nothing to read.
    std::vector<Log> rows;
    // Entries already taken from the queue may still wait for the idle call; writing them first
    // puts them within reach of this query.
    writePendingEntries();
    if (repository.DB() != nullptr)
        rows = repository.get(filter, category, from, to, limit, descending);
    // Sent without a database too, with no rows, so that the requester is not left waiting.
    listeners.queue(&Listener::onGetLogFinished, requester, rows);
}

void LogProvider::insertLog(const Log& entry)
{
    worker.queue(&LogProvider::doInsertLog, this, entry);
}

void LogProvider::doInsertLog(Log entry)
{
    OC_ASSERT_ON_QUEUE(worker);
    // With no database nothing would ever empty the list, so the entry is dropped.
    if (repository.DB() == nullptr)
        return;
    // Only gathered here; threadIdle, threadExit or the next doGetLog writes it.
    pendingEntries.push_back(std::move(entry));
}

// Each commit syncs the log's files several times: with many stations recording, one commit per entry
// costs more than all the entries. The entries are written as soon as the queue is drained.
void LogProvider::writePendingEntries()
{
    if (pendingEntries.empty() || repository.DB() == nullptr)
        return;
    // The batch is moved out first, so the member is empty and ready for new entries whatever
    // happens during the writing.
    const std::vector<Log> entries = std::move(pendingEntries);
    pendingEntries.clear();
    ScopedSavepoint savepoint(*repository.DB());
    for (const Log& entry : entries)
        repository.insertLog(entry.getTimestamp(), entry.getCategory(), entry.getMessageTypeID(), entry.getSource(),
                             entry.getMessage(), entry.getMessageData());
    // Released before the listeners are told, so that a getLog sent in answer to onLogChanged
    // finds the new rows.
    savepoint.release();
    // One call for each entry, although they share a transaction: three entries give one release
    // and three calls.
    for (size_t i = 0; i < entries.size(); ++i)
        listeners.queue(&Listener::onLogChanged);
}

// With a translation "Playing {track}", the value "Song" and the tail ". Retry" the result is
// "Playing Song. Retry". The tail is appended last, so braces in it are not taken for
// placeholders.
std::string LogProvider::message(const std::string& key, const std::vector<Placeholder>& placeholders,
                                 const std::string& tail)
{
    std::string text = Resources::Translate(key);
    for (const Placeholder& placeholder : placeholders)
        StringUtils::ReplaceAll(placeholder.name, placeholder.value, text);
    return text + tail;
}

// The common end of all event methods. The time is taken here, on the caller's thread, so an entry
// that waits for the worker still bears the moment of its event.
void LogProvider::log(Log::Category category, const std::string& source, const std::string& text)
{
    // The log is shown and kept for weeks: no address in it keeps its password.
    insertLog(Log(clock.now(), category, Log::Plain, HttpUtils::RedactedText(source), HttpUtils::RedactedText(text),
                  std::string()));
}

// A null source gives an empty name, so the event is still logged.
std::string LogProvider::nameOf(const SourcePtr& source)
{
    return source != nullptr ? source->getName() : std::string();
}

// The reference must not be null; logTrackRefEvent checks it before calling. A missing list or
// owner gives an empty name.
std::string LogProvider::ownerName(const TrackRefPtr& ref)
{
    const auto list = ref->getITrackList();
    const auto owner = list != nullptr ? list->getOwner() : SourcePtr();
    return nameOf(owner);
}

// Artist "A" and title "B" give "B - A". If one is empty the other stands alone, without the dash.
std::string LogProvider::trackText(const std::string& artist, const std::string& title)
{
    if (artist.empty())
        return title;
    if (title.empty())
        return artist;
    return title + " - " + artist;
}

// The reason "Timeout" becomes ". Timeout", which follows the translated sentence directly.
std::string LogProvider::reasonTail(const std::string& reason)
{
    return reason.empty() ? std::string() : ". " + reason;
}

// The source alone decides between the two keys; a null one takes the plain key. The station only
// supplies the name for "{feed}", while the entry is filed under the source in both cases.
void LogProvider::logFeedEvent(const SourcePtr& source, const SourcePtr& station, const char* feedKey,
                               const char* plainKey, std::vector<Placeholder> placeholders)
{
    const bool feed = source != nullptr && source->isPersonalRadio();
    if (feed)
        placeholders.push_back({ "{feed}", nameOf(station) });
    // Both keys have to exist in the translations, and a text for the feed key may use "{feed}"
    // besides the caller's placeholders.
    log(Log::StreamingAndRecording, nameOf(source), message(feed ? feedKey : plainKey, placeholders));
}

void LogProvider::logTrackRefEvent(const TrackRefPtr& ref, Log::Category category, const char* key,
                                   const std::string& tail)
{
    // Without a reference there is neither a track nor an owner to name, so nothing is logged.
    if (ref == nullptr)
        return;
    const std::string track = ref->getColumnString(TrackRefColumn::titleAndArtist);
    log(category, ownerName(ref), message(key, { { "{track}", track } }, tail));
}

void LogProvider::logStartup(const std::string& version)
{
    log(Log::General, applicationName, message("Log Startup", { { "{version}", version } }));
}

void LogProvider::logStreamConnecting(const SourcePtr& source, const SourcePtr& station, const std::string& streamUrl)
{
    // The address is redacted as a URL before it is filled in; log then redacts the whole text
    // once more.
    logFeedEvent(source, station, "Log Feed connecting to stream", "Log Connecting to stream",
                 { { "{url}", HttpUtils::RedactedUrl(streamUrl) } });
}

void LogProvider::logStreamConnected(const SourcePtr& source, const SourcePtr& station, const std::string& streamUrl)
{
    logFeedEvent(source, station, "Log Feed connected to stream", "Log Stream connected");
}

void LogProvider::logStreamConnectionFailed(const SourcePtr& source, const SourcePtr& station)
{
    logFeedEvent(source, station, "Log Connection from feed to stream failed", "Log Connection to stream failed");
}

void LogProvider::logStreamReconnecting(const SourcePtr& source, const SourcePtr& station)
{
    logFeedEvent(source, station, "Log Feed reconnecting to stream", "Log Reconnecting to stream");
}

void LogProvider::logUpdatingStreams(const SourcePtr& source, const SourcePtr& station)
{
    logFeedEvent(source, station, "Log feed is updating stream addresses", "Log Updating stream addresses");
}

void LogProvider::logStreamsUpdated(const SourcePtr& source, const SourcePtr& station)
{
    logFeedEvent(source, station, "Log stream addresses of feed updated", "Log stream addresses updated");
}

void LogProvider::logNewMedia(const SourcePtr& source, const SourcePtr& station, const std::string& artist,
                              const std::string& title)
{
    logFeedEvent(source, station, "Log Feed is playing", "Log Track is playing",
                 { { "{track}", trackText(artist, title) } });
}

void LogProvider::logTrackRefAdded(const TrackRefPtr& ref)
{
    logTrackRefEvent(ref, Log::Library, "Log Track added");
}

void LogProvider::logTrackRefRemoved(const TrackRefPtr& ref, const std::string& reason)
{
    // Needed in addition to the check in logTrackRefEvent, because the list is read from the
    // reference before that call.
    if (ref == nullptr)
        return;
    const auto list = ref->getITrackList();
    // A track without a list or owner is still logged, with an empty source.
    const auto owner = list != nullptr ? list->getOwner() : SourcePtr();
    // The all-tracks list changes with every purge; its removals are not news.
    if (owner != nullptr && owner->isAllTracks())
        return;
    std::string tail = reason.empty() ? std::string() : ". " + reason + ".";
    const auto media = ref->getITrackMedia();
    if (media != nullptr && media->shouldBeDeleted())
        tail += ". " + media->getShouldBeDeletedReason() + ".";
    logTrackRefEvent(ref, Log::Library, "Log Track removed", tail);
}

void LogProvider::logTrackRefRecodingFinished(const TrackRefPtr& ref)
{
    logTrackRefEvent(ref, Log::StreamingAndRecording, "Log Track finished recording");
}

void LogProvider::logTrackRenamed(const SourcePtr& source, const std::string& oldText, const std::string& newText)
{
    log(Log::Library, nameOf(source),
        message("Log Track renamed", { { "{oldTrack}", oldText }, { "{newTrack}", newText } }));
}

// With live true the entry speaks of streaming, otherwise of recording; the category is the same
// for both. The texts take no placeholders, and a reason is added as the tail.
void LogProvider::logTrackSourceStartedStreamingOrRecording(const SourcePtr& source, bool live,
                                                            const std::string& reason)
{
    log(Log::StreamingAndRecording, nameOf(source),
        message(live ? "Log Started streaming" : "Log Started recording", {}, reasonTail(reason)));
}

void LogProvider::logTrackSourceStoppedStreamingOrRecording(const SourcePtr& source, bool live,
                                                            const std::string& reason)
{
    log(Log::StreamingAndRecording, nameOf(source),
        message(live ? "Log Stopped streaming" : "Log Stopped recording", {}, reasonTail(reason)));
}

void LogProvider::logTrackSourcePausedRecording(const SourcePtr& source, const std::string& reason)
{
    log(Log::StreamingAndRecording, nameOf(source), message("Log Paused recording", {}, reasonTail(reason)));
}

void LogProvider::logMediaFolderUnreadable(const std::string& folder)
{
    // A folder problem concerns no single station, so the application is named as the source.
    log(Log::Library, applicationName, message("Log Media folder unreadable", { { "{folder}", folder } }));
}

namespace
{
// The cause in the user's words; a rarer one in the system's.
std::string writeFailureCause(int error)
{
    switch (error)
    {
    case ENOSPC:
        return Resources::Translate("Write failure disk full");
    case EDQUOT:
        return Resources::Translate("Write failure quota exceeded");
    case EROFS:
        return Resources::Translate("Write failure read-only");
    // Both codes mean a refused access and share one text.
    case EACCES:
    case EPERM:
        return Resources::Translate("Write failure permission denied");
    case EIO:
        return Resources::Translate("Write failure input/output error");
    default:
        // ENOENT, for instance, ends here. The system's text is copied into the returned string,
        // so a later strerror call cannot change it.
        return std::strerror(error);
    }
}
} // namespace

void LogProvider::logRecordingWriteFailed(const SourcePtr& source, const SourcePtr& station, const std::string& folder,
                                          int error)
{
    // For ENOSPC "{cause}" becomes the translated disk-full text, while "{folder}" shows the
    // folder as given.
    logFeedEvent(source, station, "Log Feed recording write failed", "Log Recording write failed",
                 { { "{folder}", folder }, { "{cause}", writeFailureCause(error) } });
}

} // namespace oc
