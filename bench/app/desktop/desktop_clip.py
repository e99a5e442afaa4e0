#!/usr/bin/env python3
"""The brush tutorial's clip in the real window under Xvfb, played as a person plays it (View Tutorials, the card's
second page; app/tests/desktop_tutorial_clip.py), beside the least GL window program on the same display
(bench/peers/least_gl_window.c: one 1024 x 768 picture uploaded, drawn and swapped), in rounds, each figure a
median over the rounds:
- a frame of the playing clip: composite, upload and draw, and swap, from the program's own debug line for each
  frame no input brought, over the frames while the clip plays (goal: at most 1.0 x the least program's frame);
- the program's rest after the tutorials have closed: its share of a core over 20 s, every thread (goal 0, at
  most 0.2 % as bench/app/desktop/desktop_idle.py holds every screen), and the main thread's wake-ups a second.
Usage: desktop_clip.py PROGRAM LEAST_GL_WINDOW [ROUNDS]"""
import os
import re
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "app", "tests"))
import desktop_frames as frames_bench  # noqa: E402
import desktop_idle as idle  # noqa: E402
import desktop_tutorial_clip as tutorial  # noqa: E402
import desktop_window  # noqa: E402
from desktop_drawing import Screen, Session  # noqa: E402

FRAME = re.compile(r"desktop host: frame composite (\d+), draw (\d+), swap (\d+) us")
GOAL_RATIO, SHARE_GOAL = 1.0, idle.SHARE_GOAL


def clip_round(program, display, decoded):
    """The clip's frames (ms each: composite + draw + swap) and the rest after it (share %, wakes/s)."""
    with tempfile.TemporaryDirectory(prefix="pelloc-clip-bench-") as home:
        screen = Screen(display, None)
        session = Session(program, display, home, "clip")
        try:
            marks = {}
            original = tutorial.watch_the_clip

            def watched(screen_, session_, frames_):
                marks["from"] = os.path.getsize(session.log)
                found = original(screen_, session_, frames_)
                marks["to"] = os.path.getsize(session.log)
                return found
            tutorial.watch_the_clip = watched
            try:
                tutorial.play_the_brush_tutorial(screen, session, decoded)
            finally:
                tutorial.watch_the_clip = original
            with open(session.log, "rb") as f:
                f.seek(marks["from"])
                text = f.read(marks["to"] - marks["from"]).decode(errors="replace")
            costs = [sum(int(g) for g in m.groups()) / 1000 for m in FRAME.finditer(text)]
            share, wakes = idle.measure(session, "after the clip")
            session.terminate()
        finally:
            session.close()
    return costs, share, wakes


def main():
    program, least = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    decoded = tutorial.decoded_frames(tutorial.clip_path(program))
    figures = {}
    for _ in range(rounds):
        server, display = desktop_window.start_xvfb("1024x768")
        try:
            floor = frames_bench.peer(least, display)
            costs, share, wakes = clip_round(program, display, decoded)
        finally:
            server.terminate()
            server.wait()
        frame = statistics.median(costs)
        for key, value in (("least frame (ms)", floor["frame"]), ("clip frame (ms)", frame),
                           ("clip frame / least frame", frame / floor["frame"]),
                           ("after the clip: % of a core", share), ("after the clip: wakes a second", wakes)):
            figures.setdefault(key, []).append(value)
        print(f"round: {len(costs)} clip frames, median {frame:.2f} ms against {floor['frame']:.2f}; after it "
              f"{share:.3f} % of a core, {wakes:.2f} wakes/s", flush=True)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{rounds} rounds; load average at the end {' '.join(load)} on {os.cpu_count()} cores")
    for name, values in figures.items():
        print(f"{name}: median {statistics.median(values):.3f}")
    ratio = statistics.median(figures["clip frame / least frame"])
    share = statistics.median(figures["after the clip: % of a core"])
    print(f"goals: clip frame at most {GOAL_RATIO} x the least frame ({'met' if ratio <= GOAL_RATIO else 'MISSED'}); "
          f"after the clip at most {SHARE_GOAL} % of a core ({'met' if share <= SHARE_GOAL else 'MISSED'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
