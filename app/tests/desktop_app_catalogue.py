#!/usr/bin/env python3
"""The app catalogue in the real window under Xvfb, reached as a person reaches it: past the tour a new user opens
the settings from the organizer and clicks "Download More Apps". The catalogue of a loopback server's 60
applications (long, accented and non-Latin titles, each with its own icon) shows six tiles a row with their icons,
and the wheel scrolls down to the last row. With no other application installed every tile says learn more: a
click on one opens the store card, whose load hands the store link to the desktop's opener (a recording
`xdg-open` first on PATH). The card's close and then the catalogue's Close return to the settings. With the
server stopped, the catalogue opens in its failed state. Screenshots are kept in $PELLOC_TEST_PNG_DIR."""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
from desktop_drawing import (EmptyGallery, Screen, Session, check, is_accent, is_white, make_first_project,  # noqa: E402
                             pass_the_tour, poll, run, wait_for)
import loopback  # noqa: E402

NAME = "app_catalogue"
APPS = 60
STORE_PREFIX = "https://store.pelloc.invalid/app/id"
SETTINGS = (31, 27)  # the tool strip's settings button
COLUMN = (200, 600)  # the main menu's white column, under its rows
BESIDE = (900, 400)  # the organizer right of the columns, dimmed while the settings show
DOWNLOAD_APPS = (150, 365)  # the main menu's last row
CLOSE = (30, 22)  # the catalogue's Close, at the bar's left
CARD_CLOSE = (734, 96)  # the store card's close button, at the sheet's top right
ICON_COLUMNS = [141, 289, 437, 586, 734, 882]  # the tiles' icon centres across the landscape window
FIRST_ICONS = 162  # the first row's icons, under the bar and the description
LAST_ICONS = 627  # the last row's icons with the list scrolled to its end
LAST_BUTTON = (141, 748)  # the last row's first learn-more button


def dark(pixel, below=140):
    return sum(pixel) < 3 * below


def settings_shown(rows):
    """The settings over the dimmed organizer, the strip's accent settings button at the top left (where the
    catalogue has its Close)."""
    return is_white(Screen.pixel(rows, *COLUMN)) and dark(Screen.pixel(rows, *BESIDE)) and \
        is_accent(Screen.pixel(rows, 8, 8))


def click(screen, point):
    screen.xdotool("mousemove", *map(str, point), "click", "1", "mousemove", "1010", "760")


def click_until(screen, point, shown, seconds, message):
    """Clicks `point` until `shown` holds, the pointer parked where click() parks it."""
    drawing.click_until(screen, point, shown, seconds, message, park=(1010, 760), look=4, missed=f"{NAME}_missed")


class Catalogue(loopback.Server):
    """The loopback catalogue program: its port, and on stop the requests it saw."""

    def __init__(self, program, apps):
        super().__init__([program, str(apps)], "catalogue")
        self.requests = None

    def stop(self):
        if self.requests is None:
            out, _ = self.process.communicate(timeout=60)
            self.requests = out.splitlines()
        return self.requests


def configuration(home, gallery, port):
    path = os.path.join(home, "catalogue-settings.plist")
    shutil.copy(gallery.configuration, path)
    loopback.aim(path, loopback.catalogue_settings(port, STORE_PREFIX))
    return path


def install_opener(home):
    """An `xdg-open` of our own first on PATH: each address it is given is a line of opened.log."""
    folder = os.path.join(home, "bin")
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(home, "opened.log")
    path = os.path.join(folder, "xdg-open")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
    os.chmod(path, 0o755)
    return folder, log


def opened(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return f.read().splitlines()


def tile_colour(pixel):
    """An icon's own colour: no white, no grey of the text or lines."""
    return max(pixel) - min(pixel) > 25 or max(pixel) < 200


def icons_in_row(rows, y):
    """How many of the six columns show an icon's colour beside its white disc at height y."""
    return sum(1 for x in ICON_COLUMNS if tile_colour(Screen.pixel(rows, x + 38, y)) and
               is_white(Screen.pixel(rows, x, y)))


def catalogue_shown(rows):
    """Six icons in the first row under the bar and the description, and nothing beside the sixth."""
    return icons_in_row(rows, FIRST_ICONS) == 6 and is_white(Screen.pixel(rows, 1000, FIRST_ICONS))


def last_row_shown(rows):
    return icons_in_row(rows, LAST_ICONS) == 6


def store_card_shown(rows):
    """The card's white sheet over the dimmed catalogue: the grid's white left margin, left of every icon, turned
    grey at three heights, so an icon under a probe counts not."""
    def dimmed(pixel):
        return not is_white(pixel) and dark(pixel, 200) and max(pixel) - min(pixel) < 16
    return is_white(Screen.pixel(rows, 512, 400)) and all(dimmed(Screen.pixel(rows, 30, y)) for y in (200, 400, 600))


def failed_state(rows):
    """The failed state's grey picture in the middle, and no icons."""
    grey = [Screen.pixel(rows, x, y) for x in range(470, 554, 2) for y in range(330, 420, 2)]
    strokes = sum(1 for p in grey if 170 < p[0] < 210 and abs(p[0] - p[2]) < 30)
    return strokes > 20 and icons_in_row(rows, FIRST_ICONS) == 0 and \
        all(is_white(Screen.pixel(rows, x, 400)) for x in (120, 900))


def use_the_catalogue(screen, session, log):
    click_until(screen, DOWNLOAD_APPS, catalogue_shown, 60,
                "Download More Apps showed no catalogue of six icons a row" + session.ending())
    screen.stable(time.monotonic() + 30, catalogue_shown)
    screen.shot(f"{NAME}_grid")

    # The wheel scrolls down until the last row of six shows at the bottom and the list moves no further.
    deadline = time.monotonic() + 90
    before = None
    while True:
        check(time.monotonic() < deadline, "the wheel did not bring the catalogue's last row")
        screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
        now = screen.stable(time.monotonic() + 20, lambda r: True, (0, 50, 1024, 768))
        if before is not None and now == before and last_row_shown(now):
            break
        before = now
    screen.shot(f"{NAME}_last_row")

    # No other application is installed on the desktop: the tile's button says learn more, and opens the card,
    # whose load hands the store link to the desktop's opener.
    click_until(screen, LAST_BUTTON, store_card_shown, 30, "learn more showed no store card")
    screen.stable(time.monotonic() + 30, store_card_shown, (242, 74, 782, 694))
    screen.shot(f"{NAME}_store_card")
    wait_for(lambda: opened(log), 30, "the desktop's opener was handed no store link")
    links = opened(log)
    check(len(links) == 1 and links[0].startswith(STORE_PREFIX) and
          100000 <= int(links[0][len(STORE_PREFIX):]) < 100000 + APPS, f"the opener was handed {links}")

    click_until(screen, CARD_CLOSE, last_row_shown, 30, "the card's close did not return to the catalogue")
    click_until(screen, CLOSE, settings_shown, 30, "Close did not return to the settings")
    screen.shot(f"{NAME}_closed")


def scenario(executable, display, png_dir, home, server_program):
    screen = Screen(display, png_dir)
    catalogue = Catalogue(server_program, APPS)
    gallery = EmptyGallery(home)
    folder, log = install_opener(home)
    environment = {"PELLOC_CONFIGURATION": configuration(home, gallery, catalogue.port),
                   "PATH": folder + os.pathsep + os.environ.get("PATH", "")}
    session = Session(executable, display, home, NAME, environment)
    try:
        alive = lambda: session.process.poll() is None  # noqa: E731
        pass_the_tour(screen, screen.shot, alive, NAME)
        make_first_project(screen, screen.shot, alive, NAME, stored=session.stored_project)
        click_until(screen, SETTINGS, settings_shown, 30, "the settings button opened no settings" + session.ending())
        screen.stable(time.monotonic() + 30, settings_shown, (62, 0, 726, 768))
        screen.shot(f"{NAME}_settings")
        use_the_catalogue(screen, session, log)

        # With the server gone the catalogue cannot revalidate its list: it opens in its failed state.
        catalogue.stop()
        click_until(screen, DOWNLOAD_APPS, failed_state, 60, "a catalogue without its server showed no failed state")
        screen.stable(time.monotonic() + 30, failed_state)
        screen.shot(f"{NAME}_failed")
        click_until(screen, CLOSE, settings_shown, 30, "Close did not take the failed catalogue away")
        session.terminate()
    finally:
        session.close()
        gallery.stop()
        print("\n".join(catalogue.stop()[:10]))


def main():
    server_program = sys.argv[2]
    return run(lambda *a: scenario(*a, server_program), "pelloc-catalogue-")


if __name__ == "__main__":
    sys.exit(main())
