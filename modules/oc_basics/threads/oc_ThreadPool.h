#pragma once

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/containers/oc_OwnedArray.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_Thread.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <atomic>
#include <string>

namespace oc
{

class ThreadPool;

// A unit of work for a ThreadPool. Long jobs poll shouldExit().
class ThreadPoolJob
{
public:
    enum JobStatus
    {
        jobHasFinished = 0,
        jobNeedsRunningAgain = 1 // goes to the back of the queue
    };

    explicit ThreadPoolJob(const std::string& name);
    virtual ~ThreadPoolJob();

    ThreadPoolJob(const ThreadPoolJob&) = delete;
    ThreadPoolJob& operator=(const ThreadPoolJob&) = delete;

    // Any status other than jobNeedsRunningAgain counts as finished.
    virtual JobStatus runJob() = 0;

    std::string getJobName() const;
    void setJobName(const std::string& name);
    void signalJobShouldExit() noexcept { shouldStop.store(true); }
    bool shouldExit() const noexcept { return shouldStop.load(); }
    bool isRunning() const noexcept { return isActive.load(); }

    // The job the calling pool thread is running, or null.
    static ThreadPoolJob* getCurrentThreadPoolJob();

private:
    friend class ThreadPool;

    std::string jobName;
    ThreadPool* pool = nullptr;
    std::atomic<bool> isActive { false };
    std::atomic<bool> shouldStop { false };
    bool deleteWhenFinished = false;
};

// Runs ThreadPoolJobs on a fixed set of threads named "Pool".
class ThreadPool
{
public:
    class JobSelector
    {
    public:
        virtual ~JobSelector() = default;
        virtual bool isJobSuitable(ThreadPoolJob* job) = 0;
    };

    explicit ThreadPool(int numThreads);
    // One thread per processor.
    ThreadPool();
    // Removes all jobs (5 s for running ones), then stops the threads.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // A job already in a pool is not added again.
    void addJob(ThreadPoolJob* job, bool deleteJobWhenFinished);
    // True when the job is no longer in the pool at the end.
    bool removeJob(ThreadPoolJob* job, bool interruptIfRunning, int timeOutMs);
    // True when none of the selected jobs is still running at the end.
    bool removeAllJobs(bool interruptRunningJobs, int timeOutMs, JobSelector* selector = nullptr);

    int getNumJobs() const;
    int getNumThreads() const { return threads.size(); }
    ThreadPoolJob* getJob(int index) const;
    bool contains(const ThreadPoolJob* job) const;
    bool isJobRunning(const ThreadPoolJob* job) const;
    bool waitForJobToFinish(const ThreadPoolJob* job, int timeOutMs) const;
    bool setThreadPriorities(int priority);

private:
    friend class ThreadPoolJob;
    class ThreadPoolThread;

    void createThreads(int numThreads);
    ThreadPoolJob* pickNextJob();
    bool runNextJob(ThreadPoolThread& thread);
    void finishJob(ThreadPoolJob* job, ThreadPoolJob::JobStatus status);
    // Under the lock; returns the job when the caller must delete it (after releasing the lock).
    ThreadPoolJob* unlinkJob(ThreadPoolJob* job);

    Array<ThreadPoolJob*> jobs;
    OwnedArray<ThreadPoolThread> threads;
    mutable RecursiveMutex lock;
    WaitableEvent jobFinishedSignal;
};

} // namespace oc
