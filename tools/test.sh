#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the whole test suite.
# Extra arguments go to ctest (for example: -L platform_foundation).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
build=${PELLOC_BUILD_DIR:-$root/build}
# Two tests a core: a third of the suite's time is tests waiting on their peers, servers and windows, which a
# test a core leaves idle (two pinned cores were 64 % busy through it); the window slots still follow the cores.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(($(nproc) * 2))" "$@"
