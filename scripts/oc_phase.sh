# Sourced by the build scripts: `oc_phase <name>` marks the start of a phase in $OC_PHASE_LOG (when set), and
# `oc_phase end` the end of the script's last one, with the wall clock and the CPU seconds this script's
# finished children have used so far (scripts/ci-time.sh reads them).
oc_phase() {
  [ -n "${OC_PHASE_LOG:-}" ] || return 0
  local cpu
  cpu=$(times | tail -n 1)
  echo "$$ $1 $(date +%s.%N) $cpu" >>"$OC_PHASE_LOG"
}
