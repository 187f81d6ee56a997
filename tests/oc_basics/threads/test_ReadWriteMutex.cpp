#include "oc_basics/threads/oc_ReadWriteMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace oc
{

namespace
{
void waitUntil(const std::function<bool()>& condition)
{
    while (!condition())
        std::this_thread::yield();
}
} // namespace

TEST(ReadWriteMutex, ManyReadersAtOnce)
{
    ReadWriteMutex rw;
    rw.enterRead();
    std::atomic<bool> otherRead { false };
    std::thread reader(
        [&]
        {
            rw.enterRead();
            otherRead = true;
            rw.exitRead();
        });
    reader.join();
    EXPECT_TRUE(otherRead);
    rw.exitRead();
}

// While a writer waits for two readers to leave, a reader that arrives backs off until the writer has left.
TEST(ReadWriteMutex, ArrivingReaderBacksOffWhileWriterWaits)
{
    ReadWriteMutex rw;
    rw.enterRead(); // first reader
    rw.enterRead(); // second reader

    std::atomic<bool> writerInside { false };
    std::atomic<bool> writerDone { false };
    std::thread writer(
        [&]
        {
            rw.enterWrite();
            writerInside = true;
            writerDone = true;
            rw.exitWrite();
        });
    waitUntil([&] { return rw.hasWriter(); });

    std::atomic<bool> lateReaderStarted { false };
    std::atomic<bool> lateReaderSawWriterDone { false };
    std::thread lateReader(
        [&]
        {
            lateReaderStarted = true;
            rw.enterRead();
            lateReaderSawWriterDone = writerDone.load();
            rw.exitRead();
        });
    waitUntil([&] { return lateReaderStarted.load(); });
    // Give the late reader time to reach the lock; a lock without writer preference would let it in now.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    EXPECT_FALSE(writerInside);
    rw.exitRead();
    EXPECT_FALSE(writerInside);
    rw.exitRead();

    writer.join();
    lateReader.join();
    EXPECT_TRUE(writerInside);
    EXPECT_TRUE(lateReaderSawWriterDone);
}

TEST(ReadWriteMutex, WriteIsReentrantAndExclusive)
{
    ReadWriteMutex rw;
    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 5000; ++i)
        {
            rw.enterWrite();
            rw.enterWrite();
            ++counter;
            rw.exitWrite();
            rw.exitWrite();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 10000);
    EXPECT_FALSE(rw.hasWriter());
}

} // namespace oc
