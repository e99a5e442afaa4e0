#!/usr/bin/env python3
"""Reads every unit GCC compiles in the build with clang too, stopped once it is read (-fsyntax-only), so a
construct one of the two compilers refuses fails the suite of the build that never meets the other: the product and
the testing/ libraries are GCC's here, while the fuzz configuration compiles all of them with clang (the test
units and the build-only benchmarks are clang's already, PELLOC_CHECK_COMPILER). Each batch is read as the build
compiles it, with its own step's options; GCC's own options are left out and its precompiled header is included
as the plain header it was made from. Its warnings are off, but for a [[nodiscard]] result left unused.

    tools/check_other_compiler.py <build dir> [--compiler clang++] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

from compile_commands import compiler_words, is_header_build, ninja_commands, source_of, syntax_check

GCC_ONLY = ("--param=", "-Winvalid-pch", "-fno-fat-lto", "-fconcepts-diagnostics")


def gcc_steps(build):
    """The compile steps the tree's own compiler (GCC) runs: not the check units, not a header's precompile."""
    for words in ninja_commands(build):
        if is_header_build(words) or any(w.startswith("CCACHE_COMPILER=") for w in words):
            continue
        yield compiler_words(words)


def for_clang(words, compiler, scratch):
    """GCC's words for clang: its own options out, a precompiled header's plain text copied where no .gch lies."""
    argv, take_include = [compiler if words[0].endswith(("c++", "g++")) else "clang"], False
    for word in words[1:]:
        if take_include:
            take_include = False
            if os.path.exists(word + ".gch"):
                copy = os.path.join(scratch, word.strip("/").replace("/", "_"))
                if not os.path.exists(copy):
                    shutil.copyfile(word, copy)
                word = copy
            argv += ["-include", word]
            continue
        if word == "-include":
            take_include = True
            continue
        if word.startswith(GCC_ONLY):
            continue
        argv.append(word)
    # Its warnings stay off but for an ignored [[nodiscard]] result, an error: GCC lets a call through as a
    # statement where clang flags it, so the -Werror build would otherwise never see a failure dropped.
    return argv + ["-Wno-everything", "-Werror=unused-result"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--compiler", default=shutil.which("clang++") or "clang++")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not shutil.which(args.compiler):
        print(f"check_other_compiler: {args.compiler} is not installed")
        return 1
    steps = list(gcc_steps(build))
    with tempfile.TemporaryDirectory() as scratch:
        jobs = [(source_of(words), syntax_check(for_clang(words, args.compiler, scratch), source_of(words)))
                for words in steps]

        def check(job):
            source, argv = job
            done = subprocess.run(argv, cwd=build, capture_output=True, text=True)
            return source, done.returncode, done.stderr

        failures = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for source, code, errors in pool.map(check, jobs):
                if code != 0:
                    failures += 1
                    print(f"{os.path.relpath(source, build)}: {args.compiler} refuses it:\n{errors}")
    print(f"check_other_compiler: {len(jobs)} of GCC's steps read by {args.compiler}, {failures} refused")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
