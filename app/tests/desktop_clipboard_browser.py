#!/usr/bin/env python3
"""A signed-in user opens the pen's clipboard browser in the real window under Xvfb, against the scripted service
of desktop_account.py, which here also answers a clipping's thumbnail (":rendition;size=N") as the clipping
scaled to N pixels across. On a page the '\\' key connects the simulated pen and its button-1 key ('[') opens
the pen menu; the menu's clipboard node opens the browser over the page on the link-pen card, whose button asks
to link the pen to the account's mail, and OK registers the pen with the clipboard. Three copies with the pen
then go up as three clippings, and the browser, opened again, shows the three in its cover flow with their
thumbnails; the bar's waterfall button lays them out in columns and its cover-flow button brings the cards
back; a click on the centred card fetches that clipping and places it on the page; and a click beside the list
closes the browser. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import struct
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_pen_clipboard as pen_clipboard  # noqa: E402
from desktop_input import read_png  # noqa: E402

check = drawing.check
pixel = drawing.Screen.pixel


THUMBNAIL_WIDTH = 512  # what the browser asks


def scaled_png(data, width):
    """The PNG `data` scaled to `width` pixels across (nearest pixel), as an RGBA PNG."""
    handle, path = tempfile.mkstemp(suffix=".png")
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        w, h, channels, rows = read_png(path)
    finally:
        os.remove(path)
    height = max(1, round(h * width / w))
    out = []
    for y in range(height):
        row = rows[min(h - 1, y * h // height)]
        line = bytearray()
        for x in range(width):
            p = row[(x * w // width) * channels:(x * w // width) * channels + channels]
            line += bytes(p[:3]) + (bytes(p[3:4]) if channels == 4 else b"\xff")
        out.append(b"\x00" + bytes(line))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(out), 6)) + chunk(b"IEND", b""))


class Handler(account.Handler):
    """The account's service, where the clipboard's paths below the storage ("/storage/device-links/<link>", as
    the browser asks them) are answered as the root's are, and a clipping's thumbnail at
    "device-links/<link>/:rendition;size=N" is the clipping scaled to N pixels across."""

    def do_GET(self):  # noqa: N802
        parts = urllib.parse.urlsplit(self.path)
        if parts.path.startswith("/storage/device-links/"):
            self.path = parts.path[len("/storage"):] + ("?" + parts.query if parts.query else "")
        path = urllib.parse.urlsplit(self.path).path
        prefix, marker = "/device-links/", "/:rendition;size="
        if not (path.startswith(prefix) and marker in path):
            super().do_GET()
            return
        self.record()
        link, size = urllib.parse.unquote(path[len(prefix):]).split(marker, 1)
        with self.server.lock:
            found = self.server.clippings.get(link)
        if found and size.isdigit():
            self.answer(200, self.server.rendition(link, found[0], int(size)), "image/png")
        else:
            self.answer(404, b"{}")

    def do_PUT(self):  # noqa: N802
        super().do_PUT()
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/storage/clipboard/"):
            link = "clip-" + path.rsplit("/", 1)[-1].split(".", 1)[0]
            with self.server.lock:
                found = self.server.clippings.get(link)
            if found:
                threading.Thread(target=self.server.rendition, args=(link, found[0], THUMBNAIL_WIDTH),
                                 daemon=True).start()


class Service(account.Service):
    handler = Handler

    def __init__(self):
        self.renditions = {}  # (device link, width) -> {"done": Event, "png": bytes}; guarded by rendition_lock
        self.rendition_lock = threading.Lock()
        super().__init__()

    def rendition(self, link, data, width):
        """The clipping's picture `width` pixels across, made once per link and width: decoding a page-sized PNG
        in python takes seconds, so each clipping's thumbnail is made as it comes in (see Handler.do_PUT), and
        a request for it meanwhile waits for that one."""
        with self.rendition_lock:
            job = self.renditions.get((link, width))
            mine = job is None
            if mine:
                job = self.renditions[link, width] = {"done": threading.Event()}
        if mine:
            try:
                job["png"] = scaled_png(data, width)
            finally:
                job["done"].set()
        else:
            job["done"].wait(300)
        return job.get("png", b"")

    def seen_prefix(self, prefix):
        with self.lock:
            return [r for r in self.requests if r["path"].startswith(prefix)]


PEN_KEY = "bracketleft"  # the simulated pen's button 1
CLIPBOARD_NODE = (512, 444)  # the pen menu's clipboard node, under its other two
BAR = (600, 150)  # on the browser's bar, right of its title
WATERFALL_BUTTON, COVER_FLOW_BUTTON = (304, 150), (278, 150)  # the bar's two layout buttons, left of the title
LINK_PEN = (511, 549)  # the link-pen card's "Link Pen"
CARD = (256, 176, 768, 640)  # the centred card of the cover flow, below the bar's lower edge
THUMBNAIL_ORIGIN, THUMBNAIL_SCALE = (256, 214), 0.5  # where the centred card shows its clipping's page, and how small
BADGE = (700, 570)  # the card's favourite badge, right of and below this corner
SIDE_CARD = (870, 400)  # on the turned card right of the centred one
COLUMN_GAP = (429, 240)  # between the waterfall's first two columns
BESIDE = (120, 700)  # on the page, left of and below the cover flow


def dimmed(rows):
    """The page under the pen menu's or the browser's dimming."""
    return max(pixel(rows, 200, 600)) < 160


def menu_shown(rows):
    return dimmed(rows) and drawing.is_white(pixel(rows, *CLIPBOARD_NODE)) and max(pixel(rows, *BAR)) < 160


def browser_shown(rows):
    return dimmed(rows) and all(abs(c - 241) <= 3 for c in pixel(rows, *BAR))


def cover_flow(rows):
    return browser_shown(rows) and max(pixel(rows, *SIDE_CARD)) > 140 and drawing.is_white(pixel(rows, *COLUMN_GAP))


def waterfall(rows):
    return browser_shown(rows) and max(pixel(rows, *SIDE_CARD)) < 140 and 225 <= min(pixel(rows, *COLUMN_GAP)) < 245


def alert_over_browser(rows):
    """An alert's box over the browser, whose bar it dims."""
    return pen_clipboard.alert_box(rows) is not None and max(pixel(rows, *BAR)) < 200


def link_card(rows):
    """The link-pen card centred, with its blue "Link Pen"."""
    blue = sum(1 for x in range(470, 555) for y in range(538, 562) if (lambda p: p[2] > p[0] + 40)(pixel(rows, x, y)))
    return cover_flow(rows) and blue > 50


def click(screen, point):
    screen.xdotool("mousemove", str(point[0]), str(point[1]), "click", "1", "mousemove", "1000", "700")


def pen_button(screen):
    """A click of the pen's button 1, which opens the pen menu or closes it."""
    screen.xdotool("keydown", PEN_KEY, "keyup", PEN_KEY)


def open_browser(screen, session, name):
    """The pen's button opens the pen menu; its clipboard node opens the browser over the page."""
    for _ in range(5):
        pen_button(screen)
        if drawing.poll(lambda: menu_shown(screen.shot()), 5):
            break
    drawing.wait_for(lambda: menu_shown(screen.shot()), 10, f"{name}: the pen's button opened no pen menu" +
                     session.ending())
    # The menu's nodes take no touches while they grow in: the click waits for them to rest, and is given
    # again if it came too soon all the same.
    screen.stable(time.monotonic() + 20, menu_shown)
    screen.shot(f"browser_{name}_pen_menu")
    for _ in range(5):
        click(screen, CLIPBOARD_NODE)
        if drawing.poll(lambda: browser_shown(screen.shot()), 5):
            break
    drawing.wait_for(lambda: browser_shown(screen.shot()), 10, f"{name}: the clipboard node opened no browser" +
                     session.ending())


def close_beside(screen, session, name):
    """A click beside the cover flow closes the browser back to the pen menu, whose button closes it too."""
    click(screen, BESIDE)
    drawing.wait_for(lambda: menu_shown(screen.shot()), 20, f"{name}: a click beside the list left the browser open")
    screen.shot(f"browser_{name}_closed")
    pen_button(screen)
    drawing.wait_for(lambda: not dimmed(screen.shot()), 20, f"{name}: the pen's button left the pen menu open" +
                     session.ending())
    # The menu takes touches until its fade has ended.
    return screen.stable(time.monotonic() + 20, lambda r: not dimmed(r))


def near_mark(point, marks, reach=2):
    steps = range(-reach, reach + 1)
    return any((point[0] + i, point[1] + j) in marks for i in steps for j in steps)


def card_marks(rows, step=1):
    """The dark pixels of the centred card, its badge left out."""
    return {(x, y) for x in range(CARD[0], CARD[2], step) for y in range(CARD[1], CARD[3], step)
            if sum(pixel(rows, x, y)) < 690 and not (x >= BADGE[0] and y >= BADGE[1])}


def check_thumbnail(page, rows, name):
    """The centred card shows the page's marks at half their size from the card's picture origin."""
    marks = pen_clipboard.ink(page)
    x0, y0 = THUMBNAIL_ORIGIN
    mapped = {(round(x0 + THUMBNAIL_SCALE * x), round(y0 + THUMBNAIL_SCALE * y)) for x, y in marks}
    shown = card_marks(rows)
    check(len(mapped) > 40, f"{name}: {len(mapped)} marks on the copied page")
    hit = sum(1 for p in mapped if near_mark(p, shown)) / len(mapped)
    back = sum(1 for p in shown if near_mark(p, mapped)) / max(1, len(shown))
    print(f"{name}: {hit:.0%} of the page's marks on the card, {back:.0%} of the card's marks on the page")
    check(hit > 0.8 and back > 0.8, f"{name}: the centred card is not the latest clipping ({hit:.0%}, {back:.0%})")


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    # Not "browser": the stand-in browser keeps its log as browser.log in the same home.
    session = drawing.Session(executable, display, home, "clipboard-browser",
                              account.environment(home, service, folder))
    try:
        blank = account.open_first_page(screen, session, home, log, "browser")
        stroke = drawing.drag_points(0.1, 0.5, 300, 80)
        drawing.drag(screen, stroke)
        unplugged = screen.stable(time.monotonic() + 30, drawing.reaches_the_end(blank, stroke),
                                  step="the first stroke")
        button = [(x, y) for x in range(pen_clipboard.PEN_SETTINGS[0] - 20, pen_clipboard.PEN_SETTINGS[0] + 20)
                  for y in range(pen_clipboard.PEN_SETTINGS[1] - 20, pen_clipboard.PEN_SETTINGS[1] + 20)]
        in_button = lambda rows: [pixel(rows, *p) for p in button]  # noqa: E731
        screen.xdotool("key", "backslash")
        # One picture a look: the button's pixels read from one screenshot.
        drawing.wait_for(lambda: in_button(screen.shot()) != in_button(unplugged), 20, "the '\\' key connected no pen")

        # Signed in with a new pen: the browser opens on the link-pen card, and its button links the pen.
        open_browser(screen, session, "unlinked")
        screen.stable(time.monotonic() + 20, link_card)
        screen.shot("browser_link_card")
        registrations = lambda: [r for r in pen_clipboard.clipboard_requests(service)  # noqa: E731
                                 if ";create=false" not in r["headers"].get("x-device-id", "")]
        click(screen, LINK_PEN)
        drawing.wait_for(lambda: alert_over_browser(screen.shot()), 20, "Link Pen asked nothing")
        screen.shot("browser_link_confirm")
        check(not registrations(), "the pen was registered before OK")
        pen_clipboard.answer_alert(screen, pen_clipboard.ALERT_OK)
        drawing.wait_for(registrations, 30, "OK registered no pen" + session.ending())
        registration = registrations()[0]
        headers = {k.lower(): v for k, v in registration["headers"].items()}
        check(registration["method"] == "GET" and registration["path"] == "/storage/clipboard" and
              headers.get("x-device-id") == 'pelloc-simulated-1;name="Simulated Pen"' and
              headers.get("authorization") == "Bearer " + account.ACCESS_TOKEN,
              f"the registration: {registration['method']} {registration['path']} {headers}")
        # "Pen linked"; its OK, and the link card fades out for the copy-with-pen card.
        linked = lambda rows: alert_over_browser(rows) and pen_clipboard.one_button_alert(rows)  # noqa: E731
        drawing.wait_for(lambda: linked(screen.shot()), 20, "no alert said the pen is linked")
        screen.shot("browser_linked_alert")
        pen_clipboard.dismiss_alert(screen, pen_clipboard.ALERT_ONE, linked, "the pen-linked alert stayed")
        screen.stable(time.monotonic() + 20, lambda r: cover_flow(r) and not link_card(r),
                      step="the browser once the pen is linked")
        screen.shot("browser_linked")
        page = close_beside(screen, session, "linked")

        # Three copies, of the page with one, two and three strokes more, go up as three clippings.
        uploads = lambda: [r for r in pen_clipboard.clipboard_requests(service) if r["method"] == "PUT"]  # noqa: E731
        for n, base in enumerate((420, 500, 580)):
            stroke = drawing.drag_points(0.2, 0.8, base, 40 * (n - 1))
            drawing.drag(screen, stroke)
            drawn = screen.stable(time.monotonic() + 30, lambda r: not dimmed(r) and
                                  drawing.reaches_the_end(page, stroke)(r), step=f"stroke {n + 1}")
            check(pen_clipboard.ink(drawn) != pen_clipboard.ink(page), f"stroke {n + 1} was not drawn")
            page = drawn
            pen_clipboard.press(screen, (700, base - 40), lambda: len(uploads()) > n, 20,
                                f"copy {n + 1} uploaded nothing" + session.ending())
            screen.stable(time.monotonic() + 20, lambda r: not dimmed(r))
        pinned = [{k.lower(): v for k, v in r["headers"].items()}.get("x-pinned") for r in uploads()]
        check(pinned == ["false"] * 3, f"the copies' uploads: {[r['path'] for r in uploads()]}, pinned {pinned}")
        links = ["clip-" + r["path"].rsplit("/", 1)[-1][:-len(".png")] for r in uploads()]

        # The browser shows them, newest first, with their thumbnails.
        before = screen.stable(time.monotonic() + 20, lambda r: not dimmed(r))
        open_browser(screen, session, "clippings")
        thumbnails = lambda: {r["path"] for r in service.seen_prefix("/device-links/")  # noqa: E731
                              if ":rendition" in r["path"]}
        drawing.wait_for(lambda: len(thumbnails()) == 3, 60, f"thumbnails asked: {thumbnails()}" + session.ending())
        check(thumbnails() == {f"/device-links/{link}/:rendition;size=512" for link in links},
              f"the thumbnails asked are {thumbnails()}, not the clippings' {links}")
        shown = screen.stable(time.monotonic() + 60, lambda r: cover_flow(r) and len(card_marks(r, 2)) > 40, CARD)
        screen.shot("browser_clippings")
        check_thumbnail(page, shown, "the centred card")

        # The waterfall lays the three out in columns; the cover flow comes back.
        click(screen, WATERFALL_BUTTON)
        screen.stable(time.monotonic() + 20, waterfall)
        screen.shot("browser_waterfall")
        click(screen, COVER_FLOW_BUTTON)
        screen.stable(time.monotonic() + 20, cover_flow, CARD)
        screen.shot("browser_cover_flow")

        # A click on the centred card fetches the newest clipping and places it on the page.
        fetched = len(service.seen_prefix("/device-links/"))
        click(screen, (512, 400))
        drawing.wait_for(lambda: pen_clipboard.bar_shown(screen.shot()), 30,
                         "a click on the centred card placed nothing" + session.ending())
        fetches = [r["path"] for r in service.seen_prefix("/device-links/")[fetched:]]
        check(fetches == ["/device-links/" + links[-1]], f"the click fetched {fetches}, not {links[-1]}")
        placed = screen.stable(time.monotonic() + 30, pen_clipboard.bar_shown)
        screen.shot("browser_placed")
        check(not dimmed(placed), "the pen menu stayed over the placed picture")
        for _ in range(10):
            click(screen, pen_clipboard.IMAGE_DONE)
            if drawing.poll(lambda: not pen_clipboard.bar_shown(screen.shot()), 2):
                break
        after = screen.stable(time.monotonic() + 30, lambda r: not pen_clipboard.bar_shown(r) and not dimmed(r))
        screen.shot("browser_pasted")
        pen_clipboard.check_pasted(page, before, after, (512, 384), "the browser's paste")

        # Opened once more, a click beside the list closes it.
        open_browser(screen, session, "again")
        screen.stable(time.monotonic() + 20, cover_flow, CARD)
        close_beside(screen, session, "again")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-browser-"))
