/*
 * Lets a fixed set of threads take jobs from one shared list. A job stays in that list while it
 * runs, marked by isActive, so being listed means not yet finished, and the remove and wait
 * methods test for just that. Each pool thread loops through runNextJob: pickNextJob claims the
 * first idle job, runJob runs without the lock, and finishJob unlinks the job or moves it to the
 * back. The lock guards the list and the unlinking; jobs are deleted after this code releases it,
 * which keeps their destructors out of the locked section.
 */
#include "oc_basics/threads/oc_ThreadPool.h"

#include "oc_basics/info/oc_SystemStats.h"
#include "oc_basics/time/oc_Time.h"

#include <algorithm>
#include <mutex>

namespace oc
{

namespace
{
constexpr int threadStopTimeoutMs = 500;
constexpr int destructionJobTimeoutMs = 5000;
constexpr int jobFinishedWaitMs = 20;
constexpr int removePollMs = 2;

// True once timeOutMs (negative: never) have passed since start.
bool timedOut(uint32_t start, int timeOutMs)
{
    // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 10 it gives 16
    // ms.
    return timeOutMs >= 0 && Time::getMillisecondCounter() - start >= static_cast<uint32_t>(timeOutMs);
}
} // namespace

class ThreadPool::ThreadPoolThread : public Thread
{
public:
    explicit ThreadPoolThread(ThreadPool& pool) : Thread("Pool"), pool(pool) {}

    void run() override
    {
        // Without a job the thread sleeps until addJob or the stop notifies it.
        while (!threadShouldExit())
            if (!pool.runNextJob(*this))
                wait(-1);
    }

    std::atomic<ThreadPoolJob*> currentJob { nullptr };

private:
    ThreadPool& pool;
};

ThreadPoolJob::ThreadPoolJob(const std::string& name) : jobName(name) {}

ThreadPoolJob::~ThreadPoolJob() = default;

std::string ThreadPoolJob::getJobName() const
{
    return jobName;
}

void ThreadPoolJob::setJobName(const std::string& name)
{
    jobName = name;
}

ThreadPoolJob* ThreadPoolJob::getCurrentThreadPoolJob()
{
    // The cast gives null for a thread of another kind and for one not started through Thread.
    if (auto* thread = dynamic_cast<ThreadPool::ThreadPoolThread*>(Thread::getCurrentThread()))
        return thread->currentJob.load();
    return nullptr;
}

ThreadPool::ThreadPool(int numThreads)
{
    createThreads(numThreads);
}

ThreadPool::ThreadPool()
{
    createThreads(SystemStats::getNumCpus());
}

void ThreadPool::createThreads(int numThreads)
{
    // Zero or a negative count still gives one thread. The array is filled before any thread
    // starts and stays unchanged until the destructor, which is why addJob can walk it without the
    // lock.
    for (int i = std::max(1, numThreads); --i >= 0;)
        threads.add(new ThreadPoolThread(*this));
    for (ThreadPoolThread* thread : threads)
        thread->startThread();
}

ThreadPool::~ThreadPool()
{
    removeAllJobs(true, destructionJobTimeoutMs);
    // Asking all threads first lets them wind down together, rather than one after another within
    // the 500 ms each stopThread allows.
    for (ThreadPoolThread* thread : threads)
        thread->signalThreadShouldExit();
    for (ThreadPoolThread* thread : threads)
        thread->stopThread(threadStopTimeoutMs);
    threads.deleteAllObjects();
}

void ThreadPool::addJob(ThreadPoolJob* job, bool deleteJobWhenFinished)
{
    if (job == nullptr)
        return;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // A set pool pointer marks a job as already queued or running; unlinkJob clears it, so a
        // job the caller keeps can be added again, with its flags reset below.
        if (job->pool != nullptr)
            return;
        job->pool = this;
        job->shouldStop.store(false);
        job->isActive.store(false);
        job->deleteWhenFinished = deleteJobWhenFinished;
        jobs.add(job);
    }
    for (ThreadPoolThread* thread : threads)
        thread->notify();
}

ThreadPoolJob* ThreadPool::unlinkJob(ThreadPoolJob* job)
{
    jobs.removeFirstMatchingValue(job);
    job->pool = nullptr;
    return job->deleteWhenFinished ? job : nullptr;
}

ThreadPoolJob* ThreadPool::pickNextJob()
{
    Array<ThreadPoolJob*> toDelete;
    ThreadPoolJob* picked = nullptr;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // The index moves only past active jobs, since unlinking shifts the next job into place:
        // with A active, B told to stop and C waiting, B is unlinked at 1 and C is then picked at
        // 1.
        for (int i = 0; i < jobs.size();)
        {
            ThreadPoolJob* job = jobs.getUnchecked(i);
            if (job->isActive.load())
            {
                ++i;
                continue;
            }
            if (job->shouldStop.load())
            {
                if (ThreadPoolJob* doomed = unlinkJob(job))
                    toDelete.add(doomed);
                continue;
            }
            job->isActive.store(true);
            picked = job;
            break;
        }
    }
    for (ThreadPoolJob* job : toDelete)
        delete job;
    return picked;
}

bool ThreadPool::runNextJob(ThreadPoolThread& thread)
{
    ThreadPoolJob* job = pickNextJob();
    if (job == nullptr)
        return false;

    thread.currentJob.store(job);
    ThreadPoolJob::JobStatus status = ThreadPoolJob::jobHasFinished;
    try
    {
        status = job->runJob();
    }
    catch (...)
    {
        // A job that throws has finished.
    }
    thread.currentJob.store(nullptr);
    finishJob(job, status);
    return true;
}

void ThreadPool::finishJob(ThreadPoolJob* job, ThreadPoolJob::JobStatus status)
{
    ThreadPoolJob* toDelete = nullptr;
    bool finished = false;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        if (!jobs.contains(job))
            return;
        job->isActive.store(false);
        // A stop request outweighs jobNeedsRunningAgain, so an interrupted job leaves the pool
        // after its current run.
        if (status != ThreadPoolJob::jobNeedsRunningAgain || job->shouldStop.load())
        {
            toDelete = unlinkJob(job);
            finished = true;
        }
        else
        {
            // Runs again after every other waiting job has had its turn.
            jobs.removeFirstMatchingValue(job);
            jobs.add(job);
        }
    }
    delete toDelete;
    if (finished)
        jobFinishedSignal.signal();
}

bool ThreadPool::removeJob(ThreadPoolJob* job, bool interruptIfRunning, int timeOutMs)
{
    ThreadPoolJob* toDelete = nullptr;
    bool mustWait = false;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        if (!jobs.contains(job))
            return true;
        // An active job is not unlinked here, as its thread is still using it; finishJob does
        // that, and this call only waits. On a time-out the job stays in the pool.
        if (job->isActive.load())
        {
            if (interruptIfRunning)
                job->signalJobShouldExit();
            mustWait = true;
        }
        else
        {
            toDelete = unlinkJob(job);
        }
    }
    delete toDelete;
    return !mustWait || waitForJobToFinish(job, timeOutMs);
}

bool ThreadPool::removeAllJobs(bool interruptRunningJobs, int timeOutMs, JobSelector* selector)
{
    Array<ThreadPoolJob*> running;
    Array<ThreadPoolJob*> toDelete;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // Backwards, because unlinkJob removes the entry at i and only entries already visited
        // shift.
        for (int i = jobs.size(); --i >= 0;)
        {
            ThreadPoolJob* job = jobs.getUnchecked(i);
            if (selector != nullptr && !selector->isJobSuitable(job))
                continue;
            if (job->isActive.load())
            {
                running.add(job);
                if (interruptRunningJobs)
                    job->signalJobShouldExit();
            }
            else if (ThreadPoolJob* doomed = unlinkJob(job))
            {
                toDelete.add(doomed);
            }
        }
    }
    for (ThreadPoolJob* job : toDelete)
        delete job;

    const uint32_t start = Time::getMillisecondCounter();
    for (;;)
    {
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            // The saved pointers are only compared, not followed, since a finished job may already
            // be deleted.
            for (int i = running.size(); --i >= 0;)
                if (!jobs.contains(running.getUnchecked(i)))
                    running.remove(i);
        }
        if (running.isEmpty())
            return true;
        if (timedOut(start, timeOutMs))
            return false;
        // The 20 ms limit makes the loop check the list and the time-out again even if no signal
        // comes.
        jobFinishedSignal.wait(jobFinishedWaitMs);
    }
}

int ThreadPool::getNumJobs() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return jobs.size();
}

ThreadPoolJob* ThreadPool::getJob(int index) const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return index >= 0 && index < jobs.size() ? jobs.getUnchecked(index) : nullptr;
}

bool ThreadPool::contains(const ThreadPoolJob* job) const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return jobs.contains(const_cast<ThreadPoolJob*>(job));
}

bool ThreadPool::isJobRunning(const ThreadPoolJob* job) const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // The list is checked first so that isActive is not read through a pointer to a deleted job.
    return jobs.contains(const_cast<ThreadPoolJob*>(job)) && job->isActive.load();
}

bool ThreadPool::waitForJobToFinish(const ThreadPoolJob* job, int timeOutMs) const
{
    const uint32_t start = Time::getMillisecondCounter();
    while (contains(job))
    {
        if (timedOut(start, timeOutMs))
            return false;
        Thread::sleep(removePollMs);
    }
    return true;
}

bool ThreadPool::setThreadPriorities(int priority)
{
    bool allSet = true;
    // setPriority stands before allSet so that one failure does not keep the remaining threads
    // from being set.
    for (ThreadPoolThread* thread : threads)
        allSet = thread->setPriority(priority) && allSet;
    return allSet;
}

} // namespace oc
