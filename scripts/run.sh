#!/usr/bin/env bash
# Installs the dependencies, builds Orvane (release) and runs it on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$(pwd)"
source scripts/oc_compiler.sh
oc_use_clang build/release
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOC_BUILD_TESTS=OFF -DOC_BUILD_BENCH=OFF
cmake --build build/release --parallel "${OC_JOBS:-$(nproc)}" --target Orvane
app=build/release/app/Orvane
if [ -z "${DISPLAY:-}" ]; then
  echo "Orvane is built ($app) but needs a graphical desktop: no X display is set (DISPLAY is empty)." >&2
  echo "Run ./scripts/run.sh in a desktop session, or on a virtual display: xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi
exec "$app" "$@"
