/*
 * Checks the folder size calculator against files written to a temporary folder, with the totals
 * of the find command as the yardstick. A calculation runs on a worker thread and reports through
 * a NoticeQueue to a SizeRecorder, so the tests wait on the queue before they look at the outcome.
 * Two tests hook into the queue's onSignal to hold or restart the worker at a known moment, which
 * makes stopping and restarting repeatable.
 */
#include "oc_engine/core/oc_FolderSizeCalculatorImpl.h"

#include "oc_basics/threads/oc_InterruptibleThread.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ProgramOutput.h"
#include "support/oc_TempHome.h"
#include "support/oc_UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace oc
{
namespace
{

namespace fs = std::filesystem;
constexpr int64_t MiB = 1024 * 1024;

struct SizeProgress
{
    // As the tests use it: 0 before the first calculation, 1 while running, 2 when finished and 3
    // when stopped early.
    int state;
    std::string message;
    int64_t bytes;
};

class SizeRecorder : public IFolderSizeCalculator::Listener
{
public:
    std::vector<SizeProgress> notices;

    void onFolderSizeCalculatorProgressChanged(IFolderSizeCalculator::State state, std::string message,
                                               int64_t bytes) override
    {
        notices.push_back({ state, message, bytes });
    }

    // True for a finished and for a stopped run. Only the last notice counts, so the start notice
    // of a new run makes it false again.
    bool ended() const { return !notices.empty() && notices.back().state >= 2; }
};

// What find counts for the regular files below the folder: allocated 512-byte blocks.
int64_t findAllocatedBytes(const fs::path& folder)
{
    // Without -L, find does not follow links, and "-type f" leaves out the links themselves. The
    // doubled backslash hands find a literal \n, which it turns into the line break between the
    // numbers.
    std::istringstream blocks(test::programOutput({ "find", folder.string(), "-type", "f", "-printf", "%b\\n" }));
    int64_t total = 0;
    // Ends at the first read that fails, so a folder without regular files gives 0.
    for (int64_t count = 0; blocks >> count;)
        total += count * 512;
    return total;
}

void writeFilledFile(const fs::path& path, int64_t size)
{
    fs::create_directories(path.parent_path());
    // Real bytes are written, so that the file system allocates blocks for them. A file merely
    // stretched to its size could be a hole that counts no blocks.
    test::writeFileBytes(path, std::string(static_cast<size_t>(size), 'o'));
}

class FolderSizeCalculatorTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::NoticeQueue queue;
    SizeRecorder recorder;

    ReferenceCountedObjectPtr<IFolderSizeCalculator> make(std::vector<File> paths)
    {
        auto calculator = FolderSizeCalculator::New(std::move(paths));
        calculator->addListener(&recorder, queue);
        return calculator;
    }

    void runToEnd(IFolderSizeCalculator& calculator)
    {
        // After an earlier run the recorder still ends in a final state, so ended() alone would be
        // true at once. Asking for more notices than before ties the wait to the new run.
        size_t before = recorder.notices.size();
        calculator.calculateAsync();
        ASSERT_TRUE(queue.waitUntil([&] { return recorder.notices.size() > before && recorder.ended(); }));
    }
};

TEST_F(FolderSizeCalculatorTest, TwoFoldersReportStartInnerProgressEachFolderAndTheEnd)
{
    fs::path small = dir / "small";
    fs::path large = dir / "large";
    writeFilledFile(small / "a.bin", 10 * MiB);
    // Four parts of 10 MiB pass the 25 MiB step at the third, with about 30 MiB. The fourth adds
    // too little for another step, so exactly one inner notice is due. The small folder never
    // reaches the step.
    for (int i = 0; i < 4; ++i)
        writeFilledFile(large / ("part" + std::to_string(i) + ".bin"), 10 * MiB);
    const int64_t smallBytes = findAllocatedBytes(small);
    const int64_t largeBytes = findAllocatedBytes(large);

    auto calculator = make({ File(small.string()), File(large.string()) });
    runToEnd(*calculator);

    const auto& n = recorder.notices;
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0].state, 1);
    EXPECT_EQ(n[0].bytes, 0);
    EXPECT_EQ(n[0].message, "");
    EXPECT_EQ(n[1].state, 1);
    EXPECT_EQ(n[1].message, small.string());
    EXPECT_EQ(n[1].bytes, smallBytes);
    // Inside the large folder, once it passed 25 MiB.
    EXPECT_EQ(n[2].state, 1);
    EXPECT_EQ(n[2].message, large.string());
    EXPECT_GT(n[2].bytes - smallBytes, FolderSizeCalculatorImpl::progressStepBytes);
    // Strictly less, because the last part is still uncounted when the inner notice goes out.
    EXPECT_LT(n[2].bytes, smallBytes + largeBytes);
    EXPECT_EQ(n[3].state, 1);
    EXPECT_EQ(n[3].message, large.string());
    EXPECT_EQ(n[3].bytes, smallBytes + largeBytes);
    EXPECT_EQ(n[4].state, 2);
    // The end notice repeats the last folder's path and the full total.
    EXPECT_EQ(n[4].message, large.string());
    EXPECT_EQ(n[4].bytes, smallBytes + largeBytes);

    EXPECT_EQ(calculator->getState(), 2);
    EXPECT_EQ(calculator->getMessage(), large.string());
    EXPECT_EQ(calculator->getCalculatedBytes(), smallBytes + largeBytes);
    calculator->stop();
}

TEST_F(FolderSizeCalculatorTest, PlainFileCountsItsByteSizeAndKeepsTheMessage)
{
    test::writeFileBytes(dir / "note.txt", std::string(1000, 'n'));
    // A plain file counts its 1000 bytes rather than its allocated blocks. The missing path adds
    // nothing and does not keep the run from finishing, and neither path replaces the empty
    // message.
    auto calculator = make({ File((dir / "note.txt").string()), File((dir / "missing").string()) });
    runToEnd(*calculator);
    EXPECT_EQ(recorder.notices.back().state, 2);
    EXPECT_EQ(recorder.notices.back().bytes, 1000);
    EXPECT_EQ(recorder.notices.back().message, "");
    EXPECT_EQ(calculator->getCalculatedBytes(), 1000);
}

TEST_F(FolderSizeCalculatorTest, TotalMatchesFindWithHiddenFilesAndWithoutFollowingLinks)
{
    fs::path tree = dir / "tree";
    writeFilledFile(tree / "a.mp3", 123457);
    writeFilledFile(tree / ".hidden", 5000);
    writeFilledFile(tree / ".cache" / "deep" / "er" / "b.bin", 70001);
    writeFilledFile(tree / "empty.txt", 0);
    fs::create_directories(tree / "empty folder");
    fs::path big = dir / "big";
    // Lies outside the counted tree and is reachable only through the two links below. Following
    // either would add 3 MiB.
    writeFilledFile(big / "huge.bin", 3 * MiB);
    fs::create_directory_symlink(big, tree / "link to big");
    fs::create_symlink(big / "huge.bin", tree / "link to huge");

    auto calculator = make({ File(tree.string()) });
    runToEnd(*calculator);
    const int64_t expected = findAllocatedBytes(tree);
    EXPECT_GT(expected, 0);
    // The tree's files hold 198458 bytes together, so the total stays under 1 MiB unless a link
    // was followed. This also guards the yardstick itself, since both sides could otherwise be
    // wrong in the same way.
    EXPECT_LT(expected, MiB);
    EXPECT_EQ(calculator->getCalculatedBytes(), expected);

    // Each calculation counts afresh.
    runToEnd(*calculator);
    EXPECT_EQ(calculator->getCalculatedBytes(), expected);
    EXPECT_EQ(recorder.notices.back().bytes, expected);
    calculator->stop();
}

TEST_F(FolderSizeCalculatorTest, ListenerGetsTheCurrentStateOnlyOnceACalculationStarted)
{
    test::writeFileBytes(dir / "f", "12345");
    auto calculator = FolderSizeCalculator::New({ File((dir / "f").string()) });
    calculator->addListener(&recorder, queue);
    EXPECT_EQ(calculator->getState(), 0);
    // Lets a notice that was queued by mistake arrive, so that the empty list below means
    // something.
    queue.synchronize();
    EXPECT_TRUE(recorder.notices.empty());

    runToEnd(*calculator);
    SizeRecorder late;
    calculator->addListener(&late, queue);
    ASSERT_TRUE(queue.waitUntil([&] { return !late.notices.empty(); }));
    // A listener that joins after the end gets one notice with the current state, not a replay of
    // the earlier ones.
    ASSERT_EQ(late.notices.size(), 1u);
    EXPECT_EQ(late.notices[0].state, 2);
    EXPECT_EQ(late.notices[0].bytes, 5);
    // The calculator was declared first and outlives this local recorder, so the recorder must be
    // taken off before it goes.
    calculator->removeListener(&late);
}

TEST_F(FolderSizeCalculatorTest, EmptyListFinishesWithNothing)
{
    // With no path to walk, the run must still reach its end notice, or runToEnd would wait in
    // vain.
    auto calculator = make({});
    runToEnd(*calculator);
    EXPECT_EQ(recorder.notices.back().state, 2);
    EXPECT_EQ(recorder.notices.back().bytes, 0);
}

TEST_F(FolderSizeCalculatorTest, StopInTheFirstOfThreeFoldersFinishesThatFolderWithStateThree)
{
    std::vector<fs::path> folders { dir / "one", dir / "two", dir / "three" };
    for (const fs::path& folder : folders)
        writeFilledFile(folder / "data.bin", 200000);
    const int64_t firstBytes = findAllocatedBytes(folders[0]);

    // The worker is held in its start notice until the stop has reached it, so the stop arrives in the first
    // folder for certain.
    std::atomic<bool> held { false };
    queue.onSignal = [&]
    {
        // Only the first signal, the start notice, holds the worker; later notices pass straight
        // through.
        if (held.exchange(true))
            return;
        // The hook runs on the thread that posts the notice, so the current thread is the
        // calculation's worker.
        InterruptibleThread* worker = InterruptibleThread::getCurrentThread();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Seeing the interrupt here also uses it up, which is why it is set again afterwards. The
        // deadline keeps the test from hanging if no stop arrives.
        while (!worker->interruptionPoint() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        worker->interrupt(); // put the interrupt back for the calculation to see
    };
    auto calculator = make({ File(folders[0].string()), File(folders[1].string()), File(folders[2].string()) });
    calculator->calculateAsync();
    // Stopping earlier could hit the worker before its start notice, and the stop would then not
    // fall in the first folder.
    while (!held.load())
        std::this_thread::yield();
    calculator->stop();

    queue.synchronize();
    ASSERT_FALSE(recorder.notices.empty());
    EXPECT_EQ(recorder.notices.back().state, 3);
    // The folder being walked is still counted to its end; the second and third add nothing.
    EXPECT_EQ(recorder.notices.back().bytes, firstBytes);
    EXPECT_EQ(recorder.notices.back().message, folders[0].string());
    EXPECT_EQ(calculator->getState(), 3);
}

TEST_F(FolderSizeCalculatorTest, AnotherCalculationInterruptsTheRunningOne)
{
    std::vector<fs::path> folders { dir / "one", dir / "two" };
    for (const fs::path& folder : folders)
        writeFilledFile(folder / "data.bin", 100000);
    // Declared before the hook, which captures it by reference, and assigned before calculateAsync
    // can cause the first signal.
    ReferenceCountedObjectPtr<IFolderSizeCalculator> calculator;
    std::atomic<bool> held { false };
    queue.onSignal = [&]
    {
        // The restart is requested from inside the first run's own notice, so that run is surely
        // still going. Without the flag each notice would start yet another run and none would
        // finish.
        if (!held.exchange(true))
            calculator->calculateAsync();
    };
    calculator = make({ File(folders[0].string()), File(folders[1].string()) });
    calculator->calculateAsync();
    ASSERT_TRUE(queue.waitUntil(
        [&]
        {
            return std::count_if(recorder.notices.begin(), recorder.notices.end(),
                                 [](const SizeProgress& p) { return p.state >= 2; }) == 2;
        }));
    std::vector<int> ends;
    for (const SizeProgress& p : recorder.notices)
        if (p.state >= 2)
            ends.push_back(p.state);
    // The interrupted run reports its own end first, then its successor finishes.
    EXPECT_EQ(ends, std::vector<int>({ 3, 2 }));
    // The temporary folder holds just these two folders, so its total equals one full pass. Bytes
    // from the interrupted run must not be added on top.
    EXPECT_EQ(calculator->getCalculatedBytes(), findAllocatedBytes(dir.path()));
    calculator->stop();
}

TEST_F(FolderSizeCalculatorTest, UnreadableSubFolderEndsThatWalkOnly)
{
    fs::path blocked = dir / "blocked";
    writeFilledFile(blocked / "locked" / "secret.bin", 300000);
    fs::path open = dir / "open";
    writeFilledFile(open / "visible.bin", 200000);
    const int64_t openBytes = findAllocatedBytes(open);
    // The child runs without privileges, so others need read and execute rights on the way down to
    // the folders it walks.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& p : { blocked, open })
        fs::permissions(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(open / "visible.bin", fs::perms::owner_all | fs::perms::others_read);
    // Root ignores permission bits, so this blocks the walk only for the unprivileged child.
    fs::permissions(blocked / "locked", fs::perms::none);

    int result = test::runInUnprivilegedChild(
        [&]
        {
            // The result number tells which check failed: 1 for no end in time, 10 plus the state
            // for a wrong state (13 for a stopped run), 20 for a wrong total and 30 for a wrong
            // message.
            test::NoticeQueue childQueue;
            SizeRecorder childRecorder;
            auto calculator = FolderSizeCalculator::New({ File(blocked.string()), File(open.string()) });
            calculator->addListener(&childRecorder, childQueue);
            calculator->calculateAsync();
            bool ended = childQueue.waitUntil([&] { return childRecorder.ended(); });
            calculator->stop();
            if (!ended)
                return 1;
            if (calculator->getState() != IFolderSizeCalculator::Finished)
                return 10 + static_cast<int>(calculator->getState());
            // Nothing from the locked folder is counted, while the folder after it is counted in
            // full.
            if (calculator->getCalculatedBytes() != openBytes)
                return 20;
            return calculator->getMessage() == open.string() ? 0 : 30;
        });
    // Without these rights an owner other than root could not list or delete what is inside.
    fs::permissions(blocked / "locked", fs::perms::owner_all);
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace oc
