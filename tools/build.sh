#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/. With PELLOC_UNITY_TESTS=ON in the environment the
# test programs compile in batches of their units (the suite's command does this; it is a cache setting, so it
# is passed each time it is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLOC_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ] || [ -n "${PELLOC_UNITY_TESTS:-}" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        ${PELLOC_UNITY_TESTS:+-DPELLOC_UNITY_TESTS=$PELLOC_UNITY_TESTS}
fi
cmake --build "$build" -j"$(nproc)"
