/*
 * Times two ways of adding up the size of one folder tree: oc::FolderSizeCalculator in this
 * process and the du command in a child process. Both benchmarks take the tree from
 * SmallFileTree::instance(), so whichever runs first pays for creating it, before its timed loop
 * starts. Both report wall-clock time and the same item count, which makes their rates directly
 * comparable.
 */
#include "oc_engine/core/oc_FolderSizeCalculator.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

// 100,000 small files in 100 folders, made once per run and removed at its end.
class SmallFileTree
{
public:
    static const SmallFileTree& instance()
    {
        static SmallFileTree tree;
        return tree;
    }

    const fs::path& path() const { return root; }

    ~SmallFileTree()
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor
        // that runs at program exit.
        fs::remove_all(root, ignored);
    }

private:
    SmallFileTree()
    {
        std::string pattern = (fs::temp_directory_path() / "oc-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // mkdtemp has replaced the X's inside pattern itself, so root can be taken from it only
        // after the call.
        root = pattern;
        const std::string content(200, 'f');
        for (int folder = 0; folder < 100; ++folder)
        {
            fs::path dir = root / ("folder" + std::to_string(folder));
            fs::create_directory(dir);
            for (int file = 0; file < 1000; ++file)
                std::ofstream(dir / ("file" + std::to_string(file) + ".txt"), std::ios::binary) << content;
        }
    }

    fs::path root;
};

void BM_FolderSizeCalculator(benchmark::State& state)
{
    const SmallFileTree& tree = SmallFileTree::instance();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        auto calculator = oc::FolderSizeCalculator::New({ oc::File(tree.path().string()) });
        calculator->calculateAsync();
        // Waits for the queued calculation; with one path the stop cannot cut it short.
        calculator->stop();
        bytes = calculator->getCalculatedBytes();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // 100 folders times 1000 files; this figure and the one in BM_DuSummary must follow the loops
    // in SmallFileTree().
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FolderSizeCalculator)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same tree measured by du -s, for comparison in the same run.
void BM_DuSummary(benchmark::State& state)
{
    const SmallFileTree& tree = SmallFileTree::instance();
    std::string path = tree.path().string();
    for (auto _ : state)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 of the child goes to /dev/null, which keeps du's total out of the
        // benchmark's own output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char du[] = "du";
        char summary[] = "-s";
        char* argv[] = { du, summary, path.data(), nullptr };
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, "du", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // posix_spawnp returns an error number, and the short circuit then skips waitpid, as there
        // is no child to wait for.
        if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("du failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
// du works in another process, whose CPU time is not counted here, so wall-clock time is the one
// to report.
BENCHMARK(BM_DuSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
