#!/usr/bin/env python3
"""Takes the README's first command as a new user does, on a machine without a display: `bash tools/run.sh`
installs, builds the application and starts it, which then says in one line that it runs headless. The check
asks it to terminate with SIGTERM and wants exit status 0. It prints how long the command took to reach the line
and how many compiles the build ran, and exits non-zero with a line saying what went wrong.

    tools/first_command.py [--build DIR]

The application runs in a home of its own; the build keeps the caller's compiler cache.
"""
import argparse
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Liveness bounds, far above what a two-core machine takes: the install and the build, and then the answer to
# the terminate request.
REACH_BOUND_S = 80 * 60
QUIT_BOUND_S = 60


def compiler_cache_dir():
    """Where ccache keeps its cache for the caller, so the build keeps using it from the temporary home."""
    if os.environ.get("CCACHE_DIR"):
        return os.environ["CCACHE_DIR"]
    try:
        found = subprocess.run(["ccache", "--get-config", "cache_dir"], capture_output=True, text=True, check=True)
        return found.stdout.strip() or None
    except (OSError, subprocess.CalledProcessError):
        # Not installed yet: the install puts it in place, and its default under the real home is kept below.
        return os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")), "ccache")


def compiles_logged(build):
    """Compiles ninja ran in this build folder: objects in its log, each step once."""
    log = pathlib.Path(build) / ".ninja_log"
    if not log.exists():
        return 0
    outputs = set()
    for line in log.read_text().splitlines()[1:]:
        fields = line.split("\t")
        if len(fields) >= 4 and fields[3].endswith(".o"):
            outputs.add(fields[3])
    return len(outputs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.environ.get("PELLOC_BUILD_DIR", str(ROOT / "build")))
    args = parser.parse_args()
    compiled_before = compiles_logged(args.build)

    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   XDG_CONFIG_HOME=home + "/config", PELLOC_BUILD_DIR=args.build,
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        cache = compiler_cache_dir()
        if cache:
            env["CCACHE_DIR"] = cache
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        start = time.monotonic()
        process = subprocess.Popen(["bash", str(ROOT / "tools" / "run.sh")], env=env, stderr=subprocess.PIPE,
                                   text=True, errors="replace")
        reached = None
        try:
            for line in process.stderr:
                sys.stderr.write(line)
                if line.startswith("pelloc: no display") and "headless" in line:
                    reached = time.monotonic() - start
                    break
                if time.monotonic() - start > REACH_BOUND_S:
                    break
            if reached is None:
                code = process.poll()
                print(f"first command: the application never said it runs headless "
                      f"({'exit status %s' % code if code is not None else 'still running'})", file=sys.stderr)
                return 1
            process.send_signal(signal.SIGTERM)
            try:
                code = process.wait(timeout=QUIT_BOUND_S)
            except subprocess.TimeoutExpired:
                print(f"first command: the application did not end within {QUIT_BOUND_S} s of SIGTERM",
                      file=sys.stderr)
                return 1
            if code != 0:
                print(f"first command: the application ended with status {code} after SIGTERM", file=sys.stderr)
                return 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    compiled = compiles_logged(args.build) - compiled_before
    print(f"first command: headless after {reached:.0f} s, {compiled} compiles, ended by SIGTERM with status 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
