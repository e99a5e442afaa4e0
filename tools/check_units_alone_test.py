#!/usr/bin/env python3
"""The alone check leaves out a file that only moved or only names moved files by their new paths, and checks
every file changed otherwise, in a small repository."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_units_alone as alone  # noqa: E402


def write(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
    with open(os.path.join(root, path), "w") as f:
        f.write(text)


def git(root, *args):
    subprocess.run(["git", "-C", root, *args], check=True, capture_output=True,
                   env={**os.environ, "GIT_AUTHOR_NAME": "t", "GIT_AUTHOR_EMAIL": "t@t", "GIT_COMMITTER_NAME": "t",
                        "GIT_COMMITTER_EMAIL": "t@t"})


class ChangedFilesTest(unittest.TestCase):
    def test_moves_and_renamed_includes_are_left_out_and_other_changes_checked(self):
        with tempfile.TemporaryDirectory() as root:
            git(root, "init", "-q")
            header = "#pragma once\n" + "".join(f"int f{n}();\n" for n in range(20))
            write(root, "lib/a.h", header)
            write(root, "lib/b.h", header.replace("f", "g"))
            write(root, "lib/c.h", header.replace("f", "h"))
            write(root, "renamed.cpp", '#include "lib/a.h"\n#include "lib/c.h"\nint x = 1;\n')
            write(root, "edited.cpp", '#include "lib/a.h"\nint y = 1;\n')
            write(root, "elsewhere.cpp", '#include "lib/b.h"\nint z = 1;\n')
            write(root, "kept.cpp", '#include "lib/b.h"\nint w = 1;\n')
            git(root, "add", "-A")
            git(root, "commit", "-qm", "base")
            base = subprocess.run(["git", "-C", root, "rev-parse", "HEAD"], capture_output=True,
                                  text=True).stdout.strip()

            os.makedirs(os.path.join(root, "room"))
            git(root, "mv", "lib/a.h", "room/a.h")
            write(root, "renamed.cpp", '#include "room/a.h"\n#include "lib/c.h"\nint x = 1;\n')
            # Renamed include and a changed line: checked.
            write(root, "edited.cpp", '#include "room/a.h"\nint y = 2;\n')
            # An include changed to a path no move made: checked.
            write(root, "elsewhere.cpp", '#include "other/b.h"\nint z = 1;\n')
            # A file moved and edited: checked at its new place.
            os.makedirs(os.path.join(root, "moved"))
            git(root, "mv", "lib/b.h", "moved/b.h")
            write(root, "moved/b.h", header.replace("f", "g") + "int extra();\n")
            write(root, "added.cpp", "int v = 1;\n")
            git(root, "add", "-A")
            git(root, "commit", "-qm", "moves")

            files, said = alone.changed_files(root, base)
            checked = sorted(os.path.relpath(p, root) for p in files)
            self.assertEqual(checked, ["added.cpp", "edited.cpp", "elsewhere.cpp", "moved/b.h"])
            self.assertIn("2 moved or re-included only", said)


if __name__ == "__main__":
    unittest.main()
