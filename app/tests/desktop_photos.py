#!/usr/bin/env python3
"""The photo source of the asset browser in the real window under Xvfb, on desktop_asset_browser.py's set-up: a
user signs in against the scripted services, the user's files are the storage loopback program's and the photo
service is the photo loopback program (its host set in the program's configuration), whose catalog holds 30 albums
with long and non-Latin names and their covers, "Everything" with 150 photos of mixed sizes and "Nothing" with none.
On a page the image button's "My Files" opens the browser; the source choice "Photos" shows the albums and the wheel
loads their second page (the server's log); a click on "Everything" opens its waterfall and the wheel loads its
second page; a click on a photo opens the one-up viewer, whose Open closes the browser and places the photo's
"2048" picture on the page (its colour at the placement). Before that, "Nothing" shows its empty cell.
Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import loopback  # noqa: E402

check = drawing.check
EVERYTHING = "e0e0e0e0e0e0e0e0e0e0e0e0e0e0e150"


class Photos(loopback.Server):
    """The photo loopback program: its port, and the requests it was sent, asked for a line at a time."""

    def __init__(self, executable):
        super().__init__([executable], "photo")

    def requests(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        sent = []
        for line in self.process.stdout:
            if line.strip() == "end":
                break
            sent.append(line.strip())
        return sent

    def sent(self, fragment):
        return [r for r in self.requests() if fragment in r]


def covers(rows, box=(0, 100, 1024, 768), step=4):
    """The seeded album covers: blue 230, each its own red and green."""
    return browser.where(rows, box, browser.Bounded(lambda p: abs(p[2] - 230) < 12 and p[0] < 230, red=(0, 229),
                                                     blue=(219, 241)), step)


def coloured(rows, box=(0, 100, 1024, 768), step=4):
    """Points that are neither the grids' light grounds nor the text grey: the photos' own colours."""
    return browser.where(rows, box, lambda p: max(p) - min(p) > 40, step)


def chosen_pill(pixel):
    """The dark grey of the pill behind the chosen source's name."""
    return all(abs(a - b) <= 8 for a, b in zip(pixel, (63, 76, 86)))


def project_source_chosen(rows, x):
    """The strip's dark pill under the source at `x` in its place over an application's projects: their cards, or
    the empty cloud's folder with one line of text under it (the photos put their strip lower, over albums)."""
    if not all(chosen_pill(drawing.Screen.pixel(rows, px, py)) for py in (118, 143) for px in range(x - 20, x + 21, 4)):
        return False
    folder, line = browser.ink(rows, (470, 350, 555, 415)), browser.ink(rows, (250, 462, 780, 498))
    elsewhere = browser.ink(rows, (0, 160, 1024, 340), 4) + browser.ink(rows, (0, 520, 1024, 768), 4)
    empty = len(folder) > 200 and len(line) > 300 and not elsewhere
    return empty or len(project_cards(rows)) > 0


def project_cards(rows):
    """The first row's project cards of an application's source: a light frame down from the strip, a picture
    on top and a name with its count of drawings under it (their ink)."""
    cards = []
    for left in range(30, 1024 - 230):
        frame = [drawing.Screen.pixel(rows, left, y) for y in range(180, 440, 10)]
        if all(180 <= min(p) and max(p) <= 235 for p in frame) and \
                browser.ink(rows, (left + 8, 405, left + 200, 445), 2):
            cards.append(left)
    return cards


def scrolled(screen, asked):
    """Until the wheel's scroll has asked for the next page or come to rest short of it (the next notches then)."""
    looks = []

    def done():
        if asked():
            return True
        looks[:] = looks[-1:] + [screen.shot()]
        return len(looks) == 2 and looks[0] == looks[1]
    drawing.desktop_window.poll(done, 20, every=0.3)


def wheel(screen, at, clicks, button="5"):
    screen.xdotool("mousemove", str(at[0]), str(at[1]), "click", "--repeat", str(clicks), "--delay", "40", button)


def scenario(executable, storage_executable, photo_executable, display, png_dir, home):
    account.start_keyring(home)
    storage = browser.Storage(storage_executable, home)
    browser.BrowserService.storage = storage
    photos = Photos(photo_executable)
    service = browser.BrowserService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    env = account.environment(home, service, folder)
    loopback.aim(env["PELLOC_CONFIGURATION"], loopback.photo_settings(photos))
    session = drawing.Session(executable, display, home, "photos", env)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "photos")
        page = screen.shot("photos_page")

        # The image button's menu; "My Files" is its third row: the browser on the user's files.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "photos_image_menu")
        images.click(screen, rows[2])
        drawing.wait_for(lambda: storage.listings(), 60, "no root listing was sent" + session.ending())
        files = screen.stable(time.monotonic() + 60, lambda r: len(browser.ink(r, (0, 110, 1024, 152), step=2)) > 20,
                              step="the browser's source strip")
        screen.shot("photos_files")

        # The source strip under the bar: its names in the text grey, one group each. The photo source is the one
        # whose click lists the catalog.
        # The chosen source's dark pill is no name of a source to choose: its edges would join the next name's group.
        pill = [x for x in range(1024) if chosen_pill(drawing.Screen.pixel(files, x, 120))]
        strip = sorted({x for x, _ in browser.ink(files, (0, 110, 1024, 152))
                        if not pill or not pill[0] - 8 <= x <= pill[-1] + 8})
        groups, start = [], strip[0]
        for a, b in zip(strip, strip[1:] + [10_000]):
            if b - a > 24:
                groups.append((start + a) // 2)
                start = b
        print("the source strip's groups at", groups)
        for x in groups:
            images.click(screen, (x, 131))
            # A project source, chosen, says at once that it is not the photos: its pill and its empty cloud.
            if drawing.desktop_window.poll(lambda: photos.sent("/v1.0/catalogs?") or
                                           project_source_chosen(screen.shot(), x), 8) and \
                    photos.sent("/v1.0/catalogs?"):
                break
            # The next source's click goes once this one's screen is at rest: the browser takes no switch while
            # the last one still moves in.
            drawing.at_rest(screen.shot, lambda rows: rows, 10)
        screen.shot("photos_source_chosen")
        if not photos.sent("/v1.0/catalogs?"):
            with open(session.log) as f:
                print("the program said:", "".join(line for line in f if "hoto" in line or "atalog" in line)[-3000:])
        check(photos.sent("/v1.0/catalogs?"), "no source of the strip listed the photo catalog" + session.ending())

        # The albums with their covers, 20 to the first page.
        drawing.wait_for(lambda: photos.sent("/albums?limit=20"), 60, "no album page was asked" + session.ending())
        albums = screen.stable(time.monotonic() + 60, lambda r: len(covers(r)) > 400, step="the album covers")
        screen.shot("photos_albums")
        print("album pages:", photos.sent("/albums?"))
        # The wheel down the grid: the second page of albums, after the first page's last name.
        deadline = time.monotonic() + 90
        while not photos.sent("name_after="):
            check(time.monotonic() < deadline, "the wheel loaded no second page of albums" + session.ending())
            wheel(screen, (512, 500), 10)
            scrolled(screen, lambda: photos.sent("name_after="))
        screen.stable(time.monotonic() + 60, lambda r: len(covers(r)) > 200, step="the second page of albums")
        screen.shot("photos_albums_second_page")
        print("album pages after the wheel:", photos.sent("/albums?"))

        # Back to the top: "Everything" is the first album by name, at the grid's top left.
        wheel(screen, (512, 500), 40, "4")
        top = screen.stable(time.monotonic() + 60, lambda r: len(covers(r)) > 400, step="the top of the albums")
        first_row = min(y for _, y in covers(top, (500, 100, 1024, 768), 2))
        # "Nothing", the second album, holds no photo: its one cell says so.
        images.click(screen, (390, first_row + 100))
        drawing.wait_for(lambda: photos.sent("/albums/e0e0e0e0e0e0e0e0e0e0e0e0e0e0e000/assets?limit=100"), 60,
                         "the empty album was not listed" + session.ending())
        screen.stable(time.monotonic() + 60, lambda r: not coloured(r, (0, 100, 1024, 768)) and
                      len(browser.ink(r, (0, 100, 1024, 768), step=2)) > 20, step="the empty album")
        screen.shot("photos_empty_album")
        images.click(screen, (14, 22))
        top = screen.stable(time.monotonic() + 60, lambda r: len(covers(r)) > 400, step="the albums again")
        first_row = min(y for _, y in covers(top, (500, 100, 1024, 768), 2))
        images.click(screen, (148, first_row + 100))
        drawing.wait_for(lambda: photos.sent(f"/albums/{EVERYTHING}/assets?limit=100"), 60,
                         "the album's photos were not listed" + session.ending())
        waterfall = screen.stable(time.monotonic() + 60, lambda r: len(coloured(r)) > 2000, step="the waterfall")
        screen.shot("photos_waterfall")
        check(photos.sent(f"/albums/{EVERYTHING}/assets/count"), "the album was not counted")
        colours = {tuple(c // 16 for c in drawing.Screen.pixel(waterfall, x, y)) for x, y in coloured(waterfall)}
        print("the waterfall's colours:", len(colours))
        check(len(colours) > 12, "the waterfall does not show its photos each in its own colour")

        # The wheel down the waterfall: its second page, after the first page's last order.
        deadline = time.monotonic() + 120
        while not photos.sent("order_after=o099"):
            check(time.monotonic() < deadline, "the wheel loaded no second page of photos" + session.ending())
            wheel(screen, (512, 500), 15)
            scrolled(screen, lambda: photos.sent("order_after=o099"))
        lower = screen.stable(time.monotonic() + 60, lambda r: len(coloured(r)) > 2000, step="the second page")
        screen.shot("photos_waterfall_second_page")
        print("photo pages:", photos.sent(f"/albums/{EVERYTHING}/assets?"))

        # A click on a photo: the one-up viewer shows it large.
        spots = coloured(lower, (40, 200, 500, 600), 8)
        check(spots, "no photo tile to click")
        spot = spots[len(spots) // 2]
        colour = drawing.Screen.pixel(lower, *spot)
        images.click(screen, spot)
        drawing.wait_for(lambda: photos.sent("/renditions/2048"), 60, "the viewer asked no 2048 picture" +
                         session.ending())
        near = lambda r: browser.where(r, (0, 44, 1024, 700), drawing.near(colour, 9), 8)
        viewer = screen.stable(time.monotonic() + 60, lambda r: len(near(r)) > 800, step="the one-up viewer")
        screen.shot("photos_one_up")

        # Open: the browser goes and the page shows the photo's picture where it was placed.
        images.click(screen, (960, 736))
        placed = screen.stable(time.monotonic() + 90,
                               lambda r: len(near(r)) > 200 and not browser.ink(r, (0, 0, 1024, 44), step=2),
                               step="the placed photo")
        screen.shot("photos_placed")
        # The photo sits where the page placed it, about the page's centre (the move handle over its middle).
        check(any(abs(x - 512) < 60 and abs(y - 384) < 60 for x, y in near(placed)), "the photo is not placed")
        print("the placed photo's points:", len(near(placed)), "of colour", colour)

        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()
        photos.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-photos-"))
