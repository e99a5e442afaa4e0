#!/usr/bin/env python3
"""Holds every product and bench folder to at most 40 files.

A folder's files are the files directly in it (its subfolders' are their own); tests/, testing/ and fuzz/ are left
out with all below them, and so is resources/. Not every crowded folder can be split at once, so CROWDED names the
folders still over: that list may only shrink. A folder over that is not on it fails (split it, or put the new file
elsewhere), and a listed folder that is no longer over fails too until its line leaves the list, so a split cannot
grow back unnoticed.

Usage: check_folder_sizes.py ROOT. Prints each breach; exits 1 when there is one.
"""
import os
import sys

MOST = 40
AREAS = ("platform", "engine", "kit", "model", "app", "brushdata", "device", "color", "imagepanel", "sharedui",
         "publish", "analytics", "ui", "bench")
LEFT_OUT = {"tests", "testing", "fuzz"}

# The folders still over MOST, each waiting for its split by role. Take a line out once its folder is split.
CROWDED = ()


def folder_sizes(root, areas=AREAS):
    """{folder: files directly in it} for every product and bench folder, paths relative to root."""
    sizes = {}
    for area in areas:
        for here, dirs, files in os.walk(os.path.join(root, area)):
            dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT)
            sizes[os.path.relpath(here, root)] = len(files)
    return sizes


def breaches(sizes, crowded=CROWDED, most=MOST):
    found = []
    for folder, count in sorted(sizes.items()):
        if count > most and folder not in crowded:
            found.append(f"{folder} holds {count} files, more than {most}: split it by role")
    for folder in sorted(crowded):
        if folder not in sizes:
            found.append(f"{folder} is listed as crowded but is no folder: take it off the list")
        elif sizes[folder] <= most:
            found.append(f"{folder} holds {sizes[folder]} files now, at most {most}: take it off the list")
    return found


def main(argv):
    if len(argv) != 1:
        print("usage: check_folder_sizes.py ROOT", file=sys.stderr)
        return 2
    sizes = folder_sizes(argv[0])
    found = breaches(sizes)
    for line in found:
        print(line)
    over = sum(1 for count in sizes.values() if count > MOST)
    print(f"{over} folders hold more than {MOST} files")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
