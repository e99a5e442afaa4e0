#!/usr/bin/env python3
"""Tries one-line mutations of a library's product code against its test program.

Each mutation is applied alone, in a scratch copy of the tree (never in the checkout): the test program is rebuilt
and run, and the mutation is reported as killed (the tests failed or ran out of time), survived (they passed) or
did not build. A survivor is a rule no test pins.

    tools/mutate.py color/ui                      # about 30 mutations of color/ui's sources
    tools/mutate.py device/ruler --max 50 --seed 7
    tools/mutate.py model/xmp/xmp_sdk/xmpfiles/source/filehandlers --files images/JPEG_Handler.cpp --max 10

The scratch copy and its build folder are kept between runs (--scratch), so a second run only rebuilds what
changed; the scratch build is configured like the suite's, so a warm compiler cache serves its first build.
The mutated files compile on their own, outside the library's batches, so each mutation rebuilds one unit.
"""
import argparse
import dataclasses
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")
# Folders of a library that hold no product code.
NOT_PRODUCT = {"tests", "testing", "fuzz", "bench"}

COMPARISONS = [(" <= ", " < "), (" >= ", " > "), (" < ", " <= "), (" > ", " >= "), (" == ", " != "),
               (" != ", " == ")]
# A number standing alone: not part of a name, a hex literal, a version or an exponent.
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d+|\d+)(?:(f|u|U|l|L|ul|UL|ll|LL)\b|(?![\w.]))")
BOOLEAN = re.compile(r"\b(true|false)\b")
# A statement that is only a call: `name(...);`, `object.name(...);`, `ns::name(...);`, `ptr->name(...);`.
CALL_STATEMENT = re.compile(r"^(\s*)(?!return\b|delete\b|throw\b|co_\w+\b|case\b|else\b)"
                            r"[A-Za-z_][\w:]*(?:(?:\.|->)[A-Za-z_]\w*)*(?:<[^;]*>)?\(.*\);\s*$")
# A type followed by a parameter's name inside the parentheses: a declaration, not a call.
DECLARED_PARAMETER = re.compile(r"[(,]\s*(?:const\s+)?[A-Za-z_][\w:<>]*\s*[*&]*\s+[*&]*[A-Za-z_]\w*\s*[,)=]")
# A definition of a function returning void whose body opens on the same line.
VOID_FUNCTION = re.compile(r"^\s*(?:static\s+|inline\s+|virtual\s+)*void\s+[~\w:]+\s*\([^;]*\)\s*"
                           r"(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?\{\s*$")


@dataclasses.dataclass
class Mutation:
    path: str  # relative to the checkout
    line: int  # 1-based
    kind: str
    before: str
    after: str

    def describe(self):
        return f"{self.path}:{self.line} {self.kind}: {self.before.strip()}  =>  {self.after.strip()}"


def code_part(line):
    """The line without its trailing comment, or None when the line holds no code to mutate."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "#", "*", "/*")):
        return None
    if "static_assert" in stripped or stripped.startswith("template"):
        return None
    cut = line.find("//")
    return line if cut < 0 else line[:cut]


def outside_strings(code, start, end):
    """Whether code[start:end] lies outside string and character literals."""
    quote = None
    i = 0
    while i < start:
        c = code[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        i += 1
    return quote is None and '"' not in code[start:end]


def step_number(text):
    if "." in text:
        digits = len(text.split(".")[1])
        return f"{float(text) + 10 ** -digits:.{digits}f}"
    return str(int(text) + 1)


def mutations_of_line(path, number, line, previous=""):
    code = code_part(line)
    if code is None:
        return []
    found = []
    rest = line[len(code):]
    for old, new in COMPARISONS:
        at = code.find(old)
        while at >= 0:
            # `a <= b` was found as " <= "; do not also take its " < " half, nor a shift or a template.
            whole = code[max(0, at - 1):at + len(old) + 1]
            if outside_strings(code, at, at + len(old)) and "<<" not in whole and ">>" not in whole:
                found.append(Mutation(path, number, "comparison", line,
                                      code[:at] + new + code[at + len(old):] + rest))
            at = code.find(old, at + 1)
    for match in NUMBER.finditer(code):
        if "[" in code[:match.start()] and "]" in code[match.end():] and code.strip().endswith(";") and \
                re.search(r"\w\s*\[", code[:match.start()]) and "=" not in code[:match.start()]:
            continue  # an array's declared size
        if not outside_strings(code, match.start(), match.end()):
            continue
        if re.match(r"\s*;", code[match.end():]) and re.search(r"\)\s*(const\s*)?=\s*$", code[:match.start()]):
            continue  # a pure virtual's "= 0"
        value = match.group(1)
        stepped = step_number(value)
        if float(value) == 1 and re.search(r"Color\s*[{(][^})]*$", code[:match.start()]):
            stepped = "0"  # a colour's component past 1 is clamped back: move it down instead
        found.append(Mutation(path, number, "constant", line,
                              code[:match.start(1)] + stepped + code[match.end(1):] + rest))
    for match in BOOLEAN.finditer(code):
        if outside_strings(code, match.start(), match.end()):
            swapped = "false" if match.group(1) == "true" else "true"
            found.append(Mutation(path, number, "boolean", line,
                                  code[:match.start()] + swapped + code[match.end():] + rest))
    call = CALL_STATEMENT.match(code)
    # A statement starts after the last one ended: a line that goes on from the one before is no statement.
    starts = not previous.strip() or previous.rstrip()[-1] in ";{}:"
    if call and starts and code.count("(") == code.count(")") and " = " not in code and \
            not DECLARED_PARAMETER.search(code):
        found.append(Mutation(path, number, "dropped call", line, call.group(1) + ";\n"))
    if VOID_FUNCTION.match(code):
        indent = re.match(r"\s*", line).group(0)
        found.append(Mutation(path, number, "early return", line, line.rstrip("\n") + "\n" + indent + "    return;\n"))
    return found


def candidate_mutations(root, files):
    found = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape") as f:
            lines = f.readlines()
        in_block_comment = False
        previous = ""
        for number, line in enumerate(lines, 1):
            if in_block_comment:
                in_block_comment = "*/" not in line
                continue
            if line.lstrip().startswith("/*"):
                in_block_comment = "*/" not in line
                continue
            found.extend(mutations_of_line(path, number, line, previous))
            code = code_part(line)
            if code is not None and code.strip():
                previous = code
    return found


def library_sources(root, library):
    """The library's own sources and those of its rooms: the subfolders that are no library of their own (no
    CMakeLists.txt) and hold product code."""
    base = os.path.join(root, library)
    if not os.path.isdir(base):
        sys.exit(f"mutate: no library folder {library}")
    found = []
    for folder, dirs, names in os.walk(base):
        dirs[:] = sorted(d for d in dirs if d not in NOT_PRODUCT
                         and not os.path.isfile(os.path.join(folder, d, "CMakeLists.txt")))
        relative = os.path.relpath(folder, root)
        found += [os.path.join(relative, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES)]
    return found


def tree_files(root):
    """The checkout's files as git sees them, tracked or new, so uncommitted work is mutated too."""
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "-co", "--exclude-standard"], check=True,
                         capture_output=True).stdout
    return sorted(p for p in out.decode("utf-8", "surrogateescape").split("\0") if p and
                  os.path.isfile(os.path.join(root, p)))


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def sync_scratch(root, scratch_src):
    """Makes the scratch copy equal to the checkout, copying only files that differ."""
    wanted = tree_files(root)
    wanted_set = set(wanted)
    os.makedirs(scratch_src, exist_ok=True)
    for folder, dirs, names in os.walk(scratch_src):
        dirs[:] = [d for d in dirs if d != ".git"]
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), scratch_src)
            if relative not in wanted_set:
                os.remove(os.path.join(folder, name))
    for relative in wanted:
        source = os.path.join(root, relative)
        target = os.path.join(scratch_src, relative)
        if os.path.exists(target) and os.path.getsize(target) == os.path.getsize(source) and \
                digest(target) == digest(source):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # A fresh time on the copy: a file put back after an interrupted run must rebuild what its mutant built.
        shutil.copyfile(source, target)
        shutil.copymode(source, target)


def mark_alone(scratch_src, files):
    """Lists the mutated files among the units that compile outside their batch, in the scratch copy only."""
    alone = os.path.join(scratch_src, "tools", "unity-alone.txt")
    if not os.path.exists(alone):
        return
    with open(alone, encoding="utf-8") as f:
        listed = set(line.strip() for line in f)
    extra = [p for p in files if p.endswith((".cpp", ".cc", ".c")) and p not in listed]
    if extra:
        with open(alone, "a", encoding="utf-8") as f:
            f.write("".join(p + "\n" for p in extra))


def run(command, cwd=None, timeout=None, log=None):
    """Runs a command; answers (exit status, timed out). Its output goes to the log file, if any."""
    try:
        completed = subprocess.run(command, cwd=cwd, timeout=timeout, stdout=log or subprocess.DEVNULL,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        return completed.returncode, False
    except subprocess.TimeoutExpired:
        # subprocess.run kills the child it started when the time runs out.
        return None, True


def run_tests(program, shards, timeout, log):
    """Runs the test program, split into shards run side by side when asked; answers (exit status, timed out).
    The first shard to fail ends the others: one failure is enough to call the mutation killed."""
    if shards <= 1:
        return run([program], cwd=os.path.dirname(program), timeout=timeout, log=log)
    children = []
    for index in range(shards):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(index))
        children.append(subprocess.Popen([program], cwd=os.path.dirname(program), env=env, stdout=log or
                                         subprocess.DEVNULL, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                         start_new_session=True))
    deadline = time.monotonic() + timeout
    status, timed_out = 0, False
    try:
        while any(child.poll() is None for child in children):
            failed = [child.returncode for child in children if child.returncode not in (None, 0)]
            if failed:
                status = failed[0]
                break
            if time.monotonic() > deadline:
                status, timed_out = None, True
                break
            time.sleep(0.2)
        else:
            status = next((child.returncode for child in children if child.returncode != 0), 0)
    finally:
        for child in children:
            if child.poll() is None:
                # Each shard leads a session of its own: end it and whatever it started.
                try:
                    os.killpg(child.pid, 9)
                except ProcessLookupError:
                    pass  # it ended between the look and the kill
                child.wait()
    return status, timed_out


def configure(scratch_src, build, configure_args, log):
    command = ["cmake", "-S", scratch_src, "-B", build] + configure_args
    status, _ = run(command, log=log)
    if status != 0:
        sys.exit(f"mutate: configuring the scratch build failed; see {log.name}")


def end_on_termination():
    """A SIGTERM unwinds like Ctrl-C, so the mutated file is put back before the tool goes."""
    def stop(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)


def main(argv=None):
    end_on_termination()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("library", help="the library's folder, relative to the checkout (color/ui)")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the checkout (default: the one this tool is in)")
    parser.add_argument("--files", nargs="*", help="files to mutate, relative to the library's folder "
                        "(default: its product sources)")
    parser.add_argument("--max", type=int, default=30, help="the most mutations to try (default 30)")
    parser.add_argument("--seed", type=int, default=1, help="picks which mutations are tried (default 1)")
    parser.add_argument("--scratch", help="the scratch folder (default: one per checkout under /tmp)")
    parser.add_argument("--build", help="the scratch build folder (default: SCRATCH/build)")
    parser.add_argument("--target", help="the test program's target (default: the library's name + _tests)")
    parser.add_argument("--program", help="the test program, relative to the build folder "
                        "(default: LIBRARY/TARGET)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a test run may take (default 600)")
    parser.add_argument("--shards", type=int, default=1, help="run the test program as this many shards side "
                        "by side (default 1)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="build jobs")
    parser.add_argument("--kinds", nargs="*", help="only these kinds of mutation "
                        "(comparison, constant, boolean, 'dropped call', 'early return')")
    parser.add_argument("--at", nargs="*", help="only mutations of these lines, as FILE:LINE relative to the "
                        "library's folder (to try again the survivors a new test should kill)")
    parser.add_argument("--json", help="also write the results to this file")
    parser.add_argument("--configure", nargs=argparse.REMAINDER, default=None,
                        help="cmake arguments for the scratch build (default: the suite's configuration)")
    args = parser.parse_args(argv)

    root = os.path.abspath(args.root)
    library = args.library.strip("/")
    scratch = os.path.abspath(args.scratch or os.path.join(
        "/tmp", "pelloc-mutate-" + hashlib.sha256(root.encode()).hexdigest()[:12]))
    scratch_src = os.path.join(scratch, "src")
    build = os.path.abspath(args.build or os.path.join(scratch, "build"))
    target = args.target or library.replace("/", "_") + "_tests"
    program = os.path.join(build, args.program or os.path.join(library, target))
    # The settings tools/build.sh gives the suite's folder, so the compiler cache it filled serves this one. With
    # them a mutation the compiler warns of does not build, as the suite's build would refuse it.
    configure_args = args.configure if args.configure is not None else [
        "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DPELLOC_UNITY_TESTS=ON", "-DPELLOC_UNITY_LIBRARIES=ON",
        "-DPELLOC_BENCH_OPTIMIZATION=-O0", f"-DPELLOC_CHECK_COMPILER={shutil.which('clang++') or ''}",
        "-DPELLOC_WARNINGS_AS_ERRORS=ON"]
    if os.path.commonpath([scratch, root]) == root:
        sys.exit("mutate: the scratch folder must lie outside the checkout")

    if args.files:
        files = [os.path.join(library, f) for f in args.files]
    else:
        files = [f for f in library_sources(root, library)
                 if not set(f.split("/")) & NOT_PRODUCT]
    mutations = candidate_mutations(root, files)
    if args.kinds:
        mutations = [m for m in mutations if m.kind in args.kinds]
    if args.at:
        wanted = set(os.path.join(library, at) for at in args.at)
        mutations = [m for m in mutations if f"{m.path}:{m.line}" in wanted]
    random.Random(args.seed).shuffle(mutations)
    mutations = mutations[:args.max]
    if not mutations:
        sys.exit("mutate: no mutation found in " + ", ".join(files))

    os.makedirs(scratch, exist_ok=True)
    log_path = os.path.join(scratch, "mutate.log")
    with open(log_path, "w", encoding="utf-8") as log:
        print(f"mutate: syncing the scratch copy {scratch_src}", flush=True)
        sync_scratch(root, scratch_src)
        # Every unit of the library compiles alone, not only the mutated ones: units left in a batch would be
        # batched anew and could clash over file-scope names that their usual batches keep apart.
        mark_alone(scratch_src, sorted(set(library_sources(root, library)) | set(m.path for m in mutations)))
        configure(scratch_src, build, configure_args, log)
        build_command = ["cmake", "--build", build, "-j", str(args.jobs), "--target", target]
        print(f"mutate: building {target} unmutated", flush=True)
        status, _ = run(build_command, log=log)
        if status != 0:
            sys.exit(f"mutate: the unmutated {target} does not build; see {log_path}")
        status, timed_out = run_tests(program, args.shards, args.timeout, log)
        if status != 0:
            sys.exit(f"mutate: the unmutated tests do not pass ({'time-out' if timed_out else status}); "
                     f"see {log_path}")

        results = []
        for index, mutation in enumerate(mutations, 1):
            path = os.path.join(scratch_src, mutation.path)
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                original = f.readlines()
            mutated = list(original)
            mutated[mutation.line - 1] = mutation.after
            started = time.monotonic()
            try:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                    f.writelines(mutated)
                status, _ = run(build_command, log=log)
                if status != 0:
                    outcome = "did not build"
                else:
                    status, timed_out = run_tests(program, args.shards, args.timeout, log)
                    outcome = "killed (time-out)" if timed_out else ("survived" if status == 0 else "killed")
            finally:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                    f.writelines(original)
            results.append({"outcome": outcome, "path": mutation.path, "line": mutation.line, "kind": mutation.kind,
                            "before": mutation.before.strip(), "after": mutation.after.strip(),
                            "seconds": round(time.monotonic() - started, 1)})
            print(f"[{index}/{len(mutations)}] {outcome:17} {mutation.describe()}", flush=True)
        # Leave the scratch build as the checkout is, so the next run starts from a tree that builds.
        run(build_command, log=log)

    counts = {k: sum(1 for r in results if r["outcome"].startswith(k)) for k in ("killed", "survived", "did not build")}
    print(f"mutate: {library}: {len(results)} mutations, {counts['killed']} killed, {counts['survived']} survived, "
          f"{counts['did not build']} did not build")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"library": library, "seed": args.seed, "results": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
