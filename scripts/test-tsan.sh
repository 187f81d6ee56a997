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
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

# One test target a line, by its full name.
targets=(
  test_oc_basics_threads
  test_oc_basics_events
  test_oc_basics_info
  test_oc_basics_audio_audio_devices_audio_io
  test_oc_basics_audio_audio_devices_native
  test_platform_coreaudio
  test_oc_core_audio
  test_oc_core_webservices
  test_oc_data_general
  test_oc_core_providers
  test_platform_systemconfiguration
  test_oc_data_tracklist_concurrency
  test_oc_engine_library
  test_oc_engine_core
)
oc_phase tsan-build
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_TSAN=ON -DOC_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

oc_phase tsan-tests
# Tests never touch the real home.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CACHE_HOME="$test_home/.cache"
export XDG_CONFIG_HOME="$test_home/.config"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# The engine core suite runs only its stream-manager, playlist-limit and transport parts here; the rest is
# single-threaded.
declare -A filters=([test_oc_engine_core]="StreamManager*:PlaylistLimits*:Transport*")
filters[test_oc_engine_core]+=":EngineRoot*:EngineGlobalInit*:Navigation*:EngineEndToEnd*"
for target in "${targets[@]}"; do
  echo "== $target (ThreadSanitizer)"
  xvfb-run -a "$build_dir/tests/$target" --gtest_filter="${filters[$target]:-*}"
done
oc_phase end
