/*
 * Probes addresses over HTTP, follows the playlists behind them and collects the audio streams,
 * without duplicates and highest bitrate first. validateRadioStationAsync queues a run on a worker
 * thread, which takes each playlist through the recursive probeAddress and lets finish store the
 * outcome. A Run carries what belongs to one pass, such as its budget and the addresses already
 * probed, while the locked Status is what getters and listeners see. Changes of state or message
 * are announced by notify under that same lock, which keeps notices in the order of the changes. A
 * cancelled probe returns true through all levels and ends the run as Stopped.
 */
#include "oc_engine/core/oc_RadioStationValidatorImpl.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/io/oc_OCHttpAnalyzer.h"

#include <algorithm>
#include <exception>

namespace oc
{

namespace
{
const int kUnauthorized = 401;
const int firstHttpError = 400;

// Addresses are shown to the user and traced: never with their credentials.
std::string shown(const std::string& url)
{
    return HttpUtils::RedactedUrl(url);
}

std::string translatedProgress(const std::string& key, const std::string& url, const std::string& contentType = {},
                       const std::string& error = {})
{
    std::string text = Resources::Translate(key);
    StringUtils::ReplaceAllCi("{url}", shown(url), text);
    StringUtils::ReplaceAllCi("{contenttype}", contentType, text);
    StringUtils::ReplaceAllCi("{errormsg}", error, text);
    return text;
}

std::string lowerCase(std::string text)
{
    return StringUtils::ToLowerCase(text);
}

// Addresses are compared without regard to case, as in the set of probed addresses.
bool holdsAddress(const std::vector<RadioStream>& streams, const std::string& url)
{
    return std::any_of(streams.begin(), streams.end(),
                       [&](const RadioStream& stream) { return StringUtils::EqualsCi(stream.Url(), url); });
}

void appendNew(std::vector<RadioStream>& target, const std::vector<RadioStream>& streams)
{
    // The target grows while it is checked, so repeats within the added streams are dropped too;
    // the first of equal addresses stays.
    for (const RadioStream& stream : streams)
        if (!holdsAddress(target, stream.Url()))
            target.push_back(stream);
}

RadioPlaylist playlistOf(const std::string& url)
{
    RadioPlaylist playlist;
    playlist.Url(url);
    return playlist;
}

// What a probe read: its headers and the body it kept.
uint64_t responseBytes(const OCHttpAnalyzer& request)
{
    uint64_t bytes = request.getResponse().size();
    for (const auto& [name, value] : request.getResponseHeaders())
        bytes += name.size() + value.size() + 4;
    return bytes;
}

std::string trimmedCopy(std::string text)
{
    return StringUtils::Trim(text);
}

// A site's page where a stream was expected: an HTML reply, told by its content type or its first tag.
bool isWebPage(const std::string& contentType, const std::string& body)
{
    // Only the beginning is compared, so "text/html; charset=utf-8" counts as well.
    if (StringUtils::StartsWith(lowerCase(trimmedCopy(contentType)), "text/html"))
        return true;
    // The body decides when the content type does not say HTML; its first 512 characters are
    // enough to find the opening tag.
    const std::string start = lowerCase(trimmedCopy(body.substr(0, 512)));
    return StringUtils::StartsWith(start, "<!doctype html") || StringUtils::StartsWith(start, "<html");
}
} // namespace

ReferenceCountedObjectPtr<IRadioStationValidator> IRadioStationValidator::New()
{
    // Starts without addresses; setPlaylists can supply them before validation.
    return new RadioStationValidatorImpl(std::vector<RadioPlaylist>());
}

ReferenceCountedObjectPtr<IRadioStationValidator> IRadioStationValidator::New(const std::string& url)
{
    return new RadioStationValidatorImpl(std::vector<RadioPlaylist> { playlistOf(url) });
}

ReferenceCountedObjectPtr<IRadioStationValidator> IRadioStationValidator::New(std::vector<std::string> urls)
{
    std::vector<RadioPlaylist> playlists;
    for (const std::string& url : urls)
        playlists.push_back(playlistOf(url));
    return new RadioStationValidatorImpl(std::move(playlists));
}

// Unlike the overload with a single string, this one takes the text of a playlist, not an address.
// The addresses in it are extracted only when a run starts.
ReferenceCountedObjectPtr<IRadioStationValidator> IRadioStationValidator::New(const std::string& playlistText,
                                                                              const std::string& contentType)
{
    return new RadioStationValidatorImpl(playlistText, contentType);
}

ReferenceCountedObjectPtr<IRadioStationValidator> IRadioStationValidator::New(const std::vector<RadioPlaylist>& playlists)
{
    return new RadioStationValidatorImpl(playlists);
}

RadioStationValidatorImpl::RadioStationValidatorImpl(std::vector<RadioPlaylist> playlists)
    : playlists(std::move(playlists))
{
}

RadioStationValidatorImpl::RadioStationValidatorImpl(const std::string& playlistText, const std::string& contentType)
    : playlistText(trimmedCopy(playlistText)), playlistContentType(trimmedCopy(contentType))
{
}

RadioStationValidatorImpl::~RadioStationValidatorImpl()
{
    // The worker's calls use this object's members, so it is stopped before they are destroyed.
    stop();
}

void RadioStationValidatorImpl::addListener(Listener* listener, CallQueue& queue)
{
    // The lock spans both steps. A status change made by the worker is either already part of this
    // first notice or comes later and reaches the listener through notify, so none is missed.
    SharedData<Status>::WriteAccess current(status);
    listeners.add(listener, queue);
    listeners.queue1(listener, &Listener::onRadioStationValidatorStatusChanged, current->state, current->streams,
                     current->name, current->genre, current->homepage, current->message);
}

void RadioStationValidatorImpl::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

std::vector<RadioPlaylist> RadioStationValidatorImpl::getPlaylists() const
{
    return playlists;
}

void RadioStationValidatorImpl::setPlaylists(const std::vector<RadioPlaylist>& list)
{
    playlists = list;
}

void RadioStationValidatorImpl::validateRadioStationAsync()
{
    // Guards the worker pointer against a concurrent stop. The thread is kept for later runs, and
    // a call after stop creates a new one.
    std::lock_guard<std::mutex> guard(workerLock);
    if (!worker)
    {
        worker = std::make_unique<ThreadWithCallQueue>("Radio Station Validator");
        worker->start(this);
    }
    // The queued call takes the thread's address itself, because stop empties the worker member
    // while a run may still be going on.
    ThreadWithCallQueue* thread = worker.get();
    worker->queuef(
        [this, thread]
        {
            // Queuing this call interrupted the worker: that is no request to stop it.
            thread->interruptionPoint();
            validateRadioStation(*thread);
        });
}

void RadioStationValidatorImpl::stop()
{
    // The worker is taken out under the lock but stopped after its release, so other callers are
    // not held up while it ends. A second stop finds nothing to do.
    std::unique_ptr<ThreadWithCallQueue> ending;
    {
        std::lock_guard<std::mutex> guard(workerLock);
        ending = std::move(worker);
    }
    if (ending)
        ending->stop(true);
}

IRadioStationValidator::State RadioStationValidatorImpl::getResult()
{
    return SharedData<Status>::ReadAccess(status)->state;
}

std::vector<RadioStream> RadioStationValidatorImpl::getStreams()
{
    // The temporary access lives until the return value has been made, so the vector is copied
    // under the lock.
    return SharedData<Status>::ReadAccess(status)->streams;
}

IRadioStationValidator::Failure RadioStationValidatorImpl::getLastFailure()
{
    return SharedData<Status>::ReadAccess(status)->lastFailure;
}

void RadioStationValidatorImpl::threadInit()
{
    InterruptibleThread::getCurrentThread()->interruptionPoint();
}

void RadioStationValidatorImpl::appendPlaylistTextAddresses()
{
    if (playlistText.empty())
        return;
    // Addresses from the text join the playlists, so the run treats them like those passed in
    // directly.
    for (const std::string& url :
         RadioPlaylist::AnalyzePlaylistStream(std::string(), playlistContentType, playlistText, playlistTextLimit))
        playlists.push_back(playlistOf(url));
}

// Returns true only if the run was stopped. False means it went through to finish, whether or not
// it found streams.
bool RadioStationValidatorImpl::validateRadioStation(ThreadWithCallQueue& thread)
{
    appendPlaylistTextAddresses();
    // Only the failure is reset here. The streams of an earlier run stay visible until finish
    // replaces them with new ones.
    SharedData<Status>::WriteAccess(status)->lastFailure = Failure();
    Run run;
    run.thread = &thread;
    std::vector<RadioStream> result;
    for (RadioPlaylist& playlist : playlists)
    {
        try
        {
            std::vector<RadioStream> found;
            if (probePlaylist(run, playlist, found))
            {
                setFinalState(Stopped);
                return true;
            }
            appendNew(result, found);
        }
        catch (const std::exception& failure)
        {
            // probePlaylist handles exceptions from the probes itself, so this catches only what
            // escapes it. The remaining playlists are still probed, but the text kept in
            // run.failure makes finish end the run as Failed.
            run.failure = translatedProgress("Error validating {url}:\n{errormsg}", playlist.Url(), {}, failure.what());
            SharedData<Status>::WriteAccess current(status);
            current->state = Failed;
            current->message = run.failure;
            notify();
        }
    }
    finish(run, result);
    return false;
}

void RadioStationValidatorImpl::finish(Run& run, std::vector<RadioStream>& result)
{
    SharedData<Status>::WriteAccess current(status);
    if (!run.failure.empty())
    {
        // Later probes went on in state 1; the run ends failed.
        current->state = Failed;
        current->message = run.failure;
    }
    else
    {
        // Stable sorting keeps the given order among equals: 128, 320, 128 becomes 320 followed by
        // the two 128 entries as they stood. The member itself is reordered, so getPlaylists shows
        // the new order afterwards.
        std::stable_sort(playlists.begin(), playlists.end(),
                         [](const RadioPlaylist& a, const RadioPlaylist& b) { return a.Bitrate() > b.Bitrate(); });
        current->message.clear();
        if (result.empty())
        {
            current->state = NoStreamFound;
            // Published only when no stream was found: a dead address beside a working one leaves
            // getLastFailure empty.
            current->lastFailure = run.lastFailure;
        }
        else
        {
            std::stable_sort(result.begin(), result.end(),
                             [](const RadioStream& a, const RadioStream& b) { return a.Bitrate() > b.Bitrate(); });
            current->state = StreamsFound;
            current->streams = result;
            current->name = run.name;
            current->genre = run.genre;
            current->homepage = run.homepage;
        }
    }
    notify();
}

bool RadioStationValidatorImpl::probePlaylist(Run& run, RadioPlaylist& playlist, std::vector<RadioStream>& found)
{
    // probeAddress only ever raises this value, so one left from an earlier run has to be cleared.
    playlist.Bitrate(0);
    std::vector<RadioStream> probed;
    try
    {
        if (probeAddress(run, playlist.Url(), playlist, probed, 0))
            return true;
    }
    catch (const std::exception& failure)
    {
        // An exception costs this playlist alone. The streams it had gathered are not merged, and
        // false lets the run go on with the next one.
        setProgress(translatedProgress("Error validating {url}:\n{errormsg}", playlist.Url(), {}, failure.what()));
        return false;
    }
    appendNew(found, probed);
    return false;
}

// Each address is probed once per run, and playlists are followed only so deep: playlists that list
// themselves or each other end.
bool RadioStationValidatorImpl::probeAddress(Run& run, const std::string& url, RadioPlaylist& playlist,
                                             std::vector<RadioStream>& found, int depth)
{
    // The budget is tested first, so an address refused by it is not marked as probed. The
    // insertion reports false for an address already there, in any case of letters. Returning
    // false means carry on, not failure.
    if (!withinBudget(run, url) || !run.probed.insert(lowerCase(url)).second)
        return false;
    {
        SharedData<Status>::WriteAccess current(status);
        current->state = Validating;
        current->message = Resources::Translate("Validating") + " " + shown(url);
        notify();
    }

    // The delegate is given the worker thread, and its abort flag is read after the request to
    // tell a stop from a failed connection.
    OCHttpRequestWorkerDelegate delegate(run.thread);
    OCHttpAnalyzer request;
    request.setUrl(url);
    request.setDelegate(&delegate);
    request.execute();
    // Counted before the reply is judged, so failed connections use up the budget too.
    ++run.requests;
    run.bytes += responseBytes(request);

    if (request.getCancelled() || delegate.getShouldAbort())
        return true;
    // A reply without a body (an error status alone) still answered.
    if (!request.wasConnected() && request.getResponseCode() <= 0)
    {
        setFailure(run, translatedProgress("Error: connection to {url} failed", url), { Failure::Unreachable, 0 });
        return false;
    }
    // The probed set knows addresses as they were requested; this catches one under which a stream
    // has already been stored.
    if (holdsAddress(found, url))
        return false;

    const std::string& contentType = request.getResponseContentType();
    const int httpStatus = request.getResponseCode();
    // Tested ahead of the general range, which includes 401, to give it a message of its own; the
    // recorded failure kind is the same.
    if (httpStatus == kUnauthorized)
        setFailure(run, translatedProgress("Error: {url} needs authentification", url),
                   { Failure::HttpError, httpStatus });
    else if (httpStatus >= firstHttpError)
    {
        std::string text = translatedProgress("Error: {url} answers with HTTP error {status}", url);
        // translatedProgress does not fill in {status}, so it is replaced here.
        StringUtils::ReplaceAllCi("{status}", std::to_string(httpStatus), text);
        setFailure(run, text, { Failure::HttpError, httpStatus });
    }
    else if (request.isAudio())
    {
        setProgress(translatedProgress("{url} is audio stream with content type {contenttype}", url, contentType));
        const RadioStream stream(request.createStream());
        // Each audio stream overwrites these, so the run keeps the details of the last one that
        // was probed.
        run.name = stream.IcyName();
        run.homepage = stream.IcyUrl();
        run.genre = stream.IcyGenre();
        // The playlist takes the highest rate among its streams: 64, 128 and 96 leave 128.
        playlist.Bitrate(std::max(playlist.Bitrate(), stream.Bitrate()));
        found.push_back(stream);
    }
    else if (request.isPlaylist())
    {
        const std::vector<std::string> entries =
            RadioPlaylist::AnalyzePlaylistStream(request.getUrl(), contentType, request.getResponse(), 0);
        // Judged a web page only if it yields no addresses; an HTML reply that does contain
        // entries is followed like other playlists.
        if (entries.empty() && isWebPage(contentType, request.getResponse()))
        {
            setFailure(run, translatedProgress("Error: {url} is a web page, not a stream", url), { Failure::WebPage, 0 });
            return false;
        }
        setProgress(translatedProgress("{url} is playlist with content type {contenttype}", url, contentType));
        // A playlist at the deepest level is still reported as progress, but its entries are not
        // probed.
        if (depth >= maximumPlaylistDepth)
            return false;
        for (const std::string& entry : entries)
            // A stop inside the playlist ends the whole validation, not only this entry.
            if (probeAddress(run, entry, playlist, found, depth + 1))
                return true;
    }
    else
        setFailure(run, translatedProgress("Error: {url} has unsupported content type {contenttype}", url, contentType),
                   Failure());
    return false;
}

bool RadioStationValidatorImpl::withinBudget(Run& run, const std::string& url)
{
    // Checked before a request, not during it, so the last reply may carry the byte count past its
    // maximum.
    if (run.requests < maximumRequests && run.bytes < maximumBytes)
        return true;
    // Traced once per run; further addresses are then refused silently.
    if (!run.budgetSpentTraced)
        CTracer::Instance()->Write(CTracer::WARNING,
                                   "Validation ends after %d requests and %llu bytes; %s and what follows not probed",
                                   run.requests, static_cast<unsigned long long>(run.bytes), shown(url).c_str());
    run.budgetSpentTraced = true;
    return false;
}

void RadioStationValidatorImpl::setFailure(Run& run, const std::string& message, Failure failure)
{
    // Kept in the run only, the latest replacing the one before. The state does not become Failed
    // through this, since another address may still lead to a stream.
    run.lastFailure = failure;
    setProgress(message);
}

void RadioStationValidatorImpl::setProgress(const std::string& message)
{
    SharedData<Status>::WriteAccess current(status);
    current->message = message;
    notify();
}

void RadioStationValidatorImpl::setFinalState(State state)
{
    // Streams and station details are left as they were; only state and message change.
    SharedData<Status>::WriteAccess current(status);
    current->state = state;
    current->message.clear();
    notify();
}

void RadioStationValidatorImpl::notify()
{
    // Callers already hold write access at this point, so this relies on SharedData letting the
    // same thread enter again.
    SharedData<Status>::ReadAccess current(status);
    listeners.queue(&Listener::onRadioStationValidatorStatusChanged, current->state, current->streams, current->name,
                    current->genre, current->homepage, current->message);
}

} // namespace oc
