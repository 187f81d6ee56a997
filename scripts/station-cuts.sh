#!/usr/bin/env bash
# The full run of the test stations: liquidsoap plays the made songs several times and 15 real recordings
# once on every mount, the engine records each mount and, when Debian's streamripper is installed, so does
# streamripper (with its default silence search, and with --xs-none, cut at the title) at the same moment;
# prints the figures of each mount and a table of the median and worst cut errors of the three.
# Environment: OC_BUILD_DIR (default build/dev), OC_JOBS, OC_STATION_LOOPS (default 3), OC_STATION_SONGS
# (default 6), OC_STATION_REAL_SONGS (default 15, at most 18), OC_STATION_REAL_LOOPS (default 1),
# OC_STATION_REALTIME (1 plays in real time, default as fast as liquidsoap streams), OC_STATION_REPORT (a
# file the figures are added to), OC_STATION_KEEP (a folder for the captures, items and recordings).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${OC_BUILD_DIR:-build/dev}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if [ ! -f "$build_dir/build.ninja" ]; then
  source scripts/oc_compiler.sh
  oc_use_clang "$build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build_dir" --parallel "${OC_JOBS:-$(nproc)}" --target test_oc_engine_recording
export OC_STATION_LOOPS=${OC_STATION_LOOPS:-3}
export OC_STATION_SONGS=${OC_STATION_SONGS:-6}
export OC_STATION_REAL_SONGS=${OC_STATION_REAL_SONGS:-15}
export OC_STATION_REAL_LOOPS=${OC_STATION_REAL_LOOPS:-1}
export OC_STATION_STREAMRIPPER=1
exec "$build_dir/tests/test_oc_engine_recording" --gtest_filter='StationCuts.*'
