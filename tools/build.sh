#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/. With PELLOC_UNITY_TESTS=ON in the environment the
# test programs compile in batches of their units, and so do the libraries unless PELLOC_UNITY_LIBRARIES says
# otherwise (the suite's command does this; they are cache settings, so they are passed each time they are given).
# PELLOC_BENCH_OPTIMIZATION in the environment sets the benchmark programs' level (-O0 where they are only built;
# given empty, the product's again), and PELLOC_CHECK_COMPILER the compiler of the test and build-only benchmark
# units (given empty, the tree's own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLOC_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ] || [ -n "${PELLOC_UNITY_TESTS:-}" ]; then
    libraries=${PELLOC_UNITY_LIBRARIES:-${PELLOC_UNITY_TESTS:-}}
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        ${PELLOC_UNITY_TESTS:+-DPELLOC_UNITY_TESTS=$PELLOC_UNITY_TESTS} \
        ${libraries:+-DPELLOC_UNITY_LIBRARIES=$libraries} \
        ${PELLOC_BENCH_OPTIMIZATION+-DPELLOC_BENCH_OPTIMIZATION=$PELLOC_BENCH_OPTIMIZATION} \
        ${PELLOC_CHECK_COMPILER+-DPELLOC_CHECK_COMPILER=$PELLOC_CHECK_COMPILER}
fi
cmake --build "$build" -j"$(nproc)"
