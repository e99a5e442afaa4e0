#!/usr/bin/env python3
"""The asset browser in the real window under Xvfb. A user signs in from the first-run tour against the scripted
services the signed-in scripts share (desktop_account.py), whose storage lists the user's files: 62 pictures with
long and non-Latin names, three folders (one shared, one empty), a video and a PSD, 30 to a page. On a page the
image button's "My Files" opens the browser over the page: the bar's logo and title and Close, and no account
button (the application allows no switching of accounts). The first root listing is scripted 503: the error
screen shows, and its retry sends a second listing. Close removes the browser and places nothing. Screenshots
are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import json
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402

check = drawing.check
FILES = "/storage/files"
DIRECTORY = "application/vnd.voruza.directory+json"
PAGE = 30


def entries():
    """The root's children, newest first, as the storage lists them."""
    names = [f"Ελληνικό τοπίο με πολύ μεγάλο όνομα {i:02d}.png" if i % 3 == 0 else
             f"日本の写真 {i:02d}.png" if i % 3 == 1 else
             f"A rather long picture name that keeps going and going {i:02d}.png" for i in range(62)]
    children = [{"name": name, "type": "image/png", "etag": f'"p{i}"', "md5": "AAAA", "size": 100,
                 "modified": f"2026-01-{1 + i // 3:02d}T12:{i % 60:02d}:00Z"} for i, name in enumerate(names)]
    children += [{"name": "Clip.mov", "type": "video/quicktime", "etag": '"v"', "md5": "AAAA", "size": 100,
                  "modified": "2026-02-01T12:00:00Z"},
                 {"name": "Layers.psd", "type": "image/vnd.adobe.photoshop", "etag": '"s"', "md5": "AAAA",
                  "size": 100, "modified": "2026-02-02T12:00:00Z"}]
    for name, shared in (("Shared with me", "incoming"), ("Empty", None), ("Φάκελος", None)):
        folder = {"name": name, "type": DIRECTORY, "etag": f'"d-{name}"', "modified": "2026-02-03T12:00:00Z"}
        if shared:
            folder["collaboration"] = shared
        children.append(folder)
    return sorted(children, key=lambda c: c["modified"], reverse=True)


class BrowserHandler(account.Handler):
    """The signed-in scripts' services; the user's files listed page by page, the first root listing 503."""

    def files(self, entry):
        server = self.server
        with server.lock:
            server.listings += 1
            failing = server.listings <= server.failures
        if failing:
            self.answer(503, b"{}")
            return
        children = entries()
        start = int(entry["query"].get("start", "0") or 0)
        limit = int(entry["query"].get("limit", str(PAGE)) or PAGE)
        page = children[start:start + min(limit, PAGE)]
        headers = [("ETag", '"root-1"')]
        if start + len(page) < len(children):
            headers.append(("x-children-next-start", str(start + len(page))))
        body = json.dumps({"name": "files", "etag": '"root-1"', "modified": "2026-02-03T12:00:00Z",
                           "children": page}).encode()
        self.answer(200, body, DIRECTORY, headers=headers)

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.rstrip("/") == FILES:
            self.files(self.record())
        else:
            account.Handler.do_GET(self)


class BrowserService(account.Service):
    handler = BrowserHandler

    def __init__(self):
        self.listings = 0  # root listings answered, under the lock
        self.failures = 10 ** 9  # listings up to this number answer 503 (the client retries a 503 itself)
        super().__init__()


def where(rows, box, test, step=1):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step) if test(drawing.Screen.pixel(rows, x, y))]


def ink(rows, box, step=1):
    """The text grey's strokes, antialiased: dark and not blue."""
    return where(rows, box, lambda p: max(p) < 170 and p[2] - p[0] < 40, step)


def blue(rows, box, step=1):
    """The accent blue's strokes (the retry button's title)."""
    return where(rows, box, lambda p: p[2] - p[0] > 60 and p[2] > 200, step)


def centre(found):
    return sum(p[0] for p in found) // len(found), sum(p[1] for p in found) // len(found)


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = BrowserService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "assetbrowser", account.environment(home, service, folder))
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "assetbrowser")
        page = screen.shot("assetbrowser_page")

        # The image button's menu; "My Files" is its third row.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "assetbrowser_image_menu")
        images.click(screen, rows[2])

        # The browser over the page: every root listing fails with 503, so the error screen shows in it.
        drawing.wait_for(lambda: service.listings >= 1, 60, "no root listing was sent" + session.ending())
        shown = screen.stable(time.monotonic() + 60, lambda r: len(ink(r, (0, 0, 1024, 44))) > 40 and
                              len(ink(r, (0, 60, 1024, 768), step=2)) > 40 and blue(r, (0, 60, 1024, 768), step=2),
                              step="the error screen")
        screen.shot("assetbrowser_error")
        with service.lock:
            before = service.listings
            service.failures = 0
        print("the root listings before the retry:", before)
        # No account button: the bar's right end stays clear of the text grey.
        check(not ink(shown, (930, 0, 1024, 44)), "an account button on the browser's bar")
        check(ink(shown, (0, 0, 120, 44)), "no Close at the bar's left")
        check(ink(shown, (400, 0, 624, 44)), "no logo and title at the bar's centre")
        bar = ink(shown, (0, 0, 1024, 44))
        print("the bar's ink:", len(bar), "points from", min(bar), "to", max(bar))

        # Retry: the error screen's blue button, the second listing.
        retry = blue(shown, (0, 60, 1024, 768))
        check(retry, "no retry button on the error screen")
        images.click(screen, centre(retry))
        drawing.wait_for(lambda: service.listings > before, 60, "the retry sent no listing" + session.ending())
        # The listed page takes the error screen down (the folder's grid is not drawn yet: its area stays white).
        listed = screen.stable(time.monotonic() + 30, lambda r: not blue(r, (0, 60, 1024, 768), step=2),
                               step="the error screen going")
        screen.shot("assetbrowser_listed")

        # Close, at the bar's left: the page comes back, nothing placed.
        close = ink(listed, (0, 0, 120, 44))
        check(close, "no Close on the browser's bar")
        images.click(screen, centre(close))
        back = screen.stable(time.monotonic() + 30,
                             lambda r: drawing.Screen.pixel(r, 512, 384) == drawing.Screen.pixel(page, 512, 384),
                             step="the page after Close")
        screen.shot("assetbrowser_closed")
        check(drawing.Screen.pixel(back, 512, 384) == drawing.Screen.pixel(page, 512, 384),
              "the page did not come back")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-assetbrowser-"))
