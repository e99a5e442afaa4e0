#!/usr/bin/env python3
"""The program's frames in the real window under Xvfb against the least GL window program on the same display
(bench/peers/least_gl_window.c: EGL on the window system, one 1024x768 picture uploaded, drawn and swapped), in
interleaved rounds, each figure a median over the rounds. Each scenario runs right after a run of the least
program, and its frames are a ratio of that run's full frame. A frame's cost is composite, upload and draw, and
swap, from the program's own debug lines for each frame that shows new samples.
- stroke: a frame while a stroke is drawn on a fresh page with the tool bar shown, and pointer to ink on screen
  (the oldest sample a frame shows, its window-system stamp to the swap): median and tenth slowest;
- list drag: the home screen's project list holding 50 projects (made with the add button, as a person makes
  them), dragged across its cards by the mouse three times;
- 500 strokes: the same stroke and pointer to ink on a page that already holds 500 strokes drawn in the session;
- the swap alone, the program's beside the least program's.
Usage: desktop_frames.py PROGRAM LEAST_GL_WINDOW [ROUNDS]"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "app", "tests"))
import desktop_drawing as drawing  # noqa: E402
import desktop_latency as latency  # noqa: E402
import desktop_window  # noqa: E402

PROJECTS = 50
STROKES = 500

PEER_LINE = re.compile(r"(?m)^(?P<name>frame|swap): median (?P<median>[\d.]+) ms, p90 (?P<p90>[\d.]+) ms")


def peer(least, display):
    out = subprocess.run([least, "300"], env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                         check=True).stdout
    return {m["name"]: float(m["median"]) for m in PEER_LINE.finditer(out)}


def figures_of(frames):
    ms = lambda us: us / 1000  # noqa: E731
    cost = [ms(f["composite"] + f["draw"] + f["swap"]) for f in frames]
    ink = [ms(f["oldest"]) for f in frames]
    return {"frame": statistics.median(cost), "swap": statistics.median(ms(f["swap"]) for f in frames),
            "ink": statistics.median(ink), "ink p90": latency.percentile(ink, 0.9), "frames": len(frames)}


def stroke(program, display):
    with tempfile.TemporaryDirectory(prefix="pelloc-frames-") as home:
        frames, _ = latency.drive(program, display, home)
    return figures_of(frames)


def draw_strokes(screen, session):
    """STROKES short strokes over the page, a row of 25 at a time, as quick marks of a hand."""
    for row in range(STROKES // 25):
        chain = []
        for column in range(25):
            x, y = 80 + column * 35, 130 + row * 28
            chain += ["mousemove", str(x), str(y), "mousedown", "1"]
            for step in range(1, 6):
                chain += ["sleep", "0.004", "mousemove", str(x + 4 * step), str(y + 3 * step)]
            chain += ["sleep", "0.004", "mouseup", "1", "sleep", "0.01"]
        screen.xdotool(*chain)
        drawing.check(session.process.poll() is None, "the program ended while the strokes were drawn")
    # Every stroke drawn: the last one's mark shows, and the screen rests.
    screen.stable(time.monotonic() + 120, lambda rows: sum(drawing.Screen.pixel(rows, 80 + 24 * 35 + 10, 130 + 19 * 28 + 8))
                  < 3 * 200)


def many_strokes(program, display):
    with tempfile.TemporaryDirectory(prefix="pelloc-frames-") as home:
        frames, _ = latency.drive(program, display, home, draw_strokes)
    return figures_of(frames)


def list_drag(program, display):
    """Frames of three drags across the cards of a project list that holds PROJECTS projects."""
    os.environ["PELLOC_LOG_LEVEL"] = "debug"
    with tempfile.TemporaryDirectory(prefix="pelloc-frames-") as home:
        screen = drawing.Screen(display, None)
        session = drawing.Session(program, display, home, "list")
        try:
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.pass_the_tour(screen, screen.shot, alive, "list")
            drawing.make_first_project(screen, screen.shot, alive, "list")
            while len(drawing.project_manifests(home)) < PROJECTS:
                made = len(drawing.project_manifests(home))
                screen.xdotool("mousemove", str(drawing.ADD_PROJECT[0]), str(drawing.ADD_PROJECT[1]), "click", "1",
                               "mousemove", "1000", "20")
                drawing.wait_for(lambda: len(drawing.project_manifests(home)) > made, 30,
                                 f"the add button made no project after {made}" + session.ending())
            screen.stable(time.monotonic() + 60, drawing.is_page_list)
            frames = []
            # Right to left over the cards at a steady hand's pace, 600 px in 0.6 s, the list resting between.
            across = [(850 - 4 * i, 450) for i in range(151)]
            for _ in range(3):
                shown, _ = latency.timed_drag(screen, session, across)
                frames += shown
                screen.stable(time.monotonic() + 30, lambda rows: True)
            session.terminate()
        finally:
            session.close()
    return figures_of(frames)


SCENARIOS = (("stroke", stroke), ("list drag", list_drag), ("500 strokes", many_strokes))


def report(rounds, figures):
    """The load the rounds ended at and each figure's median over them."""
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{rounds} rounds; load average at the end {' '.join(load)} on {os.cpu_count()} cores")
    for name, values in figures.items():
        print(f"{name}: median {statistics.median(values):.2f}")


def main():
    program, least = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    figures = {}
    for _ in range(rounds):
        server, display = desktop_window.start_xvfb("1024x768")
        line = []
        try:
            for name, scenario in SCENARIOS:
                floor = peer(least, display)
                ours = scenario(program, display)
                values = [(f"{name}: least frame (ms)", floor["frame"]), (f"{name}: least swap (ms)", floor["swap"]),
                          (f"{name}: frame (ms)", ours["frame"]), (f"{name}: swap (ms)", ours["swap"]),
                          (f"{name}: frame / least frame", ours["frame"] / floor["frame"])]
                if name != "list drag":
                    values += [(f"{name}: pointer to ink, median (ms)", ours["ink"]),
                               (f"{name}: pointer to ink, p90 (ms)", ours["ink p90"])]
                for key, value in values:
                    figures.setdefault(key, []).append(value)
                line.append(f"{name} {ours['frame']:.2f} ms (swap {ours['swap']:.2f}) over {ours['frames']} frames"
                            f" against {floor['frame']:.2f} (swap {floor['swap']:.2f})"
                            + (f", ink {ours['ink']:.1f} / {ours['ink p90']:.1f} ms" if name != "list drag" else ""))
        finally:
            server.terminate()
            server.wait()
        print("round: " + "; ".join(line), flush=True)
    report(rounds, figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
