#!/bin/sh
# Fails when a program holds test support: a "...ForTesting" function, a Recording double or anything of
# a ::testing:: namespace, as `nm -C` names them.
#   tools/check_product_symbols.sh <program>
set -eu
program=$1
found=$(nm -C "$program" | grep -E 'ForTesting|Recording[A-Z]|::testing::' || true)
if [ -n "$found" ]; then
    echo "$program holds test support:"
    echo "$found"
    exit 1
fi
