/*
 * Tests a queue that many threads push to and one thread pops from, linking messages through a
 * node inside them. A push reports whether it found the queue empty, which tells a producer when
 * the consumer may have run dry. The threaded tests number the messages of each producer and check
 * that none is lost or reordered within that producer, while the interleaving between producers is
 * left open.
 */
#include "oc_basics/containers/oc_LockFreeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace oc
{

namespace
{
struct Message : LockFreeQueueNode<>
{
    int producer = 0;
    int sequence = 0;
};

constexpr int numProducers = 4;
constexpr int perProducer = 20000;

std::vector<Message> makeMessages()
{
    // Sized once and never grown afterwards, because the queue holds pointers to the elements.
    std::vector<Message> messages(numProducers * perProducer);
    for (int p = 0; p < numProducers; ++p)
        for (int s = 0; s < perProducer; ++s)
        {
            messages[p * perProducer + s].producer = p;
            messages[p * perProducer + s].sequence = s;
        }
    return messages;
}

// Checks that every producer's messages arrived complete and in the order it pushed them.
void expectPerProducerOrder(const std::vector<Message*>& received)
{
    std::vector<int> next(numProducers, 0);
    for (const Message* m : received)
    {
        // Sequences count up from 0 per producer, so a lost, repeated or swapped message shows up
        // as a mismatch at this point.
        ASSERT_EQ(m->sequence, next[m->producer]) << "producer " << m->producer;
        ++next[m->producer];
    }
    for (int p = 0; p < numProducers; ++p)
        EXPECT_EQ(next[p], perProducer);
}
} // namespace

TEST(LockFreeQueue, ReportsOnlyTheEmptyToNonEmptyPushes)
{
    Message a, b, c;
    LockFreeQueue<Message> queue;
    EXPECT_EQ(queue.pop_front(), nullptr);
    EXPECT_TRUE(queue.push(&a));
    EXPECT_FALSE(queue.push(&b));
    EXPECT_EQ(queue.pop_front(), &a);
    // One message is still queued, so this push is no transition even though a pop came just
    // before it.
    EXPECT_FALSE(queue.push(&c));
    EXPECT_EQ(queue.pop_front(), &b);
    EXPECT_EQ(queue.pop_front(), &c);
    EXPECT_EQ(queue.pop_front(), nullptr);
    // A popped message can be pushed again.
    EXPECT_TRUE(queue.push(&a));
    EXPECT_EQ(queue.pop_front(), &a);
    Message* out = nullptr;
    EXPECT_EQ(queue.try_pop_front(&out), LockFreeQueuePop::empty);
}

TEST(LockFreeQueue, FourProducersIntoAFreshQueueReportOneTransition)
{
    std::vector<Message> messages = makeMessages();
    LockFreeQueue<Message> queue;
    std::atomic<int> transitions { 0 };
    std::vector<std::thread> producers;
    for (int p = 0; p < numProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int s = 0; s < perProducer; ++s)
                    if (queue.push(&messages[p * perProducer + s]))
                        ++transitions;
            });
    for (auto& t : producers)
        t.join();
    // Nothing is popped until the producers have finished, so just the very first push can find
    // the queue empty.
    EXPECT_EQ(transitions, 1);

    std::vector<Message*> received;
    while (Message* m = queue.pop_front())
        received.push_back(m);
    expectPerProducerOrder(received);
}

TEST(LockFreeQueue, KeepsPerProducerOrderWhileTheConsumerDrains)
{
    std::vector<Message> messages = makeMessages();
    LockFreeQueue<Message> queue;
    std::atomic<int> producersLeft { numProducers };
    std::atomic<int> transitions { 0 };
    std::vector<std::thread> producers;
    for (int p = 0; p < numProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int s = 0; s < perProducer; ++s)
                    if (queue.push(&messages[p * perProducer + s]))
                        ++transitions;
                // Counted down after the last push, so zero means that all messages are in the
                // queue.
                --producersLeft;
            });

    std::vector<Message*> received;
    int emptyAfterElement = 0;
    bool lastWasElement = false;
    bool emptyWithElementsLeft = false;
    while (received.size() < messages.size() && !emptyWithElementsLeft)
    {
        // Read this before popping. If it were read afterwards, the last pushes could land between
        // an empty pop and the read, and the test would report a loss that never happened.
        const bool allPushed = producersLeft == 0;
        if (Message* m = queue.pop_front())
        {
            received.push_back(m);
            lastWasElement = true;
            continue;
        }
        // Counts the change from element to empty once, however many empty polls follow.
        if (lastWasElement)
            ++emptyAfterElement;
        lastWasElement = false;
        // pop_front waits out half-finished pushes: once every push is done, empty means drained.
        emptyWithElementsLeft = allPushed;
    }
    // Join before the assertion below: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    for (auto& t : producers)
        t.join();
    ASSERT_FALSE(emptyWithElementsLeft) << "empty after all pushes with " << received.size() << " received";
    EXPECT_EQ(queue.pop_front(), nullptr);
    expectPerProducerOrder(received);
    // Each time the consumer saw the queue run dry, some later push must have reported it.
    EXPECT_GE(transitions, 1 + emptyAfterElement);
}

} // namespace oc
