/*
 * Queues requests for album covers and works them off one at a time on a worker thread. appendWork
 * adds a request and wakes the worker unless it is busy; threadIdle takes the front one, has the
 * song looked up and its cover downloaded and scaled, and queues the outcome to the listeners. A
 * request stays at the front while it is worked on; it leaves the queue once finished or failed,
 * but not when cancelled. The lock guards the queue and the busy flag and is not held during
 * network or scaling work.
 */
#include "oc_services/providers/oc_AlbumArtProvider.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/http/oc_OCHttpRequestFile.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_services/providers/oc_AlbumArtResizerTask.h"
#include "oc_services/webservices/applemusic/oc_IAppleMusicAPI.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace oc
{

namespace
{
constexpr auto poolPollInterval = std::chrono::milliseconds(50);

bool isThrottled(int status)
{
    return status == 429 || status == 503;
}

// A reply that did not come through (as opposed to one that came with no usable cover) is worth asking
// again: throttled ones by the library's retry, others at the next search.
void recordFailure(AlbumArtProvider::Work& work, int status, const std::string& message)
{
    // A 429 or 503 sets both code and message, a 404 the message alone. Either keeps
    // getAlbumArtImpl from marking the search finished.
    if (isThrottled(status))
        work.errorCode = "RequestThrottled";
    work.errorMessage = message;
}

// A cover that came, but in a type we do not read: the request finishes without one.
bool isRefusedCover(const OCHttpRequest& request)
{
    const int status = request.getResponseCode();
    const std::string& type = request.getResponseContentType();
    // A 200 reply of type image/webp is refused and leaves no error; a 200 reply of type
    // image/jpeg whose request failed all the same goes to recordFailure.
    return status >= 200 && status < 300 && type != "image/jpeg" && type != "image/png";
}

bool sameRequest(const AlbumArtProvider::WorkPtr& a, const AlbumArtProvider::WorkPtr& b)
{
    // Without an album only the very same request matches. With one, two requests that both lack a
    // track count as the same.
    return a == b || (a->album != nullptr && a->album == b->album && a->track == b->track);
}
} // namespace

AlbumArtProvider::AlbumArtProvider(ThreadPool& pool) : pool(pool) {}

AlbumArtProvider::~AlbumArtProvider()
{
    // The worker uses the queue and the listeners, which are declared after the thread and so
    // destroyed before it; it has to end first.
    stop();
}

void AlbumArtProvider::start()
{
    thread.start(this);
}

void AlbumArtProvider::stop()
{
    thread.stop(true);
}

void AlbumArtProvider::appendWork(WorkPtr work)
{
    if (work == nullptr)
        return;
    std::lock_guard<RecursiveMutex> guard(lock);
    for (const WorkPtr& queued : queue)
        if (sameRequest(queued, work))
            return;
    queue.push_back(std::move(work));
    // An interrupt while busy would cancel the request in progress. None is needed then, because
    // threadIdle looks at the queue again before it clears busy.
    if (!busy)
        thread.interrupt();
}

bool AlbumArtProvider::hasWork() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // Also true while the last request is being worked on, and after it was cancelled.
    return !queue.empty();
}

void AlbumArtProvider::addListener(Listener* listener, CallQueue* callQueue)
{
    // The call queue is dereferenced here, so it must not be null.
    listeners.add(listener, *callQueue);
}

void AlbumArtProvider::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void AlbumArtProvider::threadInit()
{
    thread.setPriority(0);
}

bool AlbumArtProvider::isInterrupted()
{
    return thread.interruptionPoint() || thread.isStopped();
}

bool AlbumArtProvider::threadIdle()
{
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        busy = true;
    }
    // Wake-ups of requests queued before busy was set are in the queue already; they cancel nothing. Their
    // calls still sit in the worker's call queue: they are drained before the worker sleeps, or the next
    // wake-up would go to a call queue that is not empty, signal nothing and be lost.
    const bool wokenMeanwhile = thread.interruptionPoint();
    for (;;)
    {
        WorkPtr head;
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            if (queue.empty())
            {
                // Cleared under the same lock that found the queue empty: a request added earlier
                // is seen by this loop, one added later finds busy false and interrupts the
                // worker.
                busy = false;
                return wokenMeanwhile;
            }
            head = queue.front();
        }
        try
        {
            if (getAlbumArtImpl(head))
            {
                {
                    std::lock_guard<RecursiveMutex> guard(lock);
                    busy = false;
                }
                listeners.queue(&Listener::onAlbumArtSearchFinished, head);
                // The cancelled request is still at the front, so a later threadIdle starts it
                // anew.
                return true;
            }
        }
        catch (const std::exception& error)
        {
            // It would fail the same way next time: it comes back failed and leaves the queue.
            CTracer::Instance()->Write(CTracer::ERROR, "Album art provider, %s", error.what());
            head->searchFinished = false;
            head->errorMessage = std::string("Album art provider, ") + error.what();
        }
        // Out of the queue before the listeners hear of it, so that queuing it again is never refused.
        finishHead(head);
        listeners.queue(&Listener::onAlbumArtSearchFinished, head);
    }
}

void AlbumArtProvider::finishHead(const WorkPtr& head)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    if (!queue.empty() && queue.front() == head)
        queue.pop_front();
}

// Returns true if cancelled. Without an artist name or a named album nothing is looked up, and the
// request finishes at once unless it already carries an error.
bool AlbumArtProvider::getAlbumArtImpl(const WorkPtr& work)
{
    bool cancelled = false;
    if (!work->artistName.empty() && work->album != nullptr && !work->album->getName().empty())
    {
        ReferenceCountedObjectPtr<IAppleMusicAPI> api = IAppleMusicAPI::New(DeploymentSettings::AppleMusicKeyId());
        IAppleMusicAPI::Track result;
        OCHttpRequestWorkerDelegate delegate(&thread);
        cancelled = api->trackSearch(work->artistName, work->album->getName(), work->title, &delegate, result);
        if (!cancelled && !result.error.empty())
            recordFailure(*work, result.status, result.error);
        else if (!cancelled && !result.artworkUrl.empty())
        {
            bool written = false;
            cancelled = downloadAlbumArtImpl(result.artworkUrl, work->album, written, *work);
            if (!cancelled && written)
            {
                // Filled in only after the scaling has succeeded, so a cover that was found but
                // not stored leaves both addresses untouched.
                work->trackShopUrl = result.url;
                work->artworkUrl = result.artworkUrl;
            }
        }
    }
    // Finding no cover is a result too: an empty artwork address or a refused type ends here as
    // finished, while a recorded error does not.
    if (!cancelled && work->errorCode.empty() && work->errorMessage.empty())
        work->searchFinished = true;
    return cancelled;
}

bool AlbumArtProvider::downloadAlbumArtImpl(const std::string& address, const ReferenceCountedObjectPtr<Album>& album,
                                            bool& written, Work& work)
{
    written = false;
    File folder = SystemInfo::getStorageDirectory().getChildFile("albums");
    folder.createDirectory();
    // For album 42 the target is "albums/42", without a suffix; the path actually used is read
    // back from the request.
    const File target = folder.getChildFile(std::to_string(album->getAlbumID()));
    if (address.empty())
        return false;

    // Declared outside the try block so that the file is deleted below after an exception as well.
    File downloaded;
    bool cancelled = false;
    try
    {
        OCHttpRequestWorkerDelegate delegate(&thread);
        OCHttpRequestFile request(target, "image/jpeg;image/png", ".jpg;.png");
        request.setUrl(address);
        request.setDelegate(&delegate);
        request.setMaximumResponseLength(TransferLimits::imageBytes);
        request.setTotalTimeoutMs(TransferLimits::imageTimeoutMs);
        request.execute();
        // Asked before success, so that an aborted request is not recorded as a failed one.
        if (delegate.getShouldAbort())
            cancelled = true;
        else if (request.getSuccess())
        {
            downloaded = request.getPath();
            AlbumArtResizerTask task(album, downloaded);
            pool.addJob(&task, false);
            // The task lives on this stack frame while the pool holds a pointer to it, so the loop
            // must not end before the pool has let go of it.
            while (pool.contains(&task))
            {
                if (isInterrupted())
                {
                    cancelled = true;
                    // Repeated until the pool confirms the removal; leaving earlier would destroy
                    // a task that may still be running.
                    while (!pool.removeJob(&task, true, 1000))
                        ;
                    break;
                }
                std::this_thread::sleep_for(poolPollInterval);
            }
            written = !cancelled && task.getSuccess();
        }
        else if (!isRefusedCover(request))
            recordFailure(work, request.getResponseCode(),
                          "Downloading album art failed with status " + std::to_string(request.getResponseCode()));
    }
    catch (const std::exception& error)
    {
        const std::string url = HttpUtils::RedactedUrl(address);
        CTracer::Instance()->Write(CTracer::ERROR, "Downloading album art %s failed: %s", url.c_str(), error.what());
        written = false;
        cancelled = false;
    }
    // The download is only the input of the scaling and goes in every outcome. The path stays
    // empty when the request did not succeed.
    if (!downloaded.getFullPathName().empty())
        downloaded.deleteFile();
    return cancelled;
}

} // namespace oc
