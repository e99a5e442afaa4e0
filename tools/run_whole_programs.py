#!/usr/bin/env python3
"""Runs each test program of a build whole, shuffled and repeated, several programs at once.

ctest starts one process a test; a test that leans on what an earlier test of its program left behind (a
singleton, a default, a pending post on the main loop) only fails when its program runs whole and in another
order. The programs, their working folders and environments are the ones ctest knows (`--show-only`), so
nothing here repeats how the suite is registered.

  tools/run_whole_programs.py [--build build] [-j 4] [--repeat 3] [--runs 1] [-R regex] [--logs dir]

Each run of a program is `program --gtest_shuffle --gtest_repeat=N` with a seed of its own; a failing run
prints its program, seed and failed tests, and its whole output stays in the logs folder.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time


def programs(build):
    listing = subprocess.run(
        ["ctest", "--test-dir", build, "--show-only=json-v1"], check=True, capture_output=True, text=True
    )
    found = {}
    for test in json.loads(listing.stdout)["tests"]:
        command = test.get("command") or []
        if not command or not any(arg.startswith("--gtest_filter") for arg in command[1:]):
            continue  # window scripts and checks run only under ctest
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        found.setdefault(
            command[0],
            {
                "cwd": properties.get("WORKING_DIRECTORY", build),
                "env": properties.get("ENVIRONMENT", []),
                "tests": 0,
            },
        )["tests"] += 1
    return found


def run(program, info, repeat, seed, logs, limit):
    env = dict(os.environ)
    for pair in info["env"]:
        name, _, value = pair.partition("=")
        env[name] = value
    name = os.path.basename(program)
    log = os.path.join(logs, f"{name}.{seed}.log")
    started = time.monotonic()
    with open(log, "w") as out:
        try:
            code = subprocess.run(
                [program, "--gtest_shuffle", f"--gtest_repeat={repeat}", f"--gtest_random_seed={seed}"],
                cwd=info["cwd"],
                env=env,
                stdout=out,
                stderr=subprocess.STDOUT,
                timeout=limit,
            ).returncode
        except subprocess.TimeoutExpired:
            code = "timeout"
    failed = []
    with open(log, errors="replace") as out:
        for line in out:
            match = re.match(r"\[  FAILED  \] (\S+)", line)
            if match and not match.group(1).isdigit():  # not the "N tests, listed below" line
                failed.append(match.group(1).rstrip(","))
    return name, seed, code, time.monotonic() - started, sorted(set(failed)), log


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--repeat", type=int, default=3, help="--gtest_repeat of each run")
    parser.add_argument("--runs", type=int, default=1, help="runs of each program, each with its own seed")
    parser.add_argument("-R", "--regex", default="", help="only programs whose file name matches")
    parser.add_argument("--logs", default="")
    # The largest programs take over 30 min for three rounds on a loaded machine (the pen reference cases).
    parser.add_argument("--timeout", type=float, default=3600, help="seconds a run may take")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    found = {p: i for p, i in programs(build).items() if re.search(args.regex, os.path.basename(p))}
    if not found:
        sys.exit("no test programs found")
    logs = args.logs or tempfile.mkdtemp(prefix="pelloc-whole-")
    os.makedirs(logs, exist_ok=True)
    # The largest programs first, so a long one does not start last.
    order = sorted(found, key=lambda p: -found[p]["tests"])
    jobs = [(p, random.randrange(1, 99999)) for _ in range(args.runs) for p in order]
    print(f"{len(found)} programs, {len(jobs)} runs, -j{args.jobs}, logs in {logs}", flush=True)
    failures = []
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        pending = [pool.submit(run, p, found[p], args.repeat, seed, logs, args.timeout) for p, seed in jobs]
        for done in concurrent.futures.as_completed(pending):
            name, seed, code, seconds, failed, log = done.result()
            if code != 0:
                failures.append((name, seed, code, failed, log))
                print(f"FAIL {name} seed {seed} ({code}, {seconds:.0f} s): {' '.join(failed)}", flush=True)
    print(f"{len(jobs) - len(failures)} of {len(jobs)} runs passed in {time.monotonic() - started:.0f} s")
    for name, seed, code, failed, log in failures:
        print(f"  {name} --gtest_shuffle --gtest_repeat={args.repeat} --gtest_random_seed={seed}: {log}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
