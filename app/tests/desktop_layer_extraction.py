#!/usr/bin/env python3
"""Layer extraction in the real window under Xvfb. On desktop_asset_browser.py's set-up (a user signed in from the
tour against the scripted services, the storage loopback program as the user's files) with the build's
PSDLayerExtraction switch on, the files hold one PSD of 20 layers made by ImageMagick, and the loopback program
also serves the image service over its store. On a page the image button's "My Files" opens the browser; the PSD's
tile opens the one-up viewer, whose Open offers the open menu of a layered file; "Inspect and Extract Layers" asks
the service for the PSD's preview and brings the extraction panel up over the dimmed browser, under the kit's
toolbar with the file's name. The canvas shows the PSD's picture; a lasso around two layers picks them, and Open
pulls their pixels from the composite's storage, returns the PSD selection to the image button's action, which
places the PSD's picture on the page. Opened again from the image mode's add button, the panel's View and Search
Layers lists the PSD's top layers; a group's title strip opens the explorer, "res" typed into its search narrows the
group's layers, two clicks pick two of them and Open pulls exactly those. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import loopback  # noqa: E402

check = drawing.check
FILES = browser.FILES
# The panel on a 1024 x 768 window: 600 x 680, centred.
PANEL = (212, 44, 812, 724)


OPEN_BLUE = (32, 152, 245)
# The instructions' button, centred in the panel.
OK_GOT_IT = (512, 417)
LAYER_COLOURS = [((40 + i * 37) % 256, (60 + i * 91) % 256, (200 - i * 9) % 256) for i in range(20)]
# The 400 x 300 picture fits the canvas's 460-point square at its least zoom, centred in the 600 x 520 canvas of the
# grid's document cell, below the panel's toolbar and the cell's 45-point bar of buttons.
CANVAS_SCALE = 460 / 400
CANVAS_ORIGIN = (212 + (600 - 460) / 2, 44 + 50 + 45 + round((520 - 300 * CANVAS_SCALE) / 2))


def on_canvas(x, y):
    """The window point of a point of the PSD on the canvas."""
    return (round(CANVAS_ORIGIN[0] + x * CANVAS_SCALE), round(CANVAS_ORIGIN[1] + y * CANVAS_SCALE))


def settle(screen, session, storage, seconds, accept, step, box=None):
    """screen.stable, whose failure also tells the image service's answers and the end of the program's log."""
    try:
        return screen.stable(time.monotonic() + seconds, accept, box=box, step=step)
    except drawing.Failure as failure:
        requests = storage.requests()
        since = next((i for i, r in enumerate(requests) if r["path"].endswith("/introspect")), len(requests))
        calls = [(r["method"], r["path"], r["status"]) for r in requests[since:]]
        with open(session.log) as f:
            raise drawing.Failure(f"{failure}; storage and the image service answered {calls} from the preview on; the program's log ends: " +
                                  f.read()[-3000:]) from None


def open_button(rows):
    """The centre of the selection bar's Open button at the panel's foot: the blue button right of Clear."""
    found = [x for x in range(500, 812, 2) if images.near(drawing.Screen.pixel(rows, x, 700), OPEN_BLUE, 16)]
    return ((min(found) + max(found)) // 2, 700) if len(found) > 10 else None


def on_page(rows):
    """Where the page shows the PSD's layers: the box of the first layer's colour, with the panel gone."""
    if open_button(rows) is not None:
        return None
    return images.box_of(rows, LAYER_COLOURS[0])


# Accented and non-Latin layer names, which ImageMagick cannot write as psd-tools reads them.
NAMES = ["Ébène", "Слой", "草稿", "Résumé", "下書き"]
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "psd")
# The top ten layers (the third and fourth rows of the picture) sit in the group "Mappe": five layers and, at its
# top, the group "Innen" of the other five. "res" finds two of Mappe's own layers, whatever their case and accents,
# and neither the other three nor Innen.
GROUP, INNER = {"name": "Mappe", "id": 200}, {"name": "Innen", "id": 202}
GROUP_NAMES = ["Reserve 11", "Слой 12", "RÉSUMÉ 13", "草稿 14", "Ölfarbe 15"]
INNER_NAMES = ["Ressort 16", "Ébène 17", "Слой 18", "草稿 19", "Résumé 20"]
SEARCHED = ["Reserve 11", "RÉSUMÉ 13"]


def make_psd(path):
    """20 layers in a grid of five columns over a white 400 x 300 canvas, each its own colour, the last ten in two
    nested groups: made by ImageMagick, described by tools/psd, renamed with accented and non-Latin names, grouped,
    and written again by composite_to_psd.py. Returns the layer ids by name."""
    work = path + ".parts"
    args = ["convert-im6.q16", "-size", "400x300", "xc:rgb(255,255,254)"]
    for i in range(20):
        colour = f"rgb({(40 + i * 37) % 256},{(60 + i * 91) % 256},{(200 - i * 9) % 256})"
        x, y = 20 + (i % 5) * 75, 20 + (i // 5) * 70
        args += ["(", "-size", "60x50", "xc:" + colour, "-set", "label", f"Ebene {i + 1:02d}", "-repage",
                 f"+{x}+{y}", ")"]
    subprocess.run(args + [work + ".psd"], check=True)
    subprocess.run(["/usr/bin/python3", os.path.join(TOOLS, "psd_describe.py"), work + ".psd", work], check=True)
    with open(os.path.join(work, "manifest")) as f:
        manifest = json.load(f)
    layers = manifest["children"][0]
    nodes = layers["children"]
    for i, node in enumerate(nodes):
        node["name"] = f"{NAMES[i % len(NAMES)]} {i + 1:02d}"
    for node, name in zip(nodes[10:15], GROUP_NAMES):
        node["name"] = name
    for node, name in zip(nodes[15:20], INNER_NAMES):
        node["name"] = name

    def group(spec, children):
        return {"id": f"group-{spec['id']}", "name": spec["name"], "psd#type": "layerSection",
                "psd#layerId": spec["id"], "psd#visible": True, "children": children}
    # Children bottom first: the group is the document's top layer, Innen the top of the group.
    layers["children"] = nodes[:10] + [group(GROUP, nodes[10:15] + [group(INNER, nodes[15:20])])]
    with open(os.path.join(work, "manifest"), "w") as f:
        json.dump(manifest, f)
    subprocess.run(["/usr/bin/python3", os.path.join(TOOLS, "composite_to_psd.py"), "--manifest",
                    os.path.join(work, "manifest"), "--components", work, path], check=True)
    ids = {node["name"]: node["psd#layerId"] for node in nodes}
    shutil.rmtree(work)
    os.remove(work + ".psd")
    return ids


def seed(home):
    tree = os.path.join(home, "storage-tree")
    files = os.path.join(tree, FILES.lstrip("/"))
    os.makedirs(files)
    ids = make_psd(os.path.join(files, "Ebenen.psd"))
    # The image service names a stored file by its href under the storage's root, which the profile puts at
    # "/storage/": the same PSD is kept there too.
    os.makedirs(os.path.join(tree, "files"))
    shutil.copy(os.path.join(files, "Ebenen.psd"), os.path.join(tree, "files", "Ebenen.psd"))
    return tree, ids


class Storage(browser.Storage):
    """The storage loopback program over the PSD, with the image service on the same port."""

    def __init__(self, executable, home):
        tree, self.ids = seed(home)
        super().__init__(executable, home, tree, ["--image-service"])

    def operations(self, name):
        return [r for r in self.requests() if r["method"] == "POST" and r["path"].endswith("/" + name)]


class ExtractionService(browser.BrowserService):
    """The browser's services, whose profile also names the loopback program's root as the composites' storage:
    the image service keeps a pulled PSD's layers there, under "/assets/psd/<composite id>/"."""

    def profile(self):
        profile = super().profile()
        profile["endpoints"][0]["features"]["assets"] = {"storage": {"uri": self.storage.url("/")}}
        return profile


def with_extraction(configuration, storage, on):
    loopback.aim(configuration, loopback.extraction_settings(storage, on))


VIEW_AND_SEARCH = (633, 703)
# The main grid's list starts under the panel's bar and the search bar, the explorer's a little higher, three
# 200 x 156 cells a row: the first cell's title strip (a group's) and the search bar's field.
FIRST_STRIP = (312, 300)
SEARCH_FIELD = (512, 126)
LIST = (212, 140, 812, 680)


def shows(rows, *indexes):
    """Whether the list shows the thumbnails of those layers (by their index in the picture)."""
    return all(images.box_of(rows, LAYER_COLOURS[i], top=LIST[1], bottom=LIST[3]) is not None for i in indexes)


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def explore(screen, session, storage, since=0):
    """View and Search Layers lists the document's top layers, the group first; a click on its title strip opens the
    explorer, "res" typed into its search narrows the group's level, two clicks pick, and Open returns them."""
    images.click(screen, VIEW_AND_SEARCH)
    # The top layers, top first: the group Mappe, then the tenth layer down to the first.
    settle(screen, session, storage, 60, lambda r: shows(r, 9, 8, 7), "the layers listed")
    screen.shot("layerextraction_explorer_layers")
    images.click(screen, FIRST_STRIP)
    # The explorer over Mappe: Innen first, then the group's own layers, the fifteenth (index 14) down.
    settle(screen, session, storage, 60, lambda r: shows(r, 14, 13) and not shows(r, 9), "the explorer")
    screen.shot("layerextraction_explorer_group")
    images.click(screen, SEARCH_FIELD)
    screen.type("res")
    # "res" keeps Reserve 11 and RÉSUMÉ 13 (indexes 10 and 12), whatever their case and accents.
    # Only the list has to hold still: the search field's caret blinks, and a loaded machine looks slower than it.
    narrowed = settle(screen, session, storage, 60, lambda r: shows(r, 10, 12) and not shows(r, 14) and not shows(r, 13),
                      "the narrowed list", box=LIST)
    screen.shot("layerextraction_explorer_search")
    for index in (10, 12):
        images.click(screen, centre(images.box_of(narrowed, LAYER_COLOURS[index], top=LIST[1], bottom=LIST[3])))
    picked = settle(screen, session, storage, 60, lambda r: open_button(r) is not None, "the explorer's selection bar",
                    box=(PANEL[0], LIST[3], PANEL[2], PANEL[3]))
    screen.shot("layerextraction_explorer_picked")
    images.click(screen, open_button(picked))
    settle(screen, session, storage, 120, lambda r: on_page(r) is not None, "the PSD on the page")
    screen.shot("layerextraction_explorer_placed")
    # The page may show the PSD's picture before the pulls have been logged: the two are waited for.
    drawing.poll(lambda: len([r for r in storage.requests()[since:] if r["method"] == "GET" and
                              r["path"].startswith("/assets/psd/") and r["status"] == 200]) >= len(SEARCHED), 30)
    requests = storage.requests()[since:]
    # The group's thumbnails were asked as one batch naming its members, Innen among them.
    batches = [sorted(int(i) for i in found.group(1).split(",")) for r in requests
               if r["method"] == "POST" and r["path"].endswith("/render")
               for found in [re.search(r'"exportLayerIDs":"([^"]*)"', r.get("body", ""))] if found]
    level = sorted([storage.ids[name] for name in GROUP_NAMES] + [INNER["id"]])
    check(level in batches, f"the batches asked: {batches}; the group's level: {level}")
    # Open pulled exactly the two picked layers' pixels from the composite's storage, each once.
    components = sorted(r["path"].rsplit("/", 1)[-1] for r in requests if r["method"] == "GET" and
                        r["path"].startswith("/assets/psd/") and r["status"] == 200)
    wanted = sorted(f"layer-{storage.ids[name]}-pixels" for name in SEARCHED)
    check(components == wanted, f"the layers pulled: {components}, the picks: {wanted}")


def composites_in(session):
    """How many times the program has said a panel's minimal composite came: only picks made after it pull their
    layers (the canvas shows the preview, which comes first)."""
    with open(session.log, errors="replace") as f:
        return sum(line.startswith("[debug] psd: the minimal composite of ") for line in f)


def open_panel(screen, session, storage):
    """From the one-up viewer: Open offers the open menu, and inspecting brings the panel up with the picture on its
    canvas, past the instructions that open it until a person asks never to see them again. Returns once the panel's
    minimal composite is in, so that a pick pulls its layer."""
    composites = composites_in(session)
    # Open offers the open menu of a layered file: a popover above the button.
    images.click(screen, (960, 736))
    menu = screen.stable(time.monotonic() + 30, lambda r: len(browser.ink(r, (500, 450, 1024, 700), step=2)) > 20,
                         step="the open menu")
    screen.shot("layerextraction_open_menu")
    # Inspect and extract: the preview is asked for, then the panel rises over the dimmed browser.
    images.click(screen, (840, 681))
    drawing.wait_for(lambda: storage.operations("introspect"), 60, "no preview was asked for" + session.ending())
    # The menu's going undims the viewer before the preview comes: only the panel's dark bar over the dimmed
    # browser says the panel is up.
    panel = screen.stable(time.monotonic() + 60,
                          lambda r: max(drawing.Screen.pixel(r, 512, 60)) < 80 and
                          max(drawing.Screen.pixel(r, 100, 400)) < 200, step="the extraction panel")
    screen.shot("layerextraction_panel")
    # Under the kit's toolbar with the file's name, its close button at the right end.
    check(max(drawing.Screen.pixel(panel, 512, 60)) < 80, "no dark toolbar atop the panel")
    check(drawing.Screen.pixel(panel, 100, 400) != drawing.Screen.pixel(menu, 100, 400) or
          max(drawing.Screen.pixel(panel, 100, 400)) < 200, "the browser is not dimmed beside the panel")
    # The instructions over the panel; "OK, got it" puts them away.
    settle(screen, session, storage, 60, lambda r: images.near(drawing.Screen.pixel(r, *OK_GOT_IT), OPEN_BLUE, 16),
           "the instructions")
    screen.shot("layerextraction_instructions")
    images.click(screen, OK_GOT_IT)
    # The canvas shows the PSD's picture: the first layer's colour where the fitted picture puts it.
    settle(screen, session, storage, 60, lambda r: images.near(drawing.Screen.pixel(r, *on_canvas(50, 45)), LAYER_COLOURS[0], 24),
           "the picture on the canvas")
    screen.shot("layerextraction_canvas")
    # 120 s is a liveness bound: the composite comes within a second or two of the preview.
    drawing.wait_for(lambda: composites_in(session) > composites, 120,
                     "the panel's minimal composite did not come" + session.ending())


def lasso(screen, session, storage):
    """The panel's lasso around the first two layers of the top row picks them, and Open places the PSD."""
    to_panel(screen, session, storage, "layerextraction", True)
    open_panel(screen, session, storage)
    # A lasso around the first two layers of the top row picks them; the selection bar comes up with Open.
    corners = [on_canvas(x, y) for x, y in ((8, 8), (162, 8), (162, 80), (8, 80), (8, 12))]
    drawing.drag(screen, [(round(x), round(y)) for x, y in drawing.dense(corners)[::6]])
    picked = settle(screen, session, storage, 60, lambda r: open_button(r) is not None, "the selection bar")
    screen.shot("layerextraction_lasso")
    images.click(screen, open_button(picked))
    # Open: the panel and the browser go, and the page shows the PSD's picture.
    settle(screen, session, storage, 120, lambda r: on_page(r) is not None, "the PSD on the page")
    screen.shot("layerextraction_placed")
    # The two picked layers' pixels came from the composite's storage, each once. The page may show the PSD's
    # picture before the pulls have been logged: they are waited for.
    def pulled():
        return [r["path"] for r in storage.requests() if r["method"] == "GET" and
                r["path"].startswith("/assets/psd/") and r["status"] == 200]
    drawing.poll(lambda: len(pulled()) >= 2, 30)
    components = pulled()
    if not (len(components) == 2 and len(set(components)) == 2):
        requests = storage.requests()
        since = next((i for i, r in enumerate(requests) if r["path"].endswith("/introspect")), len(requests))
        calls = [(r["method"], r["path"], r["status"]) for r in requests[since:]]
        with open(session.log) as f:
            raise drawing.Failure(f"the layers pulled: {components}; storage and the image service answered {calls} "
                                  "from the preview on; the program's log ends: " + f.read()[-3000:])


def explorer(screen, session, storage):
    """The panel opened again, on the PSD placed: the layers picked from a group in the explorer."""
    since = len(storage.requests())
    to_panel(screen, session, storage, "layerextraction_explorer", False)
    open_panel(screen, session, storage)
    explore(screen, session, storage, since)


def to_panel(screen, session, storage, name, first):
    """The image menu's "My Files" and the PSD's tile: the one-up viewer. The first time the page's image button
    opens the menu; later the image mode's add button, left up by the last placement."""
    images.click(screen, images.IMAGE_BUTTON if first else (264, 716))
    rows = images.wait_rows(screen, 4, name + "_image_menu")
    images.click(screen, rows[2])
    drawing.wait_for(lambda: storage.listings(), 60, "no root listing was sent" + session.ending())
    # The listing goes out before the browser's first frame, and the menu's own rows are ink too: only the browser's
    # bar and the one tile, the grid's first, below the bar and the source header (its title at the foot of the
    # tile), say the grid is up.
    grid = screen.stable(time.monotonic() + 60, lambda r: len(browser.ink(r, (0, 0, 1024, 44), step=2)) > 20 and
                         len(browser.ink(r, (44, 420, 219, 452))) > 20, step="the grid")
    screen.keep(grid, name + "_grid")
    images.click(screen, (131, 300))
    screen.stable(time.monotonic() + 60, lambda r: drawing.Screen.pixel(r, 512, 740) != drawing.Screen.pixel(grid, 512, 740),
                  step="the one-up viewer")
    screen.shot(name + "_oneup")
    return grid


def scenario(executable, storage_executable, *rest):
    """With "key-off" before the display, the build's switch is off: the viewer's Open places the PSD at once.
    Otherwise two layers are picked by a lasso and placed, then two more from a group in the explorer."""
    *mode, display, png_dir, home = rest
    key_on = "key-off" not in mode
    account.start_keyring(home)
    storage = Storage(storage_executable, home)
    ExtractionService.storage = storage
    service = ExtractionService()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    env = account.environment(home, service, folder)
    with_extraction(env["PELLOC_CONFIGURATION"], storage, key_on)
    name = "layerextraction" if key_on else "layerextraction_keyoff"
    session = drawing.Session(executable, display, home, name, env)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, name)
        screen.shot(name + "_page")
        if not key_on:
            to_panel(screen, session, storage, name, True)
            # No open menu: Open places the PSD's picture at once, and nobody asks for its layers.
            images.click(screen, (960, 736))
            settle(screen, session, storage, 120, lambda r: on_page(r) is not None, "the PSD on the page")
            screen.shot(name + "_placed")
            check(not storage.operations("introspect"), "the layers were asked for with extraction off")
            session.terminate()
            return
        drawing.named("the layers picked by a lasso", lambda: lasso(screen, session, storage))
        drawing.named("the layers picked in the explorer", lambda: explorer(screen, session, storage))
        session.terminate()
    finally:
        session.close()
        service.stop()
        storage.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-layerextraction-"))
