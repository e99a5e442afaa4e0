#!/usr/bin/env python3
"""Compiles each changed unit and header on its own, as the batched build never does: a unit compiles in a batch
of its neighbours, whose includes can hide one it forgot, and then fails in any build that compiles it alone. Each
unit is checked with its own step's command in the build, stopped once it is read (-fsyntax-only); a header is
checked as a unit that includes only it, with the command of a unit that includes it.

    tools/check_units_alone.py <source root> <build dir> [--since REV | --all] [--jobs N]

--since REV checks what changed from where the branch left REV to the work tree (committed or not); without it, what the commits of the
day before HEAD's changed (by commit time, so the same tree checks the same files on any day), which is what a
landing brings; --all checks every unit and header of the build, the periodic sweep before a stop that moves
includes about.

A file whose only change is that it moved, or that its includes name moved files by their new paths, is left out:
it reads the same text as before, so it compiles alone exactly when it did (a moved folder would otherwise make
every includer in the tree a changed file). A file that changed otherwise is checked whole.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

from compile_commands import syntax_check, unit_commands

# A landing's commits lie within a day of its last one.
WINDOW_S = 24 * 3600


def changed_files(root, since):
    """Units and headers changed from since (or the window before HEAD) to the work tree, absolute paths."""
    def git(*args):
        return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)

    if since is None:
        head_time = git("log", "-1", "--format=%ct").stdout.strip()
        if not head_time:
            return None, "no commit to compare"
        base = git("rev-list", "-1", f"--before={int(head_time) - WINDOW_S}", "HEAD").stdout.strip()
        if not base:
            # A clone cut short at the window, or a young history: the oldest commit it holds stands in.
            base = git("rev-list", "--max-parents=0", "HEAD").stdout.split()[-1:] or [""]
            base = base[0]
        since = base
    else:
        # From where the branch left since, not since's own later commits.
        since = git("merge-base", since, "HEAD").stdout.strip() or since
    found = git("diff", "--name-status", "-z", "-M", "-l0", "--diff-filter=ACMR", since, "--")
    if found.returncode != 0:
        return None, f"git diff from {since} failed: {found.stderr.strip()}"
    changes = parse_name_status(found.stdout)
    moved = {old: new for new, old in changes.items() if old is not None}
    sources = (".cpp", ".cc", ".c", ".h", ".hpp")
    names, moves_only = set(), 0
    wanted = [(new, old or new) for new, old in changes.items() if new.endswith(sources)]
    for (new, _), before in zip(wanted, texts_at(root, since, [was for _, was in wanted])):
        if before is not None and reads_the_same(before, root, new, moved):
            moves_only += 1
            continue
        names.add(new)
    names |= set(git("ls-files", "--others", "--exclude-standard").stdout.split())
    paths = sorted(os.path.join(root, n) for n in names if n.endswith(sources))
    said = f"changes since {since[:12]}"
    if moves_only:
        said += f" ({moves_only} moved or re-included only, left out)"
    return [p for p in paths if os.path.exists(p)], said


def parse_name_status(out):
    """git diff --name-status -z as {path now: path before when it moved, else None}."""
    words, changes, i = out.split("\0"), {}, 0
    while i < len(words) and words[i]:
        status = words[i]
        if status.startswith(("R", "C")):
            before, now = words[i + 1], words[i + 2]
            changes[now] = before if status.startswith("R") else None
            i += 3
        else:
            changes[words[i + 1]] = None
            i += 2
    return changes


def texts_at(root, rev, paths):
    """Each path's text at rev, or None where rev has no such file (one git process for them all)."""
    if not paths:
        return []
    asked = "".join(f"{rev}:{p}\n" for p in paths).encode()
    out = subprocess.run(["git", "-C", root, "cat-file", "--batch"], input=asked, capture_output=True).stdout
    texts, at = [], 0
    for _ in paths:
        end = out.index(b"\n", at)
        header = out[at:end].split()
        at = end + 1
        if len(header) < 3 or header[1] == b"missing":
            texts.append(None)
            continue
        size = int(header[2])
        texts.append(out[at:at + size].decode(errors="replace"))
        at += size + 1
    return texts


INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')


def reads_the_same(before, root, now, moved):
    """Whether the file now at `now` is its text before with each include of a moved file renamed, and nothing else."""
    try:
        with open(os.path.join(root, now), errors="replace") as f:
            after = f.read()
    except OSError:
        return False
    if before == after:
        return True

    def renamed(line):
        m = INCLUDE.match(line)
        if not m or m.group(2) not in moved:
            return line
        return m.group(1) + moved[m.group(2)] + m.group(3)

    return [renamed(line) for line in before.split("\n")] == after.split("\n")


def header_command(header, root, commands, texts):
    """A command to check a header with: that of a unit that includes it (a header of a testing/ folder may lean on
    what only test programs define), else of a unit of its own folder or the nearest folder above."""
    from_root = f'#include "{os.path.relpath(header, root)}"'
    for unit in sorted(commands):
        if unit not in texts:
            try:
                with open(unit, errors="replace") as f:
                    texts[unit] = f.read()
            except OSError:
                texts[unit] = ""
        # A unit beside the header may name it from its own folder.
        beside = f'#include "{os.path.relpath(header, os.path.dirname(unit))}"'
        if from_root in texts[unit] or beside in texts[unit]:
            return commands[unit]
    folder = os.path.dirname(header)
    while len(folder) > 1:
        near = sorted(u for u in commands if os.path.dirname(u) == folder)
        if near:
            return commands[near[0]]
        folder = os.path.dirname(folder)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("build")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--since")
    which.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()
    root, build = os.path.abspath(args.root), os.path.abspath(args.build)
    commands = unit_commands(build)

    if args.all:
        headers = subprocess.run(["git", "-C", root, "ls-files", "*.h"], capture_output=True, text=True).stdout
        files = sorted(commands) + [os.path.join(root, h) for h in headers.split()]
        said = "every unit and header"
    else:
        files, said = changed_files(root, args.since)
        if files is None:
            print(f"check_units_alone: nothing checked: {said}")
            return 0

    with tempfile.TemporaryDirectory() as scratch:
        jobs, texts = [], {}
        for path in files:
            if path.endswith(".h") or path.endswith(".hpp"):
                found = header_command(path, root, commands, texts)
                if found is None:
                    continue  # a header no built unit sits beside: a fuzz target's or a tool's
                unit = os.path.join(scratch, f"header_{len(jobs)}.cpp")
                with open(unit, "w") as f:
                    f.write(f'#include "{path}"\n')
                jobs.append((os.path.relpath(path, root), found, unit))
            elif path in commands:
                jobs.append((os.path.relpath(path, root), commands[path], path))

        def check(job):
            name, words, source = job
            done = subprocess.run(syntax_check(words, source), cwd=build, capture_output=True, text=True)
            return name, done.returncode, done.stderr

        failures = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for name, code, errors in pool.map(check, jobs):
                if code != 0:
                    failures += 1
                    print(f"{name} does not compile on its own:\n{errors}")
    print(f"check_units_alone: {len(jobs)} units and headers of the {said} compiled alone, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
