#!/usr/bin/env bash
# Builds the thread, call-queue, listener and playback-chain tests with ThreadSanitizer and runs them.
# Environment: OC_TSAN_BUILD_DIR (default build/tsan), OC_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_dir=${OC_TSAN_BUILD_DIR:-build/tsan}
jobs=${OC_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

suites=(threads events info)
# The playback chain's threads (decode-ahead, output scanner, audio streams) live in oc_core.
core_suites=(audio)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_TSAN=ON -DOC_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs" --target "${suites[@]/#/test_oc_basics_}" "${core_suites[@]/#/test_oc_core_}"

# Tests never touch the real home.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CACHE_HOME="$test_home/.cache"
export XDG_CONFIG_HOME="$test_home/.config"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
for suite in "${suites[@]}"; do
  echo "== test_oc_basics_$suite (ThreadSanitizer)"
  xvfb-run -a "$build_dir/tests/test_oc_basics_$suite"
done
for suite in "${core_suites[@]}"; do
  echo "== test_oc_core_$suite (ThreadSanitizer)"
  xvfb-run -a "$build_dir/tests/test_oc_core_$suite"
done
