#!/usr/bin/env python3
"""A person turns the real window on its side under Xvfb (xdotool windowsize): wide at 1280x800 the first screen
fills it; tall at 800x1280 the program, which keeps to landscape, stays landscape in the centred 800x600 part of the
design's proportions (the 1024x768 points scaled to 0.78), black above and below, where a click goes nowhere, while its
page list in that part still takes a click; wide again, it fills the window. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_input  # noqa: E402
import desktop_window  # noqa: E402

Failure = drawing.Failure
check = drawing.check


def black_rows(rows, top, bottom):
    return all(all(v < 8 for v in rows[y]) for y in range(top, bottom))


def page_list_in(window, name):
    """The home screen's page list, once the program shows it."""
    def shown():
        check(window.session.process.poll() is None, f"{name}: the program ended" + window.session.ending())
        return drawing.is_page_list(window.shot())

    drawing.wait_for(shown, 90, f"{name}: no page list")


def header_in(rows, left, top, scale=1):
    """The page list's header strip at its place in an interface whose top left is at (left, top), shown at `scale`."""
    x, y = drawing.HEADER_PROBE
    return drawing.is_white(drawing.Screen.pixel(rows, int(left + x * scale), int(top + y * scale)))


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "rotation")
    try:
        window = desktop_input.Window(screen, session)
        window.resize(1280, 800)
        # The organizer's page list at its place, once the tour has been passed.
        drawing.pass_the_tour(screen, window.shot, lambda: session.process.poll() is None, "rotation")
        drawing.make_first_project(screen, window.shot, lambda: session.process.poll() is None, "rotation")
        page_list_in(window, "1280x800")
        # Each size's checks are waited on at rest: a busy program may stand still for a moment mid-layout.
        wide = lambda r: header_in(r, 0, 0) and not black_rows(r, 0, 10)  # noqa: E731
        rows = screen.keep(desktop_input.settle(window, wide, step="wide: the page list filling the window"),
                           "rotation_1280x800")

        window.resize(800, 1280)
        # 1024 x 768 points at 800 / 1024 of a pixel each: 600 rows from 340 down; black above and below the part,
        # the part drawn, and the page list's header at its place in it.
        scale, top = 800 / 1024, 340

        def tall(r):
            return black_rows(r, 0, top) and black_rows(r, top + 600, 1280) and not black_rows(r, top, top + 10) and \
                not black_rows(r, top + 590, top + 600) and header_in(r, 0, top, scale)
        rows = screen.keep(desktop_input.settle(window, tall, step="tall: the page list in the centred part"),
                           "rotation_800x1280")
        cx, cy = drawing.CENTRE[0] * scale, top + drawing.CENTRE[1] * scale

        # A click in the black goes nowhere; one on the first page opens it.
        # Watched for a second through the polling helper: what the click did would show within it.
        screen.xdotool("mousemove", "400", "100", "click", "1")
        check(not drawing.poll(lambda: window.shot() != rows, 1), "tall: a click in the black changed the screen")
        before = rows
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            screen.xdotool("mousemove", str(int(cx)), str(int(cy)), "click", "1")
            try:
                drawing.wait_for(lambda: window.shot() != before, 3, "")
                break
            except Failure:
                pass  # the click came before the program took input: click again
        check(window.shot() != before, "tall: the click on the first page did nothing")
        window.shot("rotation_800x1280_clicked")

        window.resize(1280, 800)
        screen.keep(desktop_input.settle(window, lambda r: not black_rows(r, 0, 10) and not black_rows(r, 790, 800),
                                         step="wide again: the window filled"), "rotation_1280x800_again")
    finally:
        session.close()


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb("1600x1400")
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-rotation-") as home:
            scenario(executable, display, png_dir, home)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
