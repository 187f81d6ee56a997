#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the tests (and each benchmark briefly).
# Environment: OC_BUILD_DIR (default build/test), OC_SANITIZE (ON in CI), OC_JOBS (build jobs),
# OC_TEST_JOBS (benchmarks at once, and half the processor slots of the tests; default OC_JOBS).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/oc_phase.sh

bash scripts/install-deps.sh

build_dir=${OC_BUILD_DIR:-build/test}
jobs=${OC_JOBS:-$(nproc)}
# Benchmarks at once, and the base of the tests' processor slots: as many as the build's jobs unless asked.
run_jobs=${OC_TEST_JOBS:-$jobs}
export CCACHE_BASEDIR="$root"
# A fresh clone elsewhere still hits the cache: paths are taken relative to the checkout, not hashed.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

oc_phase build
bash scripts/check-layers.sh
source scripts/oc_compiler.sh
oc_use_clang "$build_dir"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_SANITIZE="${OC_SANITIZE:-OFF}"
cmake --build "$build_dir" --parallel "$jobs"
# The unity build hides a missing include: each source and header the change touches is parsed on its own.
oc_phase alone
OC_JOBS="$jobs" bash scripts/check-alone.sh "$build_dir"

# Benchmarks run once, briefly, so they cannot rot; the tests run last so their summary closes the output.
# $run_jobs at a time (four at once on a loaded two-core machine made one of them fail).
oc_phase bench
run_bench() {
  local bench=$1 log="$1.last.log"
  if "$bench" --benchmark_min_time=0.01 >"$log" 2>&1; then
    echo "== $(basename "$bench")"
  else
    cat "$log"
    echo "benchmark $(basename "$bench") failed"
    return 1
  fi
}
export -f run_bench
# The recording-feeds bench's streams, the engine bench's rounds and the decoders' recordings: long enough to
# run their code, not to measure.
export OC_BENCH_FEED_SECONDS=${OC_BENCH_FEED_SECONDS:-4}
export OC_BENCH_ENGINE_ROUNDS=${OC_BENCH_ENGINE_ROUNDS:-1}
export OC_BENCH_DECODE_SECONDS=${OC_BENCH_DECODE_SECONDS:-60}
# The longest first (audio encoded, an engine recording streams), so that the runs end together.
list_benches() {
  local first=" bench_Decoders bench_EngineRecording bench_FolderSizeCalculator " bench
  for bench in $first; do
    [ ! -x "$build_dir/bench/$bench" ] || printf '%s\0' "$build_dir/bench/$bench"
  done
  for bench in "$build_dir"/bench/bench_*; do
    if [ -f "$bench" ] && [ -x "$bench" ] && [[ "$first" != *" $(basename "$bench") "* ]]; then
      printf '%s\0' "$bench"
    fi
  done
}
if ! list_benches | xargs -0 -r -n 1 -P "$run_jobs" bash -c 'run_bench "$1"' _; then
  exit 1
fi

# The fuzz targets run only when asked, OC_FUZZ_SECONDS each: their clang tree takes longer to build than
# a test run has. The test executable test_fuzz replays their corpora in this build in any case.
if [ -n "${OC_FUZZ_SECONDS:-}" ]; then
  oc_phase fuzz
  bash scripts/fuzz.sh "$OC_FUZZ_SECONDS"
fi

# UI tests need a display and the keyboard focus: one virtual X server a running test, which ctest hands out.
# Two processor slots a job: a busy test takes two, one that mostly waits one (tests/CMakeLists.txt). Measured
# under the sanitizers, a busy test keeps about half a core busy over its run, which leaves much of a small
# machine idle: below four jobs, two slots more. On eight cores, 18 and 24 slots made end-to-end runs miss
# their input.
oc_phase tests
source scripts/oc_xservers.sh
trap oc_stop_xservers EXIT
slots=$((run_jobs * 2 + (run_jobs < 4 ? 2 : 0)))
spec="$(realpath "$build_dir")/displays.json"
oc_start_xservers "$slots" "$spec"
status=0
ctest --test-dir "$build_dir" --output-on-failure --parallel "$slots" --timeout 600 \
  --resource-spec-file "$spec" || status=$?
oc_phase end
exit "$status"
