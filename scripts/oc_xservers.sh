# Sourced by the test scripts: `oc_start_xservers <count> [<spec file>]` starts that many virtual X servers
# (each keeps its atoms between the test processes: -noreset), points DISPLAY at the first and, given a spec
# file, writes a ctest resource file with one "displays" slot a server, so that UI tests, which take the
# keyboard focus, run side by side, each on a server of its own. The caller stops them with oc_stop_xservers
# (in its EXIT trap).
OC_XSERVER_PIDS=()
oc_stop_xservers() {
  if [ ${#OC_XSERVER_PIDS[@]} -gt 0 ]; then kill "${OC_XSERVER_PIDS[@]}" 2>/dev/null || true; fi
  OC_XSERVER_PIDS=()
}
# Starts one server on a free display and prints its number. Xvfb picks the display itself and writes the
# number to the descriptor once it is ready; one that loses a display to another starting server ends
# without a number and is tried again.
oc_start_one_xserver() {
  local fifo display pid
  for _ in 1 2 3 4 5; do
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    pid=$!
    display=""
    read -r -t 30 display <"$fifo" || true
    rm -f "$fifo"
    if [ -n "$display" ]; then
      OC_XSERVER_PIDS+=("$pid")
      OC_LAST_DISPLAY=$display
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    sleep 0.2
  done
  echo "could not start a virtual X server (Xvfb)" >&2
  return 1
}
oc_start_xservers() {
  local count=$1 spec=${2:-} entries="" first=""
  for _ in $(seq "$count"); do
    oc_start_one_xserver
    # ctest takes resource ids that start with a letter; the test main reads the number behind "d".
    entries+="${entries:+,}{\"id\": \"d$OC_LAST_DISPLAY\", \"slots\": 1}"
    [ -n "$first" ] || first=":$OC_LAST_DISPLAY"
  done
  export DISPLAY=$first
  unset XAUTHORITY
  if [ -n "$spec" ]; then
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "$entries" >"$spec"
  fi
}
