/*
 * Runs a radio feed on its own thread: threadIdle enters runFeed, which works through a copy of
 * the station's streams, opens one request after another and sorts each ending into an Outcome
 * that decides between reconnecting, waiting and dropping the stream. When the copy is used up,
 * the streams are refreshed and the next pass begins. A stop comes from another thread through two
 * atomic flags and the abort hook, which the loops and waits look at between steps. The retry
 * delay and the outage flag are used on the feed thread alone and have no lock.
 */
#include "oc_engine/recording/oc_ShoutcastStreamerCommon.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IRadioStationValidator.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_services/webservices/oc_WebAPI.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace oc
{

namespace
{
using StreamerEvents = IShoutcastStreamer::Listener;

const int kStationUnavailableActivity = 500;
const int kStatusOk = 200;

bool holdsUrl(const std::vector<RadioStream>& streams, const std::string& url)
{
    return std::any_of(streams.begin(), streams.end(),
                       [&](const RadioStream& stream) { return StringUtils::EqualsCi(stream.Url(), url); });
}
} // namespace

// The delegate is built from the member thread, because the parameter of the same name is already
// moved from and empty. This relies on thread being declared before workerDelegate.
ShoutcastStreamerCommon::ShoutcastStreamerCommon(std::unique_ptr<ThreadWithCallQueue> thread,
                                                 ReferenceCountedObjectPtr<ILibrary> library,
                                                 ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                                                 ReferenceCountedObjectPtr<TrackList> trackList,
                                                 ReferenceCountedObjectPtr<Radio> station, bool dumpStream,
                                                 Clock& clock)
    : library(library), dumpStream(dumpStream), clock(clock), thread(std::move(thread)),
      workerDelegate(this->thread.get()), trackSource(trackSource), trackList(trackList), station(station)
{
}

// A derived class that overrides createStreamer has to call stop in its own destructor, as the
// override is gone by the time this one runs. The call here then finds no thread.
ShoutcastStreamerCommon::~ShoutcastStreamerCommon()
{
    stop();
}

// Not done by the constructor, since the thread ends up in the pure virtual createStreamer, which
// needs the complete derived object.
void ShoutcastStreamerCommon::start()
{
    if (thread)
        thread->start(this);
}

void ShoutcastStreamerCommon::signalStop()
{
    if (!thread)
        return;
    // Set before the interrupt, so that a feed loop ended by the abort is not entered again by
    // threadIdle.
    stopSignalled = true;
    workerDelegate.interrupt();
    thread->queue(&ShoutcastStreamerCommon::doStop, this);
}

void ShoutcastStreamerCommon::stop()
{
    if (!thread)
        return;
    thread->stop(true);
    thread.reset();
}

// Runs on the feed thread as a queued call, which the assertion checks.
void ShoutcastStreamerCommon::doStop()
{
    OC_ASSERT_ON_QUEUE(*thread);
    stopFlag = true;
}

ReferenceCountedObjectPtr<OVTrackSource> ShoutcastStreamerCommon::getTrackSource()
{
    return trackSource;
}

ReferenceCountedObjectPtr<TrackList> ShoutcastStreamerCommon::getTrackList()
{
    return trackList;
}

ReferenceCountedObjectPtr<Radio> ShoutcastStreamerCommon::getFeed()
{
    return station;
}

void ShoutcastStreamerCommon::addListener(Listener* listener, CallQueue& queue)
{
    listeners.add(listener, queue);
}

void ShoutcastStreamerCommon::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void ShoutcastStreamerCommon::prepareRequest(OCHttpShoutcast& request, const RadioStream& stream)
{
    // The title order is read from the station for each connection. The delegate is one member
    // shared by the feed's requests, so a single interrupt reaches whichever is running.
    request.setUrl(stream.Url());
    request.setDelegate(&workerDelegate);
    request.SetArtistTitleMetadataInverted(station->ArtistTitleMetadataInverted());
}

// Looks both ways, because one list may be part of the other: {A} against {A, B} differs only when
// B is looked up in the first. Order and repeats do not count, so {A, B} equals {B, A}.
bool ShoutcastStreamerCommon::streamsAreDifferent(const std::vector<RadioStream>& a, const std::vector<RadioStream>& b)
{
    for (const RadioStream& stream : b)
        if (!holdsUrl(a, stream.Url()))
            return true;
    for (const RadioStream& stream : a)
        if (!holdsUrl(b, stream.Url()))
            return true;
    return false;
}

bool ShoutcastStreamerCommon::stopping()
{
    return stopFlag || workerDelegate.getShouldAbort();
}

// Once the feed ends the worker sleeps until its stop arrives: asking to be called again at once would
// spin the thread between signalStop and stop.
bool ShoutcastStreamerCommon::threadIdle()
{
    // A stop signalled before the thread gets here opens no connection at all.
    if (!stopSignalled)
        runFeed();
    return false;
}

// The first failed pass refreshes the streams at once, without a wait or a report. Each later one
// reports and waits first, also after hours of good streaming, as firstPass does not become true
// again. With streams that fail outright, the waits before the refreshes are 1000, 2000, 4000 ms
// and so on.
void ShoutcastStreamerCommon::runFeed()
{
    bool firstPass = true;
    for (;;)
    {
        std::vector<RadioStream> working = station->Streams();
        if (streamRadioStation(working))
            return;
        if (!firstPass)
        {
            // Must come before waitBeforeRetry, which doubles the delay that is announced here.
            reportReconnecting(retryDelayMs);
            reportUnavailable();
            // A stop during the wait also skips the refresh.
            if (waitBeforeRetry())
                return;
        }
        listeners.queue(&StreamerEvents::onShoutcastStreamerUpdatingStreams,
                        ReferenceCountedObjectPtr<IShoutcastStreamer>(this));
        std::vector<RadioPlaylist> playlists;
        {
            // The station editor replaces the playlists on the message thread under the same lock.
            std::lock_guard<RecursiveMutex> guard(station->getLock());
            playlists = station->Playlists();
        }
        // Works on the copy with the lock released, so the message thread is not held up while the
        // playlists are checked.
        if (refreshStreamsFromPlaylists(playlists, working))
            return;
        if (working.empty() && station->getServerID() > 0 && refreshStreamsFromServer(working))
            return;
        takeRefreshedStreams(working);
        firstPass = false;
    }
}

void ShoutcastStreamerCommon::reportUnavailable()
{
    if (unavailableReported)
        return;
    unavailableReported = true;
    CTracer::Instance()->Write(CTracer::ERROR, "%s, unable to connect at all, no working streams found",
                               station->getName().c_str());
    if (library != nullptr)
        library->trackActivity(kStationUnavailableActivity, station);
    listeners.queue(&StreamerEvents::onShoutcastStreamerStationUnavailable,
                    ReferenceCountedObjectPtr<IShoutcastStreamer>(this));
}

void ShoutcastStreamerCommon::reportReconnecting(int delayMs)
{
    listeners.queue(&StreamerEvents::onShoutcastStreamerReconnecting,
                    ReferenceCountedObjectPtr<IShoutcastStreamer>(this), delayMs);
}

// After an outage in which nothing was found the station keeps the streams it has.
void ShoutcastStreamerCommon::takeRefreshedStreams(const std::vector<RadioStream>& streams)
{
    if (streams.empty() || !streamsAreDifferent(streams, station->Streams()))
        return;
    // The station is changed before the library and the listeners are told, so that they find the
    // new streams in it. The next pass of runFeed reads them from there.
    station->Streams(streams);
    if (library != nullptr)
        library->updateRadioStationStreams(station);
    listeners.queue(&StreamerEvents::onShoutcastStreamerStreamsUpdated,
                    ReferenceCountedObjectPtr<IShoutcastStreamer>(this));
}

// Stays with the front stream until it is dropped, then moves to the next. With the delay at 1000,
// a stream that ends early three times in a row is followed by waits of 1000 and 2000 ms and is
// then dropped without a wait; the delay is left at 4000 for the next stream that ends early.
bool ShoutcastStreamerCommon::streamRadioStation(std::vector<RadioStream>& streams)
{
    int shortConnections = 0;
    for (;;)
    {
        if (stopFlag)
            return true;
        if (workerDelegate.getShouldAbort() || streams.empty())
            break;
        const Outcome outcome = connect(streams.front());
        // A stream that answered with audio ends the outage.
        if (outcome != Outcome::Failed)
            unavailableReported = false;
        switch (outcome)
        {
        case Outcome::Stopping:
            return true;
        case Outcome::Failed:
            streams.erase(streams.begin());
            shortConnections = 0;
            break;
        case Outcome::Streamed:
            shortConnections = 0;
            retryDelayMs = firstRetryDelayMs;
            reportReconnecting(0);
            break;
        case Outcome::LocalFailure:
            // The station is not to blame: no back-off, no drop, and recording goes on once the disk takes it.
            shortConnections = 0;
            reportReconnecting(firstRetryDelayMs);
            // waitFor is used directly, so the doubling delay of the station is left as it is.
            if (waitFor(firstRetryDelayMs))
                return true;
            break;
        case Outcome::ShortStreamed:
            // A server that accepts and closes at once is not hammered, and gives way to the next stream.
            if (++shortConnections >= shortConnectionsPerStream)
            {
                streams.erase(streams.begin());
                shortConnections = 0;
                reportReconnecting(0);
            }
            else
            {
                reportReconnecting(retryDelayMs);
                if (waitBeforeRetry())
                    return true;
            }
            break;
        }
    }
    // An emptied list gives false and leads to a refresh; an abort seen above gives true.
    return stopping();
}

ShoutcastStreamerCommon::Outcome ShoutcastStreamerCommon::connect(const RadioStream& stream)
{
    const uint32_t startedMs = clock.millisecondCounter();
    ReferenceCountedObjectPtr<OCHttpShoutcast> request;
    try
    {
        request = createStreamer(stream);
        request->execute();
    }
    catch (const std::exception& failure)
    {
        // The request has finished its media; the feed runs on.
        CTracer::Instance()->Write(CTracer::ERROR, "%s, connection to %s ended with exception %s",
                                   station->getName().c_str(), HttpUtils::RedactedUrl(stream.Url()).c_str(),
                                   failure.what());
        // request is still null when createStreamer itself threw.
        if ((request != nullptr && request->getCancelled()) || stopping())
            return Outcome::Stopping;
        return Outcome::ShortStreamed;
    }
    // Looked at before the response, since an aborted transfer may have no headers and would
    // otherwise count as Failed and cost the stream its place.
    if (request->getCancelled() || stopFlag || workerDelegate.getShouldAbort())
        return Outcome::Stopping;
    if (!request->getResponseHeadersReceived() || request->getResponseCode() != kStatusOk ||
        !FeedFormat::IsAudio(request->getResponseContentType()))
        return Outcome::Failed;
    if (request->endedByLocalFailure())
        return Outcome::LocalFailure;
    // The time includes connecting. Unsigned subtraction stays right when the counter wraps: a
    // start at 4294967040 and an end at 9744 give 10000 ms, just enough for Streamed.
    const uint32_t streamedMs = clock.millisecondCounter() - startedMs;
    return streamedMs >= longConnectionMs ? Outcome::Streamed : Outcome::ShortStreamed;
}

// Waits the delay as it was and stores the next one: 1000, 2000, 4000, 8000, 16000, 32000, then
// 60000 from there on, as 64000 is over the limit.
bool ShoutcastStreamerCommon::waitBeforeRetry()
{
    const int delay = retryDelayMs;
    retryDelayMs = std::min(retryDelayMs * 2, maximumRetryDelayMs);
    return waitFor(delay);
}

// A delay of 120 sleeps 50, 50 and 20 ms. The check after the loop catches a stop during the last
// slice, and a delay of 0 only checks.
bool ShoutcastStreamerCommon::waitFor(int delayMs)
{
    for (int waited = 0; waited < delayMs; waited += waitSliceMs)
    {
        if (stopping())
            return true;
        clock.sleep(std::min(waitSliceMs, delayMs - waited));
    }
    return stopping();
}

bool ShoutcastStreamerCommon::refreshStreamsFromPlaylists(const std::vector<RadioPlaylist>& playlists,
                                                          std::vector<RadioStream>& streams)
{
    ReferenceCountedObjectPtr<IRadioStationValidator> validator = IRadioStationValidator::New(playlists);
    const bool aborted = validator->validateRadioStation(*thread);
    // Without a find the caller's list is left untouched, so runFeed can see that it is still
    // empty and ask the web service.
    if (!aborted && validator->getResult() == IRadioStationValidator::StreamsFound)
        streams = validator->getStreams();
    return aborted;
}

bool ShoutcastStreamerCommon::refreshStreamsFromServer(std::vector<RadioStream>& streams)
{
    OCHttpRequestWorkerDelegate delegate(thread.get());
    WebAPIResult result;
    // The web result is not looked at; the caller goes by the returned abort and by what the list
    // holds.
    return WebAPI::GetRadioStreams(&delegate, *station, result, streams);
}

} // namespace oc
