#!/usr/bin/env python3
"""The eyedropper and the brush menu's library panel in the real window under Xvfb: holding the colour button
shows the loupe and its Cancel/OK bar over the page, OK keeps the sampled colour on the colour button; the brush
menu's library tab has Change Library, which opens the list of libraries inside the panel. Screenshots are kept
in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing  # noqa: E402
import desktop_tool_menus  # noqa: E402
from desktop_drawing import Screen, Session, check, is_white  # noqa: E402

COLOR_BUTTON = desktop_tool_menus.COLOR_BUTTON
SAMPLE = (300, 520)  # a place of the blank page for the loupe to sample
BAR = (10, 700, 400, 768)  # where the eyedropper's bar lies, at the window's lower left


def accent_points(rows, box):
    """Pixels of the accent's hue, thin text included (its pixels are the accent blended with white)."""
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)
            if (lambda p: p[2] > p[0] + 50 and p[2] > 150)(Screen.pixel(rows, x, y))]


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "eyedropper")
    try:
        blank = desktop_drawing.click_through(screen, session, "eyedropper")
        deadline = time.monotonic() + 30
        shown = screen.stable(deadline, lambda r: is_white(Screen.pixel(r, 200, 10)))
        paper = Screen.pixel(blank, *SAMPLE)
        before = Screen.pixel(shown, *COLOR_BUTTON)
        # Held, the colour button turns the eyedropper on; the drag moves the loupe over the page.
        screen.xdotool("mousemove", str(COLOR_BUTTON[0]), str(COLOR_BUTTON[1]), "mousedown", "1", "sleep", "0.8",
                       "mousemove", "500", "300", "sleep", "0.2", "mousemove", str(SAMPLE[0]), str(SAMPLE[1]),
                       "sleep", "0.5", "mouseup", "1")
        rows = screen.stable(deadline, lambda r: len(accent_points(r, BAR)) > 20)
        screen.shot("eyedropper_loupe_and_bar")
        ok = max(accent_points(rows, BAR))
        screen.xdotool("mousemove", str(ok[0]), str(ok[1]), "click", "1", "mousemove", "1000", "740")
        rows = screen.stable(deadline, lambda r: not accent_points(r, BAR))
        screen.shot("eyedropper_ok")
        after = Screen.pixel(rows, *COLOR_BUTTON)
        check(after != before and all(abs(a - b) <= 12 for a, b in zip(after, paper)),
              f"the colour button shows {after}, not the sampled paper {paper} (was {before})")

        # The brush menu: the library tab's Change Library opens the list inside the panel.
        desktop_tool_menus.choose_a_brush(screen, session, "eyedropper")
        screen.xdotool("mousemove", str(desktop_tool_menus.BRUSH[0]), str(desktop_tool_menus.BRUSH[1]), "click",
                       "1", "mousemove", "1000", "740")
        rows = screen.stable(deadline, lambda r: len(accent_points(r, desktop_tool_menus.TABS)) > 40)
        screen.xdotool("mousemove", "632", "142", "click", "1", "mousemove", "1000", "740")
        rows = screen.stable(deadline, lambda r: len(accent_points(r, (450, 490, 650, 560))) > 20)
        screen.shot("eyedropper_brush_library_tab")
        # The bar's whole width.
        change = accent_points(rows, (450, 490, 650, 560))
        check(change, "no Change Library in the library tab")
        screen.xdotool("mousemove", str(change[len(change) // 2][0]), str(change[len(change) // 2][1]), "click", "1",
                       "mousemove", "1000", "740")
        listed = screen.stable(deadline, lambda r: r != rows)
        screen.shot("eyedropper_library_list")
        check(not accent_points(listed, (450, 490, 650, 560)), "the list did not cover the library tab")
        session.terminate()
    finally:
        session.close()


def main():
    return desktop_drawing.run(scenario, "pelloc-eyedropper-")


if __name__ == "__main__":
    sys.exit(main())
