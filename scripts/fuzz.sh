#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/targets) with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a tree of their own, and runs each for the given seconds (default 60).
#   scripts/fuzz.sh [seconds] [target...]     targets by name (playlist_xspf, mp3_decoder, ...); default all
# An input that crashes, trips a sanitizer or a check, takes over 1 s or over 512 MB is kept as
# <tree>/findings/<target>/<kind>-<hash>; inputs that reach new code go to <tree>/corpus/<target>. The seeds
# and regression inputs in tests/fuzz/corpus are read, never written. Exits 1 when any target found something.
# Each target's run is bounded from outside as well (its seconds plus OC_FUZZ_GRACE, default 60): libFuzzer's
# own timeout can deadlock inside the sanitizer's allocator, and a run that has to be stopped is reported as
# STOPPED, with libFuzzer's working inputs moved to <tree>/findings/<target>/stopped-<time>.
# Environment: OC_FUZZ_BUILD_DIR (default build/fuzz), OC_FUZZ_JOBS (targets at once, default 2), OC_JOBS,
# OC_FUZZ_GRACE, OC_FUZZ_SKIP_BUILD=1 (run the executables already in the tree).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang and libclang-rt-dev are needed (scripts/install-deps.sh installs them)"
  exit 1
fi

build_dir=${OC_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${OC_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
if [ "${OC_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOC_FUZZ=ON >/dev/null
  cmake --build "$build_dir" --parallel "$jobs" --target oc_fuzz_targets
fi
export OC_FUZZ_GRACE=${OC_FUZZ_GRACE:-60}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# Outside the checkout's home: nothing a parser writes lands among the user's files.
fuzz_home=$(realpath "$build_dir")/home
mkdir -p "$fuzz_home"
export HOME="$fuzz_home" XDG_DATA_HOME="$fuzz_home/.local/share" XDG_CONFIG_HOME="$fuzz_home/.config"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() {
  local name=$1 seconds=$2 build_dir=$3 root=$4
  local exe="$build_dir/tests/fuzz/fuzz_$name" corpus="$build_dir/corpus/$name" findings="$build_dir/findings/$name"
  local log="$build_dir/logs/$name.log" dict="$root/tests/fuzz/dict/$name.dict" options=()
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  [ -f "$dict" ] && options+=("-dict=$dict")
  # Media files and streams need room for several frames.
  case "$name" in mp3_decoder | aac_decoder | aac_playlist | icy_stream | stream_probe) options+=(-max_len=20000) ;; esac
  # The replies' regression inputs nest deeper than the readers' limit over 100 KB; mutating inputs that
  # long would slow every run, and a few KB nest deep enough.
  case "$name" in webapi_reply | catalogue_reply | musicbrainz_reply) options+=(-max_len=16384) ;; esac
  # One worker process (fork mode), so that an input over the time limit is kept and the run goes on; each
  # such input is then tried alone, where only a real hang fails it (a loaded machine slows every input).
  # libFuzzer keeps its fork mode's working inputs under TMPDIR: one folder a target, so that a stopped
  # run's inputs can be kept.
  local status=0 started work="$build_dir/work/$name"
  rm -rf "$work" && mkdir -p "$work"
  started=$(date +%s)
  TMPDIR="$work" timeout -k 10 $((seconds + OC_FUZZ_GRACE)) \
    "$exe" "${options[@]}" -fork=1 -ignore_timeouts=1 -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 \
    -malloc_limit_mb=512 -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/corpus/$name" \
    >"$log" 2>&1 || status=$?
  local runs slow=0 hangs=0 input stopped=""
  # 124: stopped by timeout's TERM; 137: it had to KILL.
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    stopped="$findings/stopped-$(date +%Y%m%d-%H%M%S)"
    mv "$work" "$stopped"
    cp "$log" "$stopped/"
  fi
  runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  for input in "$findings"/timeout-*; do
    [ -f "$input" ] && [ "$(stat -c %Y "$input")" -ge "$started" ] || continue
    slow=$((slow + 1))
    for _ in 1 2 3; do
      timeout -k 5 30 "$exe" -timeout=1 -rss_limit_mb=512 "$input" >>"$log" 2>&1 || { hangs=$((hangs + 1)); break; }
    done
  done
  rm -rf "$work"
  if [ -n "$stopped" ]; then
    printf '%-20s STOPPED after %ss (TERM at %ss, KILL 10 s later), %s inputs; its inputs kept in %s, log %s\n' "$name" \
      "$(($(date +%s) - started))" $((seconds + OC_FUZZ_GRACE)) "${runs:-?}" "$stopped" "$log"
    return 1
  elif [ "$status" -eq 0 ] && [ "$hangs" -eq 0 ]; then
    printf '%-20s ok     %12s inputs in %ss' "$name" "${runs:-?}" "$seconds"
    [ "$slow" -eq 0 ] || printf ' (%s over 1 s under load, each under 1 s alone: %s)' "$slow" "$findings"
    printf '\n'
  else
    printf '%-20s FAILED %12s inputs; %s hangs; findings in %s, log %s\n' "$name" "${runs:-?}" "$hangs" "$findings" "$log"
    grep -m 5 -E 'ERROR|SUMMARY|fuzz check failed|runtime error' "$log" || true
    return 1
  fi
}
export -f run_target
printf '%s\n' "${targets[@]}" |
  xargs -r -n 1 -P "${OC_FUZZ_JOBS:-2}" bash -c 'run_target "$4" "$1" "$2" "$3"' _ "$seconds" "$build_dir" "$root" |
  tee "$build_dir/summary.txt" || true
! grep -q -E 'FAILED|STOPPED' "$build_dir/summary.txt"
