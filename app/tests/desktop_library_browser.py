#!/usr/bin/env python3
"""The library browser in the real window under Xvfb: the brush menu's library tab has "Browse libraries" beside
Change Library, and a click opens the list of design libraries in a popover. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing  # noqa: E402
import desktop_tool_menus  # noqa: E402
from desktop_drawing import Screen, Session, check  # noqa: E402
from desktop_eyedropper import accent_points  # noqa: E402


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "librarybrowser")
    try:
        desktop_drawing.click_through(screen, session, "librarybrowser")
        deadline = time.monotonic() + 30
        desktop_tool_menus.choose_a_brush(screen, session, "librarybrowser")
        screen.xdotool("mousemove", str(desktop_tool_menus.BRUSH[0]), str(desktop_tool_menus.BRUSH[1]), "click",
                       "1", "mousemove", "1000", "740")
        screen.stable(deadline, lambda r: len(accent_points(r, desktop_tool_menus.TABS)) > 40)
        screen.xdotool("mousemove", "632", "142", "click", "1", "mousemove", "1000", "740")
        rows = screen.stable(deadline, lambda r: len(accent_points(r, (560, 490, 712, 560))) > 20)
        screen.shot("librarybrowser_library_tab")
        browse = accent_points(rows, (560, 490, 712, 560))
        check(browse, "no Browse libraries beside Change Library")
        x, y = browse[len(browse) // 2]
        screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "1000", "740")
        listed = screen.stable(deadline, lambda r: r != rows)
        screen.shot("librarybrowser_list")
        check(listed != rows, "the list did not open")
        session.terminate()
    finally:
        session.close()


def main():
    return desktop_drawing.run(scenario, "pelloc-librarybrowser-")


if __name__ == "__main__":
    sys.exit(main())
