#!/usr/bin/env python3
"""Compiles a sample of test programs' and libraries' units the way the suite's own build does not: one at a time
when the build batches them (PELLOC_UNITY_TESTS, PELLOC_UNITY_LIBRARIES), in the build's batches (PELLOC_UNITY_BATCH
units each) when it does not. So a unit that compiles only inside its batch, or a batch whose units clash, fails the
suite whichever way it was built. It borrows each target's compile command from the build, so nothing else is rebuilt,
and stops each compile after its checks (-fsyntax-only: every declaration and instantiation is checked, no code is
made).

    tools/check_other_configuration.py <source root> <build dir> <test program or library>...
"""
import os
import re
import subprocess
import sys
import tempfile

from compile_commands import batch_units, ninja_commands, source_of, syntax_check


def batch_size(build):
    """Units a batch holds in this build (PELLOC_UNITY_BATCH in its cache), as cmake/Pelloc.cmake batches them."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("PELLOC_UNITY_BATCH:"):
                return int(line.split("=", 1)[1])
    raise SystemExit(f"{build}/CMakeCache.txt holds no PELLOC_UNITY_BATCH")


def commands(build, target):
    return [words for words in ninja_commands(build, target) if f"/{target}.dir/" in " ".join(words)]


def listed(root, name):
    with open(os.path.join(root, "tools", name)) as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def compile_unit(words, source, build):
    done = subprocess.run(syntax_check(words, source), cwd=build, capture_output=True, text=True)
    return done.returncode == 0, done.stderr


def main():
    root, build, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = 0
    kept_alone = listed(root, "unity-alone.txt")
    together = listed(root, "unity-together.txt")
    per_batch = batch_size(build)
    with tempfile.TemporaryDirectory() as scratch:
        for target in targets:
            lines = commands(build, target)
            if not lines:
                print(f"{target}: no compile commands in {build}")
                return 1
            words, first = lines[0], source_of(lines[0])
            batched = "/Unity/unity_" in first
            if batched:
                # The batched build: each unit of the program alone.
                units = []
                for line in lines:
                    src = source_of(line)
                    if "/Unity/unity_" in src:
                        units += batch_units(src if os.path.isabs(src) else os.path.join(build, src), root)
                    else:
                        units.append(src)
                jobs = [(u, u) for u in units]
            else:
                # One unit at a time: the program's units in the batches the batched build makes, those
                # tools/unity-together.txt names in one batch of their own.
                units = sorted(os.path.normpath(os.path.join(build, source_of(l))) for l in lines)
                outside = kept_alone | together
                grouped = [u for u in units if os.path.relpath(u, root) not in outside]
                batches = [grouped[i:i + per_batch] for i in range(0, len(grouped), per_batch)]
                batches.append([u for u in units if os.path.relpath(u, root) in together])
                jobs = []
                for n, members in enumerate(b for b in batches if b):
                    batch = os.path.join(scratch, f"{target}_{n}.cxx")
                    with open(batch, "w") as f:
                        f.writelines(f'#include "{u}"\n' for u in members)
                    jobs.append((batch, ", ".join(os.path.relpath(u, root) for u in members)))
            for source, name in jobs:
                ok, errors = compile_unit(words, source, build)
                if not ok:
                    failures += 1
                    print(f"{target}: {name} does not compile {'alone' if batched else 'as a batch'}:\n{errors}")
            print(f"{target}: {len(jobs)} {'units alone' if batched else 'batches'} compiled")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
