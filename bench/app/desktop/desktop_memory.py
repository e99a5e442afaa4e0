#!/usr/bin/env python3
"""The program's resident memory in the real window under Xvfb against the least GL window program on the same
display (bench/peers/least_gl_window.c), in interleaved rounds, each figure a median over the rounds:
- a page open: the first page of a fresh home opened through the tour and the home screen, as a person opens it,
  once the program has settled (its resident memory grows by at most 1 % over a second);
- after 500 strokes drawn on that page in the session (bench/app/desktop/desktop_frames.py's strokes), settled again;
- the least program: the most it held over its 300 frames.
With --heaptrack FILE the program runs under heaptrack once, its profile written to FILE (heaptrack_print reads it):
what it holds with the page open and after the strokes, where it was allocated.
Usage: desktop_memory.py PROGRAM LEAST_GL_WINDOW [ROUNDS] [--heaptrack FILE]"""
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "app", "tests"))
import desktop_drawing as drawing  # noqa: E402
import desktop_frames as frames  # noqa: E402
import desktop_window  # noqa: E402


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def settled_mib(pid, limit=20):
    """What the process holds once a second passes without it growing by more than 1 %, or after `limit` s."""
    samples = [resident_mib(pid)]
    end = time.monotonic() + limit
    while time.monotonic() < end:
        time.sleep(0.1)
        samples.append(resident_mib(pid))
        if len(samples) > 10 and samples[-1] <= samples[-11] * 1.01:
            break
    return samples[-1]


def descendant(pid, name):
    """The first process under `pid` whose command is `name` (the program under heaptrack's script)."""
    for child in open(f"/proc/{pid}/task/{pid}/children").read().split():
        if open(f"/proc/{child}/comm").read().strip() == name:
            return int(child)
        found = descendant(int(child), name)
        if found:
            return found
    return None


def least_peak_mib(least, display):
    """The most the least GL window program held over its frames (its peak resident size as it ended)."""
    process = subprocess.Popen([least, "300"], env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    drawing.check(process.returncode == 0, f"the least program ended with {process.returncode}")
    return usage.ru_maxrss / 1024


def program_figures(program, display, heaptrack=None):
    os.environ["PELLOC_LOG_LEVEL"] = "debug"
    with tempfile.TemporaryDirectory(prefix="pelloc-memory-") as home:
        executable = program
        if heaptrack:
            executable = os.path.join(home, "under-heaptrack")
            with open(executable, "w") as f:
                f.write(f'#!/bin/sh\nexec heaptrack -o "{heaptrack}" "{program}"\n')
            os.chmod(executable, 0o755)
        screen = drawing.Screen(display, None)
        session = drawing.Session(executable, display, home, "memory")
        try:
            pid = session.process.pid
            if heaptrack:
                drawing.wait_for(lambda: descendant(session.process.pid, "pelloc"), 60, "no program under heaptrack")
                pid = descendant(session.process.pid, "pelloc")
            drawing.click_through(screen, session, "memory")
            screen.stable(time.monotonic() + 30, lambda rows: True)
            page = settled_mib(pid)
            frames.draw_strokes(screen, session)
            strokes = settled_mib(pid)
            if heaptrack:
                os.kill(pid, signal.SIGTERM)
                session.process.wait(timeout=300)
            else:
                session.terminate()
        finally:
            session.close()
    return page, strokes


def main():
    arguments = sys.argv[1:]
    heaptrack = None
    if "--heaptrack" in arguments:
        at = arguments.index("--heaptrack")
        heaptrack = os.path.abspath(arguments[at + 1])
        del arguments[at:at + 2]
    program, least = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    rounds = 1 if heaptrack else int(arguments[2]) if len(arguments) > 2 else 3
    figures = {"page open (MiB)": [], "after 500 strokes (MiB)": [], "least program (MiB)": [],
               "page open / least": [], "after 500 strokes / least": []}
    for _ in range(rounds):
        server, display = desktop_window.start_xvfb("1024x768")
        try:
            floor = least_peak_mib(least, display)
            page, strokes = program_figures(program, display, heaptrack)
        finally:
            server.terminate()
            server.wait()
        for key, value in (("page open (MiB)", page), ("after 500 strokes (MiB)", strokes),
                           ("least program (MiB)", floor), ("page open / least", page / floor),
                           ("after 500 strokes / least", strokes / floor)):
            figures[key].append(value)
        print(f"round: page open {page:.1f} MiB, after 500 strokes {strokes:.1f} MiB, least program {floor:.1f} MiB",
              flush=True)
    frames.report(rounds, figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
