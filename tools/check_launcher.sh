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
    # clang's header.gch names the headers it read by their absolute paths, which ccache's keys (relative to the
    # checkout) leave out: a copy made in another checkout points at that checkout's headers, and fails or reads
    # them. The build folder's path joins the key of a precompiled header, so each folder has its own.
    printf '%s\n' "$PWD" >"$out.folder"
    CCACHE_EXTRAFILES=$out.folder
    export CCACHE_EXTRAFILES
fi
exec "$@"
