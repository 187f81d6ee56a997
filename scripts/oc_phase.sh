# Sourced by the build scripts: `oc_phase <name>` marks the start of a phase in $OC_PHASE_LOG (when set), and
# `oc_phase end` the end of the script's last one, with the wall clock and the CPU seconds this script's
# finished children have used so far (scripts/ci-time.sh reads them).
oc_phase() {
  [ -n "${OC_PHASE_LOG:-}" ] || return 0
  # `times` must run in this shell: a command substitution would report its own subshell's children.
  times >"$OC_PHASE_LOG.times"
  echo "$$ $1 $(date +%s.%N) $(tail -n 1 "$OC_PHASE_LOG.times")" >>"$OC_PHASE_LOG"
  rm -f "$OC_PHASE_LOG.times"
}
