#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the whole test suite.
# Extra arguments go to ctest (for example: -L platform_foundation).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
# Test programs and libraries compile in batches, and the benchmark programs, only built here, unoptimised; clang
# compiles the test and benchmark units (the product stays GCC's): a cold build on two cores stays within its budget.
PELLOC_CHECK_COMPILER=${PELLOC_CHECK_COMPILER-$(command -v clang++ || true)} \
    PELLOC_BENCH_OPTIMIZATION=${PELLOC_BENCH_OPTIMIZATION--O0} PELLOC_UNITY_TESTS=${PELLOC_UNITY_TESTS:-ON} \
    "$root/tools/build.sh"
build=${PELLOC_BUILD_DIR:-$root/build}
# Two tests a core: a third of the suite's time is tests waiting on their peers, servers and windows, which a
# test a core leaves idle (two pinned cores were 64 % busy through it); the window slots still follow the cores.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(($(nproc) * 2))" "$@"
