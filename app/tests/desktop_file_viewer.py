#!/usr/bin/env python3
"""The one-up viewer reached from "My Files" in the real window under Xvfb. On desktop_asset_browser.py's set-up (a
user signed in from the tour against the scripted services, the storage loopback program as the user's files), the
files hold three pictures, each its own colour. On a page the image button's "My Files" opens
the browser; a click on a picture's tile opens the one-up viewer with that picture large and its page number; the
bar's info button shows the file's details in a popover hanging from it; Open places the file on the page, and the
browser goes. With "no-keyring" before the display the program has no session bus, as the README runs it on a
machine without a desktop: signed in all the same, the grid shows the thumbnails the server rendered and Open places
the file. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402

check = drawing.check
Screen = drawing.Screen
PICTURES = [("Harbour at dawn.png", (220, 44, 44)), ("Harbour at noon.png", (44, 180, 220)),
            ("Harbour at dusk.png", (90, 200, 60))]


def png(width, height, colour):
    row = b"\0" + bytes(colour) * width
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +  # noqa: E731
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def seed(home):
    tree = os.path.join(home, "viewer-tree")
    files = os.path.join(tree, browser.FILES.lstrip("/"))
    os.makedirs(files)
    for name, colour in PICTURES:
        with open(os.path.join(files, name), "wb") as f:
            f.write(png(240, 160, colour))
    return tree


def points(rows, colour, box=(0, 0, 1024, 768), step=2, reach=20):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)
            if all(abs(a - b) <= reach for a, b in zip(Screen.pixel(rows, x, y), colour))]


def centre(found):
    return sum(p[0] for p in found) // len(found), sum(p[1] for p in found) // len(found)


def scenario(executable, storage_executable, *rest):
    *mode, display, png_dir, home = rest
    keyring = "no-keyring" not in mode
    if keyring:
        account.start_keyring(home)
    storage = browser.Storage(storage_executable, home, seed(home))
    browser.BrowserService.storage = storage
    service = browser.BrowserService()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    name = "fileviewer" if keyring else "fileviewer_nokeyring"
    session = drawing.Session(executable, display, home, name, account.environment(home, service, folder, keyring))
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, name)
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, name + "_image_menu")
        images.click(screen, rows[2])

        # The grid: each picture's thumbnail in its own colour.
        first = PICTURES[0][1]
        grid = screen.stable(time.monotonic() + 60, lambda r: all(len(points(r, c, (0, 60, 1024, 768))) > 40
                                                                 for _, c in PICTURES), step="the grid")
        screen.shot(name + "_grid")
        tile = points(grid, first, (0, 60, 1024, 768))
        images.click(screen, centre(tile))

        # The viewer: the picture large, its page number below.
        viewer = screen.stable(time.monotonic() + 60, lambda r: len(points(r, first)) > 2 * len(tile) and
                               browser.blue(r, (700, 680, 1024, 768)), step="the one-up viewer")
        screen.shot(name + "_oneup")
        large = points(viewer, first)
        print("the viewer's picture:", len(large), "points from", min(large), "to", max(large))

        # The info button at the bar's right: the details in a popover hanging from it.
        info = browser.ink(viewer, (900, 0, 1024, 44)) or browser.blue(viewer, (900, 0, 1024, 44))
        check(info, "no info button on the viewer's bar")
        images.click(screen, centre(info))
        popover = screen.stable(time.monotonic() + 30, lambda r: len(browser.ink(r, (560, 44, 1024, 500), step=2)) >
                                len(browser.ink(viewer, (560, 44, 1024, 500), step=2)) + 60, step="the info popover")
        screen.shot(name + "_info")
        shown = browser.ink(popover, (560, 44, 1024, 500), step=2)
        print("the info popover's ink from", min(shown), "to", max(shown))
        check(min(y for _, y in shown) >= 40, "the popover does not hang below the bar")
        images.click(screen, (200, 400))
        screen.stable(time.monotonic() + 30, lambda r: len(browser.ink(r, (560, 44, 1024, 500), step=2)) <=
                      len(browser.ink(viewer, (560, 44, 1024, 500), step=2)) + 20, step="the popover closing")

        # Open places the file on the page and the browser goes.
        opened = browser.blue(viewer, (700, 680, 1024, 768))
        check(opened, "no Open at the bar's right")
        images.click(screen, centre(opened))
        # The page takes the picture in its placement mode; the viewer's blue Open is gone.
        placed = screen.stable(time.monotonic() + 60, lambda r: len(points(r, first)) > 2000 and
                               not points(r, (0, 120, 214), (916, 722, 1004, 750), reach=30),
                               step="the picture on the page")
        screen.shot(name + "_placed")
        print("placed:", len(points(placed, first)), "points")
        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-fileviewer-"))
