#!/bin/sh
# Fails when a C++ file of the tree differs from what the project's .clang-format makes of it.
#   tools/check_format.sh [source root] [file ...]
# With files given only those are checked (the suite's own test of this check uses that).
set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
if [ $# -gt 1 ]; then
    shift
    exec clang-format --dry-run --Werror --style="file:$root/.clang-format" "$@"
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp'
else
    find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print0
fi | xargs -0 -r -n 64 -P 4 clang-format --dry-run --Werror
