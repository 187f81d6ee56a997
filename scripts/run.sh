#!/usr/bin/env bash
# Installs the dependencies, builds Orvane (release) and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$(pwd)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOC_BUILD_TESTS=OFF -DOC_BUILD_BENCH=OFF
cmake --build build/release --parallel "$(nproc)"
app=build/release/app/Orvane
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "The Orvane application is not built yet; the libraries are in build/release."
