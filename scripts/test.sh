#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the tests (and each benchmark briefly).
# Environment: OC_BUILD_DIR (default build/test), OC_SANITIZE (ON in CI), OC_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/oc_phase.sh

bash scripts/install-deps.sh

build_dir=${OC_BUILD_DIR:-build/test}
jobs=${OC_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

oc_phase build
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_SANITIZE="${OC_SANITIZE:-OFF}"
cmake --build "$build_dir" --parallel "$jobs"

# Benchmarks run once, briefly, so they cannot rot; the tests run last so their summary closes the output.
oc_phase bench
for bench in "$build_dir"/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  if ! "$bench" --benchmark_min_time=0.01 >"$build_dir/bench-last.log" 2>&1; then
    cat "$build_dir/bench-last.log"
    echo "benchmark $(basename "$bench") failed"
    exit 1
  fi
done

# UI tests need a display: run the whole suite under one virtual X server, which keeps its atoms between
# test processes (-noreset).
oc_phase tests
status=0
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600 || status=$?
oc_phase end
exit "$status"
