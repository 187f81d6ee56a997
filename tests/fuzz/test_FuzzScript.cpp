// scripts/fuzz.sh bounds a target's run from outside: a target that hangs and ignores SIGTERM (as libFuzzer
// does when its timeout handler deadlocks in the sanitizer's allocator) is stopped within the bound, reported
// as STOPPED, and its working inputs are kept.
#include "support/oc_ChildProcess.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glob.h>

namespace
{
namespace fs = std::filesystem;

fs::path sourceRoot()
{
    const char* source = std::getenv("OC_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".");
}

bool fuzzToolsPresent()
{
    glob_t found {};
    const bool runtime = ::glob("/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a", 0, nullptr,
                                &found) == 0;
    ::globfree(&found);
    return runtime && !oc::test::findProgram("clang++").empty();
}

// Leaves an input where libFuzzer's fork mode keeps its working inputs, then hangs, deaf to SIGTERM.
const char* const hangingTarget = R"(#!/bin/bash
trap '' TERM
mkdir -p "$TMPDIR/libFuzzerTemp.FuzzWithFork$$.dir/C1"
echo hanging-input > "$TMPDIR/libFuzzerTemp.FuzzWithFork$$.dir/C1/unit"
echo "#1: cov: 1 ft: 1 corp: 1 exec/s: 1"
while :; do sleep 1; done
)";
} // namespace

TEST(FuzzScript, AHangingTargetIsStoppedWithinItsBoundAndItsInputsKept)
{
    if (!fuzzToolsPresent())
        GTEST_SKIP() << "clang and libclang-rt-dev are needed by scripts/fuzz.sh";
    oc::test::TempDir tree;
    const fs::path executable = tree / "tests/fuzz/fuzz_playlist_ram";
    fs::create_directories(executable.parent_path());
    std::ofstream(executable) << hangingTarget;
    fs::permissions(executable, fs::perms::owner_all);

    oc::test::ScopedEnvironment buildDir("OC_FUZZ_BUILD_DIR", tree.path().string());
    oc::test::ScopedEnvironment skipBuild("OC_FUZZ_SKIP_BUILD", std::string("1"));
    oc::test::ScopedEnvironment grace("OC_FUZZ_GRACE", std::string("2"));
    const auto started = std::chrono::steady_clock::now();
    oc::test::ChildProcess script({ "bash", (sourceRoot() / "scripts/fuzz.sh").string(), "2", "playlist_ram" },
                                  tree / "script.log");
    // Its bound: 2 s, 2 s of grace, and 10 s for the KILL that follows an unheeded TERM.
    ASSERT_TRUE(script.waitUntilEnded(40000)) << script.log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_LT(seconds, 25.0);
    EXPECT_EQ(script.exitStatus(), 1);
    const std::string output = script.log();
    EXPECT_NE(output.find("playlist_ram         STOPPED after "), std::string::npos) << output;
    size_t kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree / "findings/playlist_ram"))
        if (entry.is_regular_file() && entry.path().filename() == "unit" &&
            oc::test::readFileBytes(entry.path()) == "hanging-input\n")
            ++kept;
    EXPECT_EQ(kept, 1u) << output;
}
