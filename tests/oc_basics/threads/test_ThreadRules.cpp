#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace oc
{
namespace
{

// A service as the rules want it: the public call queues the private do… onto the worker. addInPlace is the
// fault the rule catches, the work done on the caller's thread.
class Counter
{
public:
    Counter() { worker.start(nullptr); }
    ~Counter() { worker.stop(true); }
    void add() { worker.queue(&Counter::doAdd, this); }
    void addInPlace() { doAdd(); }
    void waitForIdle()
    {
        WaitableEvent done;
        worker.queuef([&done] { done.signal(); });
        done.wait(-1);
    }
    int count = 0;

private:
    void doAdd()
    {
        OC_ASSERT_ON_QUEUE(worker);
        ++count;
    }
    ThreadWithCallQueue worker { "Counter" };
};

// A class of the message thread.
void showOnScreen()
{
    OC_ASSERT_MESSAGE_THREAD();
}

#if defined(NDEBUG)
TEST(ThreadRules, DISABLED_AreCheckedInDebugBuildsOnly) {}
#else
TEST(ThreadRules, AQueuedOperationRunsOnItsQueuesThread)
{
    Counter counter;
    counter.add();
    counter.waitForIdle();
    EXPECT_EQ(counter.count, 1);
}

TEST(ThreadRules, AnOperationRunOffItsQueuesThreadEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Counter counter;
            counter.add();
            counter.waitForIdle();
            counter.addInPlace();
        },
        "Threading rule broken: doAdd must run on the thread of the call queue \"Counter\"");
}

TEST(ThreadRules, TheMessageThreadPassesTheMessageThreadRule)
{
    showOnScreen();
}

TEST(ThreadRules, AMessageThreadCallFromAnotherThreadEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread(showOnScreen).join(),
                 "Threading rule broken: showOnScreen must run on the message thread");
}
#endif

} // namespace
} // namespace oc
