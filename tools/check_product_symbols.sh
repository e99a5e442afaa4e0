#!/bin/sh
# Fails when a program holds test support: a "...ForTesting" function, a Recording double or anything of
# a ::testing:: namespace, as `nm -C` names them.
#   tools/check_product_symbols.sh <program> [file of hooks still there]
# The second file names, one a line, the test hooks not yet moved out of the product; it only shrinks.
set -eu
program=$1
known=${2:-/dev/null}
found=$(nm -C "$program" | grep -E 'ForTesting|Recording[A-Z]|::testing::' | grep -v -F -f "$known" || true)
if [ -n "$found" ]; then
    echo "$program holds test support:"
    echo "$found"
    exit 1
fi
