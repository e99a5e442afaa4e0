#!/usr/bin/env python3
"""Each library's share of a build, from the build's .ninja_log: the seconds its product units, its test program's
units and the links took, and the source lines they compiled, heaviest first; the tree's seconds per thousand
lines, so that a new library knows its share before it is built. Run on a cold build (tools/build_budget.sh does).

  tools/library_costs.py BUILD SOURCE [COUNT]"""
import collections
import os
import re
import sys

TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def steps(build):
    """The last run of every output in the log: (seconds, output)."""
    last = {}
    with open(os.path.join(build, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _, output, _ = line.rstrip("\n").split("\t")
            last[output] = (int(end) - int(start)) / 1000
    return [(seconds, output) for output, seconds in last.items()]


def folder_lines(source, folder):
    """Lines of C++ in the folder, less its tests and its own libraries further down (each is a folder with a
    CMakeLists.txt of its own)."""
    total = tests = 0
    root = os.path.join(source, folder)
    for here, dirs, files in os.walk(root):
        if here != root and os.path.exists(os.path.join(here, "CMakeLists.txt")) and os.path.basename(here) != "tests":
            dirs[:] = []
            continue
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(here, name), errors="replace") as f:
                    n = sum(1 for _ in f)
                if os.sep + "tests" in here[len(root):] or here.endswith("tests"):
                    tests += n
                else:
                    total += n
    return total, tests


def main():
    build, source = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    product = collections.Counter()
    tests = collections.Counter()
    links = collections.Counter()
    folders = {}
    for seconds, output in steps(build):
        m = TARGET.search(output)
        if m and output.endswith(".o"):
            target = m.group(1)
            folder = os.path.dirname(output.split("/CMakeFiles/")[0] + "/x")
            if target.endswith("_tests"):
                tests[target[: -len("_tests")]] += seconds
            else:
                product[target] += seconds
            if not target.endswith("_pch"):  # the shared precompiled headers stand beside some library's folder
                folders.setdefault(target.removesuffix("_tests"), folder)
        elif output.endswith(".gch"):
            product[output.split("/CMakeFiles/")[1].split(".dir/")[0]] += seconds
        elif not output.endswith(".o") and not output.endswith(".a"):
            links[os.path.basename(output).removesuffix("_tests")] += seconds
    names = set(product) | set(tests)
    rows = []
    for name in names:
        # Lines go to the library named after the folder; programs beside it (benches, crash helpers) have none.
        owns = name in folders and folders[name].replace("/", "_") == name
        lines, test_lines = folder_lines(source, folders[name]) if owns else (0, 0)
        rows.append((product[name] + tests[name] + links[name], name, product[name], tests[name], links[name],
                     lines, test_lines))
    rows.sort(reverse=True)
    all_seconds = sum(r[0] for r in rows)
    all_lines = sum(r[5] + r[6] for r in rows)
    print(f"{len(rows)} libraries, {all_seconds:.0f} s of compiling and linking over {all_lines} lines: "
          f"{1000 * all_seconds / max(all_lines, 1):.1f} s per thousand lines")
    print("library | product s | tests s | links s | lines (tests)")
    for total, name, p, t, l, lines, test_lines in rows[:count]:
        print(f"{name} | {p:.0f} | {t:.0f} | {l:.1f} | {lines} ({test_lines})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
