#!/usr/bin/env python3
"""The asset browser's source strip switched back and forth in the real window under Xvfb, on desktop_photos.py's
set-up: a user signs in against the scripted services, the user's files are the storage loopback program's and the
photo service is the photo loopback program. On a page the image button's "My Files" opens the browser on the files'
grid; a click on "Photos" in the strip shows the albums' covers and a click on "Files" in theirs brings the grid of
pictures back, ten times over in one run. Each switch waits for its screen (the chosen source's dark pill under its
name, and its pictures or covers); the program lives through all twenty, Close takes the browser away and SIGTERM
ends the program with 0 (a sanitizer build's report would end it otherwise). Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import plistlib
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_photos as photos  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
ROUNDS = 10
# The strip's names where each source shows it: over the files' grid the strip runs higher than over the albums.
FILES_STRIP, PHOTOS_STRIP = 131, 175
FILES_X, PHOTOS_X = 280, 584
# Liveness bounds, stretched for a sanitizer build: a switch shows its screen in well under a second.
WAIT = 60 * desktop_window.TIME_SCALE


def chosen(rows, x, y):
    """The dark pill of the chosen source behind the name at (x, y), above and below the name."""
    return all(photos.chosen_pill(drawing.Screen.pixel(rows, px, py)) for py in (y - 11, y + 11)
               for px in range(x - 25, x + 26, 5))


def files_shown(rows):
    return chosen(rows, FILES_X, FILES_STRIP) and len(browser.pictures(rows)) > 200


def albums_shown(rows):
    return chosen(rows, PHOTOS_X, PHOTOS_STRIP) and len(photos.covers(rows)) > 400


def switch(screen, session, point, shown, name):
    """Clicks the source at `point` once the screen rests (a switch still moving in takes no click), until its screen
    shows; answers the settled screen."""
    deadline = time.monotonic() + WAIT
    while True:
        check(session.process.poll() is None, f"{name}: the program ended" + session.ending())
        drawing.at_rest(screen.shot, lambda rows: rows, 5)
        images.click(screen, point)
        if desktop_window.poll(lambda: session.process.poll() is not None or shown(screen.shot()), 5):
            break
        check(time.monotonic() < deadline, f"{name}: the click did not switch the source" + session.ending())
    check(session.process.poll() is None, f"{name}: the program ended" + session.ending())
    return screen.stable(deadline, shown, step=name)


def point_photos_at(env, album_server):
    """The program's settings with the photo service's hosts at the loopback program."""
    with open(env["PELLOC_CONFIGURATION"], "rb") as f:
        settings = plistlib.load(f)
    for key in ("PhotoServiceProductionURL", "PhotoServiceStagingURL", "PhotoServiceDevelopmentURL"):
        settings[key] = album_server.url("/")
    with open(env["PELLOC_CONFIGURATION"], "wb") as f:
        plistlib.dump(settings, f)


def scenario(executable, storage_executable, photo_executable, display, png_dir, home):
    account.start_keyring(home)
    storage = browser.Storage(storage_executable, home)
    browser.BrowserService.storage = storage
    album_server = photos.Photos(photo_executable)
    service = browser.BrowserService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    env = account.environment(home, service, folder)
    point_photos_at(env, album_server)
    session = drawing.Session(executable, display, home, "source_switch", env)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "source_switch")

        # The image button's "My Files": the browser on the files' grid.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "source_switch_image_menu")
        images.click(screen, rows[2])
        screen.keep(screen.stable(time.monotonic() + WAIT, files_shown, step="the files' grid"),
                    "source_switch_files")
        for turn in range(1, ROUNDS + 1):
            albums = switch(screen, session, (PHOTOS_X, FILES_STRIP), albums_shown, f"photos {turn}")
            files = switch(screen, session, (FILES_X, PHOTOS_STRIP), files_shown, f"files {turn}")
            if turn in (1, ROUNDS):
                screen.keep(albums, f"source_switch_photos_{turn}")
                screen.keep(files, f"source_switch_files_{turn}")
        print(f"{ROUNDS} rounds of Photos and Files; the catalog was listed {len(album_server.sent('/v1.0/catalogs?'))}"
              f" times, the files' root {len(storage.listings())} times")

        # Close: the page again, under the image bar, the program alive.
        images.click(screen, (32, 22))
        screen.keep(screen.stable(time.monotonic() + WAIT,
                                  lambda r: not browser.pictures(r) and not browser.ink(r, (0, 0, 1024, 44), step=2),
                                  step="Close takes the browser away"), "source_switch_closed")
        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()
        album_server.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-source-switch-"))
