/*
 * Reaches a shared record through scoped read and write accesses, first nested on one thread, then
 * from a reader and two writers at once.
 */
#include "oc_basics/threads/oc_SharedData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace oc
{

namespace
{
struct Account
{
    int debit = 0;
    int credit = 0;
};
} // namespace

TEST(SharedData, AccessIsReentrantOnTheHoldingThread)
{
    SharedData<Account> shared;
    SharedData<Account>::WriteAccess write(shared);
    write->debit = 5;
    // The write access above is still alive here, so a lock that was not re-entrant would block
    // this thread on itself.
    SharedData<Account>::ReadAccess read(shared);
    EXPECT_EQ(read->debit, 5);
    SharedData<Account>::WriteAccess nested(shared);
    nested->credit = 5;
    EXPECT_EQ((*read).credit, 5);
}

TEST(SharedData, ReadersSeeAConsistentRecord)
{
    SharedData<Account> shared;
    std::atomic<bool> inconsistent { false };
    std::thread reader(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                SharedData<Account>::ReadAccess state(shared);
                // Writers raise debit and credit in two steps under one access, so a difference
                // here means the reader got in between them.
                if (state->debit != state->credit)
                    inconsistent = true;
            }
        });
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    SharedData<Account>::WriteAccess state(shared);
                    ++state->debit;
                    ++state->credit;
                }
            });
    for (auto& t : writers)
        t.join();
    reader.join();
    EXPECT_FALSE(inconsistent);
    // Two writers with 10000 rounds each make 20000; a lost increment would lower it.
    EXPECT_EQ(SharedData<Account>::ReadAccess(shared)->debit, 20000);
}

} // namespace oc
