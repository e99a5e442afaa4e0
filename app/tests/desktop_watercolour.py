#!/usr/bin/env python3
"""Watercolour in the real window under Xvfb: with watercolour switched on in the preferences, two clicks on the
marker's slot take the watercolour brush; a stroke shows, a second stroke drawn across the first while it is still
wet shows too, and SIGTERM during the drying ends the program with 0. How soon each shows and how soon SIGTERM ends
the program is measured by bench/app/desktop/desktop_timings.py. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to
look at."""
import math
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_drawing import (Failure, Screen, Session, check, click_through, drag, is_white, poll, run,  # noqa: E402
                             selection_bar, write_preferences)
from desktop_window import TIME_SCALE  # noqa: E402

MARKER_SLOT = (497, 30)  # the chisel marker's button, which a second click turns into the watercolour brush
# Liveness bounds, far above the expected (a stroke shows within about 6 s on software GL, the end comes within
# about 2 s of SIGTERM): past them the program is stuck, not slow.
SHOWN_WITHIN = 120 * TIME_SCALE
ENDED_WITHIN = 60 * TIME_SCALE


def across(y, bend):
    return [(round(260 + 500 * i / 30), round(y - bend * math.sin(math.pi * i / 30))) for i in range(31)]


def down(x):
    return [(x, round(200 + 300 * i / 30)) for i in range(31)]


def painted(rows, points, paper):
    """How many of the points are darker than the paper, wherever they lie on the stroke's width."""
    return sum(1 for x, y in points if sum(paper) - sum(Screen.pixel(rows, x, y)) > 24)


def wait_shown(screen, points, paper, name):
    start = time.monotonic()
    shown = []

    def painted_enough():
        rows = screen.shot()
        if painted(rows, points, paper) >= len(points) * 3 // 4:
            shown.append(rows)
        return bool(shown)

    if poll(painted_enough, SHOWN_WITHIN):
        return time.monotonic() - start, shown[0]
    screen.shot(f"{name}_missing")
    raise Failure(f"{name}: the stroke did not show within {SHOWN_WITHIN:g} s")


def scenario(executable, display, png_dir, home):
    write_preferences(home, {"prefEnableWatercolor": True})
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "watercolour")
    try:
        click_through(screen, session, "watercolour")
        deadline = time.monotonic() + 30
        screen.stable(deadline, lambda r: is_white(Screen.pixel(r, 200, 10)) and selection_bar(r))
        # The first click takes the marker (the selection moves under it), the second turns it into the watercolour
        # brush (its button's picture changes); each once the screen shows what the one before did.
        on_marker = lambda r: selection_bar(r) and abs(sum(selection_bar(r)) / 2 - MARKER_SLOT[0]) <= 6  # noqa: E731
        button = lambda r: [Screen.pixel(r, x, y) for y in range(8, 50, 2) for x in range(480, 515, 2)]  # noqa: E731
        for changed in (lambda before: on_marker(screen.shot()),
                        lambda before: button(screen.shot()) != button(before)):
            before = screen.stable(deadline, lambda r: True)
            screen.xdotool("mousemove", str(MARKER_SLOT[0]), str(MARKER_SLOT[1]), "click", "1", "mousemove", "1000",
                           "740")
            check(poll(lambda: changed(before), 10), "the click on the marker's slot did nothing" + session.ending())
        blank = screen.stable(deadline, on_marker)
        paper = Screen.pixel(blank, 512, 600)
        first = across(420, 120)
        drag(screen, first)
        took, shown = wait_shown(screen, first[3:-3], paper, "watercolour first")
        print(f"the first stroke showed {took:.2f} s after the drag")
        # The second stroke goes on while the first dries: its paint is still moving on the screen.
        check(poll(lambda: screen.shot() != shown, 10), "the first stroke's paint did not move after it showed")
        second = down(500)
        # Judged away from the first stroke, which the second crosses near y 300.
        judged = [p for p in second[3:-3] if abs(p[1] - 300) > 40]
        drag(screen, second)
        took, shown = wait_shown(screen, judged, paper, "watercolour second")
        print(f"the second stroke showed {took:.2f} s after the drag")
        # SIGTERM comes while the paint still moves.
        check(poll(lambda: screen.shot() != shown, 10), "the paint did not move after the second stroke showed")
        screen.shot("watercolour_two_strokes_wet")
        sent = time.monotonic()
        session.process.send_signal(signal.SIGTERM)
        code = session.process.wait(timeout=ENDED_WITHIN)
        ended = time.monotonic() - sent
        print(f"SIGTERM while wet: ended with {code} after {ended:.2f} s")
        check(code == 0, f"SIGTERM gave exit code {code}" + session.ending())
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-watercolour-")


if __name__ == "__main__":
    sys.exit(main())
