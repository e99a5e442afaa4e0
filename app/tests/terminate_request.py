#!/usr/bin/env python3
"""Without a display the application says once that it runs headless, runs until a terminate request, then
quits cleanly."""
import os
import signal
import subprocess
import sys
import tempfile
import time

SIGTERM_BIT = 1 << (signal.SIGTERM - 1)


def blocked_signals(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("SigBlk:"):
                return int(line.split()[1], 16)
    return 0


def run(executable, arguments, request):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        process = subprocess.Popen([executable, *arguments], env=env, stderr=subprocess.PIPE, text=True)
        try:
            # Ready for the request once the entry has taken it over; a process that ends on its own fails.
            deadline = time.monotonic() + 30
            while not blocked_signals(process.pid) & SIGTERM_BIT:
                if process.poll() is not None or time.monotonic() > deadline:
                    return f"{arguments}: ended with {process.returncode} before the request"
                os.sched_yield()
            if process.poll() is not None:
                return f"{arguments}: ended with {process.returncode} before the request"
            process.send_signal(request)
            code = process.wait(timeout=30)
            if code != 0:
                return f"{arguments}, {request.name}: exit code {code}"
            said = [line for line in process.stderr.read().splitlines() if "headless" in line]
            if len(said) != 1 or "Ctrl-C" not in said[0] or "SIGTERM" not in said[0]:
                return f"{arguments}: the headless notice was {said}"
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def main():
    executable = sys.argv[1]
    failures = [f for f in (run(executable, args, sig)
                            for args in ([], ["-XCTest"])
                            for sig in (signal.SIGTERM, signal.SIGINT)) if f]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
