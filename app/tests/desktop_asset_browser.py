#!/usr/bin/env python3
"""The asset browser in the real window under Xvfb. A user signs in from the first-run tour against the scripted
services the signed-in scripts share (desktop_account.py); the profile names the storage loopback program as the
user's files, seeded with 62 pictures with long and non-Latin names, three folders (one shared, one empty), a
video and a PSD, 30 to a page. On a page the image button's "My Files" opens the browser over the page: the bar's
logo and title and Close, and no account button (the application allows no switching of accounts). Every root
listing is scripted 503 (the server's answers file): the error screen shows, and its retry sends a listing the
store answers (the server's log). Close removes the browser and places nothing. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at. On the listed folder's bar, More opens its menu under its button,
and search takes a typed "Ελ" (the store's log shows it paging through the folder); Cancel brings the title back.
The store also holds this application's books (one of five pages, one of one page, each page its own colour) and a
Vexel project: opened again, the browser shows the assets and libraries toolbar over the source row (Files and the
three package sources); "Pelloc Books" shows the books' grid, the five-page book opens its pages, the third opens
the one-up viewer, and Open places that page on the drawing (its colour at the centre). Opened once more, Design
Libraries slides the underline over and lists the store's library with its picture; its page, the one-up viewer
and Open place that picture on the drawing."""
import json
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import loopback  # noqa: E402

check = drawing.check
FILES = "/storage/files"
PAGE = 30
# This application's books in the store: each page its own colour, the five-page book listed first (newest).
BOOK_PAGES = [(230, 40, 150), (40, 200, 90), (250, 140, 20), (90, 60, 220), (20, 180, 200)]
SINGLE_PAGE = (200, 200, 40)
FIVE_PAGE_NAME = "Πέντε σελίδες 五ページの本"
# A design library in the store's libraries folder: one picture in its own colour.
LIBRARY_PICTURE = (60, 150, 110)
# Where the error screen's message and blue retry lie: below the toolbar and the source row, which the folder shows
# while its listing loads (a spinner under it) and whose Files sign is blue too.
ERROR_AREA = (0, 160, 1024, 768)


def png(width, height, colour):
    """A small flat picture, so the listing gives its width and height."""
    row = b"\0" + bytes(colour) * width
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +  # noqa: E731
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def seed(home):
    """The user's files as a folder tree: 62 pictures with long and non-Latin names (Greek, Japanese, Chinese), three
    folders (one shared, one empty), a video and a PSD. Answers the tree and the folder to name as shared."""
    tree = os.path.join(home, "storage-tree")
    files = os.path.join(tree, FILES.lstrip("/"))
    for folder in ("Shared with me", "Empty", "Φάκελος"):
        os.makedirs(os.path.join(files, folder))
    with open(os.path.join(files, "Φάκελος", "Μέσα.png"), "wb") as f:
        f.write(png(8, 6, (40, 90, 200)))
    for i in range(62):
        name = (f"Ελληνικό τοπίο με πολύ μεγάλο όνομα {i:02d}.png" if i % 3 == 0 else
                f"日本の写真 {i:02d}.png" if i % 6 == 1 else
                f"中国的照片 {i:02d}.png" if i % 3 == 1 else
                f"A rather long picture name that keeps going and going {i:02d}.png")
        with open(os.path.join(files, name), "wb") as f:
            f.write(png(16 + i, 12, (200, 4 * i, 60)))
    for name in ("Clip.mov", "Layers.psd"):
        with open(os.path.join(files, name), "wb") as f:
            f.write(b"\0" * 64)
    # Listed newest first by their paths: the single page, then the five pages.
    book(tree, "voruzapelloc", "a-single", "一ページの本", "application/vnd.voruza.pellocbook+dcx", [SINGLE_PAGE])
    book(tree, "voruzapelloc", "b-five", FIVE_PAGE_NAME, "application/vnd.voruza.pellocbook+dcx", BOOK_PAGES)
    book(tree, "voruzavexel", "a-vexel", "Σχέδιο Vexel", "application/vnd.voruza.vexel+dcx",
         [(120, 120, 120), (160, 160, 160)])
    design_library(tree)
    return tree, FILES.lstrip("/") + "/Shared with me"


def design_library(tree):
    """A library under the libraries' root: its manifest with one image element whose primary component is a flat
    picture in the library picture's colour."""
    directory = os.path.join(tree, "storage", "assets", "voruza-libraries", "lib-harbour")
    os.makedirs(directory)
    component = "harbour-picture"
    with open(os.path.join(directory, component), "wb") as f:
        f.write(png(64, 48, LIBRARY_PICTURE))
    element = {"id": "harbour-element", "name": "Harbour", "type": "application/vnd.voruza.element.image+dcx",
               "components": [{"id": component, "name": component, "path": component, "rel": "primary",
                               "state": "modified", "type": "image/png", "width": 64, "height": 48}]}
    manifest = {"id": "composite-harbour", "name": "Κήπος 庭", "type": "application/vnd.voruza.library+dcx",
                "state": "modified", "manifest-format-version": 5,
                "children": [{"id": "elements", "name": "elements", "children": [element]}]}
    with open(os.path.join(directory, "manifest"), "w") as f:
        json.dump(manifest, f, ensure_ascii=False)


def book(tree, product, folder, name, kind, colours):
    """A package under the product's root: its manifest naming one page per colour, each page's rendition
    component a flat picture of that colour."""
    directory = os.path.join(tree, "storage", "assets", product, folder)
    os.makedirs(directory)
    children = []
    for i, colour in enumerate(colours):
        component = f"{folder}-page-{i}"
        with open(os.path.join(directory, component), "wb") as f:
            f.write(png(64, 48, colour))
        children.append({"id": f"node-{i}", "name": f"Page {i + 1}",
                         "components": [{"id": component, "name": component, "path": component, "rel": "rendition",
                                         "state": "modified", "type": "image/png"}]})
    manifest = {"id": f"composite-{folder}", "name": name, "type": kind, "state": "modified",
                "manifest-format-version": 5, "children": children}
    with open(os.path.join(directory, "manifest"), "w") as f:
        json.dump(manifest, f, ensure_ascii=False)


class Storage(loopback.Server):
    """The storage loopback program over the seeded tree (or the given one, with the given switches), its answers
    file and its JSON log."""

    def __init__(self, executable, home, tree=None, switches=()):
        if tree is None:
            tree, shared = seed(home)
            switches = ["--shared", shared, "incoming", *switches]
        self.answers = os.path.join(home, "storage-answers")
        self.log = os.path.join(home, "storage-log.jsonl")
        super().__init__([executable, tree, str(PAGE), "--answers", self.answers, "--log", self.log, *switches],
                         "storage")

    def answer(self, rules):
        """Rewrites the answers file in one step: the server reads it at every request."""
        with open(self.answers + ".new", "w") as f:
            f.write("".join(rule + "\n" for rule in rules))
        os.replace(self.answers + ".new", self.answers)

    def requests(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def listings(self):
        """The root listings the server was sent."""
        return [r for r in self.requests() if r["method"] == "GET" and r["path"].rstrip("/") == FILES]



class BrowserService(account.Service):
    """The signed-in scripts' services, whose profile names the loopback storage as the user's files."""

    storage = None

    def profile(self):
        profile = super().profile()
        features = profile["endpoints"][0]["features"]
        # The files, the applications' packages ("assets/<product>/") and the design libraries are all the loopback
        # store's.
        for feature in ("files", "assets", "libraries"):
            features[feature] = {"storage": {"uri": self.storage.url("/storage/")}}
        return profile


where = drawing.where
Bounded = drawing.Bounded


def dark(below, test=lambda p: True):
    """Every channel under `below`, and what `test` asks besides."""
    return Bounded(lambda p: max(p) < below and test(p), (0, below - 1), (0, below - 1), (0, below - 1))


def ink(rows, box, step=1):
    """The text grey's strokes, antialiased: dark and not blue."""
    return where(rows, box, dark(170, lambda p: p[2] - p[0] < 40), step)


def blue(rows, box, step=1):
    """The accent blue's strokes (the retry button's title)."""
    return where(rows, box, Bounded(lambda p: p[2] - p[0] > 60 and p[2] > 200, red=(0, 194), blue=(201, 255)), step)


def pictures(rows, step=2):
    """The seeded pictures' thumbnails in the folder area: red 200, blue 60, each its own green."""
    return where(rows, (0, 60, 1024, 768),
                 Bounded(lambda p: abs(p[0] - 200) < 16 and abs(p[2] - 60) < 16, red=(185, 215), blue=(45, 75)), step)


def greens(rows):
    """The seeded pictures' greens the thumbnails show, eight levels to a step (the pictures' greens are 4 apart)."""
    return {drawing.Screen.pixel(rows, x, y)[1] // 8 for x, y in pictures(rows)}


def centre(found):
    return sum(p[0] for p in found) // len(found), sum(p[1] for p in found) // len(found)


def scenario(executable, storage_executable, display, png_dir, home):
    account.start_keyring(home)
    storage = Storage(storage_executable, home)
    BrowserService.storage = storage
    # Every root listing fails until the retry (the client retries a 503 itself).
    storage.answer([f"GET {FILES} 503"])
    service = BrowserService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "assetbrowser", account.environment(home, service, folder))
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "assetbrowser")
        page = screen.shot("assetbrowser_page")

        # The image button's menu; "My Files" is its third row.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "assetbrowser_image_menu")
        images.click(screen, rows[2])

        # The browser over the page: every root listing fails with 503, so the error screen shows in it.
        drawing.wait_for(lambda: storage.listings(), 60, "no root listing was sent" + session.ending())
        shown = screen.stable(time.monotonic() + 60, lambda r: len(ink(r, (0, 0, 1024, 44))) > 40 and
                              len(ink(r, ERROR_AREA, step=2)) > 40 and blue(r, ERROR_AREA, step=2),
                              step="the error screen")
        screen.keep(shown, "assetbrowser_error")
        check(all(r["status"] == 503 for r in storage.listings()), "a root listing not answered 503")
        dropped_connections(screen, storage, session, shown)
        before = len(storage.listings())
        storage.answer([])
        print("the root listings before the retry:", before)
        # No account button: the bar's right end stays clear of the text grey.
        check(not ink(shown, (930, 0, 1024, 44)), "an account button on the browser's bar")
        check(ink(shown, (0, 0, 120, 44)), "no Close at the bar's left")
        check(ink(shown, (400, 0, 624, 44)), "no logo and title at the bar's centre")
        bar = ink(shown, (0, 0, 1024, 44))
        print("the bar's ink:", len(bar), "points from", min(bar), "to", max(bar))

        # Retry: the error screen's blue button, the second listing.
        # Below the assets and libraries toolbar, whose selected button and underline are blue too.
        retry = blue(shown, ERROR_AREA)
        check(retry, "no retry button on the error screen")
        # The files service may still hold listings back from the refusals above until its next connection
        # check: a retry in that window sends nothing, so a person clicks again until the listing goes out.
        deadline = time.monotonic() + 60
        while not any(r["status"] == 200 for r in storage.listings()):
            check(time.monotonic() < deadline, "the retry sent no listing" + session.ending())
            images.click(screen, centre(retry))
            drawing.poll(lambda: any(r["status"] == 200 for r in storage.listings()), 3)
        print("the retry's listing:", [r["query"] for r in storage.listings()[before:]])
        # The listed page takes the error screen down (the source header's folder sign above the grid is blue too).
        listed = screen.stable(time.monotonic() + 30, lambda r: not blue(r, ERROR_AREA, step=2),
                               step="the error screen going")
        screen.shot("assetbrowser_listed")
        # The source header lies below the bar (and the toolbar under it), whole: its dark pill button is there from
        # top to bottom, about 33 points high.
        pill = where(listed, (300, 40, 724, 200), dark(90))
        check(pill and min(y for _, y in pill) > 48 and max(y for _, y in pill) - min(y for _, y in pill) > 25,
              "the source header is not whole below the bar")
        print("the source header's button from", min(pill, key=lambda p: p[1]), "to", max(pill, key=lambda p: p[1]))

        # The folder's grid: each file's thumbnail, drawn from its own picture, so the tiles differ in colour. The
        # thumbnails come one by one and fade in, and a loaded program can hold the grid still with only a few of
        # them shown: the wait is for the colours themselves (a liveness bound, far above the few seconds they
        # take), so a grid that shows one picture in every tile still fails it.
        looks = []

        def own_colours(rows):
            looks.append(len(greens(rows)))
            return len(pictures(rows)) > 200 and looks[-1] >= 8

        try:
            grid = screen.stable(time.monotonic() + 60, own_colours, step="the grid's thumbnails")
        except drawing.Failure as failure:
            raise drawing.Failure(f"the grid's thumbnails are not each in their own colour: {failure}; the greens "
                                  f"of the last looks {looks[-5:]}") from failure
        screen.keep(grid, "assetbrowser_grid")
        print("the grid's thumbnail points:", len(pictures(grid)), "in", len(greens(grid)), "greens")
        renditions = [r for r in storage.requests() if ":rendition" in r.get("path", "")]
        print("renditions asked:", len(renditions))
        check(renditions, "the grid asked for no rendition")

        # The listed folder's bar: search at the right end, more beside it, no account button.
        bar = screen.stable(time.monotonic() + 30, lambda r: ink(r, (960, 0, 1024, 44)) and ink(r, (880, 0, 960, 44)),
                            step="the search and more items")
        more = centre(ink(bar, (880, 0, 960, 44)))
        search = centre(ink(bar, (960, 0, 1024, 44)))
        print("the bar's more item at", more, "and search item at", search)

        # More opens its menu under its button: text-grey rows below the bar around the item.
        # The grid's titles are text grey too: the menu is what it adds to them.
        around = (more[0] - 200, 50, min(1024, more[0] + 200), 200)
        titles = len(ink(grid, around))
        images.click(screen, more)
        menu = screen.stable(time.monotonic() + 30, lambda r: len(ink(r, around)) > titles + 40,
                             step="the more menu")
        screen.shot("assetbrowser_more_menu")
        rows = ink(menu, (more[0] - 200, 50, min(1024, more[0] + 200), 200))
        print("the more menu's ink:", len(rows), "points from", min(rows), "to", max(rows))
        check(min(p[1] for p in rows) > 44, "the more menu is not under the bar")
        # A click beside it closes it.
        images.click(screen, (300, 600))
        screen.stable(time.monotonic() + 30, lambda r: len(ink(r, around)) <= titles + 10,
                      step="the more menu closing")

        # Search: the field takes typed "Ελ", which filters the folder through all its pages (the log shows the
        # second page asked for); Cancel brings the title back.
        before_search = len(storage.listings())
        images.click(screen, search)
        screen.stable(time.monotonic() + 30, lambda r: not ink(r, (430, 0, 600, 44)), step="the search field")
        screen.xdotool("type", "--delay", "80", "Ελ")
        typed = screen.stable(time.monotonic() + 30, lambda r: len(ink(r, (0, 0, 1024, 44))) > 40,
                              step="the typed search")
        screen.shot("assetbrowser_search")
        drawing.wait_for(lambda: any("start=" in r["query"] for r in storage.listings()[before_search:]), 60,
                         "the search asked for no further page" + session.ending())
        print("the listings the search sent:", [r["query"] for r in storage.listings()[before_search:]])
        cancel = ink(typed, (955, 0, 1024, 44))
        check(cancel, "no Cancel at the bar's right")
        images.click(screen, centre(cancel))
        listed = screen.stable(time.monotonic() + 30,
                               lambda r: ink(r, (400, 0, 624, 44)) and ink(r, (0, 0, 120, 44)),
                               step="the title after Cancel")
        screen.shot("assetbrowser_after_search")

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
        packages(screen, storage, session)
        libraries(screen, storage, session)
        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()


def dropped_connections(screen, storage, session, shown):
    """Every request refused (403, a failure the files service counts; a dropped connection while online is not
    counted), from the error screen on, with retry clicked again and again. After five counted failures the service
    counts itself disconnected and refuses listings without sending them; its session's ongoing connection check,
    which every session runs, makes it take requests again at most 15 s later, quietly, so no disconnect alert
    comes. The clicks go on for over 30 s past the first refusal, when the alert would have come, each waiting for
    the error screen to come back."""
    retry = centre(blue(shown, ERROR_AREA))
    corner = drawing.Screen.pixel(shown, 1000, 740)
    storage.answer(["* /storage/* 403"])

    def refused_by_server():
        return len([r for r in storage.requests() if r["status"] == 403])

    clicks = []  # (seconds since the first click, whether the click's listing reached the server)
    start = time.monotonic()
    refused = None
    while True:
        sent_before = refused_by_server()
        images.click(screen, retry)
        again = screen.stable(time.monotonic() + 60, lambda r: blue(r, ERROR_AREA, step=2),
                              step="the error screen after a refused listing")
        check(drawing.Screen.pixel(again, 1000, 740) == corner, "something dimmed the browser (an alert?)")
        sent = refused_by_server() > sent_before
        now = time.monotonic() - start
        clicks.append((round(now, 1), sent))
        if not sent and refused is None:
            refused = now
            screen.shot("assetbrowser_disconnected")
        # Past the alert's time, once the service has taken a request again after holding them back.
        if refused is not None and now - refused > 35 and any(s for t, s in clicks if t > refused):
            break
        check(now < 150, f"the files service never took requests again: {clicks}" + session.ending())
    print("retry clicks (seconds, sent):", clicks)
    check(refused is not None, "the service never held a listing back while every request was refused")
    # Taken again at all, by the session's own check: how soon is the program's timer against a loaded machine's
    # clock, so the bound is the loop's liveness bound above, not the 15 s.
    resumed = [t for t, sent in clicks if sent and t > refused]
    check(resumed, f"not taken again after the refusal: {clicks}")
    screen.shot("assetbrowser_no_disconnect_alert")


def near(colour, reach=14):
    return drawing.near(colour, reach)


def packages(screen, storage, session):
    """The browser opened again: the toolbar and the source row, this application's books, the five-page book's
    pages, the third in the one-up viewer, and Open placing it on the drawing."""
    # Closed, the page is left in the image mode: its Done brings the header bar back.
    images.click(screen, (751, 716))
    screen.stable(time.monotonic() + 30, lambda r: not where(r, (700, 695, 800, 735), lambda p: p[2] - p[0] > 60,
                                                              step=2), step="the image mode's bar going")
    images.click(screen, images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, "assetbrowser_image_menu_again")
    images.click(screen, rows[2])
    # The toolbar's two buttons under the bar, the source row under them: Files dark, then the package sources.
    shown = screen.stable(time.monotonic() + 60, lambda r: len(ink(r, (640, 112, 800, 150))) > 30 and
                          len(ink(r, (330, 112, 520, 150))) > 30 and len(pictures(r)) > 200,
                          step="the source row over the files")
    screen.shot("assetbrowser_sources")
    check(ink(shown, (180, 50, 340, 80)) or blue(shown, (180, 50, 340, 80)), "no My Assets in the toolbar")
    check(ink(shown, (680, 50, 860, 80)), "no Design Libraries in the toolbar")
    pill = where(shown, (220, 112, 340, 150), dark(90))
    check(pill, "Files is not the dark selected source")
    # "Pelloc Books", the row's last source.
    images.click(screen, centre(ink(shown, (640, 112, 800, 150))))
    first = near(BOOK_PAGES[0])
    drawing.wait_for(lambda: any("/assets/" in r["path"] for r in storage.requests()), 60,
                     "the books' root was not listed" + session.ending())
    print("the store's answers under assets:",
          [(r["path"], r["status"]) for r in storage.requests() if "/assets/" in r["path"]][:12])
    grid = screen.stable(time.monotonic() + 60, lambda r: len(where(r, (0, 150, 1024, 768), first, step=2)) > 400 and
                         len(where(r, (0, 150, 1024, 768), near(SINGLE_PAGE), step=2)) > 400,
                         step="the books' grid")
    screen.shot("assetbrowser_books")
    listed = [r for r in storage.requests() if r["method"] == "GET" and
              r["path"].rstrip("/") == "/storage/assets/voruzapelloc"]
    check(listed, "the books' root was not listed")
    for colour in BOOK_PAGES[1:4]:
        check(where(grid, (0, 150, 1024, 768), near(colour), step=2), f"the book's page {colour} is not shown")
    check(not where(grid, (0, 150, 1024, 768), near(BOOK_PAGES[4]), step=2), "a fifth thumbnail in the cell")
    # The five-page book opens its pages under its name.
    images.click(screen, centre(where(grid, (0, 150, 1024, 768), first, step=2)))
    pages = screen.stable(time.monotonic() + 60,
                          lambda r: all(len(where(r, (0, 44, 1024, 768), near(c), step=2)) > 200 for c in BOOK_PAGES),
                          step="the book's pages")
    screen.shot("assetbrowser_book_pages")
    check(len(ink(pages, (200, 0, 824, 44))) > 40, "no book name in the bar")
    # The third page opens the one-up viewer, large.
    third = near(BOOK_PAGES[2])
    images.click(screen, centre(where(pages, (0, 44, 1024, 768), third, step=2)))
    viewer = screen.stable(time.monotonic() + 60, lambda r: len(where(r, (0, 44, 1024, 700), third, step=2)) > 400 and
                           blue(r, (700, 680, 1024, 768)), step="the third page one-up")
    screen.shot("assetbrowser_book_page_one_up")
    # Open places the page on the drawing: its colour at the centre, the browser gone.
    images.click(screen, centre(blue(viewer, (700, 680, 1024, 768))))
    # (The placement's move handle sits on the very centre, so the colour is read just beside it.)
    placed = screen.stable(time.monotonic() + 60, lambda r: third(drawing.Screen.pixel(r, 540, 384)) and
                           third(drawing.Screen.pixel(r, 484, 384)) and
                           len(where(r, (0, 44, 1024, 690), third, step=2)) > 2000 and
                           not blue(r, (850, 710, 1024, 760)), step="the page on the drawing")
    screen.shot("assetbrowser_book_page_placed")
    print("placed: beside the centre", drawing.Screen.pixel(placed, 540, 384), "with",
          len(where(placed, (0, 44, 1024, 690), third, step=2)), "points of the third page's colour")


def libraries(screen, storage, session):
    """The browser opened once more: Design Libraries slides the underline over and lists the store's library with
    its picture; its page shows the picture, the one-up viewer shows it, and Open places it on the drawing."""
    # The placed page leaves the image mode's bar up: its add button opens the same menu.
    images.click(screen, (264, 716))
    rows = images.wait_rows(screen, 4, "assetbrowser_image_menu_libraries")
    images.click(screen, rows[2])

    # The toolbar's unselected button is a light grey on the white toolbar.
    def light(rows, box):
        return where(rows, box, dark(210, lambda p: p[2] - p[0] < 40))
    shown = screen.stable(time.monotonic() + 60, lambda r: min(drawing.Screen.pixel(r, 600, 70)) >= 245 and
                          len(light(r, (680, 50, 860, 80))) > 20, step="the toolbar again")
    underline = blue(shown, (0, 80, 1024, 96))
    check(underline and max(x for x, _ in underline) < 520, "the underline is not under My Assets")
    images.click(screen, centre(light(shown, (680, 50, 860, 80))))
    picture = near(LIBRARY_PICTURE)
    listed = screen.stable(time.monotonic() + 60, lambda r: len(where(r, (0, 96, 1024, 768), picture, step=2)) > 400 and
                           (lambda u: u and min(x for x, _ in u) >= 500)(blue(r, (0, 80, 1024, 96))),
                           step="the libraries' list")
    screen.shot("assetbrowser_libraries")
    check(any(r["path"].rstrip("/") == "/storage/assets/voruza-libraries" for r in storage.requests()),
          "the libraries' root was not listed")
    # Its page: the picture in the grid under the library's name.
    images.click(screen, centre(where(listed, (0, 96, 1024, 768), picture, step=2)))
    page = screen.stable(time.monotonic() + 60, lambda r: len(ink(r, (200, 0, 824, 44))) > 40 and
                         where(r, (0, 44, 1024, 768), picture, step=2) and
                         not light(r, (680, 50, 860, 80)), step="the library's page")
    screen.shot("assetbrowser_library_page")
    # The one-up viewer, then Open places the picture on the drawing.
    images.click(screen, centre(where(page, (0, 44, 1024, 768), picture, step=2)))
    viewer = screen.stable(time.monotonic() + 60, lambda r: where(r, (0, 44, 1024, 700), picture, step=2) and
                           blue(r, (700, 680, 1024, 768)), step="the library picture one-up")
    screen.shot("assetbrowser_library_one_up")
    images.click(screen, centre(blue(viewer, (700, 680, 1024, 768))))
    placed = screen.stable(time.monotonic() + 60, lambda r: picture(drawing.Screen.pixel(r, 540, 384)) and
                           picture(drawing.Screen.pixel(r, 484, 384)) and
                           not blue(r, (850, 710, 1024, 760)), step="the library picture on the drawing")
    screen.shot("assetbrowser_library_picture_placed")
    print("placed: beside the centre", drawing.Screen.pixel(placed, 540, 384), "with",
          len(where(placed, (0, 44, 1024, 690), picture, step=2)), "points of the library picture's colour")


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-assetbrowser-"))
