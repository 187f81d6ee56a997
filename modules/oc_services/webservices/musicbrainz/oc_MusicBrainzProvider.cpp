/*
 * Looks up the album of one track after another on a worker thread and reports each outcome to the
 * listeners. appendWork queues a request and wakes the thread, threadIdle works through the queue,
 * and prepareMediaImpl runs one search, from artist to recording to release, and sets the outcome
 * flags. Web calls go through request, which spaces them in time and notes refusals and failures
 * in requestCount and requestFailed. From findMetadataImpl down, a bool result of true means that
 * the search was interrupted, not that something was found. The lock guards queue and busy, and is
 * not held during a search.
 */
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzProvider.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_OCHttpRequestData.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/string/oc_ReplyLimits.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzQuery.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace oc
{

namespace
{
// The wait between requests is slept in slices of this length, so an interruption is noticed
// without waiting for the whole interval.
constexpr int throttleSleepMilliseconds = 250;
// Bounds the cost of one track: one artist request, at most eight title requests for each of four
// artists and one release request make 34, each of them throttled.
constexpr size_t maximumArtistCandidates = 4;

std::string webServiceRoot()
{
    return DeploymentSettings::MusicBrainzOrigin() + "/ws/2/";
}

// One title request. FindTitleImpl goes through the table from the top and stops at the first
// match, so the order of the entries is the order of preference.
struct TitleStep
{
    const char* primaryType;
    // True adds "status:official" to the query; false leaves the status open.
    bool officialOnly;
    bool apostrophesKept;
};

// Each type is asked with the title without apostrophes first, then with them.
constexpr TitleStep titleSteps[] = {
    { "album", true, false }, { "album", true, true }, { "album", false, false }, { "album", false, true },
    { "single", true, false }, { "single", true, true }, { "ep", true, false }, { "ep", true, true },
};

bool sameTrack(const MusicBrainzProvider::TrackPtr& a, const MusicBrainzProvider::TrackPtr& b)
{
    // Two null tracks count as the same. A track ID of 0 identifies nothing, so such tracks are
    // equal only as the same object.
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && a->getTrackID() != 0 && a->getTrackID() == b->getTrackID();
}

// A candidate replaces the best so far by score, then by having a date, then by an earlier date; a
// year-only date (1 January) gives way to a full date of the same year.
bool isBetterRecording(const MusicBrainzMetadata& candidate, const MusicBrainzMetadata& best)
{
    if (candidate.score != best.score)
        return candidate.score > best.score;
    const bool candidateDated = candidate.releaseDate != Time();
    const bool bestDated = best.releaseDate != Time();
    if (candidateDated && !bestDated)
        return true;
    // If neither has a date, or only the best has one, the best stays; among undated equals the
    // first in the list therefore wins.
    if (!candidateDated || !bestDated)
        return false;
    if (candidate.releaseDate.getYear() == best.releaseDate.getYear() && best.releaseDate.getMonth() == 0 &&
        best.releaseDate.getDayOfMonth() == 1)
        return true;
    return candidate.releaseDate < best.releaseDate;
}
} // namespace

// The last request is dated one minimum interval back, so the first request need not wait while
// the timeout is at its minimum.
MusicBrainzProvider::MusicBrainzProvider(ThreadPool& pool, Clock& clock)
    : pool(pool), clock(clock), lastRequestTime(clock.millisecondCounter() - static_cast<uint32_t>(MinThrottleTimeout))
{
}

// The worker runs on this object, so it is stopped before the members it uses are destroyed.
MusicBrainzProvider::~MusicBrainzProvider()
{
    stop();
}

void MusicBrainzProvider::start()
{
    thread.start(this);
}

void MusicBrainzProvider::stop()
{
    thread.stop(true);
}

bool MusicBrainzProvider::isStopped() const
{
    return thread.isStopped();
}

// A track that is already queued is dropped without notice, and its new media with it.
void MusicBrainzProvider::appendWork(TrackPtr track, MediaPtr media)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // An interrupted request stays at the head and comes back queued again by the library.
    for (const Work& queued : queue)
        if (sameTrack(queued.track, track))
            return;
    queue.push_back(Work { std::move(track), std::move(media) });
    // An interruption during a search would abort that search. A busy worker needs none, as it
    // looks at the queue again after each finished request. busy is cleared under this same lock
    // once the queue is found empty, so a new request is either seen there or wakes the thread.
    if (!busy)
        thread.interrupt();
}

// Stays true while a request is being searched, since the head leaves the queue only in
// finishHead.
bool MusicBrainzProvider::hasWork() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return !queue.empty();
}

void MusicBrainzProvider::addListener(Listener* listener, CallQueue* callQueue)
{
    // callQueue is dereferenced here, so it must not be null.
    listeners.add(listener, *callQueue);
}

void MusicBrainzProvider::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void MusicBrainzProvider::threadInit()
{
    thread.setPriority(0);
}

bool MusicBrainzProvider::threadIdle()
{
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        busy = true;
    }
    // Wake-ups of requests queued before busy was set are in the queue already; they abort nothing. Their
    // calls still sit in the worker's call queue: they are drained before the worker sleeps, or the next
    // wake-up would go to a call queue that is not empty, signal nothing and be lost.
    const bool wokenMeanwhile = thread.interruptionPoint();
    for (;;)
    {
        // The head is copied under the lock and stays in the queue. The search then runs on the
        // copy without the lock, so appendWork is not held up by web requests but still recognises
        // the track as queued.
        Work head;
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            if (queue.empty())
            {
                busy = false;
                return wokenMeanwhile;
            }
            head = queue.front();
        }
        MusicBrainzMetadata metadata;
        try
        {
            if (prepareMediaImpl(head.track, head.media, metadata))
            {
                {
                    // Interrupted: the request stays at the head. busy is cleared before the
                    // listeners are told, so that work appended from then on wakes the thread
                    // again.
                    std::lock_guard<RecursiveMutex> guard(lock);
                    busy = false;
                }
                post(head.track, head.media, metadata);
                return true;
            }
        }
        catch (const std::exception& error)
        {
            // A request that throws would throw again: it comes back failed and leaves the queue.
            CTracer::Instance()->Write(CTracer::ERROR, "MusicBrainz, %s", error.what());
            // Starts from a fresh record, so no half-filled fields go out with the failure. With
            // all three flags false it counts as failed for good.
            metadata = MusicBrainzMetadata();
            metadata.searchFinished = false;
            metadata.message = std::string("MusicBrainz, ") + error.what();
        }
        // Out of the queue before the listeners hear of it, so that queuing it again is never refused.
        finishHead(head);
        post(head.track, head.media, metadata);
    }
}

void MusicBrainzProvider::finishHead(const Work& head)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // Pops only if the head is still the same track object, so a different request is not lost.
    if (!queue.empty() && queue.front().track == head.track)
        queue.pop_front();
}

void MusicBrainzProvider::post(const TrackPtr& track, const MediaPtr& media, const MusicBrainzMetadata& metadata)
{
    listeners.queue(&Listener::onMusicBrainzSearchFinished, track, media, metadata);
}

bool MusicBrainzProvider::isInterrupted()
{
    return thread.interruptionPoint() || thread.isStopped();
}

bool MusicBrainzProvider::prepareMediaImpl(const TrackPtr& track, const MediaPtr& media, MusicBrainzMetadata& metadata)
{
    // The fresh record has searchFinished set. A null track, an artist with ID 0 or one with
    // neither name nor MBID skips the search and so comes back finished with nothing found.
    metadata = MusicBrainzMetadata();
    bool interrupted = false;
    requestFailed = false;
    try
    {
        ReferenceCountedObjectPtr<Artist> artist = track != nullptr ? track->getArtist() : nullptr;
        if (artist != nullptr && artist->ArtistID() != 0 && !(artist->Name().empty() && artist->MBID().empty()))
        {
            metadata.artistName = artist->Name();
            metadata.title = track->getTitle();
            // Looked at once before the search, so a pending stop or wake-up costs no request.
            if (isInterrupted())
            {
                metadata.searchFinished = false;
                metadata.searchInterrupted = interrupted = true;
            }
            else
            {
                try
                {
                    if (findMetadataImpl(metadata))
                    {
                        metadata.searchFinished = false;
                        metadata.searchInterrupted = interrupted = true;
                    }
                    else if (requestCount == 0 || requestFailed)
                    {
                        metadata.searchFinished = false;
                        metadata.serviceUnavailable = true;
                    }
                }
                catch (const std::exception& error)
                {
                    CTracer::Instance()->Write(CTracer::ERROR, "MusicBrainz, finding album failed: %s", error.what());
                }
            }
        }
    }
    catch (const std::exception& error)
    {
        metadata.message = "MusicBrainz, PrepareMediaImpl failed while searching for " + metadata.artistName + " - " +
                           metadata.title + ": " + error.what();
        CTracer::Instance()->Write(CTracer::ERROR, "%s", metadata.message.c_str());
        metadata.searchFinished = false;
    }
    return interrupted;
}

bool MusicBrainzProvider::findMetadataImpl(MusicBrainzMetadata& m)
{
    if (m.artistName.empty() || m.title.empty())
    {
        m.searchFinished = false;
        m.message = "Artist or title not supplied";
        return false;
    }
    std::vector<MusicBrainzMetadata> candidates;
    if (FindArtistsImpl(m.artistName, candidates))
        return true;
    // Must come before the test for an empty list: a failed request leaves the list empty too, and
    // that does not mean that the artist is unknown.
    if (!serviceAnswering())
        return false;
    if (candidates.empty())
    {
        m.message = "MusicBrainz, no artist candidates found for " + m.artistName;
        m.searchFinished = true;
        return false;
    }
    for (size_t i = 0; i < candidates.size() && i < maximumArtistCandidates && serviceAnswering(); ++i)
    {
        // Works on a copy, so an artist without a matching recording leaves no trace in m. Artist
        // candidates carry no title, hence the next line.
        MusicBrainzMetadata c = candidates[i];
        c.title = m.title;
        if (FindTitleImpl(c))
            return true;
        if (!serviceAnswering() || !c.searchFinished)
            continue;
        // The first artist with a matching recording ends the search; matches of different artists
        // are not compared with each other.
        m.artistName = c.artistName;
        m.artistMBID = c.artistMBID;
        m.albumName = c.albumName;
        m.albumMBID = c.albumMBID;
        m.title = c.title;
        m.trackMBID = c.trackMBID;
        if (c.trackOffset > 0)
            m.trackOffset = c.trackOffset;
        if (c.trackCount > 0)
            m.trackCount = c.trackCount;
        if (c.artistMBID.empty())
            continue;
        // The album is known by now; this request only adds asin and year.
        if (FindAlbumImpl(m.albumMBID, c))
            return true;
        if (serviceAnswering())
        {
            m.asin = c.asin;
            m.year = c.year;
            m.searchFinished = true;
        }
        return false;
    }
    // No artist had a matching recording. searchFinished keeps the value it came with, which from
    // prepareMediaImpl is true: finished, but without an album.
    return false;
}

bool MusicBrainzProvider::FindArtistsImpl(const std::string& artist, std::vector<MusicBrainzMetadata>& candidates)
{
    std::string body;
    const Outcome outcome = request("artist/", MusicBrainzQuery::Term(artist), body);
    if (outcome == Outcome::Interrupted)
        return true;
    if (outcome == Outcome::Succeeded)
        ParseArtistListImpl(artist, body, candidates);
    return false;
}

bool MusicBrainzProvider::FindTitleImpl(MusicBrainzMetadata& c)
{
    // Cleared so that it can serve as the match flag; it turns true when RequestTitlesImpl copies
    // an accepted release into c.
    c.searchFinished = false;
    std::string withoutApostrophes = c.title;
    StringUtils::CleanString(withoutApostrophes, false, true, true);
    if (withoutApostrophes.empty())
    {
        c.message = "Cleaned title for " + c.title + " is empty";
        return false;
    }
    std::string withApostrophes = c.title;
    StringUtils::CleanString(withApostrophes, false, false, true);
    // Without this test a title with no apostrophes would be asked twice in the same words. It
    // takes at most four requests, one with apostrophes at most eight.
    const bool askBoth = !withApostrophes.empty() && withApostrophes != withoutApostrophes;

    bool first = true;
    for (const TitleStep& step : titleSteps)
    {
        if (step.apostrophesKept && !askBoth)
            continue;
        // The first request is made regardless; from the second on, a match ends the loop.
        if (!first && (!serviceAnswering() || c.searchFinished))
            return false;
        first = false;
        const std::string& title = step.apostrophesKept ? withApostrophes : withoutApostrophes;
        if (RequestTitlesImpl(c.artistMBID, title, step.primaryType, step.officialOnly, c))
            return true;
    }
    return false;
}

bool MusicBrainzProvider::RequestTitlesImpl(const std::string& artistID, const std::string& title,
                                            const std::string& primaryType, bool officialOnly,
                                            MusicBrainzMetadata& best)
{
    // Without a usable artist identifier no request is made, and best stays as it is.
    const std::string id = MusicBrainzQuery::Identifier(artistID);
    if (id.empty())
        return false;
    // For an official album the query reads: arid:ID AND primarytype:album AND status:official
    // recording:"TITLE".
    std::string query = "arid:" + id + " AND primarytype:" + primaryType;
    if (officialOnly)
        query += " AND status:official";
    query += " recording:\"" + MusicBrainzQuery::Phrase(title) + "\"";

    std::string body;
    const Outcome outcome = request("recording/", query, body);
    if (outcome == Outcome::Interrupted)
        return true;
    if (outcome != Outcome::Succeeded)
        return false;
    std::vector<MusicBrainzMetadata> candidates;
    // best has two roles: it supplies artist and title as the base of the parse, and it is the
    // record to beat. Fresh from the artist search its score is 0, while an accepted release has
    // its recording's score plus at least 10.
    ParseRecordingListImpl(body, best, candidates);
    for (const MusicBrainzMetadata& candidate : candidates)
        if (isBetterRecording(candidate, best))
            best = candidate;
    return false;
}

bool MusicBrainzProvider::FindAlbumImpl(const std::string& releaseID, MusicBrainzMetadata& m)
{
    const std::string id = MusicBrainzQuery::Identifier(releaseID);
    if (id.empty())
        return false;
    std::string body;
    const Outcome outcome = request("release/", "reid:" + id, body);
    if (outcome == Outcome::Interrupted)
        return true;
    // On a failed request m keeps its asin and year.
    if (outcome == Outcome::Succeeded)
        ParseReleaseList(body, m);
    return false;
}

bool MusicBrainzProvider::ThrottleRequestsImpl()
{
    // requestCount holds the successes since the last 503. After ten of them, each further request
    // shortens the interval by 500 ms, down to the minimum; a 503 lengthens it by 1000 ms, up to
    // the maximum.
    if (requestCount > 9)
        throttleTimeout = std::max(throttleTimeout - 500, MinThrottleTimeout);
    // Example: a last request at 4294967000 and a timeout of 1000 wrap to a deadline of 704. At
    // 4294967200 the signed difference is -800, so the wait goes on, although the plain counter
    // value is far above 704.
    const uint32_t deadline = lastRequestTime + static_cast<uint32_t>(throttleTimeout);
    // Unsigned difference, so that the counter may wrap.
    auto reached = [&] { return static_cast<int32_t>(clock.millisecondCounter() - deadline) >= 0; };
    for (;;)
    {
        // Tested before the deadline, so a stop is noticed even when no wait is needed.
        if (isInterrupted())
            return true;
        if (reached())
            return false;
        clock.sleep(throttleSleepMilliseconds);
    }
}

MusicBrainzProvider::Outcome MusicBrainzProvider::request(const std::string& resource, const std::string& query,
                                                          std::string& body)
{
    if (ThrottleRequestsImpl())
        return Outcome::Interrupted;
    // Ties the transfer to the worker thread, so that it can be aborted. Declared before the
    // transfer, it outlives it.
    OCHttpRequestWorkerDelegate delegate(&thread);
    OCHttpRequestData transfer;
    transfer.setUrl(webServiceRoot() + resource);
    // The service asks every client to name itself and a contact; anonymous ones it throttles or blocks.
    transfer.setUserAgent(HttpUtils::UserAgentApplication());
    transfer.setMaximumResponseLength(ReplyLimits::maximumBytes);
    transfer.setTotalTimeoutMs(TransferLimits::replyTimeoutMs);
    transfer.setRequestGetParameter("query", query);
    transfer.setDelegate(&delegate);
    transfer.execute();
    // Taken after the transfer and before any return, so the interval runs from the end of the
    // last transfer, including one that was aborted or failed.
    lastRequestTime = clock.millisecondCounter();
    // Comes before the status tests, or an aborted transfer would be counted as a failure of the
    // service.
    if (delegate.getShouldAbort())
        return Outcome::Interrupted;

    // Handled apart from other failures because it is the service's request to slow down: it
    // lengthens the interval and restarts the count of successes.
    if (transfer.getResponseCode() == 503)
    {
        requestCount = 0;
        throttleTimeout = std::min(throttleTimeout + 1000, MaxThrottleTimeout);
        return Outcome::Failed;
    }
    if (!transfer.getSuccess())
    {
        // A reply that never came says nothing about the track: the search is to be repeated.
        requestFailed = true;
        CTracer::Instance()->Write(CTracer::WARNING, "MusicBrainz request failed with status %d, error %d",
                                   transfer.getResponseCode(), transfer.getErrorCode());
        return Outcome::Failed;
    }
    ++requestCount;
    // body is filled on success only; callers must look at the outcome before they parse it.
    body = transfer.getResponseAsString();
    return Outcome::Succeeded;
}

} // namespace oc
