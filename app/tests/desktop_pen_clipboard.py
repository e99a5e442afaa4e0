#!/usr/bin/env python3
"""A signed-in user copies and pastes with the simulated pen in the real window under Xvfb, against the scripted
service of desktop_account.py. The '\\' key connects the pen; with '[' (the pen's button 1) held, a press on the
page held until the copy shows copies the page's picture, and a short press pastes it at the pen's point. The
first copy with the new pen asks to link it to the account and Cancel copies nothing; the next copy stays on
this device (the window flashes white) and a short press on another page places the same picture there. The
pen's set-up, opened from the tool bar's pen settings, links the pen (the clipboard registers its serial); a copy
then goes up to the clipboard in the account's storage as "clipboard/<ten letters>.png", and after the pen
reconnects (a new pen session, as on another device) a short press fetches the pen's latest clipping from
"/device-links/<link>" and places it; one press made one upload. Each picture is checked on the screen against
the page it came from, and in the saved pages, whose image is the clipping's picture at the page's size in
points. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import math
import os
import re
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402
from desktop_input import dark, read_png  # noqa: E402

check = drawing.check
PEN_SETTINGS = (899, 36)  # the header bar's pen settings button: a pencil, struck through while no pen is in
SET_UP = (847, 431)  # the pen settings' "Set up" row, under the pen's rows
SET_UP_ENDS = ((700, 431), (990, 431))  # that row's white either side of its text
ALERT_CANCEL, ALERT_OK, ALERT_ONE = 444, 579, 511  # across: a two-button alert's buttons, or its one button
ALERT_COLUMN = 383  # down an alert's box, left of its texts; the box stands in the window's middle
WIZARD_NEXT, WIZARD_DONE, LINK_PEN = (720, 617), (737, 152), (511, 544)
WIZARD_DOTS = ((488, 504, 520, 536), 617)  # across and down: the set-up's page dots
IMAGE_DONE = (751, 716)  # "Done" of the image bar a placed picture brings
IMAGE_BAR = (480, 730)  # inside that bar, under its slider
SECOND_PAGE, THIRD_PAGE = (345, 700), (678, 700)  # the page list's small cells under the first page
LEFT_STRIP = 60  # the page's left edge holds the finger-mode sign, which is no ink


def ink(rows):
    """The page's marks: dark pixels under the header, above the image bar, right of the finger-mode sign."""
    return {p for p in dark(rows, 680) if p[0] >= LEFT_STRIP}


def draw_on_page(screen, bare, stroke, name):
    """The page once `stroke` is drawn on it to its end. A page just opened can look at rest a moment before it takes
    touches, and then differs from `bare` only by coming in the rest of the way: the stroke counts once its marks
    show, and a drag that left none is made again."""
    for _ in range(3):
        drawing.drag(screen, stroke)
        if drawing.poll(lambda: len(ink(screen.shot())) > 50, 10):
            break
    else:
        raise drawing.Failure(f"{name}: three drags left no stroke")
    reached = drawing.reaches_the_end(bare, stroke)
    return screen.stable(time.monotonic() + 30, lambda r: reached(r) and len(ink(r)) > 50, step=f"{name}'s stroke")


def clipboard_requests(service):
    with service.lock:
        return [r for r in service.requests if r["path"].startswith(("/storage/clipboard", "/device-links/"))]


class FlashWatch:
    """The probes' pixels read one after the other, as fast as the display gives them, while a copy is pressed:
    the copy's white flash over the window rises in a twentieth of a second and fades over a second, and on a
    loaded machine it may show at full white for a single frame. It shows once every probe is at the same time
    at least half-way from its colour before the press to white, and not all of them as they were."""

    PROBES = ((512, 700), (PEN_SETTINGS[0], PEN_SETTINGS[1]), (200, 600), (40, 34))

    def __init__(self, display):
        self.display, self.seen, self.running = display, False, True
        rows = desktop_window.screenshot(display)[2]
        self.before = [drawing.Screen.pixel(rows, x, y) for x, y in self.PROBES]
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def flashed(self, now):
        pairs = [(b, n) for before, shown in zip(self.before, now) for b, n in zip(before, shown)]
        return all(2 * n >= b + 255 for b, n in pairs) and now != self.before

    def watch(self):
        probe = desktop_window.PixelProbe(self.display)
        try:
            while self.running and not self.seen:
                self.seen = self.flashed([probe.pixel(x, y) for x, y in self.PROBES])
        finally:
            probe.close()

    def stop(self):
        self.running = False
        self.thread.join()


def press(screen, point, until, seconds, message):
    """The pen's button held and the mouse pressed at `point` until `until()` holds, then both let go."""
    screen.xdotool("mousemove", str(point[0]), str(point[1]), "keydown", "bracketleft", "mousedown", "1")
    try:
        drawing.wait_for(until, seconds, message)
    finally:
        screen.xdotool("mouseup", "1", "keyup", "bracketleft", "mousemove", "1000", "700")


def short_press(screen, point):
    """A paste: the pen's button held and the mouse pressed at `point` for a tenth of a second."""
    screen.xdotool("mousemove", str(point[0]), str(point[1]), "keydown", "bracketleft", "mousedown", "1",
                   "sleep", "0.1", "mouseup", "1", "keyup", "bracketleft", "mousemove", "1000", "700")


def alert_box(rows):
    """Down ALERT_COLUMN, the white box at the window's middle: its top, the hairline over its buttons and its
    bottom; None when there is no white there or no line across it. The box is as tall as its texts wrap."""
    white = lambda y: drawing.is_white(drawing.Screen.pixel(rows, ALERT_COLUMN, y))  # noqa: E731
    middle = next((y for y in (384, 383, 385) if white(y)), None)
    if middle is None:
        return None
    top = bottom = middle
    # Across the box's lines, a pixel or two high as they fall between the screen's rows.
    while top > 3 and any(white(top - i) for i in (1, 2, 3)):
        top -= 1
    while bottom < len(rows) - 4 and any(white(bottom + i) for i in (1, 2, 3)):
        bottom += 1
    lines = [y for y in range(top, bottom) if not white(y)]
    return (top, lines[-1], bottom) if lines else None


def one_button_alert(rows):
    """An alert's box whose button row has no hairline down its middle: one button, not the two of a question. The
    question's box stays on the screen a moment after its answer has been taken, so a wait for the answer's alert
    that took any box could take the question's."""
    box = alert_box(rows)
    if box is None:
        return False
    _, line, bottom = box
    grey = lambda p: max(p) - min(p) <= 8 and max(p) < 240  # noqa: E731
    return not any(all(grey(drawing.Screen.pixel(rows, x, y)) for y in range(line + 3, bottom - 2))
                   for x in range(ALERT_ONE - 3, ALERT_ONE + 5))


def alert_button(screen, x):
    """Where to click an alert's button standing at `x` across: halfway down its row, under the last line."""
    box = alert_box(screen.shot())
    check(box is not None, "no alert to answer")
    return x, (box[1] + box[2]) // 2


def answer_alert(screen, x):
    point = alert_button(screen, x)
    screen.xdotool("mousemove", str(point[0]), str(point[1]), "click", "1", "mousemove", "1000", "700")


def dismiss_alert(screen, x, shown, message):
    """Answers an alert that no other follows with its button at `x` until it has gone: while it comes in it takes
    no clicks, which a busy program shows for longer. The alert may not be up yet at the first look (the one before
    it going out, this one not yet in), so that look waits for it."""
    if not drawing.poll(lambda: shown(screen.shot()), 10):
        return
    for _ in range(5):
        if not shown(screen.shot()):
            return
        answer_alert(screen, x)
        if drawing.poll(lambda: not shown(screen.shot()), 5):
            return
    raise drawing.Failure(message)


def alert_shown(rows):
    """An alert's white box at the centre over the dimmed page."""
    return alert_box(rows) is not None and max(drawing.Screen.pixel(rows, 200, 600)) < 220


def wizard_shown(rows):
    """The pen's set-up, white in the middle, over the dimmed page."""
    return drawing.is_white(drawing.Screen.pixel(rows, 300, 560)) and max(drawing.Screen.pixel(rows, 100, 600)) < 220


def wizard_page(rows):
    """Which of the set-up's four pages shows, by its page dots: the light one is the page's own; None when the dots
    are not all there (dimmed, or no set-up)."""
    dots = [drawing.Screen.pixel(rows, x, WIZARD_DOTS[1]) for x in WIZARD_DOTS[0]]
    light = [i for i, p in enumerate(dots) if min(p) >= 230]
    return light[0] if len(light) == 1 and all(150 <= min(p) <= 190 for i, p in enumerate(dots) if i != light[0]) \
        else None


def alert_over_wizard(rows):
    """An alert over the set-up, which it dims."""
    return alert_box(rows) is not None and not drawing.is_white(drawing.Screen.pixel(rows, 300, 560))


def copy_locally(screen, display, at, name):
    watch = FlashWatch(display)
    try:
        press(screen, at, lambda: watch.seen, 10, f"{name}: the copy did not flash")
    finally:
        watch.stop()


def open_page(screen, session, cell, name):
    """Closes the open page and opens the page list's cell at `cell`."""
    screen.xdotool("mousemove", "40", "34", "click", "1", "mousemove", "1000", "700")
    # The list at rest: while the page shrinks back into it, it takes no clicks.
    screen.stable(time.monotonic() + 30, drawing.is_page_list, box=drawing.LIST_CARD,
                  step=f"{name}: the page list after Close")
    deadline = time.monotonic() + 60
    while drawing.is_page_list(screen.shot()):
        check(time.monotonic() < deadline, f"{name}: a click on the page's cell opened nothing" + session.ending())
        screen.xdotool("mousemove", str(cell[0]), str(cell[1]), "click", "1", "mousemove", "1000", "20")
        drawing.poll(lambda: not drawing.is_page_list(screen.shot()), 3)
    # The tutorials came with the first page and were closed there: none are looked for, and any that came would be
    # closed once they show.
    return drawing.settled_page(screen, name, deadline)


def bar_shown(rows):
    """The image bar a placed picture brings, white under its slider."""
    return drawing.is_white(drawing.Screen.pixel(rows, *IMAGE_BAR))


def paste(screen, at, name):
    """A short press at `at`, which places a picture there with the image bar, then the bar's Done; answers the
    page before and after."""
    before = screen.shot()
    check(not bar_shown(before), f"{name}: the image bar was up before the paste")
    short_press(screen, at)
    drawing.wait_for(lambda: bar_shown(screen.shot()), 30, f"{name}: a short press placed nothing")
    screen.stable(time.monotonic() + 30, bar_shown)
    screen.shot(f"clip_{name}_placed")
    # While the bar comes in it takes no clicks: until then, click again.
    for _ in range(10):
        screen.xdotool("mousemove", str(IMAGE_DONE[0]), str(IMAGE_DONE[1]), "click", "1", "mousemove", "1000", "700")
        if drawing.poll(lambda: not bar_shown(screen.shot()), 2):
            break
    rows = screen.stable(time.monotonic() + 30, lambda r: not bar_shown(r))
    screen.shot(f"clip_{name}_pasted")
    return before, rows


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def check_pasted(source, before, after, at, name):
    """The new marks are the source page's marks scaled about the window's centre (the copy is the page's
    picture at the window's size) and centred at the pen's point `at`."""
    original = ink(source)
    new = ink(after) - ink(before)
    check(len(original) > 50 and len(new) > 30, f"{name}: {len(original)} marks copied, {len(new)} placed")
    (x0, y0, x1, y1), (u0, v0, u1, v1) = bounds(original), bounds(new)
    scale = (u1 - u0) / (x1 - x0)
    check(0.4 < scale <= 1.01 and abs((v1 - v0) / (y1 - y0) - scale) < 0.08,
          f"{name}: the picture is scaled {scale:.2f} across and {(v1 - v0) / (y1 - y0):.2f} down")
    # Where the scaled page's centre must lie for the marks to land where they did.
    centre = (x0 - (u0 - at[0]) / scale, y0 - (v0 - at[1]) / scale)
    check(math.hypot(centre[0] - 512, centre[1] - 384) < 6,
          f"{name}: the picture is not centred at the pen's point (its page centre maps to {centre})")
    mapped = {(round(at[0] + scale * (x - 512)), round(at[1] + scale * (y - 384))) for x, y in original}
    near = lambda p, marks: any((p[0] + i, p[1] + j) in marks for i in (-2, -1, 0, 1, 2) for j in (-2, -1, 0, 1, 2))  # noqa: E731
    hit = sum(1 for p in mapped if near(p, new)) / len(mapped)
    back = sum(1 for p in new if near(p, mapped)) / len(new)
    print(f"{name}: scale {scale:.3f}, {hit:.0%} of the copied marks placed, {back:.0%} of the placed ones copied")
    check(hit > 0.85 and back > 0.85, f"{name}: the placed picture is not the copied page ({hit:.0%}, {back:.0%})")


def page_images(home):
    """Per page with an image in its artwork.svg: the images' component files."""
    found = {}
    for page, files in drawing.page_components(home):
        if "artwork.svg" not in files:
            continue
        with open(files["artwork.svg"]) as f:
            hrefs = re.findall(r'<image\b[^>]*xlink:href="/component/([^"]+)"', f.read())
        if hrefs:
            check(all(h in files for h in hrefs), f"artwork.svg names images the page lacks: {hrefs}")
            found[page] = [files[h] for h in hrefs]
    return found


SHOWN = re.compile(b"[^\x00]")


def picture_difference(saved, clipping):
    """How far a saved picture is from the clipping it came from, the page keeping it at its size in points (a
    clipping of twice as many pixels each way is halved, 2 by 2 averaged): the mean difference of the marked
    pixels' alpha-weighted channels, out of 255, and how many pixels are marked in each."""
    (width, height, cs, rows_s), (wc, hc, cc, rows_c) = saved, clipping
    step = wc // width
    check(wc == width * step and hc == height * step, f"the saved picture is {width}x{height}, the clip {wc}x{hc}")

    def weighted(rows, channels, x, y):
        p = rows[y][x * channels: x * channels + channels]
        alpha = p[3] if channels == 4 else 255
        return [p[c] * alpha / 255 for c in range(3)] + [alpha]

    def shown(row, channels, per):
        """The columns of `row`, `per` of its pixels to a column, that some pixel not wholly transparent falls in."""
        if channels != 4:
            return set(range(width))
        return {m.start() // per for m in SHOWN.finditer(row[3::4])}

    total = count = marked_saved = marked_clip = 0
    for y in range(height):
        # Pixels transparent in both pictures count for nothing: only the columns where either shows are read.
        columns = shown(rows_s[y], cs, 1).union(*(shown(rows_c[y * step + j], cc, step) for j in range(step)))
        for x in sorted(columns):
            a = weighted(rows_s, cs, x, y)
            block = [weighted(rows_c, cc, x * step + i, y * step + j) for i in range(step) for j in range(step)]
            b = [sum(p[c] for p in block) / len(block) for c in range(4)]
            if a[3] == 0 and b[3] == 0:
                continue
            marked_saved += a[3] > 32
            marked_clip += b[3] > 32
            total += sum(abs(a[c] - b[c]) for c in range(4)) / 4
            count += 1
    return (total / count if count else 255), marked_saved, marked_clip


def settings_shown(rows):
    """The pen settings under their button: the "Set up" row white at both its ends (the dimmed page is not)."""
    return all(drawing.is_white(drawing.Screen.pixel(rows, x, y)) for x, y in SET_UP_ENDS)


def link_the_pen(screen, session, service):
    """The pen settings' "Set up" opens the pen's set-up; past its colour, name and writing style, "Link Pen" asks
    to link the pen to the account's mail, Yes registers the pen with the clipboard, and Done closes it."""
    # One click: the page has long taken clicks, and a second one on the button would put the settings away.
    screen.xdotool("mousemove", str(PEN_SETTINGS[0]), str(PEN_SETTINGS[1]), "click", "1", "mousemove", "1000", "700")
    drawing.wait_for(lambda: settings_shown(screen.shot()), 20, "the pen settings button opened no settings" +
                     session.ending())
    screen.shot("clip_pen_settings")
    screen.xdotool("mousemove", str(SET_UP[0]), str(SET_UP[1]), "click", "1", "mousemove", "1000", "700")
    wizard = wizard_shown
    drawing.wait_for(lambda: wizard(screen.shot()), 20, "Set up opened no set-up" + session.ending())
    for page in range(3):  # colour, name, writing style
        screen.stable(time.monotonic() + 20, lambda r, page=page: wizard(r) and wizard_page(r) == page,
                      (256, 176, 768, 640), step=f"the set-up's page {page}")
        screen.shot(f"clip_setup_{page}")
        # By the page dots, not by any change of the screen, which may come without Next having been taken: a page
        # that has just slid in can look at rest a moment before it takes clicks. Then Next is clicked again.
        for _ in range(3):
            screen.xdotool("mousemove", str(WIZARD_NEXT[0]), str(WIZARD_NEXT[1]), "click", "1", "mousemove", "1000",
                           "700")
            if drawing.poll(lambda: wizard_page(screen.shot()) != page, 4):
                break
        now = wizard_page(screen.shot())
        check(now in (page, page + 1), f"Next on the set-up's page {page} led to its page {now}")
    screen.stable(time.monotonic() + 20, lambda r: wizard(r) and wizard_page(r) == 3, (256, 176, 768, 640),
                  step="the set-up's link page")
    screen.shot("clip_setup_link")
    registrations = lambda: [r for r in clipboard_requests(service) if ";create=false" not in r["headers"].get("x-device-id", "")]  # noqa: E731
    # A page that has just slid in may look at rest a moment before it takes clicks: until the question comes, click
    # again (a click beside an alert does nothing).
    for _ in range(4):
        screen.xdotool("mousemove", str(LINK_PEN[0]), str(LINK_PEN[1]), "click", "1", "mousemove", "1000", "700")
        if drawing.poll(lambda: alert_over_wizard(screen.shot()), 5):
            break
    else:
        raise drawing.Failure("Link Pen asked nothing" + session.ending())
    screen.shot("clip_setup_confirm")
    check(not registrations(), "the pen was registered before Yes")
    answer_alert(screen, ALERT_OK)
    drawing.wait_for(registrations, 30, "Yes registered no pen" + session.ending())
    registration = registrations()[0]
    check(registration["method"] == "GET" and registration["path"] == "/storage/clipboard" and
          registration["query"].get("_", "").isdigit(), f"the registration is {registration['path']}")
    headers = {k.lower(): v for k, v in registration["headers"].items()}
    check(headers.get("x-device-id") == 'pelloc-simulated-1;name="Simulated Pen"' and
          headers.get("accept") == "application/vnd.voruza.directory+json" and headers.get("if-none-match") == "-1",
          f"the registration's headers: {headers}")
    check(headers.get("authorization") == "Bearer " + account.ACCESS_TOKEN, "the registration carries the token")
    # "Pen linked", then the summary with Done.
    linked = lambda rows: alert_over_wizard(rows) and one_button_alert(rows)  # noqa: E731
    drawing.wait_for(lambda: linked(screen.shot()), 20, "the set-up did not say the pen is linked")
    screen.shot("clip_setup_linked")
    dismiss_alert(screen, ALERT_ONE, linked, "the pen-linked alert stayed")
    screen.stable(time.monotonic() + 20, wizard, (256, 176, 768, 590))
    screen.shot("clip_setup_summary")
    screen.xdotool("mousemove", str(WIZARD_DONE[0]), str(WIZARD_DONE[1]), "click", "1", "mousemove", "1000", "700")
    drawing.wait_for(lambda: not wizard(screen.shot()), 20, "Done left the set-up open")


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "clipboard", account.environment(home, service, folder))
    try:
        blank = account.open_first_page(screen, session, home, log, "clipboard")

        # One stroke on the first page, then the pen: its settings button loses its stroke.
        stroke = drawing.drag_points(0.1, 0.5, 300, 80)
        button = (PEN_SETTINGS[0] - 20, PEN_SETTINGS[1] - 20, PEN_SETTINGS[0] + 20, PEN_SETTINGS[1] + 20)
        # The stroke's marks, once drawn to its end: a busy program may show the page unchanged for a while after
        # the drag, or the stroke's first part only.
        unplugged = draw_on_page(screen, blank, stroke, "the first page")
        screen.shot("clip_drawn")
        first_page = unplugged
        box = lambda r: [drawing.Screen.pixel(r, x, y) for x in range(button[0], button[2]) for y in range(button[1], button[3])]  # noqa: E731
        screen.xdotool("key", "backslash")
        drawing.wait_for(lambda: box(screen.shot()) != box(unplugged), 20, "the '\\' key connected no pen")
        screen.shot("clip_pen_connected")
        on_stroke = (420, 240)

        # The first copy asks to link the new pen; Cancel copies nothing.
        press(screen, on_stroke, lambda: alert_shown(screen.shot()), 10, "the first copy asked nothing")
        screen.shot("clip_link_prompt")
        dismiss_alert(screen, ALERT_CANCEL, alert_shown, "Cancel left the prompt")
        # The page as it was, once the alert and its dimming have faded.
        settled = screen.stable(time.monotonic() + 20, lambda r: ink(r) == ink(unplugged),
                                step="the page after Cancel")
        short_press(screen, (700, 520))
        check(not drawing.poll(lambda: ink(screen.shot()) != ink(settled), 3), "a cancelled copy was pasted")
        check(not clipboard_requests(service), "the cancelled copy reached the clipboard")

        # The next copy stays on this device; another page takes it.
        copy_locally(screen, display, on_stroke, "the second copy")
        screen.shot("clip_local_copy")
        check(not clipboard_requests(service), "a copy with an unlinked pen went to the clipboard")
        screen.stable(time.monotonic() + 20, lambda r: ink(r) == ink(unplugged), step="the page after the flash")
        open_page(screen, session, SECOND_PAGE, "second page")
        before, after = paste(screen, (600, 500), "local")
        check_pasted(first_page, before, after, (600, 500), "the local paste")
        check(not clipboard_requests(service), "a local paste asked the clipboard")

        # Linked, a copy goes up to the account's clipboard.
        link_the_pen(screen, session, service)
        bare = open_page(screen, session, THIRD_PAGE, "third page")
        stroke = drawing.drag_points(0.3, 0.9, 250, -60)
        third_page = draw_on_page(screen, bare, stroke, "the third page")
        screen.shot("clip_third_page")
        uploads = lambda: [r for r in clipboard_requests(service) if r["method"] == "PUT"]  # noqa: E731
        press(screen, (600, 280), uploads, 20, "the copy of a linked pen reached no clipboard" + session.ending())
        upload = uploads()[0]
        headers = {k.lower(): v for k, v in upload["headers"].items()}
        check(re.fullmatch(r"/storage/clipboard/[a-y]{10}\.png", upload["path"]), f"uploaded to {upload['path']}")
        check(headers.get("x-pinned") == "false" and headers.get("content-type") == "image/png" and
              headers.get("content-length") == str(len(upload["raw"])) and
              headers.get("x-device-id") == 'pelloc-simulated-1;name="Simulated Pen"',
              f"the upload's headers: {headers}")
        check(upload["raw"].startswith(b"\x89PNG\r\n\x1a\n"), "the clipping is no PNG")
        clip_path = os.path.join(home, "clipping.png")
        with open(clip_path, "wb") as f:
            f.write(upload["raw"])
        clip = read_png(clip_path)
        check(clip[0] * 768 == clip[1] * 1024, f"the clipping is {clip[:2]}, not the page's picture")

        # The pen again, as on another device: a paste fetches its latest clipping.
        screen.xdotool("key", "backslash")
        drawing.wait_for(lambda: box(screen.shot()) == box(unplugged), 20, "the '\\' key left the pen connected")
        matches = lambda: [r for r in clipboard_requests(service) if ";create=false" in r["headers"].get("x-device-id", "")]  # noqa: E731
        matched = len(matches())
        screen.xdotool("key", "backslash")
        drawing.wait_for(lambda: box(screen.shot()) != box(unplugged), 20, "the '\\' key did not reconnect the pen")
        # The pen reads its link half a second after it connects and asks the clipboard whether it is the account's.
        drawing.wait_for(lambda: len(matches()) > matched, 20, "the reconnected pen did not match its owner")
        before, after = paste(screen, (420, 520), "cloud")
        fetches = [r for r in clipboard_requests(service) if r["path"].startswith("/device-links/")]
        link = "clip-" + upload["path"].rsplit("/", 1)[-1][:-len(".png")]
        check([urllib.parse.unquote(r["path"]) for r in fetches] == ["/device-links/" + link],
              f"the paste fetched {[r['path'] for r in fetches]}, not the pen's latest clipping {link}")
        check_pasted(third_page, before, after, (420, 520), "the cloud paste")
        check(len(uploads()) == 1, f"one press uploaded {len(uploads())} clippings")

        # Saved: the second and third pages hold one image each, the third's the clipping, pixel for pixel.
        screen.xdotool("mousemove", "40", "34", "click", "1", "mousemove", "1000", "700")
        drawing.wait_for(lambda: len(page_images(home)) == 2, 60, "the pasted pictures were not saved")
        images = sorted(page_images(home).values(), key=lambda files: os.path.getmtime(files[0]))
        check([len(files) for files in images] == [1, 1], f"images per page: {images}")
        difference, marked, clipped = picture_difference(read_png(images[1][0]), clip)
        print(f"saved picture: {difference:.2f}/255 from the clipping, {marked} and {clipped} pixels marked")
        check(difference <= 4 and marked > 100 and abs(marked - clipped) <= 0.1 * clipped,
              "the third page's saved picture is not the clipping")
        screen.shot("clip_saved")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-clipboard-"))
