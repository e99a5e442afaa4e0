#!/bin/sh
# Launches a check unit's compile: ccache, the compiler and its arguments follow. clang's driver reads an existing
# header.gch for "-include header", so a precompiled header built a second time would read its own stale copy and
# fail: the old one is removed first.
header=no
out=
previous=
for word in "$@"; do
    if [ "$previous" = "-x" ] && [ "$word" = "c++-header" ]; then
        header=yes
    fi
    if [ "$previous" = "-o" ]; then
        out=$word
    fi
    previous=$word
done
if [ "$header" = yes ] && [ -n "$out" ]; then
    rm -f "$out"
fi
exec "$@"
