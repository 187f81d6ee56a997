#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_services/entities/oc_UserActivityRepository.h"
#include "oc_services/entities/oc_UserActivityType.h"
#include "oc_services/providers/oc_INetworkReachabilityProvider.h"
#include "oc_services/webservices/piwiktracker/oc_PiwikTracker.h"

#include <cstdint>
#include <string>

namespace oc
{

class ITrackRef;
class OVTrackSource;

// Collects user activities and analytics requests in "Sync.db" and uploads them every 30 minutes while
// the network is reachable over Wi-Fi or a wired link. Everything runs on "VoteProvider Worker"; the
// public calls only queue onto it, except the constructor, SetNetworkReachabilityService, Start, Stop and
// Close.
class VoteProvider : public ReferenceCountedObject,
                     public INetworkReachabilityProvider::NetworkListener,
                     public ThreadWithCallQueue::EntryPoints
{
public:
    using TrackRefPtr = ReferenceCountedObjectPtr<ITrackRef>;
    using StationPtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using ActivityType = UserActivityType::eUserActivityType;

    static constexpr int64_t syncIntervalMs = 1800000;   // 30 minutes
    static constexpr int64_t firstSyncDelayMs = 120000;  // the first pass 2 minutes after the start
    static constexpr int64_t retryAfterErrorMs = 60000;  // pause after a pass that ended in an exception
    static constexpr int sleepSliceMs = 1000;
    static constexpr int32_t analyticsSiteID = 2;

    // The clock gives the schedule its time and its sleep.
    VoteProvider(const std::string& applicationID, const std::string& applicationVersion,
                 const std::string& distribution, const std::string& visitorID, const Time& firstVisit,
                 const Time& lastVisit, int64_t numberOfVisits, Clock& clock = Clock::system());
    ~VoteProvider() override;

    void SetNetworkReachabilityService(const ReferenceCountedObjectPtr<INetworkReachabilityProvider>& provider);
    void Start();
    void Stop();
    void Close();

    void SyncVotes();
    void LogActivity(ActivityType type, const TrackRefPtr& trackRef);
    void LogActivity(ActivityType type, const StationPtr& station);
    void LogActivity(ActivityType type);
    void trackPageView(const std::string& path, const std::string& actionName);
    void trackGoal(int goal);
    void trackGoal(int goal, double revenue);
    void setTrackingInfo(int32_t width, int32_t height);

    void OnNetworkStatusChanged(bool reachableViaWiFi, bool reachableViaWWAN) override;
    void threadInit() override;
    bool threadIdle() override;

private:
    // One pass; true when it was cancelled by an interrupt of the worker.
    bool SyncVotesImpl();
    void doSyncVotes();
    void doClose();
    void doLogTrackActivity(ActivityType type, TrackRefPtr trackRef);
    void doLogStationActivity(ActivityType type, int64_t serverID);
    void doLogActivity(ActivityType type);
    void doTrackPageView(std::string path, std::string actionName);
    void doTrackGoal(int goal, double revenue);
    void doSetTrackingInfo(int32_t width, int32_t height);

    // The schedule's loop; true as soon as a call waits in the queue.
    bool runSchedule();
    // Sleeps in slices until the time; true when a call was queued meanwhile.
    bool waitUntil(const Time& due);
    bool opened() const { return database != nullptr; }

    std::string applicationID;
    std::string applicationVersion;
    std::string distribution;
    std::string visitorID;
    Time firstVisit;
    Time lastVisit;
    int64_t numberOfVisits;
    ThreadWithCallQueue worker;
    ReferenceCountedObjectPtr<INetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<Database> database;
    UserActivityRepository userActivities;
    PiwikTracker tracker;
    Time lastSync;
    // After a pass that ended in an exception, no pass before this time (the epoch: no pause).
    Time retryAfter;
    bool closed = false;
    bool reachable = false;
    Clock& clock;
};

} // namespace oc
