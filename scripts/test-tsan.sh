#!/usr/bin/env bash
# Builds the concurrency-heavy test suites with ThreadSanitizer and runs them.
# Environment: OC_TSAN_BUILD_DIR (default build/tsan), OC_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/oc_phase.sh

build_dir=${OC_TSAN_BUILD_DIR:-build/tsan}
jobs=${OC_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root"
# A fresh clone elsewhere still hits the cache: paths are taken relative to the checkout, not hashed.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

# One test target a line, by its full name; the longest first, so that the runs end together.
targets=(
  test_oc_engine_core
  test_oc_engine_library
  test_oc_core_audio
  test_oc_basics_events
  test_oc_basics_threads
  test_oc_basics_info
  test_oc_basics_audio_audio_devices_audio_io
  test_oc_basics_audio_audio_devices_native
  test_platform_coreaudio
  test_oc_services_webservices
  test_oc_data_general
  test_oc_services_providers
  test_platform_systemconfiguration
  test_oc_data_tracklist_concurrency
)
oc_phase tsan-build
source scripts/oc_compiler.sh
oc_use_clang "$build_dir"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_TSAN=ON -DOC_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

oc_phase tsan-tests
# Tests never touch the real home.
test_home=$(mktemp -d)
source scripts/oc_xservers.sh
trap 'oc_stop_xservers; rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CACHE_HOME="$test_home/.cache"
export XDG_CONFIG_HOME="$test_home/.config"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# The suites need a display for JUCE's message loop, not the keyboard focus: one virtual X server for all.
oc_start_xservers 1
# The engine core suite runs only its stream-manager, playlist-limit and transport parts here; the rest is
# single-threaded.
declare -A filters=([test_oc_engine_core]="StreamManager*:PlaylistLimits*:Transport*")
filters[test_oc_engine_core]+=":EngineRoot*:EngineGlobalInit*:Navigation*:EngineEndToEnd*"

# Each suite runs whole, in the order its executable gives, one more suite at a time than $jobs (the three long
# ones wait on streams and servers for much of their run, so they start together); a suite's output is shown
# when it fails.
logs="$build_dir/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
run_suite() {
  local target=$1 filter=$2 log="$logs/$1.log"
  if "$build_dir/tests/$target" --gtest_filter="$filter" >"$log" 2>&1; then
    echo "ok   $target: $(grep -m1 -o '[0-9]* tests\? from .* ran' "$log")"
  else
    echo "FAIL $target"
    cat "$log"
    return 1
  fi
}
export -f run_suite
export build_dir logs
status=0
for target in "${targets[@]}"; do
  printf '%s\0%s\0' "$target" "${filters[$target]:-*}"
done | xargs -0 -n 2 -P "$((jobs + 1))" bash -c 'run_suite "$@"' _ || status=$?
oc_phase end
if [ "$status" -ne 0 ]; then
  echo "ThreadSanitizer: some suites failed (see above)"
  exit 1
fi
echo "ThreadSanitizer: all suites passed"
