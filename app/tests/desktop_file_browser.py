#!/usr/bin/env python3
"""The file browser's grid and list in the real window under Xvfb, against the storage loopback program seeded as in
desktop_asset_browser.py (62 pictures with long accented and non-Latin names, three folders, one shared and one
empty, a video and a PSD, 30 to a page). A user signs in from the first-run tour; on a page the image button's
"My Files" opens the browser: the grid shows the pictures' thumbnails, each in its own colour, and scrolling down
asks for the second page (the server's log). A click on a picture opens the one-up viewer with the picture large
and Open in blue; Open places it on the page (its colour at the page's centre). The browser starts in multi-select:
two checkmark clicks show the toolbar with the count, and its Open places both. The shared folder's tile opens it
with its name and a back arrow, which brings the root back. More's first row turns the folder into the list, with
its dated section headers; "Ελ" typed in search leaves only the Greek-named rows, each with its thumbnail.
Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402

check = drawing.check
HEADER_GREY = (157, 163, 168)
ACCENT = (0, 120, 214)


def seed(home):
    """The seeded tree of desktop_asset_browser.py with pictures of 400 x 300, so the grid is taller than the window
    and scrolling reaches its end; each picture keeps its own green."""
    tree, shared = landed_seed(home)
    files = os.path.join(tree, browser.FILES.lstrip("/"))
    for name in sorted(os.listdir(files)):
        if name.endswith(".png"):
            number = int(name[-6:-4])
            with open(os.path.join(files, name), "wb") as f:
                f.write(browser.png(400, 300, (200, 4 * number, 60)))
    return tree, shared


landed_seed = browser.seed
browser.seed = seed


def extent(rows, point, reach=10):
    """The box of the flat colour around a point: as far as the colour reaches left, right, up and down."""
    colour = drawing.Screen.pixel(rows, *point)[:3]
    same = lambda x, y: all(abs(drawing.Screen.pixel(rows, x, y)[i] - colour[i]) <= reach  # noqa: E731
                            for i in range(3))
    x, y = point
    top, bottom = y, y
    while top > 0 and same(x, top - 1):
        top -= 1
    while bottom < 767 and same(x, bottom + 1):
        bottom += 1
    # Across the middle, below the tile's checkmark.
    y = (top + bottom) // 2
    left, right = x, x
    while left > 0 and same(left - 1, y):
        left -= 1
    while right < 1023 and same(right + 1, y):
        right += 1
    return left, top, right, bottom


def near(rows, colour, box, reach=12, step=2):
    return browser.where(rows, box, drawing.near(colour, reach), step)


def open_my_files(screen, session, storage, placing=False):
    """The image menu's "My Files": from the bar's image button, or while a picture is being placed from the image
    strip's add button."""
    if placing:
        shown = screen.shot()
        strip = [x for x in range(0, 1024) if drawing.is_white(drawing.Screen.pixel(shown, x, images.STRIP_ROW))]
        check(strip, "no image strip at the bottom")
        images.click(screen, (min(strip) + 34, images.STRIP_ROW))
    else:
        images.click(screen, images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, "filebrowser_image_menu")
    images.click(screen, rows[2])
    return screen.stable(time.monotonic() + 90, lambda r: len(browser.pictures(r)) > 200,
                         step="the folder's thumbnails")


def greek_rows_only(rows):
    """Thumbnails shown, nearly all of Greek-named pictures (numbers divisible by 3: greens divisible by 12); the
    few others are thumbnails' antialiased edges."""
    found = browser.pictures(rows)
    greens = [drawing.Screen.pixel(rows, x, y)[1] for x, y in found]
    off = [g for g in greens if min(g % 12, -g % 12) > 1]
    return len(found) > 200 and len(off) * 20 < len(found)


def search(screen, text):
    bar = screen.stable(time.monotonic() + 30, lambda r: browser.ink(r, (960, 0, 1024, 44)), step="the search item")
    images.click(screen, browser.centre(browser.ink(bar, (960, 0, 1024, 44))))
    screen.stable(time.monotonic() + 30, lambda r: not browser.ink(r, (430, 0, 600, 44)), step="the search field")
    screen.xdotool("type", "--delay", "80", text)


def scenario(executable, storage_executable, display, png_dir, home):
    account.start_keyring(home)
    storage = browser.Storage(storage_executable, home)
    browser.BrowserService.storage = storage
    service = browser.BrowserService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "filebrowser", account.environment(home, service, folder))
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "filebrowser")
        page = screen.shot("filebrowser_page")

        # The grid: each thumbnail drawn from its own picture.
        grid = open_my_files(screen, session, storage)
        screen.shot("filebrowser_grid")
        greens = {drawing.Screen.pixel(grid, x, y)[1] // 8 for x, y in browser.pictures(grid)}
        print("the grid's thumbnail points:", len(browser.pictures(grid)), "in", len(greens), "greens")
        check(len(greens) >= 8, "the grid's thumbnails are not each in their own colour")

        # Scrolling down past four fifths asks for the second page.
        before = len(storage.listings())
        for _ in range(40):
            screen.xdotool("mousemove", "512", "500", "click", "5")
            if any("start=" in r["query"] for r in storage.listings()[before:]):
                break
        drawing.wait_for(lambda: any("start=" in r["query"] for r in storage.listings()[before:]), 60,
                         "scrolling asked for no second page" + session.ending())
        print("the listings scrolling sent:", [r["query"] for r in storage.listings()[before:]])
        scrolled = screen.stable(time.monotonic() + 30, lambda r: len(browser.pictures(r)) > 200,
                                 step="the scrolled grid")
        screen.shot("filebrowser_grid_scrolled")

        # A click on a picture: the one-up viewer shows it large with Open in blue.
        tiles = browser.pictures(scrolled)
        target = tiles[len(tiles) // 2]
        colour = drawing.Screen.pixel(scrolled, *target)[:3]
        screen.xdotool("mousemove", str(target[0]), str(target[1]), "click", "1", "mousemove", "1000", "740")
        viewer = screen.stable(time.monotonic() + 60,
                               lambda r: len(near(r, colour, (0, 44, 1024, 700), reach=6)) > 4000 and
                               near(r, (0, 120, 214), (0, 600, 1024, 768), reach=40),
                               step="the one-up viewer")
        screen.shot("filebrowser_one_up")
        opened = near(viewer, (0, 120, 214), (0, 600, 1024, 768), reach=40)
        check(opened, "no Open on the viewer's bar")
        images.click(screen, browser.centre(opened))
        # Beside the centre: the placing cursor sits on it.
        placed = screen.stable(time.monotonic() + 60,
                               lambda r: all(abs(drawing.Screen.pixel(r, 540, 360)[i] - colour[i]) <= 12
                                             for i in range(3)), step="the picture on the page")
        screen.shot("filebrowser_placed")
        print("the page's centre after Open:", drawing.Screen.pixel(placed, 540, 360), "the picture's", colour)

        # Multi-select: two checkmark clicks show the toolbar with the count; its Open places both pictures.
        grid = open_my_files(screen, session, storage, placing=True)
        tiles = browser.pictures(grid, step=6)
        chosen, boxes = [], []
        for point in tiles:
            box = extent(grid, point)
            if box[2] - box[0] > 100 and box[3] - box[1] > 80 and not any(abs(box[0] - b[0]) < 20 and abs(box[1] - b[1]) < 20 for b in boxes):
                boxes.append(box)
                chosen.append(drawing.Screen.pixel(grid, *point)[:3])
            if len(boxes) == 2:
                break
        check(len(boxes) == 2, "two whole thumbnails to check")
        for box in boxes:
            mark = (box[2] - 17, box[1] + 17)
            screen.xdotool("mousemove", str(mark[0]), str(mark[1]), "click", "1", "mousemove", "1000", "740")
            time_box = (box[2] - 35, box[1], box[2], box[1] + 35)
            screen.stable(time.monotonic() + 30, lambda r, b=time_box: near(r, ACCENT, b, reach=40),
                          step="the checked mark")
        toolbar = screen.stable(time.monotonic() + 30, lambda r: len(near(r, (30, 150, 240), (512, 700, 1024, 768),
                                                                        reach=40)) > 200, step="the toolbar")
        screen.shot("filebrowser_two_checked")
        open_both = near(toolbar, (30, 150, 240), (512, 700, 1024, 768), reach=40)
        images.click(screen, browser.centre(open_both))
        # Both are placed at the page's centre, the later over the earlier: the probe shows one of the two.
        both = screen.stable(time.monotonic() + 60,
                             lambda r: any(all(abs(drawing.Screen.pixel(r, *images.PROBE)[i] - c[i]) <= 12
                                               for i in range(3)) for c in chosen),
                             step="the pictures on the page")
        screen.shot("filebrowser_both_placed")

        # The shared folder, the grid's first tile (the newest), opens with its name and a back arrow on the bar;
        # the arrow brings the root back.
        root_grid = open_my_files(screen, session, storage, placing=True)
        title = len(browser.ink(root_grid, (300, 0, 724, 44)))
        images.click(screen, (131, 180))
        inside = screen.stable(time.monotonic() + 60,
                               lambda r: browser.ink(r, (0, 0, 40, 44)) and not browser.ink(r, (0, 0, 40, 44)) ==
                               browser.ink(root_grid, (0, 0, 40, 44)) and not browser.pictures(r),
                               step="the shared folder")
        screen.shot("filebrowser_shared_folder")
        print("the bar's title ink at the root:", title, "in the folder:", len(browser.ink(inside, (300, 0, 724, 44))))
        images.click(screen, browser.centre(browser.ink(inside, (0, 0, 40, 44))))
        screen.stable(time.monotonic() + 60, lambda r: len(browser.pictures(r)) > 200, step="the root again")

        # The list: More's first row turns the grid into it; dated section headers show.
        bar = screen.stable(time.monotonic() + 30, lambda r: browser.ink(r, (880, 0, 960, 44)), step="the more item")
        more = browser.centre(browser.ink(bar, (880, 0, 960, 44)))
        around = (more[0] - 200, 50, min(1024, more[0] + 200), 200)
        titles = len(browser.ink(bar, around))
        images.click(screen, more)
        menu = screen.stable(time.monotonic() + 30, lambda r: len(browser.ink(r, around)) > titles + 40,
                             step="the more menu")
        entries = browser.ink(menu, around)
        first = min(p[1] for p in entries)
        row = [p for p in entries if p[1] < first + 20]
        images.click(screen, browser.centre(row))
        listed = screen.stable(time.monotonic() + 60,
                               lambda r: len(near(r, HEADER_GREY, (0, 44, 1024, 768), reach=8)) > 30 and
                               len(browser.pictures(r)) < 20000, step="the list's sections")
        screen.shot("filebrowser_list")
        rows_before = len(browser.pictures(listed))
        headers = near(listed, HEADER_GREY, (0, 44, 1024, 768), reach=8)
        print("the list's header points:", len(headers), "thumbnail points:", rows_before)

        # "Ελ" leaves only the matching rows.
        search(screen, "Ελ")
        filtered = screen.stable(time.monotonic() + 60, greek_rows_only, step="the filtered list")
        screen.shot("filebrowser_list_search")
        print("thumbnail points after the search:", len(browser.pictures(filtered)))
        cancel = browser.ink(filtered, (955, 0, 1024, 44))
        check(cancel, "no Cancel at the bar's right")
        images.click(screen, browser.centre(cancel))
        screen.stable(time.monotonic() + 30, lambda r: browser.ink(r, (400, 0, 624, 44)), step="the title back")

        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-filebrowser-"))
