#!/usr/bin/env python3
"""The market in the real window under Xvfb. A user signs in from the first-run tour against the scripted
services the signed-in scripts share, with the design library of desktop_library_browser.py in its storage; the
market's hosts are set to market_loopback_server,
which serves 60 assets with long and non-Latin titles, twenty to a page. On a page the image button's
"From Market" opens the market's grid over the page, and the wheel brings pages 2 and 3 (the server's log). A
download click shows the first-use dialog with that library chosen, whose Continue sends the copy and the add to
it; the button
spins, then opens, and Open closes the market and places the asset's picture on the page. A copy answered 500
(the chooser's library this time) shows the error alert and the button returns to download. Close places nothing
more. Opened again, the side table beside the grid chooses: a click on a category's heading opens it and the
grid lists it newest first; the search button, "été" and Return give the results under their search header and
the server's encoded query; a term the server does not know shows the no-assets state; Cancel returns to
Featured; My Downloads with nothing downloaded shows the downloaded state. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_library_browser as library  # noqa: E402
import desktop_window  # noqa: E402
import loopback  # noqa: E402

check = drawing.check
Screen = drawing.Screen
ACCENT = (32, 152, 245)  # the cells' download and open buttons
CLOSE = (30, 22)  # the bar's Close
CONTINUE = (624, 537)  # the first-use dialog's Continue
ACCENT_ALERT = (0, 122, 255)  # the alert's button titles
PLACED = (470, 350)  # on the page, inside a placed picture, clear of the move sign at the centre
SEARCH = (993, 22)  # the bar's search button at its right edge (no account button where accounts do not switch)
CANCEL = (976, 22)  # search mode's Cancel at the bar's right
FIELD = (760, 22)  # the search field left of Cancel
FIELD_TEXT = (640, 905)  # the field's text runs right of the loupe, up to the clear button
TABLE_WIDTH = 196  # the side table at the grid's left


def table_row(index):
    """The middle of the side table's row `index`, counting every row from Featured (0) down: the sort section's
    three rows under its header, then the categories' header and rows (all categories first, then the host's
    categories by name without the excluded brushes)."""
    return (100, 44 + 44 + 44 * index + (44 if index >= 3 else 0) + 22)


FEATURED, DOWNLOADED, ALL_CATEGORIES, ICONS = 0, 2, 3, 5
EMPTY_GREY = (188, 195, 201)  # the empty-state pictures' strokes


def marked(rows, index, slack=30):
    """The row shows the chosen look: its text and image in the accent blue (a row of thin text alone: its
    smoothed strokes, with more slack)."""
    _, y = table_row(index)
    return any(near(Screen.pixel(rows, x, yy), ACCENT, slack) for x in range(2, TABLE_WIDTH - 20, 1)
               for yy in range(y - 10, y + 10, 1))


def empty_state(rows):
    """No cell, and an empty-state picture's grey strokes in the grid's middle."""
    return not buttons(rows) and any(near(Screen.pixel(rows, x, y), EMPTY_GREY, 12)
                                     for x in range(500, 720, 2) for y in range(250, 420, 2))


def listings_since(market, count):
    return [t for t in market.requests("/api/v1/market/") if t.startswith("/api/v1/market/assets?") or
            t.startswith("/api/v1/market/downloads")][count:]


def all_listings(market):
    return listings_since(market, 0)


class Market(loopback.Server):
    """market_loopback_server as a child: its port, and every request line it prints, kept in order."""

    def __init__(self, program):
        super().__init__([program], "market")
        self.lock = threading.Lock()  # guards lines
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def requests(self, part=""):
        with self.lock:
            return [line.split(" ", 2)[2] for line in self.lines if line.startswith("request ") and part in line]

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        drawing.wait_for(lambda: "ok " + line in self.lines, 30, f"the market server did not take {line!r}")

    def stop(self):
        super().stop(timeout=60)


def pages(market):
    """The listing pages asked, in order."""
    out = []
    for target in market.requests("/api/v1/market/assets?"):
        query = dict(p.split("=", 1) for p in target.split("?", 1)[1].split("&") if "=" in p)
        out.append(int(query.get("page", "1")))
    return out


def aim_at_market(environment, market):
    loopback.aim(environment["PELLOC_CONFIGURATION"], loopback.market_settings(market))


def cells(rows):
    """The grid's download buttons: the accent blue rings at a cell's right, one point per button."""
    found = []
    for x, y in drawing.near_points(rows, ACCENT, 30, (300, 50, 1000, 760), 3):
        if not any(abs(x - a) < 40 and abs(y - b) < 40 for a, b in found):
            found.append((x, y))
    return found


def buttons(rows):
    """The centres of the cells' buttons: the accent's bounding boxes about 32 points wide."""
    seen, found = set(), []
    for x, y in drawing.near_points(rows, ACCENT, 30, (300, 50, 1024, 768), 2):
        if (x, y) in seen:
            continue
        box, todo = [x, y, x, y], [(x, y)]
        seen.add((x, y))
        while todo:
            px, py = todo.pop()
            for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1), (px + 1, py + 1),
                           (px - 1, py - 1), (px + 1, py - 1), (px - 1, py + 1)):
                if 0 <= nx < 1024 and 50 <= ny < 768 and (nx, ny) not in seen and \
                        near(Screen.pixel(rows, nx, ny), ACCENT, 60):
                    seen.add((nx, ny))
                    todo.append((nx, ny))
                    box = [min(box[0], nx), min(box[1], ny), max(box[2], nx), max(box[3], ny)]
        if 22 <= box[2] - box[0] <= 34 and 22 <= box[3] - box[1] <= 34:
            found.append(((box[0] + box[2]) // 2, (box[1] + box[3]) // 2))
    return found


def is_open_look(rows, button):
    """The open button is a filled disc: beside its centre it is the accent, where the download ring is clear."""
    return near(Screen.pixel(rows, button[0] + 7, button[1] - 7), ACCENT, 40)


def download_look(rows, button):
    ring = any(near(Screen.pixel(rows, button[0], button[1] + dy), ACCENT, 90) for dy in range(-15, -10))
    return ring and not is_open_look(rows, button)


GUTTER = (215, 300)  # the grid's margin between the side table and the first column: its light grey, always


def dialog_open(rows):
    """The first-use dialog: a white panel about the screen's centre over the dimmed grid. The veil is looked for
    in the grid's margin, as a grid scrolled to some places puts its cells' white text rows at the panel's points."""
    return all(drawing.is_white(Screen.pixel(rows, x, y)) for x, y in ((300, 230), (720, 230), (300, 540))) and \
        max(Screen.pixel(rows, *GUTTER)) < 200


def continue_enabled(rows):
    """Its title in the accent (thin strokes: bluish), not the disabled grey."""
    return any(Screen.pixel(rows, x, y)[2] - Screen.pixel(rows, x, y)[0] > 90 for x in range(560, 700)
               for y in range(528, 548))


def chooser_rows(rows, button):
    """The chooser's rows below (or above) the button: the library's row and the new-library row, as the white
    bubble's points at their heights; none while no bubble shows there."""
    for top, step in ((button[1] + 30, 1), (button[1] - 30, -1)):
        column = [y for y in range(top, top + step * 200, step) if 0 < y < 768 and
                  drawing.is_white(Screen.pixel(rows, button[0] - 60, y)) and
                  drawing.is_white(Screen.pixel(rows, button[0] + 60, y))]
        if len(column) > 120:
            first = min(column) if step > 0 else max(column) - 130
            return [(button[0], first + 39 + 22), (button[0], first + 39 + 66)]
    return None


def alert_open(rows):
    """The alert: its accent OK title in a light box about the centre, between the grid's columns of download
    buttons (whose blue is near the alert's)."""
    return any(near(Screen.pixel(rows, x, y), ACCENT_ALERT, 20) for x in range(470, 560, 2) for y in range(380, 480, 2))


def alert_button(rows):
    points = [(x, y) for x in range(470, 560, 2) for y in range(380, 480, 2)
              if near(Screen.pixel(rows, x, y), ACCENT_ALERT, 20)]
    return sum(p[0] for p in points) // len(points), sum(p[1] for p in points) // len(points)


def colour_of(asset):
    """The colour the loopback market draws an asset's pictures in (a 32-bit FNV-1a hash of its id)."""
    value = 2166136261
    for byte in asset.encode():
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF


def near(pixel, colour, slack):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


def open_market(screen, session, market, entry=images.IMAGE_BUTTON, accept=lambda rows: True):
    """The image button (or the image strip's add button), then "From Market", the menu's fourth row: the grid of
    the first page shows, at rest as `accept` takes it."""
    images.click(screen, entry)
    rows = images.wait_rows(screen, 4, "market_image_menu")
    images.click(screen, rows[3])
    drawing.wait_for(lambda: pages(market), 60, "the market listed nothing" + session.ending())
    return screen.stable(time.monotonic() + 60, lambda r: len(cells(r)) >= 9 and accept(r), box=(0, 44, 1024, 768),
                         step="the market's grid")


def close_market(screen, page):
    images.click(screen, CLOSE)
    screen.stable(time.monotonic() + 30,
                  lambda r: Screen.pixel(r, 512, 384) == Screen.pixel(page, 512, 384) and not cells(r),
                  step="the page after Close")
    screen.shot("market_closed")


def text_end(rows):
    """The right end of the typed text in the search field, or None while it shows none: the text's dark grey,
    not the placeholder's light grey nor the caret's blue, left of the clear button."""
    ends = [x for x in range(FIELD_TEXT[0], FIELD_TEXT[1]) for y in range(12, 33)
            if max(Screen.pixel(rows, x, y)) < 150 and
            Screen.pixel(rows, x, y)[2] - Screen.pixel(rows, x, y)[0] < 40]
    return max(ends) if ends else None


def type_in_field(screen, text):
    """A click in the search field, then `text` a letter at a time, each typed once the field shows the one before
    it (its text reaching further right)."""
    images.click(screen, FIELD)
    shown = screen.stable(time.monotonic() + 30, lambda r: True, step="the field after the click")
    for count, letter in enumerate(text, 1):
        before = text_end(shown)
        screen.type(letter)
        shown = screen.stable(time.monotonic() + 30,
                              lambda r: (text_end(r) or 0) > (before or 0) or letter.isspace(),
                              step=f"the field showing {text[:count]!r}")


def choose_and_search(screen, session, market, entry):
    """The side table and the search in the market opened again."""
    asked = len(all_listings(market))
    grid = open_market(screen, session, market, entry)
    drawing.wait_for(lambda: listings_since(market, asked), 60, "the market listed nothing" + session.ending())
    grid = screen.stable(time.monotonic() + 60, lambda r: len(buttons(r)) >= 6 and marked(r, FEATURED) and
                         marked(r, ALL_CATEGORIES), step="the grid beside the side table")
    screen.shot("market_side_table")
    top = min(b[1] for b in buttons(grid))

    # A click on the Icons heading opens it onto its sub-categories; the grid lists Icons, newest first.
    asked = len(all_listings(market))
    images.click(screen, table_row(ICONS))
    drawing.wait_for(lambda: any("sort=date&category_id=icons" in t for t in listings_since(market, asked)), 60,
                     f"the category asked {listings_since(market, asked)}" + session.ending())
    screen.stable(time.monotonic() + 60, lambda r: marked(r, ICONS) and marked(r, ICONS + 1, 90) and
                  len(buttons(r)) >= 3, step="the opened category")
    screen.shot("market_category_open")
    # Its heading again closes it: all categories once more.
    images.click(screen, table_row(ICONS))
    screen.stable(time.monotonic() + 60, lambda r: marked(r, ALL_CATEGORIES) and not marked(r, ICONS),
                  step="all categories again")

    # Search: "été" and Return ask the encoded term as most relevant; the results stand under their header.
    asked = len(all_listings(market))
    images.click(screen, SEARCH)
    screen.stable(time.monotonic() + 30, lambda r: any(near(Screen.pixel(r, x, 22), (63, 76, 86), 40)
                                                       for x in range(950, 1010)), step="the search field")
    type_in_field(screen, "été")
    screen.shot("market_search_typed")
    screen.xdotool("key", "Return")
    drawing.wait_for(lambda: any("query=%C3%A9t%C3%A9&sort=relevance" in t for t in listings_since(market, asked)),
                     60, f"the search asked {listings_since(market, asked)}" + session.ending())
    results = screen.stable(time.monotonic() + 60, lambda r: buttons(r) and min(b[1] for b in buttons(r)) > top + 30,
                            step="the results under the search header")
    screen.shot("market_search_results")
    print("the search sent:", listings_since(market, asked))

    # A term the server does not know: the no-assets state.
    images.click(screen, CANCEL)
    screen.stable(time.monotonic() + 60, lambda r: marked(r, FEATURED), step="Featured after Cancel")
    asked = len(all_listings(market))
    images.click(screen, SEARCH)
    screen.stable(time.monotonic() + 30, lambda r: any(near(Screen.pixel(r, x, 22), (63, 76, 86), 40)
                                                       for x in range(950, 1010)), step="the search field again")
    type_in_field(screen, "qzxjv")
    screen.xdotool("key", "Return")
    drawing.wait_for(lambda: any("query=qzxjv" in t for t in listings_since(market, asked)), 60,
                     "the unknown term was not asked" + session.ending())
    screen.stable(time.monotonic() + 60, empty_state, step="the no-assets state")
    screen.shot("market_no_assets")

    # Cancel returns to Featured, listed again.
    asked = len(all_listings(market))
    images.click(screen, CANCEL)
    drawing.wait_for(lambda: any("sort=featured" in t for t in listings_since(market, asked)), 60,
                     "Cancel listed nothing" + session.ending())
    screen.stable(time.monotonic() + 60, lambda r: marked(r, FEATURED) and len(buttons(r)) >= 6,
                  step="Featured after the search")

    # My Downloads with nothing downloaded: the downloaded state.
    market.say("downloads 0")
    asked = len(all_listings(market))
    images.click(screen, table_row(DOWNLOADED))
    drawing.wait_for(lambda: any(t.startswith("/api/v1/market/downloads") for t in listings_since(market, asked)),
                     60, "My Downloads asked nothing" + session.ending())
    screen.stable(time.monotonic() + 60, lambda r: empty_state(r) and marked(r, DOWNLOADED),
                  step="the downloaded state")
    screen.shot("market_downloaded_state")
    market.say("downloads 5")


def scenario(executable, market_program, display, png_dir, home):
    account.start_keyring(home)
    service = library.LibraryService()
    market = Market(market_program)
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    aim_at_market(environment, market)
    session = drawing.Session(executable, display, home, "market", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "market")
        page = screen.shot("market_page")

        grid = screen.keep(open_market(screen, session, market), "market_grid")
        check(pages(market) == [1], f"the first screen asked pages {pages(market)}")
        check(len(cells(grid)) >= 9, f"{len(cells(grid))} cells on the first screen")

        # The wheel down the grid: pages 2 and 3 come, each asked once however many turns follow.
        for wanted in (2, 3):
            def asked():
                screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
                return len(pages(market)) >= wanted
            drawing.wait_for(lambda: desktop_window.poll(asked, 5), 60,
                             f"the wheel did not bring page {wanted}: {pages(market)}" + session.ending())
        for _ in range(5):
            screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
        # The grid at rest at its end with its cells' buttons whole: the click below is aimed from this picture.
        end = screen.stable(time.monotonic() + 30, lambda r: len(cells(r)) >= 3 and buttons(r), step="the grid's end")
        screen.keep(end, "market_grid_end")
        check(pages(market) == [1, 2, 3], f"the listing pages asked: {pages(market)}")

        # A download click, the first ever: the first-use dialog, the user's library chosen in it; Continue sends
        # the copy and the add to that library.
        target = buttons(end)[0]
        images.click(screen, target)
        dialog = screen.stable(time.monotonic() + 60, lambda r: dialog_open(r) and continue_enabled(r),
                               step="the first-use dialog with its library")
        screen.shot("market_first_use")
        images.click(screen, CONTINUE)
        # The copy and the add go out together, on connections of their own: either may reach the server first.
        sent_copies = lambda: [t for t in market.requests("/copy") if "/status" not in t]  # noqa: E731
        drawing.wait_for(lambda: market.requests("/addtolibrary/" + library.LIBRARY) and sent_copies(), 60,
                         "Continue sent no copy and add to the library" + session.ending())
        copies = sent_copies()
        check(len(copies) == 1, f"the copies sent: {copies}")
        print("the server heard first:", [t for t in market.requests() if "/copy" in t or "/addtolibrary/" in t][0])
        asset = copies[0].split("/assets/", 1)[1].split("/", 1)[0]
        print("saved", asset, "into", library.LIBRARY)

        # The button spins, then opens; Open closes the market and places the asset's picture on the page.
        opened = screen.stable(time.monotonic() + 30, lambda r: not dialog_open(r) and is_open_look(r, target),
                               box=(target[0] - 20, target[1] - 20, target[0] + 20, target[1] + 20),
                               step="the open look after the spin")
        screen.shot("market_open_look")
        images.click(screen, target)
        colour = colour_of(asset)
        placed = screen.stable(time.monotonic() + 60,
                               lambda r: not buttons(r) and near(Screen.pixel(r, *PLACED), colour, 12),
                               step="the asset on the page")
        screen.shot("market_placed")
        fetched = [t for t in market.requests(f"/assets/{asset}/") if "/copy" not in t and "/addtolibrary/" not in t]
        print("the asset's pictures asked:", fetched[-2:])

        # Again the market: a copy answered 500 shows the error alert, and the button returns to download.
        market.say("fail-copies on")
        strip = [x for x in range(0, 1024) if drawing.is_white(Screen.pixel(placed, x, images.STRIP_ROW))]
        check(strip, "no image strip at the bottom")
        # The click is aimed from the grid at rest with a cell still to download.
        to_download = lambda r: [b for b in buttons(r) if not is_open_look(r, b)]  # noqa: E731
        grid = open_market(screen, session, market, (min(strip) + 34, images.STRIP_ROW), to_download)
        target = to_download(grid)[0]
        images.click(screen, target)
        chooser = screen.stable(time.monotonic() + 60, lambda r: chooser_rows(r, target), step="the chooser")
        screen.shot("market_chooser")
        images.click(screen, chooser_rows(chooser, target)[0])
        alert = screen.stable(time.monotonic() + 60, alert_open, step="the error alert")
        screen.shot("market_alert")
        check(not is_open_look(alert, target), "the failed save shows the open look")
        images.click(screen, alert_button(alert))
        back = screen.stable(time.monotonic() + 30, lambda r: not alert_open(r) and download_look(r, target),
                             step="the download look again")
        screen.shot("market_download_again")

        # Close places nothing more: the page is as the placing left it.
        close_market(screen, placed)
        choose_and_search(screen, session, market, (min(strip) + 34, images.STRIP_ROW))
        close_market(screen, placed)
        session.terminate()
    finally:
        session.close()
        service.stop()
        market.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-market-"))
