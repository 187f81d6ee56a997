#!/usr/bin/env bash
# Installs what is missing of the dependencies, builds Orvane (release) where its sources changed and runs
# it on the current X display. After the first build a start costs the package query and ninja's check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$(pwd)"
build_dir=build/release
# A configured tree configures itself again when a CMakeLists.txt or a globbed folder changes (ninja runs
# cmake then), so cmake is run here only for a new tree.
if [ ! -f "$build_dir/build.ninja" ]; then
  source scripts/oc_compiler.sh
  oc_use_clang "$build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOC_BUILD_TESTS=OFF -DOC_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" --parallel "${OC_JOBS:-$(nproc)}" --target Orvane
app=$build_dir/app/Orvane
if [ -z "${DISPLAY:-}" ]; then
  echo "Orvane is built ($app) but needs a graphical desktop: no X display is set (DISPLAY is empty)." >&2
  echo "Run ./scripts/run.sh in a desktop session, or on a virtual display: xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi
exec "$app" "$@"
