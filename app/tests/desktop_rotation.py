#!/usr/bin/env python3
"""A person turns the real window on its side under Xvfb (xdotool windowsize): wide at 1280x800 the first screen
fills it; tall at 800x1280 the program, which keeps to landscape, stays landscape in the centred 800x800 square with
black above and below, where a click goes nowhere, while its button in the square still takes a click; wide again,
it fills the window. Screenshots go to $PELLOC_TEST_PNG_DIR."""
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


def button_in(window, name):
    found = []

    def shown():
        check(window.session.process.poll() is None, f"{name}: the program ended" + window.session.ending())
        found[:] = [desktop_input.button_box(window.shot())]
        return found[0]

    drawing.wait_for(shown, 90, f"{name}: no button")
    return found[0]


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "rotation")
    try:
        window = desktop_input.Window(screen, session)
        window.resize(1280, 800)
        # The organizer's centred button, once the tour has been passed.
        drawing.pass_the_tour(screen, window.shot, lambda: session.process.poll() is None, "rotation")
        box = button_in(window, "1280x800")
        rows = desktop_input.settle(window)
        window.shot("rotation_1280x800")
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        check(abs(cx - 640) <= 3 and abs(cy - 400) <= 3, f"wide: the button is centred at {cx, cy}")
        check(not black_rows(rows, 0, 10), "wide: the interface fills the window")

        window.resize(800, 1280)
        rows = desktop_input.settle(window)
        window.shot("rotation_800x1280")
        check(black_rows(rows, 0, 240) and black_rows(rows, 1040, 1280), "tall: black above and below the square")
        check(not black_rows(rows, 240, 250) and not black_rows(rows, 1030, 1040), "tall: the square is drawn")
        box = desktop_input.button_box(rows)
        check(box, "tall: the button shows in the square")
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        check(abs(cx - 400) <= 3 and abs(cy - 640) <= 3, f"tall: the button is centred in the square at {cx, cy}")

        # A click in the black goes nowhere; one on the button takes it away.
        screen.xdotool("mousemove", "400", "100", "click", "1")
        time.sleep(1)
        check(desktop_input.settle(window) == rows, "tall: a click in the black changed the screen")
        before = rows
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            screen.xdotool("mousemove", str(int(cx)), str(int(cy)), "click", "1")
            try:
                drawing.wait_for(lambda: window.shot() != before, 3, "")
                break
            except Failure:
                pass  # the click came before the program took input: click again
        check(window.shot() != before, "tall: the click on the button did nothing")
        window.shot("rotation_800x1280_clicked")

        window.resize(1280, 800)
        rows = desktop_input.settle(window)
        window.shot("rotation_1280x800_again")
        check(not black_rows(rows, 0, 10) and not black_rows(rows, 790, 800), "wide again: the window is filled")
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
