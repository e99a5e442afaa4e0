#!/usr/bin/env python3
"""The mutation tool on a small fixture library: a comparison no test pins survives, a test at the boundary kills
it, and the checkout is left as it was."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(os.path.dirname(HERE), "mutate.py")
FIXTURE = os.path.join(HERE, "mutate_fixture")

PINNING_TEST = """#include "rules/Rules.h"

// The boundary itself: eighteen joins, seventeen does not.
int main() {
    return mayJoinAlone(18) && !mayJoinAlone(17) ? 0 : 1;
}
"""


def tree_digest(root):
    entries = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != ".git")
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                entries.append(os.path.relpath(path, root) + ":" + hashlib.sha256(f.read()).hexdigest())
    return entries


class MutateToolTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mutate-test-")
        self.checkout = os.path.join(self.work, "checkout")
        shutil.copytree(FIXTURE, self.checkout)
        for command in (["git", "init", "-q"], ["git", "add", "-A"],
                        ["git", "-c", "user.name=t", "-c", "user.email=t@localhost", "commit", "-q", "-m", "fixture"]):
            subprocess.run(command, cwd=self.checkout, check=True)

    def tearDown(self):
        shutil.rmtree(self.work)

    def mutate(self, shards=1):
        report = os.path.join(self.work, "report.json")
        completed = subprocess.run(
            [sys.executable, TOOL, "rules", "--root", self.checkout, "--scratch", os.path.join(self.work, "scratch"),
             "--kinds", "comparison", "--jobs", "2", "--shards", str(shards), "--json", report,
             "--configure", "-G", "Ninja"],
            capture_output=True, text=True)
        self.assertEqual(completed.returncode, 0, completed.stdout + completed.stderr)
        import json
        with open(report) as f:
            return [(r["outcome"], r["path"], r["before"], r["after"]) for r in json.load(f)["results"]]

    def test_a_librarys_rooms_are_mutated_with_it_and_its_sublibraries_and_tests_are_not(self):
        sys.path.insert(0, os.path.dirname(TOOL))
        import mutate
        for path in ("lib/Door.cpp", "lib/room/Part.cpp", "lib/room/Part.h", "lib/room/deeper/Step.hpp",
                     "lib/sub/CMakeLists.txt", "lib/sub/Own.cpp", "lib/tests/DoorTest.cpp", "lib/fuzz/door_fuzzer.cpp",
                     "lib/README.md"):
            os.makedirs(os.path.dirname(os.path.join(self.checkout, path)), exist_ok=True)
            open(os.path.join(self.checkout, path), "w").close()
        self.assertEqual(mutate.library_sources(self.checkout, "lib"),
                         ["lib/Door.cpp", "lib/room/Part.cpp", "lib/room/Part.h", "lib/room/deeper/Step.hpp"])

    def test_an_unpinned_boundary_survives_and_a_pinning_test_kills_it(self):
        before = tree_digest(self.checkout)
        mutant = ("rules/Rules.cpp", "return age >= 18;", "return age > 18;")
        self.assertEqual(self.mutate(), [("survived",) + mutant])
        self.assertEqual(tree_digest(self.checkout), before)

        # A run ended while its mutant was built: the scratch copy holds the mutant and objects built from it.
        scratch_rules = os.path.join(self.work, "scratch", "src", "rules", "Rules.cpp")
        with open(scratch_rules) as f:
            text = f.read()
        with open(scratch_rules, "w") as f:
            f.write(text.replace(mutant[1], mutant[2]))
        subprocess.run(["cmake", "--build", os.path.join(self.work, "scratch", "build")], check=True,
                       capture_output=True)

        with open(os.path.join(self.checkout, "rules", "tests", "RulesTest.cpp"), "w") as f:
            f.write(PINNING_TEST)
        pinned = tree_digest(self.checkout)
        # The scratch copy is reused: it takes up the new test without a commit, and the file put back rebuilds.
        self.assertEqual(self.mutate(), [("killed",) + mutant])
        self.assertEqual(tree_digest(self.checkout), pinned)
        # Run as shards side by side, one failing shard is enough.
        self.assertEqual(self.mutate(shards=3), [("killed",) + mutant])
        status = subprocess.run(["git", "status", "--porcelain"], cwd=self.checkout, capture_output=True, text=True)
        self.assertEqual(status.stdout, " M rules/tests/RulesTest.cpp\n")


if __name__ == "__main__":
    unittest.main()
