#!/usr/bin/env python3
"""Holds docs/ARCHITECTURE.md against the tree.

- Every product folder (a folder whose CMakeLists.txt declares a library with pelloc_library, outside tests/,
  testing/, fuzz/, bench/ and resources/) has a row in one of the map's tables: "| `folder` | ...".
- Every row names a product folder.
- Every path the map and the README.md beside each library write in backticks (a word that starts with a top-level folder of the tree, such as
  `engine/operators/pen` or `tools/check_format.sh`) exists; a * in it matches as in the shell, and a
  path without an extension may name a source file (`platform/ui/lists/DynamicAnimator`).

Usage: check_architecture_map.py ROOT [MAP]. Prints each mismatch; exits 1 when there is one.
"""
import glob
import os
import re
import sys

LEFT_OUT = {"tests", "testing", "fuzz"}
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")
TICKED = re.compile(r"`([^`\s]+)`")

def product_folders(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        parts = [] if rel == "." else rel.split(os.sep)
        if parts and (parts[0].startswith(".") or parts[0].startswith("build") or parts[0] in ("bench", "resources")):
            dirs[:] = []
            continue
        if LEFT_OUT & set(parts):
            dirs[:] = []
            continue
        if "CMakeLists.txt" in files and parts:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                if "pelloc_library(" in f.read():
                    found.add("/".join(parts))
    return found

def wrong_paths(root, path, name):
    """The backticked paths of a page that do not exist, as "NAME line N: no such path: P"."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    tops = {d for d in os.listdir(root)
            if os.path.isdir(os.path.join(root, d)) and not d.startswith(".") and not d.startswith("build")}
    found, seen = [], set()
    for number, line in enumerate(lines, 1):
        row = ROW.match(line)
        # A row's own folder is checked against the libraries.
        for word in TICKED.findall(line[row.end():] if row else line):
            path_word = word.rstrip("/.,;:")
            if "/" not in path_word or path_word.split("/")[0] not in tops or path_word in seen:
                continue
            seen.add(path_word)
            # A source named without its extension stands for its header and unit.
            full = os.path.join(root, path_word)
            if not glob.glob(full) and not glob.glob(full + ".*"):
                found.append(f"{name}line {number}: no such path: {path_word}")
    return found

def mismatches(root, map_path):
    with open(map_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    rows = set()
    for line in lines:
        m = ROW.match(line)
        if m:
            rows.add(m.group(1).rstrip("/"))
    products = product_folders(root)
    found = [f"not in the map: {p}" for p in sorted(products - rows)]
    found += [f"not a library folder: {r}" for r in sorted(rows - products)]
    found += wrong_paths(root, map_path, "")
    # The notes beside the libraries hold to the tree as well.
    for product in sorted(products):
        readme = os.path.join(root, product, "README.md")
        if os.path.exists(readme):
            found += wrong_paths(root, readme, f"{product}/README.md ")
    return found

def main():
    if len(sys.argv) not in (2, 3):
        print("usage: check_architecture_map.py ROOT [MAP]", file=sys.stderr)
        return 2
    root = sys.argv[1]
    map_path = sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, "docs", "ARCHITECTURE.md")
    found = mismatches(root, map_path)
    for line in found:
        print(line)
    return 1 if found else 0

if __name__ == "__main__":
    sys.exit(main())
