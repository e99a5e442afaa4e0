#!/usr/bin/env python3
"""How soon the program answers in the real window, each figure a median over runs beside its goal; the window
scripts of the suite check the same roads for what they do, not for how soon:
- watercolour: the first and the second stroke on screen after their drags (goal 6 s each, on software GL), and the
  end after SIGTERM while the paint is wet (goal 2 s), read from app/tests/desktop_watercolour.py's lines;
- a keyring that cannot answer (locked, silent, none): the window after the start and the end after SIGTERM (goal
  2 s each), read from app/tests/keyring_locked.py's lines;
- an idle page: processor time of every thread over 10 s (goal under 0.1 % of a core) and the main thread's wake-ups
  (goal at most 2 a second).
Usage: desktop_timings.py PROGRAM [RUNS]"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "..", "app", "tests")
sys.path.insert(0, TESTS)
import desktop_drawing as drawing  # noqa: E402
import desktop_input  # noqa: E402
import desktop_window  # noqa: E402

IDLE_SECONDS = 10


def script_figures(script, executable, patterns):
    """Runs one window script and reads each figure its lines print; None for a script that failed."""
    run = subprocess.run([sys.executable, os.path.join(TESTS, script), executable], capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{script} failed: {run.stdout[-1000:]}{run.stderr[-1000:]}")
        return None
    figures = {}
    for name, pattern in patterns.items():
        for match in re.finditer(pattern, run.stdout):
            figures.setdefault(name if not match.groupdict().get("who") else f"{match['who']}: {name}", []).append(
                float(match["s"]))
    return figures


def idle_figures(executable):
    """A page left alone once its backup is written: processor share and main-thread wake-ups a second."""
    server, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-idle-") as home:
            screen = drawing.Screen(display, None)
            session = drawing.Session(executable, display, home, "idle")
            try:
                drawing.click_through(screen, session, "idle")
                # Past the work a launch and a fresh page leave behind them (the page's backup a few seconds on).
                time.sleep(10)
                pid = session.process.pid
                spent, woke = desktop_input.process_cpu_seconds(pid), desktop_input.main_thread_switches(pid)
                start = time.monotonic()
                time.sleep(IDLE_SECONDS)
                elapsed = time.monotonic() - start
                spent = desktop_input.process_cpu_seconds(pid) - spent
                woke = desktop_input.main_thread_switches(pid) - woke
                session.terminate()
                return {"idle processor share (% of a core)": [100 * spent / elapsed],
                        "idle main-thread wake-ups (a second)": [woke / elapsed]}
            finally:
                session.close()
    finally:
        server.terminate()
        server.wait()


GOALS = {
    "first watercolour stroke shown (s)": 6,
    "second watercolour stroke shown (s)": 6,
    "end after SIGTERM while wet (s)": 2,
    "window shown (s)": 2,
    "end after SIGTERM (s)": 2,
    "idle processor share (% of a core)": 0.1,
    "idle main-thread wake-ups (a second)": 2,
}


def main():
    executable = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    figures = {}

    def add(found):
        for name, values in (found or {}).items():
            figures.setdefault(name, []).extend(values)

    for _ in range(runs):
        add(script_figures("desktop_watercolour.py", executable, {
            "first watercolour stroke shown (s)": r"the first stroke showed (?P<s>[\d.]+) s",
            "second watercolour stroke shown (s)": r"the second stroke showed (?P<s>[\d.]+) s",
            "end after SIGTERM while wet (s)": r"SIGTERM while wet: ended with 0 after (?P<s>[\d.]+) s",
        }))
        add(script_figures("keyring_locked.py", executable, {
            "window shown (s)": r"(?m)^(?P<who>[\w ,-]+): window after (?P<s>[\d.]+) s",
            "end after SIGTERM (s)": r"(?m)^(?P<who>[\w ,-]+): ended (?P<s>[\d.]+) s after SIGTERM",
        }))
        add(idle_figures(executable))
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{runs} runs; the machine's load average at the end: {' '.join(load)} on {os.cpu_count()} cores")
    for name in sorted(figures):
        goal = next(g for key, g in GOALS.items() if name.endswith(key))
        median = statistics.median(figures[name])
        print(f"{name}: median {median:.3f} over {len(figures[name])} (goal {goal}; {median / goal:.2f} of it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
