#!/usr/bin/env python3
"""Counts the include cycles of a folder of the tree and the files of each of its folders.

A unit is a header with its source (Foo.h and Foo.cpp in one folder); a unit depends on another when its header
or its source includes the other's header ("platform/ui/kernel/View.h", written from the root). A cycle is a set
of units that reach each other (a strongly connected part of that graph); tests/, testing/ and fuzz/ are left out.

Usage: check_include_cycles.py ROOT FOLDER [--largest N] [--allow FOLDER=N ...] [--files N]
Prints each cycle larger than N units (or than its folder's allowance, for a cycle wholly inside that folder), each
cycle that spans folders, and each folder holding more than --files files; exits 1 when there is one.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
LEFT_OUT = {"tests", "testing", "fuzz"}


def read_units(root, folder):
    """{unit: [files]}, a unit being the path without its extension, relative to root."""
    units = {}
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT)
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.relpath(os.path.join(here, name), root)
                units.setdefault(os.path.splitext(path)[0], []).append(path)
    return units


def read_edges(root, units):
    edges = {unit: set() for unit in units}
    for unit, files in units.items():
        for path in files:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    target = os.path.splitext(included)[0]
                    if target in units and target != unit:
                        edges[unit].add(target)
    return edges


def cycles(edges):
    """The strongly connected parts of more than one unit, each sorted, largest first."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            part = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                part.append(other)
                if other == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(found, key=lambda part: (-len(part), part))


def crowded_folders(root, folder, most):
    found = []
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(dirs)
        if len(files) > most:
            found.append(f"{os.path.relpath(here, root)} holds {len(files)} files, more than {most}")
    return found


def breaches(root, folder, largest, allowances, most_files):
    found = []
    for part in cycles(read_edges(root, read_units(root, folder))):
        folders = {os.path.dirname(unit) for unit in part}
        names = " ".join(part)
        if len(folders) > 1:
            found.append(f"cycle across folders ({len(part)} units): {names}")
            continue
        allowed = allowances.get(folders.pop(), largest)
        if len(part) > allowed:
            found.append(f"cycle of {len(part)} units, more than {allowed}: {names}")
    if most_files is not None:
        found += crowded_folders(root, folder, most_files)
    return found


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("folder")
    parser.add_argument("--largest", type=int, default=3)
    parser.add_argument("--allow", action="append", default=[], metavar="FOLDER=N")
    parser.add_argument("--files", type=int)
    args = parser.parse_args(argv)
    allowances = {}
    for allowance in args.allow:
        name, _, size = allowance.partition("=")
        allowances[name.rstrip("/")] = int(size)
    found = breaches(args.root, args.folder, args.largest, allowances, args.files)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
