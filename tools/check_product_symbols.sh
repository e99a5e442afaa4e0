#!/bin/sh
# Fails when a program holds test support: a "...ForTesting" function, a Recording double or anything of
# a ::testing:: namespace, as `nm -C` names them.
#   tools/check_product_symbols.sh <program>
set -eu
program=$1
# A program nm cannot read fails the check, rather than passing with nothing found.
symbols=$(nm -C "$program")
found=$(printf '%s\n' "$symbols" | grep -E 'ForTesting|Recording[A-Z]|::testing::' || true)
if [ -n "$found" ]; then
    echo "$program holds test support:"
    echo "$found"
    exit 1
fi
