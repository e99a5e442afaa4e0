#!/usr/bin/env python3
"""The folder check fails a folder newly over, a listed folder no longer over and a stale line, in a small tree."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_folder_sizes as sizes  # noqa: E402


def tree(root, counts):
    for folder, count in counts.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for n in range(count):
            open(os.path.join(root, folder, f"f{n}.h"), "w").close()


class FolderSizesTest(unittest.TestCase):
    def test_each_breach_is_named(self):
        cases = [
            ("at the limit passes", {"ui/a": 3}, (), []),
            ("newly over fails", {"ui/a": 4}, (), ["ui/a holds 4 files, more than 3: split it by role"]),
            ("listed and over passes", {"ui/a": 4}, ("ui/a",), []),
            ("listed but split fails", {"ui/a": 3}, ("ui/a",),
             ["ui/a holds 3 files now, at most 3: take it off the list"]),
            ("a listed folder that is gone fails", {"ui/b": 1}, ("ui/a",),
             ["ui/a is listed as crowded but is no folder: take it off the list"]),
            ("tests, testing and fuzz are left out", {"ui/a/tests": 9, "ui/a/testing": 9, "ui/a/fuzz/corpus": 9},
             (), []),
        ]
        for name, counts, crowded, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                tree(root, counts)
                found = sizes.breaches(sizes.folder_sizes(root, ("ui",)), crowded, most=3)
                self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
