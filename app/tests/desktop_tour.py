#!/usr/bin/env python3
"""A new user launches the program in the real window under Xvfb with a fresh home: the first-run tour shows,
its sign-in bar at the foot in the accent colour and "Continue without signing in" at the top right; a drag
across the tour leaves the bar in place, and the continue button reaches the organizer. Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
SIGN_UP = (255, 700)  # inside the bar's sign-up button, clear of its title
SIGN_IN = (790 - 20, 700)  # inside the bar's sign-in button, left of its right edge


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "tour")
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        rows = screen.stable(time.monotonic() + 60, drawing.tour_shown)
        screen.shot("tour_launch")
        check(near(drawing.Screen.pixel(rows, *SIGN_UP), drawing.ACCENT), "the sign-up button is in the accent colour: "
              f"{drawing.Screen.pixel(rows, *SIGN_UP)}")
        check(near(drawing.Screen.pixel(rows, *SIGN_IN), (255, 255, 255)), "the sign-in button is white")

        # A drag over the pages moves them, never the bar.
        drawing.drag(screen, [(800 - 20 * i, 300) for i in range(26)])
        time.sleep(1)
        after = screen.stable(time.monotonic() + 30, drawing.tour_shown)
        check(after[690:760] == rows[690:760], "the drag moved the sign-in bar")

        drawing.pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, "tour")
        drawing.wait_for(lambda: drawing.is_page_list(screen.shot()), 60, "the organizer did not show after the tour")
        screen.shot("tour_organizer")
        session.terminate()
    finally:
        session.close()


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as home:
            scenario(executable, display, png_dir, home)
    except drawing.Failure as failure:
        print(failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
