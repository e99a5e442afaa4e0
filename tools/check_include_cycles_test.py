#!/usr/bin/env python3
"""The include-cycle count finds a cycle over its limit, one across folders and a crowded folder in a small tree, and
holds its list of known cycles to what the tree has."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_include_cycles as cycles  # noqa: E402


def write(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f'#include "{name}"\n' for name in includes))


# a.h <- b.cpp, b.h <- c.cpp, c.h <- a.cpp: one cycle of three units, each a header and its source.
TREE = {
    "ui/low/a.h": [],
    "ui/low/a.cpp": ["ui/low/a.h", "ui/low/c.h"],
    "ui/low/b.h": ["ui/low/a.h"],
    "ui/low/b.cpp": ["ui/low/b.h"],
    "ui/low/c.h": [],
    "ui/low/c.cpp": ["ui/low/c.h", "ui/low/b.h", "<vector>"],
    "ui/high/d.h": ["ui/low/a.h"],
    "ui/high/d.cpp": ["ui/high/d.h"],
    "ui/low/tests/t.cpp": ["ui/high/d.h"],
}


class IncludeCyclesTest(unittest.TestCase):
    def check(self, change, largest=3, allowances=None, files=None, held=()):
        tree = dict(TREE)
        tree.update(change)
        with tempfile.TemporaryDirectory() as root:
            write(root, tree)
            return cycles.breaches(root, ["ui"], largest, allowances or {}, files, held)

    def test_each_breach_is_named(self):
        cases = [
            ("three units pass at three", {}, 3, None, None, []),
            ("over the limit", {}, 2, None, None, ["cycle of 3 units, more than 2: ui/low/a ui/low/b ui/low/c"]),
            ("a folder's own allowance", {}, 2, {"ui/low": 3}, None, []),
            ("across folders", {"ui/low/b.cpp": ["ui/high/d.h"]}, 3, None, None,
             ["cycle across folders (4 units): ui/high/d ui/low/a ui/low/b ui/low/c"]),
            ("tests are left out", {"ui/low/tests/u.cpp": ["ui/low/a.h"]}, 3, None, None, []),
            ("a crowded folder", {}, 3, None, 5, ["ui/low holds 6 files, more than 5"]),
        ]
        for name, change, largest, allowances, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.check(change, largest, allowances, files), expected)

    def test_held_cycles_may_only_shrink(self):
        abc = "ui/low/a ui/low/b ui/low/c"
        # a.cpp no longer includes c.h, b.cpp includes a.h: what is left of the knot is a and b.
        cut = {"ui/low/a.cpp": ["ui/low/a.h", "ui/low/b.h"], "ui/low/c.cpp": ["ui/low/c.h"]}
        grown = {"ui/low/b.cpp": ["ui/low/b.h", "ui/high/d.h"]}
        cases = [
            ("a held cycle passes as it stands", {}, (abc,), []),
            ("a held cycle that shrank fails until its line does",
             cut, (abc,), ["held cycle shrank to 2 units: hold it as: ui/low/a ui/low/b"]),
            ("a held cycle that grew fails", grown, (abc,),
             ["cycle across folders (4 units): ui/high/d ui/low/a ui/low/b ui/low/c",
              f"held cycle is gone: take it off the list: {abc}"]),
            ("a held cycle that is cut fails until its line goes",
             {"ui/low/a.cpp": ["ui/low/a.h"]}, (abc,), [f"held cycle is gone: take it off the list: {abc}"]),
        ]
        for name, change, held, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.check(change, 2, held=held), expected)


if __name__ == "__main__":
    unittest.main()
