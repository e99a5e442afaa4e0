#!/usr/bin/env bash
# Configures build/ (or PELLOC_BUILD_DIR) the one way both README commands and CI build it, then builds the targets
# given, or the whole tree when none is. The application's command and the suite's share the folder and its
# settings, so whichever runs second builds only what the first left out.
#
# The settings, each overridable from the environment: test programs and libraries compile in batches of their units
# (PELLOC_UNITY_TESTS; PELLOC_UNITY_LIBRARIES follows it unless given), the benchmark programs, only built here,
# unoptimised (PELLOC_BENCH_OPTIMIZATION; given empty, the product's level), and clang compiles the test and build-only
# benchmark units where it is installed, the product staying GCC's (PELLOC_CHECK_COMPILER; given empty, the tree's
# own compiler), and our own warnings fail the build where the compilers are tools/setup.sh's
# (PELLOC_WARNINGS_AS_ERRORS; cmake/Pelloc.cmake says when). A cold build on two cores stays within its budget so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLOC_BUILD_DIR:-$root/build}
unity_tests=${PELLOC_UNITY_TESTS:-ON}
unity_libraries=${PELLOC_UNITY_LIBRARIES:-$unity_tests}
bench_optimization=${PELLOC_BENCH_OPTIMIZATION--O0}
check_compiler=${PELLOC_CHECK_COMPILER-$(command -v clang++ || true)}
warnings_as_errors=${PELLOC_WARNINGS_AS_ERRORS:-ON}
settings=("PELLOC_UNITY_TESTS=$unity_tests" "PELLOC_UNITY_LIBRARIES=$unity_libraries"
          "PELLOC_BENCH_OPTIMIZATION=$bench_optimization" "PELLOC_CHECK_COMPILER=$check_compiler"
          "PELLOC_WARNINGS_AS_ERRORS=$warnings_as_errors")

# cmake runs again only when the folder is new or one of its settings differs: a run that changes nothing rebuilds
# nothing either way.
configured() {
    [ -f "$build/build.ninja" ] || return 1
    local setting line
    for setting in "${settings[@]}"; do
        line=$(grep -m 1 "^${setting%%=*}:" "$build/CMakeCache.txt") || return 1
        [ "${line#*=}" = "${setting#*=}" ] || return 1
    done
}
if ! configured; then
    defines=()
    for setting in "${settings[@]}"; do defines+=("-D$setting"); done
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${defines[@]}"
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
