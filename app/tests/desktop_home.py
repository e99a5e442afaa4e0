#!/usr/bin/env python3
"""The home screen in the real window under Xvfb: past the tour a new user finds the tool strip with its accent
settings button at the top left and no project yet; the add button makes one, whose card shows; the settings
button opens the settings panel beside the strip and closes it again; Ctrl with the wheel over the card pinches
the list into the project grid, and a click on the project's cell returns to the list on its card.
Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_drawing import (Failure, Screen, Session, check, is_home, is_page_list, is_white,  # noqa: E402
                             make_first_project, pass_the_tour, poll, run, wait_for)

SETTINGS = (31, 27)  # the tool strip's settings button
CARD = (512, 380)  # the middle of the focused card's first page
LIST_HEADER = (300, 60)  # the card's header, left of where a grid cell would stand
GRID_HEADER = (560, 44)  # the header of the one project's cell, alone in the grid's first row
GRID_CELL = (537, 160)  # that cell's large page
PANEL = (100, 400)  # right of the strip: the settings panel's place
MAIN_MENU = (62, 0, 392, 768)  # the settings' first column
CLOSED_PANEL = (0, 0, 420, 768)  # the strip and the left of the card, where the settings' columns stood


def is_list(rows):
    return is_page_list(rows) and is_white(Screen.pixel(rows, *LIST_HEADER))


def is_grid(rows):
    """The grid: the project's cell alone in the middle of its row, the card's wide header gone."""
    return (is_home(rows) and is_white(Screen.pixel(rows, *GRID_HEADER)) and
            not is_white(Screen.pixel(rows, *LIST_HEADER)))


def changed(a, b, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1, 4) for x in range(x0, x1, 4) if Screen.pixel(a, x, y) != Screen.pixel(b, x, y))


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "home")
    alive = lambda: session.process.poll() is None  # noqa: E731
    try:
        pass_the_tour(screen, screen.shot, alive, "home")
        wait_for(lambda: not alive() or is_home(screen.shot()), 90, "home: no tool strip after the tour")
        rows = screen.stable(time.monotonic() + 30, is_home, step="home: the tool strip after the tour")
        screen.shot("home_no_project")
        check(not is_page_list(rows), "home: a new user has a project card before adding one")

        make_first_project(screen, screen.shot, alive, "home")
        listed = screen.stable(time.monotonic() + 30, is_list, step="home: the added project's card")
        screen.shot("home_added_project")

        # The settings button opens the white panel beside the strip, the rest dimmed, and closes it again.
        screen.xdotool("mousemove", *map(str, SETTINGS), "click", "1", "mousemove", "1000", "700")
        wait_for(lambda: changed(screen.shot(), listed, (70, 100, 600, 700)) > 2000, 20,
                 "home: the settings button opened no panel" + session.ending())
        # The main menu's column settles; the account menu's backup spinner turns while the new project uploads.
        panel = screen.stable(time.monotonic() + 30, lambda r: changed(r, listed, (70, 100, 600, 700)) > 2000,
                              MAIN_MENU, step="home: the settings panel")
        screen.shot("home_settings")
        check(is_white(Screen.pixel(panel, *PANEL)), "home: no white settings panel right of the strip")
        deadline = time.monotonic() + 20
        while not is_list(screen.shot()):
            check(time.monotonic() < deadline, "home: the settings button did not close the panel" + session.ending())
            screen.xdotool("mousemove", *map(str, SETTINGS), "click", "1", "mousemove", "1000", "700")
            poll(lambda: is_list(screen.shot()), 3)
        # The strip and the panel's former place settle; the card right of them may still redraw.
        screen.stable(time.monotonic() + 30, is_list, CLOSED_PANEL, step="home: the settings panel closed")

        # Ctrl with the wheel over the card pinches the list together into the grid. The pinch ends 0.35 s after
        # its last notch, so a program held up that long between the notches ends it short of the grid and the
        # list comes back: then the wheel pinches again. The pointer stays on the card, as a moved pointer would
        # cancel a pinch still under way; notches that come while one runs go on with it, and a pinch that comes
        # once the grid shows keeps it.
        screen.xdotool("mousemove", *map(str, CARD))
        for pinches in range(1, 9):
            pinched = time.monotonic()
            screen.xdotool("keydown", "ctrl", "click", "5", "click", "5", "click", "5", "keyup", "ctrl")
            # The list counts as come back only after a while: until the program takes the wheel it still shows.
            rows = screen.stable(time.monotonic() + 30, lambda r: is_grid(r) or
                                 (is_list(r) and time.monotonic() > pinched + 3), step="home: the pinch's end")
            if is_grid(rows):
                break
        check(is_grid(rows), "home: Ctrl+wheel over the card did not reach the grid in 8 pinches" + session.ending())
        print(f"home: the grid after {pinches} pinch{'es' if pinches > 1 else ''}")
        screen.shot("home_grid")

        # A click on the cell goes back to the list, on the project's card.
        deadline = time.monotonic() + 20
        while not is_list(screen.shot()):
            check(time.monotonic() < deadline, "home: a click on the grid cell did not return to the list" +
                  session.ending())
            screen.xdotool("mousemove", *map(str, GRID_CELL), "click", "1", "mousemove", "1000", "700")
            poll(lambda: is_list(screen.shot()), 3)
        screen.stable(time.monotonic() + 30, is_list, step="home: the list after the grid")
        screen.shot("home_back_to_list")
        session.terminate()
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-home-")


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
