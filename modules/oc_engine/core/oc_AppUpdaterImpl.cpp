/*
 * Runs the update cycle on one worker thread: it reads the feed, fetches the installer, checks it
 * against the feed's digest and hands it to the listeners. The public requests just queue a call
 * and return; the outcome reaches the listeners as queued status calls. A check has to come first,
 * because it fills the download address, the digest and the installer path that the later steps
 * use. Address and digest are used by the worker's calls, which run one after another, while the
 * status is shared with other threads through SharedData.
 */
#include "oc_engine/core/oc_AppUpdaterImpl.h"

#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_OCHttpRequestFile.h"
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_engine/core/oc_UpdateFeed.h"
#include "oc_engine/core/oc_VersionComparison.h"

namespace oc
{

namespace
{
constexpr int64_t askUserIntervalMilliseconds = 86400LL * 1000;
// The feed is a few hundred bytes; anything longer is not a feed.
constexpr uint64_t maximumFeedLength = 1024 * 1024;

// The worker's abort hook, remembering whether it ever asked the request to stop.
class AbortRecordingDelegate : public IOCHttpRequestDelegate
{
public:
    explicit AbortRecordingDelegate(ThreadWithCallQueue* worker) : inner(worker) {}

    void interrupt() override { inner.interrupt(); }
    // The answer latches: once the worker has asked for a stop it stays true, even if the worker's
    // own flag is cleared meanwhile. The calls below read it after execute to tell an abort from a
    // failure.
    bool getShouldAbort() override
    {
        if (inner.getShouldAbort())
            aborted = true;
        return aborted;
    }
    bool hasAborted() const { return aborted; }

private:
    OCHttpRequestWorkerDelegate inner;
    bool aborted = false;
};

std::string runningVersion()
{
    return Options::AppVersion() + "." + Options::AppBuild();
}
} // namespace

ReferenceCountedObjectPtr<IAppUpdater> AppUpdater::New()
{
    return new AppUpdaterImpl();
}

AppUpdaterImpl::AppUpdaterImpl() = default;

AppUpdaterImpl::~AppUpdaterImpl()
{
    // The worker runs on members of this object, so it must end before they are destroyed.
    stop();
}

void AppUpdaterImpl::addListener(IAppUpdater::Listener* listener, CallQueue& queue)
{
    // The status stays locked while the listener is added and gets its first report, so no change
    // can slip in between and go unseen.
    SharedData<Status>::WriteAccess current(status);
    listeners.add(listener, queue);
    listeners.queue1(listener, &IAppUpdater::Listener::onAppUpdaterStatusChanged, current->state, current->version,
                     current->installer, current->message);
}

void AppUpdaterImpl::removeListener(IAppUpdater::Listener* listener)
{
    listeners.remove(listener);
}

bool AppUpdaterImpl::isAskUserPermittedAt(Time lastPrompt, Time now)
{
    if (lastPrompt == Time(0))
        return true;
    // Strictly more than 24 hours: a prompt exactly 86,400,000 ms ago still blocks the next one. A
    // last time of 0 counts as no prompt so far.
    return (now - lastPrompt).inMilliseconds() > askUserIntervalMilliseconds;
}

bool AppUpdaterImpl::isAskUserPermitted()
{
    return isAskUserPermittedAt(Options::LastUpdateCheckTime(), Time::getCurrentTime());
}

std::string AppUpdaterImpl::feedUrl()
{
    const std::string origin = HttpUtils::ApiUrl();
    return origin.empty() ? std::string() : origin + "/updates/orvane_mac.txt";
}

void AppUpdaterImpl::checkForUpdate()
{
    queueOnWorker(&AppUpdaterImpl::doCheckForUpdate);
}

void AppUpdaterImpl::downloadAndValidateUpdate()
{
    queueOnWorker(&AppUpdaterImpl::doDownloadAndValidateUpdate);
}

void AppUpdaterImpl::performUpdate()
{
    queueOnWorker(&AppUpdaterImpl::doPerformUpdate);
}

void AppUpdaterImpl::stop()
{
    // The thread is taken out under the lock but ended outside it, so a request from another
    // thread does not wait for a running download. Such a request finds no thread and starts a new
    // worker.
    std::unique_ptr<ThreadWithCallQueue> ending;
    {
        std::lock_guard<std::mutex> guard(workerLock);
        ending = std::move(thread);
    }
    if (ending)
        ending->stop(true);
}

void AppUpdaterImpl::queueOnWorker(void (AppUpdaterImpl::*member)(ThreadWithCallQueue*))
{
    // The lock is held until the call is queued; otherwise stop() could take the thread away
    // between the test and the use.
    std::lock_guard<std::mutex> guard(workerLock);
    if (!thread)
    {
        thread = std::make_unique<ThreadWithCallQueue>("App Updater");
        thread->start(this);
    }
    thread->queue(member, this, thread.get());
}

void AppUpdaterImpl::threadInit()
{
    // Queuing the first call interrupted the new worker; that is no reason to abort it.
    InterruptibleThread::getCurrentThread()->interruptionPoint();
}

void AppUpdaterImpl::doCheckForUpdate(ThreadWithCallQueue* worker)
{
    OC_ASSERT_ON_QUEUE(*worker);
    // A pending interrupt from before this call began is not a request to abort it.
    worker->interruptionPoint();
    setState(Checking);
    notifyStatus();

    const std::string url = feedUrl();
    if (url.empty())
    {
        // No web service set up: there is no feed to ask.
        failCheck(false);
        return;
    }
    AbortRecordingDelegate delegate(worker);
    OCHttpRequestString request;
    request.setUrl(url);
    request.setDelegate(&delegate);
    request.setMaximumResponseLength(maximumFeedLength);
    request.setTotalTimeoutMs(transferLimits.feedTimeoutMs);
    request.execute();
    // Asked before the reply is parsed, because an aborted request would otherwise end as a failed
    // check.
    if (delegate.hasAborted())
    {
        setState(Aborted);
        notifyStatus();
        return;
    }

    UpdateFeed feed;
    UpdateFeed::ParseError error;
    // A failed request has no reply to read and fails as an empty document.
    const std::string& reply = request.getSuccess() ? request.getResponse() : std::string();
    if (!UpdateFeed::parse(reply, Options::Lang(), feed, error))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "AppUpdater JSON parse error: %s (%u)", error.text.c_str(),
                                   static_cast<unsigned>(error.offset));
        // An unreadable reply says nothing about the earlier offer, so its address, digest and
        // installer path are kept.
        failCheck(false);
        return;
    }

    if (!UpdateFeed::isDownloadableAddress(feed.downloadAddress))
    {
        std::string address = HttpUtils::RedactedUrl(feed.downloadAddress);
        CTracer::Instance()->Write(CTracer::ERROR, "AppUpdater: the download address \"%s\" is not https",
                                   address.c_str());
        failCheck(true);
        return;
    }
    std::string fileName = UpdateFeed::installerFileName(feed.downloadAddress);
    if (fileName.empty())
    {
        std::string address = HttpUtils::RedactedUrl(feed.downloadAddress);
        CTracer::Instance()->Write(CTracer::ERROR, "AppUpdater: the download address \"%s\" names no installer file",
                                   address.c_str());
        // This feed replaces the earlier offer, and has none that could be downloaded.
        failCheck(true);
        return;
    }

    // Must be stored before validateUpdate runs below, which would otherwise check the installer
    // against the digest of the earlier feed.
    downloadAddress = feed.downloadAddress;
    expectedDigest = feed.digest;
    File installer = updatesFolder().getChildFile(fileName);
    {
        SharedData<Status>::WriteAccess current(status);
        current->version = feed.version;
        current->installer = installer;
        current->message = feed.releaseNotes;
    }

    // An equal or lower version in the feed means up to date, and installers left from earlier
    // downloads are deleted.
    if (compareVersions(feed.version, runningVersion()) <= 0)
    {
        setState(UpToDate);
        updatesFolder().deleteRecursively();
    }
    else
    {
        // A file fetched earlier that still matches the digest is offered without a new download.
        // Skipping alters just the state: a valid file of the skipped version gives
        // UpdateDownloadedSkipped, which doPerformUpdate accepts too.
        bool valid = validateUpdate(installer);
        if (feed.version != Options::SkipThisVersion())
            setState(valid ? UpdateDownloaded : UpdateAvailable);
        else
            setState(valid ? UpdateDownloadedSkipped : UpdateAvailableSkipped);
    }
    notifyStatus();
}

void AppUpdaterImpl::failCheck(bool forgetOffer)
{
    // Without address and digest, doDownloadAndValidateUpdate fails at once and validateUpdate
    // refuses each file, until a later check stores a new offer.
    if (forgetOffer)
    {
        downloadAddress.clear();
        expectedDigest.clear();
        SharedData<Status>::WriteAccess current(status);
        current->installer = File::nonexistent;
    }
    setState(Failed, "Checking for update failed");
    notifyStatus();
}

void AppUpdaterImpl::doDownloadAndValidateUpdate(ThreadWithCallQueue* worker)
{
    OC_ASSERT_ON_QUEUE(*worker);
    // A pending interrupt from before this call began is not a request to abort it.
    worker->interruptionPoint();

    File installer;
    {
        SharedData<Status>::ReadAccess current(status);
        installer = current->installer;
    }
    // Both come from an earlier check, so a download without one fails here.
    if (installer.getFullPathName().empty() || downloadAddress.empty())
    {
        setState(Failed, Resources::Translate("Downloading the update failed"));
        notifyStatus();
        return;
    }

    // A matching file saves the download. One that does not match, such as a partial one, is
    // deleted so that the request starts without it.
    if (installer.exists())
    {
        if (validateUpdate(installer))
        {
            setState(UpdateDownloaded);
            notifyStatus();
            return;
        }
        installer.deleteFile();
    }

    setState(Downloading);
    notifyStatus();

    AbortRecordingDelegate delegate(worker);
    OCHttpRequestFile request(installer, "", "");
    request.setUrl(downloadAddress);
    request.setDelegate(&delegate);
    request.setProgressListener(this);
    request.setMaximumResponseLength(transferLimits.installerBytes);
    request.setTotalTimeoutMs(transferLimits.installerTimeoutMs);
    request.execute();

    if (delegate.hasAborted())
        setState(Aborted, "Downloading the update was aborted");
    else if (!request.getSuccess())
        setState(Failed, Resources::Translate("Downloading the update failed"));
    else
    {
        // Kept for the user to open, never run from here.
        installer.setExecutePermission(false);
        if (validateUpdate(installer))
            setState(UpdateDownloaded);
        else
            setState(DownloadInvalid, Resources::Translate("The downloaded update is invalid"));
    }
    notifyStatus();
}

void AppUpdaterImpl::doPerformUpdate(ThreadWithCallQueue* worker)
{
    OC_ASSERT_ON_QUEUE(*worker);
    SharedData<Status>::WriteAccess current(status);
    // Only the two states that follow a successful validateUpdate allow the hand-over. A mere
    // UpdateAvailable is refused with a warning and no status report.
    if (current->state != UpdateDownloaded && current->state != UpdateDownloadedSkipped)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "AppUpdater: no checked installer to hand over (state %d)",
                                   static_cast<int>(current->state));
        return;
    }
    // The file may have changed since it was checked: hand over only what still matches the feed.
    if (!validateUpdate(current->installer))
    {
        current->state = DownloadInvalid;
        current->message = Resources::Translate("The downloaded update is invalid");
        notifyStatus();
        return;
    }
    // Nothing is installed here: the listeners get the path, and the state stays as it is, so the
    // hand-over can be requested again.
    listeners.queue(&IAppUpdater::Listener::onAppUpdaterInstallUpdate, current->state, current->version,
                    current->installer, current->message);
}

void AppUpdaterImpl::onIOCHttpRequestProgress(IOCHttpRequest* request, double downloadTotal, double downloaded,
                                              double uploadTotal, double uploaded)
{
    listeners.queue(&IAppUpdater::Listener::onAppUpdaterDownloadProgressChanged, static_cast<int64_t>(downloaded),
                    static_cast<int64_t>(downloadTotal));
}

void AppUpdaterImpl::setState(State state)
{
    // The message stays, so the release notes set by the check go out with UpdateAvailable or
    // UpdateDownloaded.
    SharedData<Status>::WriteAccess current(status);
    current->state = state;
}

void AppUpdaterImpl::setState(State state, const std::string& message)
{
    SharedData<Status>::WriteAccess current(status);
    current->state = state;
    current->message = message;
}

void AppUpdaterImpl::notifyStatus()
{
    // One access covers all four values, so listeners get a state, version, installer and message
    // that belong together.
    SharedData<Status>::WriteAccess current(status);
    listeners.queue(&IAppUpdater::Listener::onAppUpdaterStatusChanged, current->state, current->version,
                    current->installer, current->message);
}

bool AppUpdaterImpl::validateUpdate(const File& installer) const
{
    // Without a digest nothing can be checked, so no file counts as valid. The comparison below is
    // exact, so the feed must write the digest in the form that Crypto::MD5 gives.
    if (expectedDigest.empty() || !installer.existsAsFile())
        return false;
    FileReader reader(installer);
    if (!reader.Open())
        return false;
    return Crypto::MD5(reader) == expectedDigest;
}

File AppUpdaterImpl::updatesFolder() const
{
    return Options::AppDataDirectory().getChildFile("updates");
}

} // namespace oc
