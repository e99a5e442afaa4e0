#!/usr/bin/env python3
"""The library browser in the real window under Xvfb. A user signs in from the first-run tour against the
scripted services the signed-in scripts share (desktop_account.py), whose storage also keeps two design libraries
in the libraries' folder: three pictures of different shapes and two colours, and 60 pictures with long Greek and
Japanese names, with their manifests and files, and pictures of each element drawn in its own colour for the
renditions asked of them. On a page the image button's "My Files" opens the browser; its toolbar's Design
Libraries slides the underline over and lists the libraries from the storage with each one's first picture. A
click on the first opens its page: the pictures in the waterfall grid, the colours in a section of their own, on
the browsers' base screen without an account button (the application allows no switching of accounts). A click on
a picture opens the one-up viewer with it alone, its page number and Open below it and no info button; a click
hides the chrome (black around the picture) and another shows it; drags page to the item before and back. Back
twice, the list holds the second library: its page, a picture in the viewer with its number and the chrome hidden
and shown, and a drag to the left to the next picture with the next number.
Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import base64
import hashlib
import json
import os
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_asset_browser as asset_browser  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
LIBRARIES = "/storage/assets/voruza-libraries"
LIBRARY = "5B0C4D3E-2A19-4F67-8E21-9D3C7A6B1F40"
CREATED = 1767225600000.0  # 2026-01-01, in milliseconds
# The pictures: name, element and component ids, size, and the colour their renditions are drawn in.
PICTURES = [
    ("Harbour", "A1E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F61", "B1E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F61", (300, 200),
     (232, 118, 26)),
    ("Tower", "A2E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F62", "B2E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F62", (200, 400),
     (128, 38, 168)),
    ("Meadow", "A3E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F63", "B3E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F63", (400, 300),
     (34, 150, 58)),
]
COLOURS = [
    ("Signal red", "C1E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F71", (220, 28, 40)),
    ("Deep blue", "C2E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F72", (24, 60, 204)),
]
DIRECTORY = "application/vnd.voruza.directory+json"
# The browser fills the window: its bar's right end, and the one-up viewer's bottom bar with the page number in
# the middle and Open at the right.
BAR_RIGHT = (760, 0, 1024, 44)
NUMBER = (400, 706, 624, 768)
OPEN = (860, 706, 1024, 768)
# A second library of 60 pictures with long Greek and Japanese names, each its own colour: the hues go round in
# steps of 23 of 60, so pictures side by side in the grid or one after the other in the viewer are far apart.
LIBRARY_2 = "6C1D5E4F-3B2A-4078-9F32-0E4D8B7C2A51"
LIBRARY_2_NAME = "Ταξίδι στην Ιαπωνία 日本への旅"


def hue(i):
    h = (i * 23 % 60) / 60 * 6
    f = h - int(h)
    v, p, q, t = 220, 44, int(220 - 176 * f), int(44 + 176 * f)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][int(h) % 6]


PICTURES_2 = [(f"Μια πολύ μεγάλη ονομασία φωτογραφίας από το ταξίδι {i + 1:02d}" if i % 2 == 0 else
               f"とても長い名前の旅行の写真 {i + 1:02d}",
               f"D{i:07X}-6E45-4F90-8B12-1D3E5F7A9C{i:02X}", f"F{i:07X}-6E45-4F90-8B12-1D3E5F7A9C{i:02X}",
               (160 + 2 * i, 120), hue(i)) for i in range(60)]


def png(width, height, colour):
    """A picture of one colour with a darker frame, as PNG bytes (written by the window scripts' one writer)."""
    frame = tuple(c * 2 // 3 for c in colour)
    rows = []
    for y in range(height):
        edge = y < 3 or y >= height - 3
        row = bytearray()
        for x in range(width):
            row += bytes(frame if edge or x < 3 or x >= width - 3 else colour)
        rows.append(bytes(row))
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        desktop_window.write_png(f.name, width, height, rows)
        return open(f.name, "rb").read()


def md5(body):
    return base64.b64encode(hashlib.md5(body).digest()).decode()


def manifest(files, library=LIBRARY, name="Mood board", pictures=PICTURES, colours=COLOURS):
    """A library's manifest as the storage service keeps it: the pictures' files as components, each colour's
    value in its representation."""
    library_name = name
    elements = []
    for name, element, component, (width, height), _ in pictures:
        body = files[component]
        elements.append({"id": element, "name": name, "path": element,
                         "type": "application/vnd.voruza.element.image+dcx",
                         "library#created": CREATED, "library#modified": CREATED,
                         "components": [{"id": component, "path": component + ".png", "rel": "primary",
                                         "type": "image/png", "width": width, "height": height,
                                         "etag": "c-" + component, "version": "1", "md5": md5(body),
                                         "length": len(body), "state": "unmodified"}]})
    for name, element, (r, g, b) in colours:
        elements.append({"id": element, "name": name, "path": element,
                         "type": "application/vnd.voruza.element.color+dcx",
                         "library#created": CREATED, "library#modified": CREATED,
                         "children": [{"id": "R" + element[1:], "library#rel": "primary",
                                       "type": "application/vnd.voruza.color+json",
                                       "color#data": {"mode": "RGB", "value": {"r": r, "g": g, "b": b}}},
                                      # The swatch the storage's readers show (they read only its lower-case mode).
                                      {"id": "S" + element[1:], "name": "swatch", "library#rel": "rendition",
                                       "color#data": {"mode": "rgb", "value": {"r": r, "g": g, "b": b}}}]})
    return {"id": library, "name": library_name, "type": "application/vnd.voruza.library+dcx", "state": "unmodified",
            "manifest-format-version": 5, "library#created": CREATED, "library#modified": CREATED,
            "library#version": 1,
            "children": [{"id": "E0E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F00", "name": "elements", "children": elements},
                         {"id": "E1E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F01", "name": "categories"}]}


class LibraryHandler(account.Handler):
    """The signed-in scripts' services; under the libraries' folder a store with listings, and the renditions."""

    def library_store(self, entry):
        server, path = self.server, entry["path"]
        if "/:rendition" in path:
            component = path.split("/:rendition")[0].rsplit("/", 1)[-1]
            size = dict(part.split("=", 1) for part in path.split("/:rendition")[1].split(";") if "=" in part)
            for _, _, picture, (width, height), colour in PICTURES + PICTURES_2:
                if picture == component:
                    side = int(size.get("size", max(width, height)))
                    scale = min(1.0, side / max(width, height))
                    self.answer(200, png(max(1, int(width * scale)), max(1, int(height * scale)), colour), "image/png")
                    return
            self.answer(404, b"{}")
            return
        key = path.rstrip("/").split(";version=")[0]
        with server.lock:
            if entry["method"] in ("PUT", "POST"):
                if entry["raw"] or entry["headers"].get("Content-Type", "") not in ("", DIRECTORY):
                    server.library_files[key] = (entry["raw"], f'"l{len(server.library_files) + 1}"')
                else:
                    server.library_directories.add(key)
                self.answer(201, json.dumps({"md5": md5(entry["raw"])}).encode(),
                            headers=[("ETag", server.library_files.get(key, (b"", '"d"'))[1])])
            elif key in server.library_files:
                body, etag = server.library_files[key]
                if entry["headers"].get("If-None-Match") == etag:
                    self.answer(304, headers=[("ETag", etag)])
                else:
                    self.answer(200, body, "application/octet-stream",
                                headers=[("ETag", etag), ("X-Latest-Version", "1"), ("Content-MD5", md5(body))])
            elif key in server.library_directories:
                children = [{"name": d.rsplit("/", 1)[1], "type": DIRECTORY, "etag": f'"d-{d.rsplit("/", 1)[1]}"',
                             "modified": "2026-01-01T00:00:00Z"}
                            for d in sorted(server.library_directories) if d.rsplit("/", 1)[0] == key]
                children += [{"name": f.rsplit("/", 1)[1], "type": "application/octet-stream", "etag": etag,
                              "modified": "2026-01-01T00:00:00Z", "md5": md5(body), "size": len(body)}
                             for f, (body, etag) in sorted(server.library_files.items()) if f.rsplit("/", 1)[0] == key]
                etag = '"listing-1"'
                if entry["headers"].get("If-None-Match") == etag:
                    self.answer(304, headers=[("ETag", etag)])
                else:
                    body = json.dumps({"name": key.rsplit("/", 1)[1], "etag": etag,
                                       "modified": "2026-01-01T00:00:00Z", "children": children}).encode()
                    self.answer(200, body, DIRECTORY, headers=[("ETag", etag)])
            else:
                self.answer(404, b"{}")

    def route(self, elsewhere):
        """The libraries' folder to the store above, every other path to the signed-in scripts' services."""
        if urllib.parse.urlsplit(self.path).path.startswith(LIBRARIES):
            self.library_store(self.record())
        else:
            elsewhere(self)

    def do_GET(self):
        self.route(account.Handler.do_GET)

    def do_HEAD(self):
        self.route(account.Handler.do_GET)

    def do_PUT(self):
        self.route(account.Handler.do_PUT)

    def do_POST(self):
        self.route(account.Handler.do_POST)


class LibraryService(account.Service):
    """The signed-in scripts' services with the design library in the cloud's library storage."""

    handler = LibraryHandler

    def __init__(self):
        self.library_directories = {LIBRARIES}
        self.library_files = {}
        for library, pictures, made in ((LIBRARY, PICTURES, lambda files: manifest(files)),
                                        (LIBRARY_2, PICTURES_2,
                                         lambda files: manifest(files, LIBRARY_2, LIBRARY_2_NAME, PICTURES_2, []))):
            self.library_directories.add(f"{LIBRARIES}/{library}")
            files = {component: png(width, height, colour) for _, _, component, (width, height), colour in pictures}
            self.library_files.update({f"{LIBRARIES}/{library}/{component}": (body, '"c-' + component + '"')
                                       for component, body in files.items()})
            self.library_files[f"{LIBRARIES}/{library}/manifest"] = (json.dumps(made(files)).encode(), '"m-1"')
        super().__init__()

    def profile(self):
        profile = super().profile()
        features = profile["endpoints"][0]["features"]
        for feature in ("assets", "libraries"):
            features[feature] = {"storage": {"uri": self.url("/storage/")}}
        return profile


def colour_points(rows, colour, box=(0, 0, 1024, 768), step=2, reach=24):
    return drawing.near_points(rows, colour, reach, box, step)


def centre_of(points):
    return sum(x for x, _ in points) // len(points), sum(y for _, y in points) // len(points)


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = LibraryService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "librarybrowser", account.environment(home, service, folder))
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.wait_for(lambda: service.seen(f"{LIBRARIES}/{LIBRARY}/manifest"), 90,
                         "the library manager pulled no library" + session.ending())
        drawing.enter_first_page(screen, session, "librarybrowser")
        # The image button's "My Files" opens the browser; its toolbar's Design Libraries lists the libraries.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "librarybrowser_image_menu")
        images.click(screen, rows[2])
        # The toolbar's unselected button is a light grey.
        def light(rows, box):
            return asset_browser.where(rows, box, asset_browser.dark(210, lambda p: p[2] - p[0] < 40))
        toolbar = screen.stable(time.monotonic() + 60, lambda r: min(drawing.Screen.pixel(r, 600, 70)) >= 245 and
                                len(light(r, (680, 50, 860, 80))) > 20, step="the browser's toolbar")
        screen.shot("librarybrowser_browser")
        libraries = light(toolbar, (680, 50, 860, 80))
        underline = asset_browser.blue(toolbar, (0, 80, 1024, 96))
        check(underline and max(x for x, _ in underline) < 512, "the underline is not under My Assets at first")
        images.click(screen, asset_browser.centre(libraries))
        # The underline slides under Design Libraries.
        screen.stable(time.monotonic() + 30, lambda r: (lambda u: u and min(x for x, _ in u) >= 500)(
            asset_browser.blue(r, (0, 80, 1024, 96))), step="the underline under Design Libraries")
        # The list: the library's cell with its first picture, drawn in that picture's colour.
        first = PICTURES[0][4]
        listed = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, first)) > 200,
                               step="the library list")
        screen.shot("librarybrowser_list")
        shown = colour_points(listed, first)
        print("the list's first picture:", len(shown), "points about", centre_of(shown))
        others = [len(colour_points(listed, picture[4])) for picture in PICTURES[1:]]
        check(not any(others), f"the list's cell shows only its first picture, not {others}")

        # Its page: every picture in the grid, the colours in their own section.
        cx, cy = centre_of(shown)
        screen.xdotool("mousemove", str(cx), str(cy), "click", "1", "mousemove", "1000", "740")
        page = screen.stable(time.monotonic() + 30, lambda r: all(colour_points(r, p[4]) for p in PICTURES) and
                             all(colour_points(r, c[2]) for c in COLOURS), step="the library's page")
        screen.shot("librarybrowser_page")
        # The page stands on the browsers' base screen: the application allows no switching of accounts, so the
        # right of its bar has no account button (the glyph is drawn in the text grey).
        check(not colour_points(page, (63, 76, 86), box=BAR_RIGHT, reach=30),
              "no account button on the library page's bar")
        tiles = {p[0]: colour_points(page, p[4]) for p in PICTURES}
        swatches = {c[0]: colour_points(page, c[2]) for c in COLOURS}
        for name, points in list(tiles.items()) + list(swatches.items()):
            print(f"{name}: {len(points)} points from {min(points)} to {max(points)}, about {centre_of(points)}")
        # By kind: the colours' section and the pictures' lie one above the other, apart.
        picture_rows = {y for points in tiles.values() for _, y in points}
        swatch_rows = {y for points in swatches.values() for _, y in points}
        check(max(swatch_rows) < min(picture_rows) or max(picture_rows) < min(swatch_rows),
              "the colours and the pictures are in sections of their own")
        # The waterfall: the tall picture is twice as high as wide, the wide ones less high than wide.
        for name, points in tiles.items():
            xs, ys = [x for x, _ in points], [y for _, y in points]
            print(f"{name}: {max(xs) - min(xs)} x {max(ys) - min(ys)}")
        tower = tiles["Tower"]
        check((max(y for _, y in tower) - min(y for _, y in tower)) > 1.6 * (max(x for x, _ in tower) -
                                                                                min(x for x, _ in tower)),
              "the tall picture keeps its shape in its column")

        # The one-up viewer: a click on the tall picture shows it large, alone.
        tx, ty = centre_of(tower)
        screen.xdotool("mousemove", str(tx), str(ty), "click", "1", "mousemove", "1000", "740")
        colour = PICTURES[1][4]
        large = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, colour)) > 1.2 * len(tower),
                              step="the one-up viewer")
        screen.shot("librarybrowser_one_up")
        check(len(colour_points(large, colour)) > 1.2 * len(tower), "the one-up viewer shows the picture large")
        # Its bottom bar under the picture: the page number in the text grey, and Open in blue at the right.
        shown = colour_points(large, colour)
        number = colour_points(large, (63, 76, 86), box=NUMBER, step=1, reach=60)
        check(number, "the viewer's bar shows the page number")
        check(colour_points(large, (0, 120, 214), box=OPEN, reach=30), "Open at the bar's right")
        # No info button on the bar for library items: the bar's right holds nothing drawn.
        check(not colour_points(large, (63, 76, 86), box=BAR_RIGHT, reach=40) and
              not colour_points(large, (0, 122, 255), box=BAR_RIGHT, reach=40),
              "no info button in the viewer's bar")

        # A click on the picture hides the chrome: black around the picture, no bar; another brings it back.
        px, py = centre_of(shown)
        box = (0, 50, 1024, 700)
        screen.xdotool("mousemove", str(px), str(py), "click", "1", "mousemove", "1000", "740")
        hidden = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, (0, 0, 0), box=box, reach=8)) >
                               len(colour_points(r, colour, box=box)), step="the chrome hidden")
        screen.shot("librarybrowser_one_up_chrome_hidden")
        check(not colour_points(hidden, (0, 120, 214), box=OPEN, reach=30), "the bar went with it")
        screen.xdotool("mousemove", str(px), str(py), "click", "1", "mousemove", "1000", "740")
        back = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, (0, 0, 0), box=box, reach=8)) <
                             100, step="the chrome shown again")
        screen.shot("librarybrowser_one_up_chrome_shown")
        check(colour_points(back, (246, 249, 250), box=box, reach=4), "the light ground is back")

        # A drag to the right pages to the item before it (the tall picture is the last): another picture, another
        # number; one to the left comes back to it.
        others = [p for p in PICTURES if p[0] != "Tower"] + [(c[0], None, None, None, c[2]) for c in COLOURS]
        before = number

        def another(rows):
            return (len(colour_points(rows, colour, box=box)) < 20 and
                    any(len(colour_points(rows, o[4], box=box)) > 200 for o in others))
        drawing.drag(screen, [(px - 150 + 30 * i, py) for i in range(11)])
        previous = screen.stable(time.monotonic() + 30, another, step="the item before")
        screen.shot("librarybrowser_one_up_previous")
        number = colour_points(previous, (63, 76, 86), box=NUMBER, step=1, reach=60)
        check(number and number != before, "the page number changed with the page")
        drawing.drag(screen, [(px + 150 - 30 * i, py) for i in range(11)])
        again = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, colour, box=box)) > len(tower),
                              step="the next item")
        screen.shot("librarybrowser_one_up_next")
        check(colour_points(again, (63, 76, 86), box=NUMBER, step=1, reach=60) == before,
              "paging on shows the tall picture's number again")

        # Back twice (the viewer's bar, then the page's) to the list, where the second library waits: 60 pictures
        # with long Greek and Japanese names.
        back = (18, 22)
        screen.xdotool("mousemove", str(back[0]), str(back[1]), "click", "1", "mousemove", "1000", "740")
        screen.stable(time.monotonic() + 30, lambda r: all(colour_points(r, p[4]) for p in PICTURES) and
                      len(colour_points(r, colour, box=box)) < 1.2 * len(tower), step="the library's page again")
        screen.xdotool("mousemove", str(back[0]), str(back[1]), "click", "1", "mousemove", "1000", "740")
        cover = PICTURES_2[0][4]
        libraries = screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, cover, box=box)) > 200 and
                                  len(colour_points(r, first, box=box)) > 200, step="the list of both libraries")
        screen.shot("librarybrowser_list_of_two")
        cx, cy = centre_of(colour_points(libraries, cover, box=box))
        screen.xdotool("mousemove", str(cx), str(cy), "click", "1", "mousemove", "1000", "740")

        def tiles_of(rows):
            found = {}
            for picture in PICTURES_2:
                points = colour_points(rows, picture[4], box=box, step=3, reach=16)
                if len(points) > 30:
                    found[picture[0]] = points
            return found
        grid = screen.stable(time.monotonic() + 60, lambda r: len(tiles_of(r)) >= 6, step="the second library's page")
        screen.shot("librarybrowser_second_library")
        shown_tiles = tiles_of(grid)
        print("the second library's page shows", len(shown_tiles), "pictures")
        # The top left picture opens in the viewer, alone in the middle at its own size, with its page number.
        name = min(shown_tiles, key=lambda n: (min(y for _, y in shown_tiles[n]) // 40, min(x for x, _ in shown_tiles[n])))
        picked = next(p for p in PICTURES_2 if p[0] == name)
        tx, ty = centre_of(shown_tiles[name])
        screen.xdotool("mousemove", str(tx), str(ty), "click", "1", "mousemove", "1000", "740")
        width, height = picked[3]

        def alone(rows):
            points = colour_points(rows, picked[4], box=box)
            return (len(points) > width * height // 8 and
                    abs(centre_of(points)[0] - 512) < 8 and 300 < centre_of(points)[1] < 420)
        large = screen.stable(time.monotonic() + 30, alone, step="the second library's viewer")
        screen.shot("librarybrowser_second_one_up")
        shown = colour_points(large, picked[4], box=box)
        # The page number sits in the bottom bar, under its separator and left of Open.
        number_box = NUMBER
        number = colour_points(large, (63, 76, 86), box=number_box, step=1, reach=60)
        check(number, "the second library's viewer shows no page number")
        check(not colour_points(large, (63, 76, 86), box=BAR_RIGHT, reach=40) and
              not colour_points(large, (0, 122, 255), box=BAR_RIGHT, reach=40),
              "no info button in the viewer's bar")
        # The chrome hides (black around the picture) and comes back.
        px, py = centre_of(shown)
        screen.xdotool("mousemove", str(px), str(py), "click", "1", "mousemove", "1000", "740")
        screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, (0, 0, 0), box=box, reach=8)) >
                      len(colour_points(r, picked[4], box=box)), step="the second viewer's chrome hidden")
        screen.shot("librarybrowser_second_one_up_chrome_hidden")
        screen.xdotool("mousemove", str(px), str(py), "click", "1", "mousemove", "1000", "740")
        screen.stable(time.monotonic() + 30, lambda r: len(colour_points(r, (0, 0, 0), box=box, reach=8)) < 100,
                      step="the second viewer's chrome shown")
        # A drag to the left shows the next picture with the next page number.
        drawing.drag(screen, [(px + 150 - 30 * i, py) for i in range(11)])

        def next_picture(rows):
            return (len(colour_points(rows, picked[4], box=box)) < 20 and
                    any(len(colour_points(rows, p[4], box=box, step=3)) > 200 for p in PICTURES_2 if p != picked))
        following = screen.stable(time.monotonic() + 30, next_picture, step="the second library's next picture")
        screen.shot("librarybrowser_second_one_up_next")
        later = colour_points(following, (63, 76, 86), box=number_box, step=1, reach=60)
        check(later and later != number, "the page number did not change with the page")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-librarybrowser-"))
