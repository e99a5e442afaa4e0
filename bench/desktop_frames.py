#!/usr/bin/env python3
"""The program's frames in the real window under Xvfb against the least GL window program on the same display
(bench/peers/least_gl_window.c: EGL on the window system, one 1024x768 picture uploaded, drawn and swapped), in
interleaved rounds, each figure a median over the rounds:
- a frame while a stroke is drawn with the tool bar shown (composite, upload and draw, swap, from the program's
  own debug lines for each frame that shows new samples), as a ratio of the least program's full frame;
- pointer to ink on screen (the oldest sample a frame shows, its window-system stamp to the swap): median and
  tenth slowest;
- the swap alone, the program's beside the least program's.
Usage: desktop_frames.py PROGRAM LEAST_GL_WINDOW [ROUNDS]"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "app", "tests"))
import desktop_latency as latency  # noqa: E402
import desktop_window  # noqa: E402

PEER_LINE = re.compile(r"(?m)^(?P<name>frame|swap): median (?P<median>[\d.]+) ms, p90 (?P<p90>[\d.]+) ms")


def peer(least, display):
    out = subprocess.run([least, "300"], env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                         check=True).stdout
    return {m["name"]: float(m["median"]) for m in PEER_LINE.finditer(out)}


def stroke(program, display):
    with tempfile.TemporaryDirectory(prefix="pelloc-frames-") as home:
        frames, _ = latency.drive(program, display, home)
    ms = lambda us: us / 1000  # noqa: E731
    cost = [ms(f["composite"] + f["draw"] + f["swap"]) for f in frames]
    ink = [ms(f["oldest"]) for f in frames]
    return {"frame": statistics.median(cost), "swap": statistics.median(ms(f["swap"]) for f in frames),
            "ink": statistics.median(ink), "ink p90": latency.percentile(ink, 0.9), "frames": len(frames)}


def main():
    program, least = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    figures = {}
    for _ in range(rounds):
        server, display = desktop_window.start_xvfb("1024x768")
        try:
            floor = peer(least, display)
            ours = stroke(program, display)
        finally:
            server.terminate()
            server.wait()
        for name, value in (("least frame (ms)", floor["frame"]), ("least swap (ms)", floor["swap"]),
                            ("stroke frame (ms)", ours["frame"]), ("stroke swap (ms)", ours["swap"]),
                            ("stroke frame / least frame", ours["frame"] / floor["frame"]),
                            ("pointer to ink, median (ms)", ours["ink"]), ("pointer to ink, p90 (ms)", ours["ink p90"])):
            figures.setdefault(name, []).append(value)
        print(f"round: least frame {floor['frame']:.2f} ms (swap {floor['swap']:.2f}); stroke frame "
              f"{ours['frame']:.2f} ms (swap {ours['swap']:.2f}) over {ours['frames']} frames; ink {ours['ink']:.1f} / "
              f"{ours['ink p90']:.1f} ms", flush=True)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{rounds} rounds; load average at the end {' '.join(load)} on {os.cpu_count()} cores")
    for name, values in figures.items():
        print(f"{name}: median {statistics.median(values):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
