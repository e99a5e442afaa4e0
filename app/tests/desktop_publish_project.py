#!/usr/bin/env python3
"""Publishing a project from the home screen in the real window under Xvfb (xdotool). A user signs in as
desktop_account.py does, with the portfolio gateway at the loopback server, makes the first project and draws on
its page. The page list's share-project button, past its coaching card, opens the project's module list with the
project's page as a large module. Edit turns the list into rows with the add toolbar; a click on the module's rotate
button turns its thumbnail. The toolbar's Albums opens the photo picker on the pictures folder, which holds 12
pictures PIL made: two clicks pick two and Done appends two modules after the page. Cirrane opens the file browser
on the user's files, the storage loopback program's: a click on a picture opens it one up, and its Open appends a
module of its rendition. Done goes back, and Next reaches the cover picker: the page behind dark bars that leave the
404 × 316 window, over the strip of candidates. Ctrl with the wheel zooms the page, a drag frames it, a click on its
strip cell keeps it chosen with its framing, a click on an album picture's cell shows that picture and one on the
page's cell the page again; Next reaches the info form. There the user types the title
"Carnet — 手帖", a description and tags; the creative-fields line opens the picker, where the wheel
scrolls, a click on "M" in the side index jumps to the M fields and three clicks mark three of them, upon which the
picker closes by itself; the licence line opens the licence picker, where a click on Attribution-Share Alike goes
back; the adult-content switch goes on, and Publish publishes. The server's upload folder then holds the module, a
JPEG (of the turned size) whose XMP python and ExifTool read with the rights record: Marked, the by-sa statement and
the tag "VoruzaPelloc"; the details hold the title, the three fields joined by "|", the licence "by-sa" and
mature_content 1, and its cover part is the framed window, 404 × 316 with the host's XMP (both read by ExifTool). The chain ends with the publish, and the host hears it: the success screen shows. Its Close leaves
the page list, whose header shows the project as published (its comment badge, filled with the published project's
unread count) and the project keeps the published id. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import glob
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_cloud_picker as picker  # noqa: E402
import desktop_comment_badge as badge  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_publish_gates as gates  # noqa: E402
import desktop_share_menu as share  # noqa: E402

check = drawing.check
Screen = drawing.Screen
BACKGROUND = (0xF5, 0xF9, 0xFA)  # the kit's screen background
DELETE_RED = (255, 59, 48)  # the rows' delete control in edit mode
EDIT = (923, 22)  # the bar's Edit item, left of Next
NEXT = (995, 22)
DONE = (993, 22)  # alone on the right in edit mode
ROTATE = (936, 77)  # the first row's rotate button: 60 points, 80 in from the content's right edge
THUMB = (38 + 8, 44 + 8)  # the first row's thumbnail's top-left
CLOSE = (31, 22)  # the success screen's Close
PUBLISHED = 1000  # the id the server gives the drafted project
# The info form on the 1024-point screen: its cards 525 wide and centred under the bar.
CARD_X = (1024 - 525) // 2
TITLE = (CARD_X + 200, 63 + 6 + 18)
DESCRIPTION = (CARD_X + 200, 63 + 50 + 30)
FIELDS = (CARD_X + 200, 224)  # the creative-fields line of the second card
TAGS = (CARD_X + 200, 273)
LICENCE = (CARD_X + 200, 321)
ADULT = (CARD_X + 525 - 15 - 26, 370)  # the adult-content switch, ending 15 in from the card's right
PUBLISH = (985, 22)
TINT = (32, 152, 245)  # the kit's tint: the side index's letters, a picked row's check mark
INDEX_X = 1015
INDEX_M = (INDEX_X, 211 + 15 * 13)  # the side index: the star at 211, then a letter each 15 points
FIRST_ROWS = [88, 132, 176]  # the middles of a list's first rows under its top header
# The add toolbar in edit mode, centred at the foot: Cirrane then Albums, 44 wide with 30 between (no camera here).
TOOLBAR_Y = 768 - 51 // 2
CIRRANE = ((1024 - (2 * 44 + 30)) // 2 + 22, TOOLBAR_Y)
ALBUMS = (CIRRANE[0] + 44 + 30, TOOLBAR_Y)
GRID_DONE = (993, 22)  # the photo grid's Done, alone at the bar's right
# The pictures folder's twelve pictures: a flat colour each, of mixed shapes.
PICTURES = [((200, 30, 30), 640, 480), ((30, 160, 60), 480, 640), ((40, 60, 210), 500, 500),
            ((230, 180, 20), 800, 300), ((150, 40, 170), 300, 800), ((20, 170, 180), 640, 360),
            ((240, 120, 30), 360, 640), ((90, 90, 90), 400, 400), ((250, 90, 160), 700, 500),
            ((120, 200, 30), 500, 700), ((20, 40, 90), 900, 600), ((170, 120, 70), 600, 900)]
PICKED = [PICTURES[0][0], PICTURES[2][0]]
# The user's stored files: three pictures, each its own colour.
STORED = [("Harbour at dawn.png", (210, 60, 120)), ("Harbour at noon.png", (60, 120, 30)),
          ("Harbour at dusk.png", (100, 160, 240))]


def near(pixel, colour, reach=14):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def module_list(rows):
    """The preview: the kit's background in both margins and the page's white paper across the middle."""
    return (near(Screen.pixel(rows, 40, 300), BACKGROUND, 3) and near(Screen.pixel(rows, 1000, 300), BACKGROUND, 3)
            and drawing.is_white(Screen.pixel(rows, 512, 200)) and not near(Screen.pixel(rows, 512, 200), BACKGROUND, 3))


def edit_mode(rows):
    """The rows with their red delete controls at the left."""
    return sum(1 for x in range(12, 32) for y in range(70, 92) if near(Screen.pixel(rows, x, y), DELETE_RED, 30)) > 40


def thumbnail_box(rows):
    """The first row's thumbnail: the grey pixels of the page's stroke in its 58-point square."""
    x0, y0 = THUMB
    dark = [(x, y) for x in range(x0, x0 + 60) for y in range(y0, y0 + 60) if sum(Screen.pixel(rows, x, y)) < 735]
    return dark


def cover_shown(rows):
    """The cover picker: black beside the window (its side bars over black), the page in the window, the strip
    with its add box's blue border."""
    black = all(Screen.pixel(rows, x, 300) == (0, 0, 0) for x in (20, 100, 1004))
    framed = any(Screen.pixel(rows, x, y) != (0, 0, 0) for x in range(230, 800, 40) for y in range(150, 580, 40))
    box = sum(1 for x in range(0, 600) if near(Screen.pixel(rows, x, 679), TINT, 30)) > 20
    return black and framed and box


def picker_shown(rows):
    """The cover picker whatever the framing: its strip's add box with the blue border, and the bars' dark grey
    above and below the window (a zoomed page lies under them, so beside the window need not be black)."""
    box = sum(1 for x in range(0, 600) if near(Screen.pixel(rows, x, 679), TINT, 30)) > 20
    bars = all(max(Screen.pixel(rows, 512, y)) < 90 for y in (60, 640))
    return box and bars


def window_picture(rows):
    """The window's pixels: what the framing changes (the page is white with a thin stroke). Its edges are left
    out: the scroll indicators show there while a framing moves, and fade after."""
    return [bytes(rows[y][3 * 236: 3 * 796]) for y in range(147, 568)]


def alike(a, b):
    """Two window pictures of one framing: a framing put back is drawn again, and its resampling of the stroke's
    edges may differ by a few levels; another framing moves the stroke by whole pixels."""
    return all(abs(p - q) <= 24 for row_a, row_b in zip(a, b) if row_a != row_b for p, q in zip(row_a, row_b))


def stroke_at(rows, y):
    """Where the page's stroke crosses row y of the window (the centre of its darkness), or None where the row
    shows none of it or it runs off the window's edge."""
    dark = [(x, 255 - min(Screen.pixel(rows, x, y))) for x in range(236, 796)]
    dark = [(x, w) for x, w in dark if w > 15]
    if not dark or dark[0][0] < 240 or dark[-1][0] > 791:
        return None
    return sum(x * w for x, w in dark) / sum(w for _, w in dark)


def moved_by(before, dx, dy):
    """For Screen.stable after a drag held still before it lifts: the page's stroke lies where the whole drag
    (dx, dy) put it, within the pixel the framing comes to rest on. A loaded machine can hold the screen still part
    way through the drag for longer than stable's look, so a change alone is not the drag's end."""
    def moved(rows):
        pairs = [(stroke_at(rows, y), stroke_at(before, y - dy)) for y in range(150, 566, 8) if 150 <= y - dy < 566]
        pairs = [(a, b) for a, b in pairs if a is not None and b is not None]
        return len(pairs) >= 10 and all(abs(a - b - dx) <= 1.5 for a, b in pairs)
    return moved


def write_pictures(home):
    """The user's pictures folder with the twelve pictures, made by PIL (the system's python has it)."""
    folder = os.path.join(home, "Pictures")
    os.makedirs(folder, exist_ok=True)
    make = ("import sys, json\nfrom PIL import Image\n"
            "for i, (colour, width, height) in enumerate(json.loads(sys.argv[2])):\n"
            "    Image.new('RGB', (width, height), tuple(colour)).save(f'{sys.argv[1]}/picture-{i + 1:02}.png')\n")
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
    subprocess.run([python, "-c", make, folder, json.dumps(PICTURES)], check=True)


def spots(rows, colour, box, step=3, reach=8):
    """Where that colour shows inside the box."""
    return drawing.near_points(rows, colour, reach, box, step)


def middle(found):
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def seed_files(home):
    """The storage loopback program's tree: the stored pictures in the user's files."""
    tree = os.path.join(home, "storage-tree")
    files = os.path.join(tree, browser.FILES.lstrip("/"))
    os.makedirs(files)
    for name, colour in STORED:
        with open(os.path.join(files, name), "wb") as f:
            f.write(browser.png(240, 160, colour))
    return tree


def grid_shown(rows):
    """The photo grid: the colours of pictures the script never picks, under its bar."""
    return all(len(spots(rows, colour, (0, 44, 1024, 768), 6)) > 30 for colour, _, _ in PICTURES[3:9])


def form_shown(rows):
    """The info form: white cards on the kit's background, the gap between the first two at y 191."""
    return (near(Screen.pixel(rows, 120, 300), BACKGROUND, 3) and drawing.is_white(Screen.pixel(rows, 512, 150))
            and near(Screen.pixel(rows, 512, 191), BACKGROUND, 3) and drawing.is_white(Screen.pixel(rows, 512, 250)))


def index_shown(rows):
    """The creative-field picker: white rows across the screen and the side index's tinted letters at the right."""
    return (drawing.is_white(Screen.pixel(rows, 512, 400)) and not form_shown(rows)
            and sum(1 for x in range(1008, 1023) for y in range(200, 610, 2)
                    if near(Screen.pixel(rows, x, y), TINT, 40)) > 30)


def checks(rows):
    """How many tinted check marks the visible rows show at their right."""
    marks = 0
    for y in range(66, 760, 44):
        tinted = sum(1 for x in range(980, 1005) for yy in range(y + 10, y + 34)
                     if near(Screen.pixel(rows, x, yy), TINT, 40))
        if tinted > 8:
            marks += 1
    return marks


def licence_picker(rows):
    """The licence picker: seven white rows under two headers, no index and not the form."""
    return (drawing.is_white(Screen.pixel(rows, 512, 130)) and drawing.is_white(Screen.pixel(rows, 512, 500))
            and not form_shown(rows) and not index_shown(rows))


def xmp_of(path):
    """The rights properties of the JPEG's XMP packet as python's XML parser reads them: name -> list of values
    (a localised one with its language first)."""
    import xml.etree.ElementTree as ET
    with open(path, "rb") as f:
        b = f.read()
    found = {}
    if b"<x:xmpmeta" not in b:
        return found
    root = ET.fromstring(b[b.index(b"<x:xmpmeta"):b.rindex(b"</x:xmpmeta>") + 12])
    names = {"Marked", "UsageTerms", "rights", "subject", "format", "DocumentID"}
    for e in root.iter():
        for k, v in e.attrib.items():
            if k.split("}")[-1] in names:
                found.setdefault(k.split("}")[-1], []).append(v)
        name = e.tag.split("}")[-1]
        if name in names:
            items = [li for li in e.iter() if li.tag.endswith("}li")]
            for li in items:
                found.setdefault(name, []).append(li.text or "")
            if not items and (e.text or "").strip():
                found.setdefault(name, []).append(e.text.strip())
    return found


def published_id(home):
    """The published project's id the stored project's manifest keeps, or None."""
    for path in drawing.project_manifests(home):
        try:
            with open(path) as f:
                value = json.load(f).get("metadata", {}).get("folivoPublishedProjectKey")
        except (OSError, ValueError):
            continue  # a manifest being replaced is read again at the next look
        if value is not None:
            return value
    return None


def scenario(executable, server_executable, storage_executable, display, png_dir, home):
    account.start_keyring(home)
    write_pictures(home)
    storage = browser.Storage(storage_executable, home, seed_files(home))
    browser.BrowserService.storage = storage
    service = browser.BrowserService()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    uploads = os.path.join(home, "uploads")
    os.makedirs(uploads)
    # Once published, the project has unread comments: its header's badge then fills in the accent colour.
    portfolio = picker.with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable, "--uploads",
                                          uploads, "--methods", "--unread", f"projects/{PUBLISHED}", "3")
    served = ""
    try:
        session = drawing.Session(executable, display, home, "publish_project", environment)
        try:
            # The first project's first page gets a stroke, so the page list holds its rendition.
            blank = account.open_first_page(screen, session, home, log, "publish_project")
            drawing.drag(screen, [(300 + 12 * i, 400 + 5 * i) for i in range(30)])
            screen.stable(time.monotonic() + 30, lambda r: drawing.difference(blank, r) != "nowhere", step="the stroke")
            drawing.close_page(screen, session, "publish_project")
            drawing.wait_for(lambda: drawing.saved(home), 60, "the page was not saved" + session.ending())

            check(badge.header_badge(screen.shot()) is None, "the header shows a comment badge before the publish")
            # The share-project button, past its coaching card: the module list with the project's page.
            gates.publish(screen, "publish_project", first=True)
            screen.stable(time.monotonic() + 60, module_list, step="the module list with the page")
            screen.shot("publish_project_modules")

            # Edit, a turn of the first module, Done.
            share.click(screen, *EDIT)
            shown = screen.stable(time.monotonic() + 30, edit_mode, step="the module list in edit mode")
            screen.shot("publish_project_edit")
            before = thumbnail_box(shown)
            share.click(screen, *ROTATE)
            turned = screen.stable(time.monotonic() + 30, lambda r: thumbnail_box(r) != before,
                                   step="the thumbnail turned")
            screen.shot("publish_project_turned")
            check(bool(thumbnail_box(turned)), "the turned thumbnail is not shown")

            # Albums: the photo picker lands on the pictures folder's grid; two clicks pick two pictures and Done
            # appends their modules after the page, each showing its colour in its row's thumbnail.
            share.click(screen, *ALBUMS)
            grid = screen.stable(time.monotonic() + 60, grid_shown, step="the photo grid of the pictures folder")
            screen.shot("publish_project_album")
            for colour in PICKED:
                share.click(screen, *middle(spots(grid, colour, (0, 44, 1024, 768))))
            # A picked picture shows lighter behind its tinted border.
            picked = lambda r: grid_shown(r) and not any(spots(r, c, (0, 44, 1024, 768), 6) for c in PICKED)  # noqa: E731
            screen.stable(time.monotonic() + 30, picked, step="two pictures picked")
            screen.shot("publish_project_album_picked")
            share.click(screen, *GRID_DONE)
            rows_box = (38, 110, 120, 330)
            appended = lambda r: (edit_mode(r) and not grid_shown(r)  # noqa: E731
                                  and all(len(spots(r, colour, rows_box, 2)) > 40 for colour in PICKED))
            screen.stable(time.monotonic() + 60, appended, step="two modules appended from the album")
            screen.shot("publish_project_album_modules")

            # Cirrane: the file browser on the stored files; a picture's tile opens it one up, and Open appends a
            # module of its rendition after the album's two.
            share.click(screen, *CIRRANE)
            files = screen.stable(time.monotonic() + 60,
                                  lambda r: all(len(spots(r, c, (0, 60, 1024, 768), 2, 20)) > 40 for _, c in STORED),
                                  step="the file browser on the stored files")
            screen.shot("publish_project_cirrane")
            chosen = STORED[0][1]
            tile = spots(files, chosen, (0, 60, 1024, 768), 2, 20)
            share.click(screen, *middle(tile))
            viewer = screen.stable(time.monotonic() + 60, lambda r: len(spots(r, chosen, (0, 0, 1024, 768), 2, 20)) >
                                   2 * len(tile) and browser.blue(r, (700, 680, 1024, 768)), step="the file one up")
            screen.shot("publish_project_cirrane_oneup")
            share.click(screen, *browser.centre(browser.blue(viewer, (700, 680, 1024, 768))))
            fourth = (38, 270, 120, 345)
            screen.stable(time.monotonic() + 90, lambda r: edit_mode(r) and len(spots(r, chosen, fourth, 2, 20)) > 40,
                          step="a module of the stored picture")
            screen.shot("publish_project_cirrane_module")

            share.click(screen, *DONE)
            screen.stable(time.monotonic() + 30, lambda r: module_list(r) and not edit_mode(r),
                          step="back in preview")

            # Next reaches the cover picker, the page framed at the minimum in the window. Ctrl with the wheel zooms
            # it, a drag frames it, and a click on its strip cell keeps it chosen and its framing; a click on the
            # first album picture's cell puts that picture in the window, and one on the page's cell brings the page
            # back.
            share.click(screen, *NEXT)
            framed = screen.stable(time.monotonic() + 60, cover_shown, step="the cover picker")
            screen.shot("publish_project_cover")
            screen.xdotool("mousemove", "512", "357", "keydown", "ctrl", "click", "--repeat", "4", "--delay", "40", "4",
                           "keyup", "ctrl")
            zoomed = screen.stable(time.monotonic() + 30,
                                   lambda r: picker_shown(r) and not alike(window_picture(r), window_picture(framed)),
                                   step="Ctrl with the wheel zoomed the cover")
            screen.shot("publish_project_cover_zoomed")
            # Held still before it lifts, the drag puts the page down where it left it: thrown, the page glides on
            # for seconds and holds still on a pixel for longer than a look before its last step, so a framing
            # taken then is not the one the click below must keep.
            drawing.drag(screen, [(512 - 12 * step, 357 - 8 * step) for step in range(11)], hold=0.3)
            dragged = screen.stable(time.monotonic() + 30,
                                    lambda r: picker_shown(r) and moved_by(zoomed, -120, -80)(r),
                                    step="the drag framed the cover")
            screen.shot("publish_project_cover_dragged")
            share.click(screen, 20, 719)
            screen.stable(time.monotonic() + 30,
                          lambda r: picker_shown(r) and alike(window_picture(r), window_picture(dragged)),
                          step="the chosen cell keeps the framing")
            strip = (0, 672, 1024, 766)
            in_window = (222, 133, 812, 582)
            share.click(screen, *middle(spots(dragged, PICKED[0], strip, 2, 24)))
            screen.stable(time.monotonic() + 30, lambda r: len(spots(r, PICKED[0], in_window, 6, 24)) > 1000,
                          step="the album picture in the window")
            screen.shot("publish_project_cover_picture")
            share.click(screen, 20, 719)
            screen.stable(time.monotonic() + 30, lambda r: picker_shown(r) and not spots(r, PICKED[0], in_window, 6, 24)
                          and drawing.is_white(Screen.pixel(r, 512, 357)), step="the page back in the window")
            share.click(screen, *NEXT)
            screen.stable(time.monotonic() + 60, form_shown, step="the info form")
            screen.shot("publish_project_info")
            share.click(screen, *TITLE)
            screen.type("Carnet \u2014 \u624b\u5e16")
            share.click(screen, *DESCRIPTION)
            screen.type("Ink at dawn, \u66f8\u9053")
            # The host's tag is there already: the typed ones follow it.
            share.click(screen, *TAGS)
            screen.xdotool("key", "End")
            screen.type(", ink, sketch")
            screen.stable(time.monotonic() + 30, form_shown, step="the typed form")
            screen.shot("publish_project_info_typed")

            # The creative-fields line opens the picker with the host's field marked (Drawing, the fourth popular
            # row): a click takes its mark off. The wheel scrolls, "M" in the index jumps, and three marks follow.
            share.click(screen, *FIELDS)
            screen.stable(time.monotonic() + 60, lambda r: index_shown(r) and checks(r) == 1,
                          step="the creative-field picker with the host's field")
            screen.shot("publish_project_fields")
            share.click(screen, 300, 66 + 44 * 3 + 22)
            first = screen.stable(time.monotonic() + 30, lambda r: index_shown(r) and checks(r) == 0,
                                  step="the host's field unmarked")
            screen.xdotool("mousemove", "512", "400", "click", "--repeat", "6", "--delay", "40", "5")
            # The jump below is judged against the list at rest after the wheel.
            scrolled = screen.keep(screen.stable(time.monotonic() + 30, lambda r: index_shown(r) and r != first,
                                                 step="the wheel scrolled"), "publish_project_fields_wheel")
            share.click(screen, *INDEX_M)
            screen.stable(time.monotonic() + 30, lambda r: index_shown(r) and r != scrolled, step="the jump to M")
            screen.shot("publish_project_fields_m")
            share.click(screen, 300, FIRST_ROWS[0])
            screen.stable(time.monotonic() + 30, lambda r: checks(r) == 1, step="the first mark")
            share.click(screen, 300, FIRST_ROWS[1])
            screen.stable(time.monotonic() + 30, lambda r: checks(r) == 2, step="the second mark")
            screen.shot("publish_project_fields_two")
            share.click(screen, 300, FIRST_ROWS[2])
            screen.stable(time.monotonic() + 60, form_shown, step="the picker closes by itself at the third mark")
            screen.shot("publish_project_info_fields")

            # The licence line opens the licence picker; Attribution-Share Alike, the second row, goes back.
            share.click(screen, *LICENCE)
            screen.stable(time.monotonic() + 60, licence_picker, step="the licence picker")
            screen.shot("publish_project_licence")
            share.click(screen, 300, FIRST_ROWS[1])
            screen.stable(time.monotonic() + 60, form_shown, step="back in the form with the licence")
            # The adult-content switch goes on: its track takes the tint.
            share.click(screen, *ADULT)
            track = (ADULT[0] - 14, ADULT[1])
            switched = lambda r: form_shown(r) and near(Screen.pixel(r, *track), TINT, 40)  # noqa: E731
            screen.stable(time.monotonic() + 30, switched, step="the adult-content switch on")
            screen.shot("publish_project_info_filled")

            # Publish: the module reaches the server's upload folder with its rights record.
            share.click(screen, *PUBLISH)
            drawing.wait_for(lambda: glob.glob(os.path.join(uploads, "*-image.jpeg")), 90,
                             "the server kept no module" + session.ending())
            module = sorted(glob.glob(os.path.join(uploads, "*-image.jpeg")),
                            key=lambda path: int(os.path.basename(path).split("-")[0]))[0]
            xmp = xmp_of(module)
            print("module:", module, "xmp:", xmp)
            # ExifTool reads the packet's rights (under the toolkit's own packet name) and the turned size.
            read = subprocess.run(["exiftool", "-j", "-XMP:all", "-ImageWidth", "-ImageHeight", module],
                                  capture_output=True, text=True)
            tags = json.loads(read.stdout or "[{}]")[0]
            print("exiftool:", tags)
            statement = ("This work is licensed to the public under the Creative Commons Attribution-ShareAlike "
                         "license http://creativecommons.org/licenses/by-sa/4.0/")
            value = lambda name: next((v for k, v in tags.items() if k.endswith(name)), None)  # noqa: E731
            subjects = value("Subject")
            subjects = subjects if isinstance(subjects, list) else [subjects]
            check(str(value("Marked")) == "True", f"ExifTool reads no Marked: {tags}")
            check(value("UsageTerms") == statement and value("Rights") == statement,
                  f"ExifTool reads the rights as {value('UsageTerms')!r}, {value('Rights')!r}")
            check("VoruzaPelloc" in subjects, f"ExifTool reads the tags {subjects}")
            check(xmp.get("Marked") == ["True"] and statement in xmp.get("UsageTerms", []),
                  f"python reads the rights as {xmp}")
            width, height = tags.get("ImageWidth", 0), tags.get("ImageHeight", 0)
            print("module size:", width, height)
            check(height > width > 0, f"the turned landscape page was uploaded {width} x {height}, not on its side")

            # The details and the publish follow while the page list's share button spins.
            drawing.wait_for(lambda: not module_list(screen.shot()), 60, "the module list stayed" + session.ending())

            def asked(path):
                portfolio.stdin.write(f"count {path}\n")
                portfolio.stdin.flush()
                return int(portfolio.stdout.readline())
            drawing.wait_for(lambda: asked("/v2/project/editor/1000") >= 2, 90,
                             "the details and the publish were not sent" + session.ending())
            # The host hears the publish: the success screen shows with its blue button.
            screen.stable(time.monotonic() + 90, lambda r: sum(1 for x in range(435, 590, 3) for y in range(530, 570, 3)
                                    if near(Screen.pixel(r, x, y), (32, 152, 245), 16)) > 300,
                          step="the success screen")
            screen.shot("publish_project_published")

            # Closed, the success screen leaves the page list, whose header now shows the project as published:
            # its comment badge, filled with the published project's unread count, and the id kept in the project.
            share.click(screen, *CLOSE)
            drawing.wait_for(lambda: badge.header_badge(screen.shot()) is not None, 60,
                             "the project header does not show the project as published" + session.ending())
            screen.stable(time.monotonic() + 30, lambda r: badge.header_badge(r) is not None, box=badge.HEADER,
                          step="the published project's header")
            screen.shot("publish_project_header_published")
            drawing.wait_for(lambda: published_id(home) == PUBLISHED, 60,
                             f"the project does not keep the published id {PUBLISHED}: {published_id(home)}")
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()
        storage.stop()
        served, _ = portfolio.communicate("", timeout=30)
        print("served:", [line for line in served.splitlines() if "/v2/project" in line or "/v2/users" in line])
    lines = served.splitlines()
    chain = [line.split("?")[0] for line in lines
             if line.split(" ")[1:2] and line.split(" ")[1].startswith("/v2/project")]
    print("chain:", chain)
    added = [line for line in chain if line.startswith("POST /v2/project/editor") and line.endswith("/modules")]
    check(len(added) == 4, f"{len(added)} modules were added, not the page, the two pictures and the file:\n" + served)
    check(sum(1 for line in chain if line.startswith("PUT /v2/project/editor/")) == 2,
          "the details and the publish were not both sent:\n" + served)
    # The details carry the form's parts beside the cover: the title, the three M fields, the licence and the
    # adult-content flag.
    titled = glob.glob(os.path.join(uploads, "*-title"))
    check(len(titled) == 1, f"the details' parts were not kept once: {sorted(os.listdir(uploads))}")
    number = os.path.basename(titled[0]).split("-")[0]
    details = {}
    for path in glob.glob(os.path.join(uploads, number + "-*")):
        name = os.path.basename(path).split("-", 1)[1]
        if name != "image.jpeg":
            with open(path, encoding="utf-8") as f:
                details[name] = f.read()
    print("details:", details)
    cover = os.path.join(uploads, number + "-image.jpeg")
    check(os.path.exists(cover), f"the details carry no cover: {sorted(os.listdir(uploads))}")
    read = subprocess.run(["exiftool", "-j", "-XMP:all", "-ImageWidth", "-ImageHeight", cover], capture_output=True,
                          text=True)
    cover_tags = json.loads(read.stdout or "[{}]")[0]
    print("cover exiftool:", cover_tags)
    size = (cover_tags.get("ImageWidth"), cover_tags.get("ImageHeight"))
    check(size == (404, 316), f"the cover sent is {size}, not 404 x 316")
    check(any(k.endswith("Marked") and str(v) == "True" for k, v in cover_tags.items()),
          f"ExifTool reads no host record in the cover: {cover_tags}")
    check(details.get("title") == "Carnet \u2014 \u624b\u5e16", f"the title sent is {details.get('title')!r}")
    check(details.get("description") == "Ink at dawn, \u66f8\u9053",
          f"the description sent is {details.get('description')!r}")
    check(details.get("fields") == "makeup arts|motion graphics|murals",
          f"the fields sent are {details.get('fields')!r}")
    check(details.get("license") == "by-sa", f"the licence sent is {details.get('license')!r}")
    # The server keeps a part under its name's letters and digits.
    check(details.get("maturecontent") == "1", f"mature_content sent is {details.get('maturecontent')!r}")
    check(details.get("tags") == "VoruzaPelloc|ink|sketch", f"the tags sent are {details.get('tags')!r}")


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-publish-project-"))
