#!/usr/bin/env python3
"""A design library whose pictures come back as no pictures, in the real window under Xvfb. Signed in as
desktop_library_browser.py's user, whose storage keeps a third library of four pictures: the service renders the
first whole and answers the others with status 200 and an HTML page, nothing and a cut PNG. On a page "My Files"
opens the browser, Design Libraries lists the libraries, and a click on the third opens its page: the whole picture
in its colour and a no-preview mark in each of the other three cells, the program going on. The program then ends,
every picture the storage cache keeps on disk is cut short, the service renders every picture whole, and a relaunch
shows the library's page with the four pictures, the spoilt one asked again. Screenshots are kept in $PELLOC_TEST_PNG_DIR
for a person to look at."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as asset_browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_library_browser as library  # noqa: E402

check = drawing.check
LIBRARY_3 = "7D2E6F50-4C3B-4189-8A43-1F5E9C8D3B62"
# Name, element and component ids, size and colour; the first sorts first, so it is the list's cover.
PICTURES_3 = [
    ("A whole", "A7E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F81", "B7E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F81", (300, 200),
     (30, 170, 190)),
    ("B error page", "A8E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F82", "B8E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F82", (300, 200),
     (200, 60, 140)),
    ("C nothing", "A9E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F83", "B9E0B6C2-5D34-4E8F-9A71-0C2B3D4E5F83", (300, 200),
     (90, 90, 220)),
    ("D cut short", "AAE0B6C2-5D34-4E8F-9A71-0C2B3D4E5F84", "BAE0B6C2-5D34-4E8F-9A71-0C2B3D4E5F84", (300, 200),
     (220, 200, 40)),
]
SPOILT = {PICTURES_3[1][2]: "html", PICTURES_3[2][2]: "empty", PICTURES_3[3][2]: "cut"}
NO_PREVIEW = (157, 163, 168)  # the cells' no-preview mark's strokes
BOX = (0, 50, 1024, 768)


class SpoiltHandler(library.LibraryHandler):
    """The library scripts' services; the third library's renditions as its service answers them now."""

    def library_store(self, entry):
        path = entry["path"]
        if "/:rendition" in path:
            component = path.split("/:rendition")[0].rsplit("/", 1)[-1]
            for _, _, picture, (width, height), colour in PICTURES_3:
                if picture != component:
                    continue
                with self.server.lock:
                    kind = self.server.spoilt.get(component)
                whole = library.png(width // 2, height // 2, colour)
                body = {"html": b"<!DOCTYPE html><html><body>Sign in to the network</body></html>", "empty": b"",
                        "cut": whole[:len(whole) // 2]}.get(kind, whole)
                self.answer(200, body, "text/html" if kind == "html" else "image/png")
                return
        super().library_store(entry)


class SpoiltService(library.LibraryService):
    handler = SpoiltHandler

    def __init__(self):
        super().__init__()
        self.spoilt = dict(SPOILT)  # guarded by lock: component -> how its rendition is answered
        files = {component: library.png(width, height, colour)
                 for _, _, component, (width, height), colour in PICTURES_3}
        with self.lock:
            self.library_directories.add(f"{library.LIBRARIES}/{LIBRARY_3}")
            self.library_files.update({f"{library.LIBRARIES}/{LIBRARY_3}/{component}": (body, '"c-' + component + '"')
                                       for component, body in files.items()})
            self.library_files[f"{library.LIBRARIES}/{LIBRARY_3}/manifest"] = (json.dumps(
                library.manifest(files, LIBRARY_3, "Spoilt pictures", PICTURES_3, [])).encode(), '"m-1"')

    def mend(self):
        with self.lock:
            self.spoilt = {}


def failed_cells(rows):
    """The no-preview marks on screen: the grey strokes' points joined while they lie near each other (a mark is far
    smaller than the gap between two cells' marks), one group a mark."""
    groups = []
    for point in drawing.near_points(rows, NO_PREVIEW, 14, BOX, 2):
        joined = [g for g in groups if any(abs(point[0] - x) <= 30 and abs(point[1] - y) <= 30 for x, y in g)]
        merged = [point] + [p for g in joined for p in g]
        groups = [g for g in groups if g not in joined] + [merged]
    # A title's grey text is a line a few points high; a mark stands taller.
    return [g for g in groups if len(g) >= 12 and max(y for _, y in g) - min(y for _, y in g) >= 24]


def cut_kept_pictures(home, cache):
    """Cuts every PNG kept below a folder of the cache named `cache` to half its length, as a disk or an earlier
    version might leave it; answers how many."""
    spoilt = 0
    for folder, _, files in os.walk(home):
        if cache not in folder:
            continue
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            if data.startswith(b"\x89PNG"):
                with open(path, "wb") as f:
                    f.write(data[:len(data) // 2])
                spoilt += 1
    return spoilt


def open_spoilt_library(screen, session, name, accept):
    """My Files, Design Libraries, and the third library's cell (its cover, the whole picture's colour): its page
    once `accept` takes it."""
    images.click(screen, images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, f"{name}_image_menu")
    images.click(screen, rows[2])

    def light(rows, box):
        return asset_browser.where(rows, box, asset_browser.dark(210, lambda p: p[2] - p[0] < 40))
    # The toolbar, with one of its two tabs in the unselected light grey: a relaunch comes back to the source the
    # user left, Design Libraries.
    libraries, assets = (680, 50, 860, 80), (160, 50, 360, 80)
    toolbar = screen.stable(time.monotonic() + 60, lambda r: min(drawing.Screen.pixel(r, 600, 70)) >= 245 and
                            (len(light(r, libraries)) > 20 or len(light(r, assets)) > 20), step="the browser's toolbar")
    if len(light(toolbar, libraries)) > 20:
        images.click(screen, asset_browser.centre(light(toolbar, libraries)))
    cover = PICTURES_3[0][4]
    listed = screen.stable(time.monotonic() + 60, lambda r: len(library.colour_points(r, cover, box=BOX)) > 200,
                           step="the library list with the third library")
    screen.shot(f"{name}_list")
    cx, cy = library.centre_of(library.colour_points(listed, cover, box=BOX))
    screen.xdotool("mousemove", str(cx), str(cy), "click", "1", "mousemove", "1000", "740")
    return screen.stable(time.monotonic() + 60, accept, step="the third library's page")


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = SpoiltService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    session = drawing.Session(executable, display, home, "librarypictures", environment)
    try:
        account.open_first_page(screen, session, home, log, "librarypictures")
        drawing.wait_for(lambda: service.seen(f"{library.LIBRARIES}/{LIBRARY_3}/manifest"), 90,
                         "the library manager pulled no third library" + session.ending())

        # Its page: the whole picture in its colour, a no-preview mark for each of the three spoilt ones.
        whole = PICTURES_3[0][4]
        try:
            page = open_spoilt_library(screen, session, "librarypictures", lambda r: library.colour_points(
                r, whole, box=BOX) and len(failed_cells(r)) == len(SPOILT))
        except drawing.Failure:
            print("renditions asked:", [r["path"] for r in service.requests if "/:rendition" in r["path"]])
            with open(session.log, errors="replace") as f:
                print("the program said:", [line for line in f if "rendition" in line.lower()][-20:])
            raise
        screen.keep(page, "librarypictures_failed_cells")
        for name, _, _, _, colour in PICTURES_3[1:]:
            check(not library.colour_points(page, colour, box=BOX), f"{name} shows a picture")
        for component in SPOILT:
            check(any(component in r["path"] and "/:rendition" in r["path"] for r in service.requests),
                  f"no rendition of {component} was asked")
        check(session.process.poll() is None, "the program ended" + session.ending())
        session.terminate()
        session.close()

        # What the library keeps on disk cut short, the service whole again: the relaunch's page shows every picture.
        service.mend()
        # The storage session's cache, which keeps the renditions the page showed.
        spoilt = cut_kept_pictures(home, "com.voruza.qj.storage")
        print("kept renditions cut short:", spoilt)
        check(spoilt >= 1, "the library kept no rendition of the whole picture")
        asked = len(service.requests)
        session = drawing.Session(executable, display, home, "librarypictures_relaunch", environment)
        drawing.enter_first_page(screen, session, "librarypictures_relaunch")
        page = open_spoilt_library(screen, session, "librarypictures_relaunch", lambda r: all(
            len(library.colour_points(r, p[4], box=BOX)) > 100 for p in PICTURES_3) and not failed_cells(r))
        screen.keep(page, "librarypictures_relaunch")
        again = [r["path"] for r in service.requests[asked:] if "/:rendition" in r["path"]]
        check(any(PICTURES_3[0][2] in path for path in again), "the spoilt kept rendition was not made again")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-librarypictures-"))
