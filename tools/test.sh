#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the whole test suite.
# Extra arguments go to ctest (for example: -L platform_foundation).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
# Test programs and libraries compile in batches: a cold build on two cores stays within its budget.
PELLOC_UNITY_TESTS=${PELLOC_UNITY_TESTS:-ON} "$root/tools/build.sh"
build=${PELLOC_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
