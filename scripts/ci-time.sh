#!/usr/bin/env bash
# Times `.ci/run` as a small CI machine would run it: a fresh clone of HEAD, the compiler cache off, pinned to
# two cores. Prints the wall time and CPU seconds of each phase and the total.
# Environment: OC_CI_CORES (default 0,1: the cores to pin to), OC_JOBS (default: their number),
# OC_CI_CACHE=1 keeps ccache on (a warm-cache run), OC_CI_KEEP=1 keeps the clone (its path is printed),
# OC_CI_DIR the folder of the clone (default $TMPDIR/oc-ci-time).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cores=${OC_CI_CORES:-0,1}
core_count=$(awk -F, '{ n = 0; for (i = 1; i <= NF; i++) { split($i, r, "-"); n += (r[2] == "" ? 1 : r[2] - r[1] + 1) } print n }' <<<"$cores")
export OC_JOBS=${OC_JOBS:-$core_count}
if [ "${OC_CI_CACHE:-0}" != 1 ]; then export CCACHE_DISABLE=1; fi

# The clone always lands in the same folder (OC_CI_DIR), as on a CI machine's workspace: a unity batch names
# its sources by absolute path, so the compiler cache serves only the folder it was filled from. One run at a
# time per folder.
work=${OC_CI_DIR:-${TMPDIR:-/tmp}/oc-ci-time}
case "$work" in /*/*) ;; *) echo "ci-time: OC_CI_DIR must be a folder below another, not '$work'" >&2; exit 2 ;; esac
rm -rf "$work"
mkdir -p "$work"
if [ "${OC_CI_KEEP:-0}" != 1 ]; then trap 'rm -rf "$work"' EXIT; fi
git clone -q "$src" "$work/clone"
export OC_PHASE_LOG="$work/phases.log"
: >"$OC_PHASE_LOG"

start=$(date +%s.%N)
status=0
taskset -c "$cores" bash "$work/clone/.ci/run" >"$work/ci.log" 2>&1 || status=$?
end=$(date +%s.%N)
# `times` in this shell: a pipeline or substitution would report its own subshell's children.
times >"$work/times"
read -r user sys < <(tail -n 1 "$work/times" | sed 's/m/ /g; s/s//g' | awk '{ print $1 * 60 + $2, $3 * 60 + $4 }')

echo "ci-time: $OC_JOBS jobs on cores $cores, compiler cache $([ -n "${CCACHE_DISABLE:-}" ] && echo off || echo on), .ci/run exit $status"
# A phase runs to the next mark in the log; its CPU is the rise of its script's children's CPU to that script's
# next mark.
awk '
  function secs(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
  { pid[NR] = $1; name[NR] = $2; at[NR] = $3; cpu[NR] = secs($4) + secs($5) }
  END {
    printf "%-22s %10s %10s\n", "phase", "wall s", "cpu s"
    for (i = 1; i < NR; i++) {
      if (name[i] == "end") continue
      for (j = i + 1; j <= NR && pid[j] != pid[i]; j++) {}
      printf "%-22s %10.0f %10.0f\n", name[i], at[i + 1] - at[i], (j <= NR ? cpu[j] - cpu[i] : 0)
    }
  }' "$OC_PHASE_LOG"
awk -v s="$start" -v e="$end" -v u="$user" -v y="$sys" \
  'BEGIN { printf "%-22s %10.0f %10.0f  (user %.0f + sys %.0f)\n", "total", e - s, u + y, u, y }'
tail -n 3 "$work/ci.log"
if [ "${OC_CI_KEEP:-0}" = 1 ]; then echo "ci-time: clone and log kept in $work"; fi
exit "$status"
