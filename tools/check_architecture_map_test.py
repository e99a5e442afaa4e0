#!/usr/bin/env python3
"""The architecture map check finds a missing row, a stale row and a wrong path, and passes a true map."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_architecture_map as check  # noqa: E402

def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)

class ArchitectureMapTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.root = self.dir.name
        for folder in ("engine/base", "engine/operators/pen", "app"):
            write(root, folder + "/CMakeLists.txt", "pelloc_library(DEPS x)\n")
        # Test support, fuzz targets and folders without a library are not product folders.
        write(root, "engine/operators/testing/CMakeLists.txt", "pelloc_library()\n")
        write(root, "engine/base/fuzz/CMakeLists.txt", "add_executable(f f.cpp)\n")
        write(root, "engine/CMakeLists.txt", "# nothing\n")
        write(root, "tools/check.sh")
        self.map = os.path.join(root, "docs", "ARCHITECTURE.md")

    def tearDown(self):
        self.dir.cleanup()

    def check(self, rows, prose=""):
        write(self.root, "docs/ARCHITECTURE.md",
              "| folder | library |\n|---|---|\n" + "".join(f"| `{r}` | x |\n" for r in rows) + prose)
        return check.mismatches(self.root, self.map)

    def test_each_mismatch_is_named(self):
        true_rows = ["engine/base", "engine/operators/pen", "app"]
        cases = [
            ("true map", true_rows, "See `tools/check.sh` and `engine/operators/pen/`.\n", []),
            ("missing row", ["engine/base", "app"], "", ["not in the map: engine/operators/pen"]),
            ("stale row", true_rows + ["engine/view"], "", ["not a library folder: engine/view"]),
            ("wrong path", true_rows, "\nThe pen is `engine/operators/Pen*`.\n",
             ["line 7: no such path: engine/operators/Pen*"]),
            ("a glob that matches", true_rows, "`engine/operators/p*`\n", []),
        ]
        for name, rows, prose, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.check(rows, prose), expected)

    def test_the_notes_beside_a_library_name_only_paths_that_exist(self):
        write(self.root, "engine/base/README.md", "# engine/base\n\nSee `engine/base/Gone.h`.\n")
        self.assertEqual(self.check(["engine/base", "engine/operators/pen", "app"]),
                         ["engine/base/README.md line 3: no such path: engine/base/Gone.h"])

if __name__ == "__main__":
    unittest.main()
