#!/usr/bin/env python3
"""Pointer-to-ink in the real window under a private Xvfb at 1024x768: a scripted drag of 500 samples 4 ms
apart on a page, timed by the program's own debug lines. For each frame that first shows new samples the
program names the time from the oldest of them (its window-system stamp) to the swap, the newest's time,
and the stages: queue (stamp to the pump that delivered it), handling (that pump: recognisers, stroke),
wait (to the frame's composite), composite (the layer tree into one picture), draw (upload and draw of
the whole window), swap. Beside it, on the same display in the same run, bench_host's full-window frame
and one full-window blit. Usage: desktop_latency.py PROGRAM BENCH_HOST"""
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "tests"))
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

SAMPLES = 500
SPACING = 0.004
LINE = re.compile(r"input to screen (-?\d+) us \(newest (-?\d+) us, (\d+) samples; queue (-?\d+), handling (-?\d+), "
                  r"wait (-?\d+), composite (-?\d+), draw (-?\d+), swap (-?\d+) us\)")
FIELDS = ("oldest", "newest", "samples", "queue", "handling", "wait", "composite", "draw", "swap")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(math.ceil(fraction * len(ordered))) - 1)]


def wavy_drag(count):
    # Across the page and back in a gentle wave, a sample every 1.5 px or so, as a steady hand draws.
    return [(int(round(200 + 620 * i / (count - 1))), int(round(384 + 120 * math.sin(i / count * 4 * math.pi))))
            for i in range(count)]


def log_end(session):
    with open(session.log) as f:
        f.seek(0, os.SEEK_END)
        return f.tell()


def frames_since(session, start):
    """The frames that showed input, from the program's debug lines written after `start`."""
    with open(session.log) as f:
        f.seek(start)
        return [dict(zip(FIELDS, map(int, m.groups()))) for m in LINE.finditer(f.read())]


def timed_drag(screen, session, points, spacing=SPACING):
    """One press-drag-release through `points`, a sample every `spacing` seconds; answers the frames that
    showed its samples and how long xdotool took to send them."""
    start = log_end(session)
    chain = ["mousemove", str(points[0][0]), str(points[0][1]), "mousedown", "1"]
    for x, y in points[1:]:
        chain += ["sleep", str(spacing), "mousemove", str(x), str(y)]
    chain += ["sleep", "0.1", "mouseup", "1", "mousemove", "1000", "20"]
    began = time.monotonic()
    screen.xdotool(*chain)
    took = time.monotonic() - began
    # Until the frames have shown every sample (the press's and the release's too), or the log stays short.
    drawing.poll(lambda: sum(f["samples"] for f in frames_since(session, start)) >= len(points), 10)
    return frames_since(session, start), took


def drive(executable, display, home, prepare=None):
    """The wavy drag on the first page; `prepare(screen, session)` first, once the page has settled."""
    os.environ["PELLOC_LOG_LEVEL"] = "debug"
    screen = drawing.Screen(display, None)
    session = drawing.Session(executable, display, home, "latency")
    try:
        drawing.click_through(screen, session, "latency")
        if prepare:
            prepare(screen, session)
        screen.stable(time.monotonic() + 30, lambda rows: True)
        frames, took = timed_drag(screen, session, wavy_drag(SAMPLES))
        session.terminate()
        return frames, took
    finally:
        session.close()


def host_frame(bench_host, display):
    out = subprocess.run([bench_host, "--benchmark_format=json", "--benchmark_min_time=2"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True, check=True).stdout
    return json.loads(out)["benchmarks"][0]


def main():
    executable, bench_host = sys.argv[1], sys.argv[2]
    server, display = desktop_window.start_xvfb("1024x768")
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-latency-") as home:
            frames, took = drive(executable, display, home)
        reference = host_frame(bench_host, display)
    finally:
        server.terminate()
        server.wait()
    if not frames:
        print("no latency lines: the program logged no frame showing input")
        return 1
    shown = sum(f["samples"] for f in frames)
    print(f"drag: {SAMPLES} samples sent in {took * 1000:.0f} ms, {shown} shown in {len(frames)} frames")
    ms = lambda us: us / 1000  # noqa: E731
    blit = reference["blit_ms"]
    for name in ("oldest", "newest"):
        values = [f[name] for f in frames]
        median, p95 = ms(statistics.median(values)), ms(percentile(values, 0.95))
        print(f"pointer to ink ({name} sample of a frame): median {median:.1f} ms, p95 {p95:.1f} ms"
              f" ({median / blit:.1f} and {p95 / blit:.1f} full-window blits)")
    print("stages, median / p95 (ms): " + ", ".join(
        f"{stage} {ms(statistics.median([f[stage] for f in frames])):.1f} / {ms(percentile([f[stage] for f in frames], 0.95)):.1f}"
        for stage in ("queue", "handling", "wait", "composite", "draw", "swap")))
    print(f"same display, bench_host: full-window frame {reference['frame_ms']:.1f} ms (composite "
          f"{reference['composite_ms']:.1f}), full-window blit {blit:.2f} ms, bare swap {reference['bare_swap_ms']:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
