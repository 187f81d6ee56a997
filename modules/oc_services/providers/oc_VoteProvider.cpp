/*
 * Records user activities and analytics hits in a local database and sends them to the web service
 * and the analytics server from one worker thread. Public logging calls queue a matching do
 * method; between such calls the worker runs threadIdle, whose runSchedule waits for the due time
 * and then performs SyncVotesImpl. A newly queued call ends the wait or cancels the pass, and the
 * schedule later resumes from lastSync and retryAfter. That state is touched on the worker alone,
 * so it has no lock.
 */
#include "oc_services/providers/oc_VoteProvider.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/database/oc_SynchronizationDatabase.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "oc_services/webservices/oc_WebAPIResult.h"

#include <algorithm>
#include <exception>

namespace oc
{

namespace
{
constexpr int voteWorkerPriority = 0;
constexpr const char* productWord = "orvane";

void traceError(const std::exception& error)
{
    CTracer::Instance()->Write(CTracer::ERROR, "%s", error.what());
}
} // namespace

// No thread runs until Start. The clock handed to tracker is the parameter, which hides the member
// of that name; the member is declared last and would not be bound yet.
VoteProvider::VoteProvider(const std::string& applicationID, const std::string& applicationVersion,
                           const std::string& distribution, const std::string& visitorID, const Time& firstVisit,
                           const Time& lastVisit, int64_t numberOfVisits, Clock& clock)
    : applicationID(applicationID), applicationVersion(applicationVersion), distribution(distribution),
      visitorID(visitorID), firstVisit(firstVisit), lastVisit(lastVisit), numberOfVisits(numberOfVisits),
      worker("VoteProvider Worker"), tracker(clock), clock(clock)
{
}

VoteProvider::~VoteProvider()
{
    // The queued calls use the repositories, which go before the worker.
    Stop();
}

void VoteProvider::SetNetworkReachabilityService(const ReferenceCountedObjectPtr<INetworkReachabilityProvider>& provider)
{
    reachability = provider;
}

void VoteProvider::Start()
{
    worker.start(this);
    // Registering with the worker's queue brings status changes onto that thread. Without a
    // provider set before Start, reachable stays false and scheduled passes send nothing.
    if (reachability != nullptr)
        reachability->AddListener(this, &worker);
}

void VoteProvider::Stop()
{
    // The listener goes first, so that no status change is queued onto a worker that is stopping.
    if (reachability != nullptr)
        reachability->RemoveListener(this);
    worker.stop(true);
    reachability = nullptr;
}

void VoteProvider::Close()
{
    if (reachability != nullptr)
        reachability->RemoveListener(this);
    worker.queue(&VoteProvider::doClose, this);
}

void VoteProvider::SyncVotes()
{
    worker.queue(&VoteProvider::doSyncVotes, this);
}

void VoteProvider::LogActivity(ActivityType type, const TrackRefPtr& trackRef)
{
    if (trackRef != nullptr)
        worker.queue(&VoteProvider::doLogTrackActivity, this, type, trackRef);
}

void VoteProvider::LogActivity(ActivityType type, const StationPtr& station)
{
    // A station with server ID 0 is not recorded; the ID is read here on the caller's thread and
    // only the number is queued.
    if (station != nullptr && station->getServerID() != 0)
        worker.queue(&VoteProvider::doLogStationActivity, this, type, station->getServerID());
}

void VoteProvider::LogActivity(ActivityType type)
{
    worker.queue(&VoteProvider::doLogActivity, this, type);
}

void VoteProvider::trackPageView(const std::string& path, const std::string& actionName)
{
    worker.queue(&VoteProvider::doTrackPageView, this, path, actionName);
}

void VoteProvider::trackGoal(int goal)
{
    trackGoal(goal, -1.0);
}

void VoteProvider::trackGoal(int goal, double revenue)
{
    worker.queue(&VoteProvider::doTrackGoal, this, goal, revenue);
}

void VoteProvider::setTrackingInfo(int32_t width, int32_t height)
{
    worker.queue(&VoteProvider::doSetTrackingInfo, this, width, height);
}

void VoteProvider::OnNetworkStatusChanged(bool reachableViaWiFi, bool reachableViaWWAN)
{
    // Only the Wi-Fi flag counts: with a cellular link alone, scheduled passes are skipped.
    reachable = reachableViaWiFi;
}

void VoteProvider::threadInit()
{
    worker.setPriority(voteWorkerPriority);
    try
    {
        const File file = Options::DatabaseFile().getSiblingFile("Sync.db");
        ReferenceCountedObjectPtr<Database> opened = SynchronizationDatabase::Init(file.getFullPathName());
        opened->Upgrade(1);
        userActivities.Init(opened);
        tracker.initialize(opened, HttpUtils::PiwikUrl(), analyticsSiteID, DeploymentSettings::AnalyticsToken(),
                           DeploymentSettings::AnalyticsAppUrl(), applicationID, applicationVersion, distribution,
                           visitorID, firstVisit, lastVisit, numberOfVisits);
        // Set last, because opened() tests this pointer: an exception in a step above leaves it
        // null, so nothing is recorded through a half-initialised repository or tracker.
        database = opened;
    }
    catch (const std::exception& error)
    {
        // Without its database the provider stays idle; the calls queued for it do nothing.
        traceError(error);
    }
    if (!StringUtils::ContainsCi(applicationID, productWord))
        tracker.setTrackingIsActive(false);
    // Backdated by 1,800,000 - 120,000 = 1,680,000 ms, so adding the full interval in runSchedule
    // gives a time two minutes from now.
    lastSync = clock.now() - RelativeTime::milliseconds(syncIntervalMs - firstSyncDelayMs);
    worker.interruptionPoint();
}

bool VoteProvider::threadIdle()
{
    if (!opened())
        return false;
    for (;;)
    {
        try
        {
            return runSchedule();
        }
        catch (const std::exception& error)
        {
            traceError(error);
            // lastSync is left as it was, so the pass is still due and this time alone holds it
            // back for 60 seconds; without it the loop would retry with no pause.
            retryAfter = clock.now() + RelativeTime::milliseconds(retryAfterErrorMs);
        }
    }
}

bool VoteProvider::runSchedule()
{
    for (;;)
    {
        if (closed)
            return false;
        const Time due = lastSync + RelativeTime::milliseconds(syncIntervalMs);
        if (worker.interruptionPoint())
            return true;
        if (retryAfter > clock.now() && waitUntil(retryAfter))
        {
            // A queued call ends the pause after an error: the pass is tried once the call has run.
            retryAfter = Time();
            return true;
        }
        if (waitUntil(due))
            return true;
        if (reachable)
        {
            if (closed)
                return false;
            // A cancelled pass leaves before lastSync moves, so it is due again once the waiting
            // call has been handled.
            if (SyncVotesImpl())
                return true;
        }
        if (closed)
            return false;
        // Taken after the pass, so the interval runs from its end: a 5-minute pass puts 35 minutes
        // between two starts. An unreachable network moves it too, so a missed pass waits for the
        // next interval.
        lastSync = clock.now();
        retryAfter = Time();
    }
}

bool VoteProvider::waitUntil(const Time& due)
{
    // On the real clock the worker sleeps until a call arrives, so a stop never waits out a slice; a test's
    // clock moves only through its sleep.
    const bool realTime = &clock == &Clock::system();
    while (clock.now() < due)
    {
        if (realTime)
        {
            const int64_t remaining = (due - clock.now()).inMilliseconds();
            // 1,800,000 ms left gives a slice of 1000, 250 gives 250, and a remainder under one
            // millisecond gives 1 rather than a wait of 0.
            if (worker.waitForCall(static_cast<int>(std::clamp<int64_t>(remaining, 1, sleepSliceMs))))
                return true;
            continue;
        }
        clock.sleep(sleepSliceMs);
        if (worker.interruptionPoint())
            return true;
    }
    return false;
}

bool VoteProvider::SyncVotesImpl()
{
    // Nothing is sent to services the deployment did not set up; what is queued waits for them.
    if (DeploymentSettings::HasWebService())
    {
        WebAPIResult result(true);
        OCHttpRequestWorkerDelegate delegate(&worker);
        // An abort in mid-transfer ends as a transport error, not as a cancel: the delegate remembers it
        // (it consumed the worker's interrupt).
        if (WebAPI::LogUserActivity(&delegate, result, userActivities) || delegate.getShouldAbort())
            return true;
    }
    if (!DeploymentSettings::HasAnalytics())
        return worker.interruptionPoint();
    return tracker.performBulkTrack(&worker);
}

void VoteProvider::doSyncVotes()
{
    OC_ASSERT_ON_QUEUE(worker);
    if (!opened())
        return;
    try
    {
        // Runs whatever reachable, retryAfter or closed say, and leaves lastSync alone, so the
        // schedule keeps its times. The exception is caught here because the handler in threadIdle
        // covers only scheduled passes.
        SyncVotesImpl();
    }
    catch (const std::exception& error)
    {
        traceError(error);
    }
}

void VoteProvider::doClose()
{
    OC_ASSERT_ON_QUEUE(worker);
    // Nothing sets this back, so runSchedule returns false from now on and no scheduled pass
    // follows.
    closed = true;
}

void VoteProvider::doLogTrackActivity(ActivityType type, TrackRefPtr trackRef)
{
    OC_ASSERT_ON_QUEUE(worker);
    if (opened())
        userActivities.Insert(type, trackRef);
}

void VoteProvider::doLogStationActivity(ActivityType type, int64_t serverID)
{
    OC_ASSERT_ON_QUEUE(worker);
    if (opened())
        userActivities.Insert(type, serverID);
}

void VoteProvider::doLogActivity(ActivityType type)
{
    OC_ASSERT_ON_QUEUE(worker);
    if (opened())
        userActivities.Insert(type);
}

// Nothing is kept for an analytics that the deployment did not set up.
void VoteProvider::doTrackPageView(std::string path, std::string actionName)
{
    OC_ASSERT_ON_QUEUE(worker);
    if (opened() && DeploymentSettings::HasAnalytics())
        tracker.trackPageView(path, actionName);
}

void VoteProvider::doTrackGoal(int goal, double revenue)
{
    OC_ASSERT_ON_QUEUE(worker);
    if (opened() && DeploymentSettings::HasAnalytics())
        tracker.trackGoal(goal, revenue);
}

void VoteProvider::doSetTrackingInfo(int32_t width, int32_t height)
{
    OC_ASSERT_ON_QUEUE(worker);
    // Not guarded by opened(), unlike the calls that store something: the size reaches the tracker
    // even when the database failed to open.
    tracker.setScreenSize(width, height);
}

} // namespace oc
