# Sourced by the test scripts: `oc_start_xservers <count> <spec file>` starts that many virtual X servers
# (each keeps its atoms between the test processes: -noreset), points DISPLAY at the first and writes a ctest
# resource file with one "displays" slot a server, so that UI tests, which take the keyboard focus, run
# side by side, each on a server of its own. The servers stop when the script exits.
OC_XSERVER_PIDS=()
oc_stop_xservers() {
  if [ ${#OC_XSERVER_PIDS[@]} -gt 0 ]; then kill "${OC_XSERVER_PIDS[@]}" 2>/dev/null || true; fi
  OC_XSERVER_PIDS=()
}
oc_start_xservers() {
  local count=$1 spec=$2 fifo display entries=""
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  for _ in $(seq "$count"); do
    # Xvfb picks a free display itself and writes its number to the descriptor.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    OC_XSERVER_PIDS+=($!)
    read -r display <"$fifo"
    entries+="${entries:+,}{\"id\": \"$display\", \"slots\": 1}"
    [ -n "${DISPLAY_FIRST:-}" ] || DISPLAY_FIRST=":$display"
  done
  rm -f "$fifo"
  trap oc_stop_xservers EXIT
  export DISPLAY=$DISPLAY_FIRST
  unset DISPLAY_FIRST XAUTHORITY
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "$entries" >"$spec"
}
