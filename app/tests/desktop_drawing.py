#!/usr/bin/env python3
"""A new user in the real window under Xvfb: the mouse passes the tour and opens the page list's first page, whose
tool bar slides in, picks the pen, presses the pencil for its options panel and closes it with Done, and drags
one stroke; the stroke is on screen, Close brings the home screen back with the stroke in the page's
artwork.svg, which keeps it after SIGTERM; it is on screen again after a relaunch, and recovered into
artwork.svg by the launch after a kill -9 that came once the autosave backup was on disk. There the tool bar's
ruler button shows the on-screen ruler, and a wavering drag beside it is kept in artwork.svg as one straight
line along its edge; Ctrl+Shift with the wheel turns the ruler about the pointer. Alt with a quick left drag undoes a stroke, with the undo sign under the header bar; the share button opens the
share menu under it, and sharing with the vector desktop application opens the share sheet, which closed leaves no
share package behind. No image the
program names is missing. Back on the home screen the drawn page's cell shows its strokes, the edit button
brings the reorder thumbs, the name is edited in place, and pages are added and duplicated. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import functools
import glob
import http.server
import json
import math
import os
import plistlib
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_window  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CENTRE = (512, 384)
# The home screen's page list: its card, the header strip above the pages and the first, large page.
LIST_LEFT = 179
HEADER_PROBE = (600, 60)  # inside the header strip, between the count and the buttons
SETTINGS_CORNERS = ((4, 4), (57, 4), (4, 50), (57, 50))  # the tool strip's accent settings button, off its gear
ADD_PROJECT = (31, 382)  # the tool strip's add-project button
HERO = (LIST_LEFT, 120, 666, 500)  # the first page's cell at rest
LIST_CARD = (LIST_LEFT, 60, LIST_LEFT + 666, 620)  # the project's card: its header strip and its first page
EDIT_BUTTON = (LIST_LEFT + 635, 79)
ADD_BUTTON = (LIST_LEFT + 539, 79)
DUPLICATE_BUTTON = (LIST_LEFT + 492, 79)  # where share stands in mode 0
NAME = (LIST_LEFT + 60, 80)
SMALL_ROW = 745  # through the second and third pages' cells
HERO_THUMB = (LIST_LEFT + 635, 370)  # the first page's reorder thumb in mode 1
CHANGED = 4  # a channel that moved this much is drawn on (the tapered tip of a stroke is faint)
NEAR, FAR = 8, 40  # points of the drag, in pixels: a mark this close is on it, one beyond FAR is a fault
ACCENT = (34, 135, 185)  # the tool bar's accent colour
CLOSE = (40, 34)  # on the header bar's "Close"
PENCIL, PEN = (348, 30), (394, 30)  # the first two tool buttons of the marking-tool menu
SELECTION_ROW = 63  # the selection bar's lower row, under the header's buttons
PANEL_TOP, PANEL_ROW = 74, 96  # the options panel's top once dropped, and a row through its middle
SPAN_ROW = 78  # a row of the dropped panel above its sliders and icons: white from end to end
RULER_BUTTON = (947, 36)  # the header bar's touch-ruler button, left of the full-screen button
RINGS = ((300, 335), (390, 485))
UNDO_SIGN = (12, 76, 44)
SHARE = (796, 36)  # the header bar's share button
MENU_EDGE_X = 960  # a column through the share menu right of its texts
MENU_ROW = 50  # the share menu's rows
MENU_X = 846  # a column through the share menu's rows, right of the button's centre  # the undo sign's top left under the open header bar, and its size  # where the ruler's two rings first appear; its edges run beside their axis


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def named(part, run):
    """Runs `run()` and answers what it answers, its failure prefixed with the part's name: a script that walks
    several parts in one run says which one failed."""
    try:
        return run()
    except Failure as failure:
        raise Failure(f"{part}: {failure}") from failure


def drag_points(t0, t1, base, bend):
    """31 window points (down, 30 moves) along a gentle arc."""
    return [(round(280 + 460 * t), round(base - bend * math.sin(math.pi * t)))
            for t in (t0 + (t1 - t0) * i / 30 for i in range(31))]


def dense(points):
    out = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        steps = max(1, int(math.hypot(x1 - x0, y1 - y0)))
        out += [(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps) for k in range(steps)]
    return out + [points[-1]]


def distance(p, line):
    return min(math.hypot(p[0] - x, p[1] - y) for x, y in line)


class Screen:
    def __init__(self, display, png_dir):
        self.display, self.png_dir = display, png_dir

    def shot(self, name=None):
        width, height, rows = desktop_window.screenshot(self.display)
        if name and self.png_dir:
            desktop_window.write_png(os.path.join(self.png_dir, f"desktop_drawing_{name}.png"), width, height, rows)
        return rows

    def keep(self, rows, name):
        """Writes a picture already taken, the one a wait accepted, so the kept shot is what the script read."""
        if self.png_dir:
            desktop_window.write_png(os.path.join(self.png_dir, f"desktop_drawing_{name}.png"), len(rows[0]) // 3,
                                     len(rows), rows)
        return rows

    @staticmethod
    def pixel(rows, x, y):
        return tuple(rows[y][3 * x: 3 * x + 3])

    def xdotool(self, *arguments):
        code, _ = desktop_window.xdotool(self.display, *arguments)
        check(code == 0, f"xdotool {arguments[:3]} failed")

    def type(self, text, delay=80):
        """Types `text` on a keyboard that holds all its letters (desktop_window.bind_keys), so none is lost."""
        desktop_window.bind_keys(self.display, text)
        self.xdotool("type", "--delay", str(delay), text)

    def stable(self, deadline, accept, box=None, step=None):
        """The first picture that `accept` takes and that the next one, a moment later, repeats; with a box
        (x0, y0, x1, y1) only what lies inside it has to repeat, so a spinner elsewhere may turn. A wait that runs
        out names its step (`step`, or the calling line) and says what it saw: no picture that `accept` took, or
        where the last two it took still differed."""
        where = step or caller()

        def part(rows):
            if rows is None or box is None:
                return rows
            x0, y0, x1, y1 = box
            # Every second pixel of every second row, as its three channels' bytes.
            return [rows[y][3 * x0 + c:3 * x1:6] for y in range(y0, y1, 2) for c in range(3)]

        shots, looks = [], {"all": 0, "taken": 0, "moving": None}

        def settled():
            shots[:] = shots[-1:] + [self.shot()]
            looks["all"] += 1
            if not accept(shots[-1]):
                return False
            looks["taken"] += 1
            if len(shots) > 1 and part(shots[-1]) == part(shots[-2]):
                return True
            if len(shots) > 1:
                looks["moving"] = (shots[-2], shots[-1])
            return False

        seconds = deadline - time.monotonic()
        if desktop_window.poll(settled, seconds, every=0.3):
            return shots[-1]
        self.shot(f"unsettled_{slug(where)}")
        if not looks["taken"]:
            raise Failure(f"{where}: what it waits for did not show in {looks['all']} looks over {seconds:.0f} s")
        seen = f"{where}: the screen did not settle in {seconds:.0f} s ({looks['taken']} of {looks['all']} looks " \
               "showed what it waits for"
        if looks["moving"]:
            seen += "; the last two of those differ " + difference(*looks["moving"], box)
        raise Failure(seen + ")")


def near_row(row, colour, reach, x0, x1, step=1):
    """Of the pixels x0, x0 + step, ... before x1 of an RGB row, which are within `reach` of `colour` in every
    channel: bytes of 1 and 0, one for each. A row at a time, channel by channel, instead of a pixel at a time."""
    channels = [int.from_bytes(row[3 * x0 + c:3 * x1:3 * step].translate(range_table(colour[c] - reach, colour[c] + reach)), "big")
                for c in range(3)]
    return (channels[0] & channels[1] & channels[2]).to_bytes(len(range(x0, x1, step)), "big")


ONE = re.compile(b"\x01")


def near_points(rows, colour, reach, box, step=1):
    """The points (x, y) of the box (x0, y0, x1, y1), every `step` pixels each way, whose pixel is within `reach` of
    `colour` in every channel; row by row, left to right."""
    x0, y0, x1, y1 = box
    return [(x0 + m.start() * step, y) for y in range(y0, y1, step)
            for m in ONE.finditer(near_row(rows[y], colour, reach, x0, x1, step))]


@functools.lru_cache(maxsize=None)
def range_table(low, high):
    """For bytes.translate: 1 for each channel value from `low` to `high`, 0 for the rest."""
    return bytes(1 if low <= v <= high else 0 for v in range(256))


class Bounded:
    """A test of a pixel (r, g, b) with the channel ranges (low, high) that every pixel it takes lies within:
    `where` tests only the pixels inside them, which it finds a row at a time."""

    def __init__(self, test, red=(0, 255), green=(0, 255), blue=(0, 255)):
        self.test, self.ranges = test, (red, green, blue)

    def __call__(self, p):
        return self.test(p)


def near(colour, reach):
    """Within `reach` of `colour` in every channel, as a test `where` narrows by channel."""
    return Bounded(lambda p: all(abs(p[i] - colour[i]) <= reach for i in range(3)),
                   *((c - reach, c + reach) for c in colour))


def within(row, ranges, x0, x1, step=1):
    """The x0, x0 + step, ... before x1 whose pixel of an RGB row has each channel in its range (low, high) of
    `ranges` (red, green, blue), left to right; found a channel at a time over the whole row."""
    if 3 * x1 > len(row):
        raise IndexError(f"pixels up to {x1} asked of a row of {len(row) // 3}")
    mask = -1
    for c, (low, high) in enumerate(ranges):
        if low > 0 or high < 255:
            mask &= int.from_bytes(row[3 * x0 + c:3 * x1:3 * step].translate(range_table(low, high)), "big")
    if mask == -1:
        return range(x0, x1, step)
    return [x0 + m.start() * step for m in ONE.finditer(mask.to_bytes(len(range(x0, x1, step)), "big"))]


def where(rows, box, test, step=1):
    """The points (x, y) of the box (x0, y0, x1, y1), every `step` pixels each way, whose pixel (r, g, b) `test`
    takes; row by row, left to right. A Bounded test sees only the pixels its ranges hold."""
    x0, y0, x1, y1 = box
    ranges = getattr(test, "ranges", ((0, 255),) * 3)
    found = []
    for y in range(y0, y1, step):
        row = rows[y]
        for x in within(row, ranges, x0, x1, step):
            i = 3 * x
            if test((row[i], row[i + 1], row[i + 2])):
                found.append((x, y))
    return found


def caller():
    """The script's lines that called the wait, innermost first up to the scenario, for a wait given no step's
    name: "settle (desktop_input.py:170) < scenario (desktop_input.py:433)"."""
    frame, lines = sys._getframe(2), []
    while frame and len(lines) < 4:
        lines.append(f"{frame.f_code.co_name} ({os.path.basename(frame.f_code.co_filename)}:{frame.f_lineno})")
        if frame.f_code.co_name == "scenario":
            break
        frame = frame.f_back
    return " < ".join(lines)


def slug(text):
    return re.sub(r"[^A-Za-z0-9]+", "_", text).strip("_")[:60]


def difference(a, b, box=None):
    """Where two pictures differ, within the box if given: how many pixels, and the rectangle that holds them."""
    x0, y0, x1, y1 = box or (0, 0, len(a[0]) // 3, len(a))
    changed = [(x, y) for y in range(y0, y1) if a[y] != b[y] for x in range(x0, x1)
               if a[y][3 * x: 3 * x + 3] != b[y][3 * x: 3 * x + 3]]
    if not changed:
        return "nowhere"
    xs, ys = [x for x, _ in changed], [y for _, y in changed]
    return f"in {len(changed)} pixels within ({min(xs)}, {min(ys)})-({max(xs)}, {max(ys)})"


def tour_shown(rows, scale=1):
    """The first-run tour's "Continue without signing in": accent-coloured text at the window's top right (where
    the window shows `scale` pixels to a point, smaller text is paler at its edges)."""
    width = len(rows[0]) // 3
    strong = 80 if scale >= 1 else 40
    text = [p for p in (Screen.pixel(rows, x, y) for x in range(max(0, width - 220), width - 15)
                        for y in range(int(20 * min(1, scale)), 54)) if p[2] > p[0] + strong and p[2] > 120]
    return len(text) >= 30 * min(1, scale) ** 2


def pass_the_tour(screen, shot, process_alive, name, scale=1):
    """Clicks the tour's "Continue without signing in" (top right of a window `shot` shows) until it leaves. A launch
    after that choice opens the home screen with no tour: then there is nothing to pass. The window shows `scale`
    pixels to a point of the interface."""
    deadline = time.monotonic() + 120
    first = True
    while time.monotonic() < deadline:
        check(process_alive(), f"{name}: the program ended")
        seen = {}

        def tour_or_home():
            rows = shot()
            seen["tour"] = tour_shown(rows, scale)
            return seen["tour"] or is_home(rows)
        if not poll(tour_or_home, deadline - time.monotonic()):
            break
        if not seen["tour"]:
            return
        if first:
            shot(f"{name}_first_screen")
            first = False
        width = len(shot()[0]) // 3
        # The button at rest: while the tour comes in it takes no clicks.
        at_rest(shot, lambda rows: [row[3 * (width - 220):] for row in rows[:int(60 * scale)]], 10)
        # The window takes clicks only once the launch has made it interactive: until then, try again.
        screen.xdotool("mousemove", str(int(width - 35 * scale)), str(int(37 * scale)), "click", "1")
        if poll(lambda: not tour_shown(shot(), scale), 3):
            return
    raise Failure(f"{name}: the tour did not show, or its continue button did not take it away")


def loading(rows):
    """The page's loading spinner, in the accent colour, at the centre; the paper is warm."""
    return any(p[2] > p[0] + 16 for p in (Screen.pixel(rows, x, y) for x in range(492, 532, 2)
                                             for y in range(364, 404, 2)))


class EmptyGallery:
    """A portfolio network on the loopback address whose community gallery has no projects, so that the home
    screen's gallery card, which a new user sees first, settles at once instead of alerting that it cannot load."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):  # noqa: N802
            found = self.path.startswith("/v2/projects")
            body = b'{"projects":[]}' if found else b"{}"
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *arguments):
            pass

    def __init__(self, home):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), EmptyGallery.Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        with open(os.path.join(SOURCE, "resources", "Configuration.plist"), "rb") as f:
            settings = plistlib.load(f)
        for key in ("FolivoGatewayProductionURL", "FolivoGatewayStagingURL"):
            settings[key] = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.configuration = os.path.join(home, "empty-gallery-settings.plist")
        with open(self.configuration, "wb") as f:
            plistlib.dump(settings, f)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Session:
    def __init__(self, executable, display, home, name, environment=None):
        """`environment` adds to or replaces the program's variables (a configuration file, a PATH); without a
        configuration of its own the program's portfolio network is an empty gallery."""
        self.name = name
        # Whether the user comes back to a project of the last launch.
        self.stored_project = bool(project_manifests(home))
        # Whether this launch reads that the tutorials were seen, so that none come with the first page it opens.
        state = read_preferences(home).get("appState")
        self.tutorials_seen = isinstance(state, dict) and state.get("hasSeenPellocModeVideoTutorialView") is True
        os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   TMPDIR=home + "/tmp", DISPLAY=display, DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus")
        env.pop("WAYLAND_DISPLAY", None)
        env.update(environment or {})
        # At debug level the program says when its launch has finished (wait_for_launch) and when its host sleeps.
        env.setdefault("PELLOC_LOG_LEVEL", "debug")
        self.log_level = env["PELLOC_LOG_LEVEL"]
        self.gallery = None
        if not env.get("PELLOC_CONFIGURATION"):
            self.gallery = EmptyGallery(home)
            env["PELLOC_CONFIGURATION"] = self.gallery.configuration
        self.log = os.path.join(home, f"{name}.log")
        self.errors = open(self.log, "w+")
        self.process = subprocess.Popen([executable], env=env, stderr=self.errors)
        windows = desktop_window.find_windows(display, time.monotonic() + 90, self.headless)
        if not windows and self.headless() and desktop_window.display_answers(display):
            # The server refused or dropped the connection while it answers others: a fault of the test's
            # display, not of the program, which is launched once more.
            print(f"{name}: the program found no display although it answers; launching it again")
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=60)
            self.errors.seek(0)
            self.errors.truncate()
            self.process = subprocess.Popen([executable], env=env, stderr=self.errors)
            windows = desktop_window.find_windows(display, time.monotonic() + 90)
        if len(windows) != 1:
            why = desktop_window.why_no_window(self.process, display)
            self.errors.seek(0)
            raise Failure(f"{name}: {len(windows)} windows named Pelloc; {why}" + self.errors.read()[-2000:])

    def wait_for_launch(self):
        """Until the program says its launch has finished, when its window starts to take clicks: a first click
        before is lost and waited out. A program at another level says nothing, and its clicks are tried again."""
        if self.log_level != "debug":
            return

        def finished():
            with open(self.log, errors="replace") as f:
                return self.process.poll() is not None or any(line.startswith("[debug] Launch finished") for line in f)
        # 120 s is a liveness bound: a launch takes a second or two.
        wait_for(finished, 120, f"{self.name}: the launch did not finish" + self.ending())

    def headless(self):
        # Read through a file of its own: the program writes at the offset it shares with self.errors.
        with open(self.log) as f:
            return "running headless" in f.read()

    def ending(self):
        if self.process.poll() is None:
            return ""
        self.errors.seek(0)
        return f"; it ended with {self.process.returncode}: " + self.errors.read()[-2000:]

    def terminate(self):
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=120)
        check(code == 0, f"{self.name}: SIGTERM gave exit code {code}" + self.ending())

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.errors.close()
        if self.gallery:
            self.gallery.stop()
            self.gallery = None


def is_home(rows, left=0, top=0):
    """The home screen of an interface whose top left is at (left, top): the accent settings button at the top
    left of its tool strip."""
    return all(is_accent(Screen.pixel(rows, left + x, top + y)) for x, y in SETTINGS_CORNERS)


def is_veiled_home(rows, left=0, top=0):
    """The home screen under a popover's veil (black at a fifth over the whole view), as while the one-time
    Add a Project tooltip shows."""
    veiled = tuple(round(c * 0.8) for c in ACCENT)
    return all(all(abs(a - b) <= 12 for a, b in zip(Screen.pixel(rows, left + x, top + y), veiled))
               for x, y in SETTINGS_CORNERS)


def shows_home(rows, left=0, top=0):
    """The home screen, bare or under the veil of the one-time Add a Project tooltip: a signed-in user's home brings
    that tooltip a moment after the projects are in, and keeps it until a click puts it away."""
    return is_home(rows, left, top) or is_veiled_home(rows, left, top)


def is_page_list(rows, left=0, top=0):
    """The home screen with a project's card: its page list's white header strip right of the tool strip."""
    return is_home(rows, left, top) and is_white(Screen.pixel(rows, left + HEADER_PROBE[0], top + HEADER_PROBE[1]))


def tutorial_sides(left=0, top=0, size=(1024, 768), scale=1):
    """Two points of the paper just beside the tutorials' card, 480 points wide in the middle of the interface (the
    window shows `scale` pixels to a point)."""
    return [(left + size[0] // 2 + int(dx * scale), top + size[1] // 2 + int(dy * scale))
            for dx, dy in ((-280, 0), (280, 150))]


def tutorials_shown(rows, left=0, top=0, size=(1024, 768), scale=1):
    """The tutorials over the drawing screen: the paper either side of their card dimmed by the scrim."""
    return all(all(60 <= c <= 180 for c in Screen.pixel(rows, x, y))
               for x, y in tutorial_sides(left, top, size, scale))


def tooltip_shown(rows, left=0, top=0):
    """A one-time tooltip of the tool bar: a large accent body under the header bar."""
    return len(tooltip_pixels(rows, left, top)) > 300


def tooltip_pixels(rows, left=0, top=0):
    """The accent pixels of the place under the header bar where the tool bar's tooltips come, one in 8 each way."""
    return [(x, y) for y in range(top + 80, top + 400, 8) for x in range(left, left + 1024, 8)
            if is_accent(Screen.pixel(rows, x, y))]


def tooltip_centre(rows, left=0, top=0):
    """How far across the window the shown tooltip's body stands: under the tool it points at."""
    xs = [x for x, _ in tooltip_pixels(rows, left, top)]
    return sum(xs) / len(xs) - left if xs else None


def at_rest(shot, part, seconds):
    """Whether what `part` reads off the picture came to rest within `seconds`: the same in two looks in a row, a
    moment apart, as Screen.stable asks of a whole picture."""
    looks = []

    def same():
        looks[:] = looks[-1:] + [part(shot())]
        return len(looks) == 2 and looks[0] == looks[1]
    return poll(same, seconds, every=0.3)


def click_until(screen, point, shown, seconds, message, park=(1000, 700), look=3, missed=None):
    """Clicks `point` until `shown` holds, the pointer parked at `park` between clicks: the window takes clicks once
    what it animates has come to rest, so each click waits for the screen to rest, and one that brought nothing
    within `look` seconds is made again. Giving up keeps the screen as `missed` when named."""
    deadline = time.monotonic() + seconds
    while True:
        at_rest(screen.shot, lambda rows: rows, 5)
        screen.xdotool("mousemove", *map(str, point), "click", "1", "mousemove", *map(str, park))
        if poll(lambda: shown(screen.shot()), look):
            return
        if time.monotonic() >= deadline and missed:
            screen.shot(missed)
        check(time.monotonic() < deadline, message)


# The tool bar's tooltips come in a chain once the tutorials have been seen: the tool options' under the pencil, then
# the new brushes' under the brush tool, the last. Across the window their bodies stand either side of this.
LAST_TOOLTIP_FROM = 450


def dismiss_tooltips(screen, shot, name, left=0, top=0):
    """Once the tutorials have been seen the tool bar's one-time tooltips come one after another; a click on the
    header bar beside the tools dismisses each once it has come in (while it comes in it takes no clicks). The new
    brushes' gone, no other follows."""
    deadline = time.monotonic() + 20
    while poll(lambda: tooltip_shown(shot(), left, top), 2):
        check(time.monotonic() < deadline, f"{name}: the tooltips kept coming")
        at_rest(shot, lambda rows: tooltip_pixels(rows, left, top), 5)
        rows = shot(f"{name}_tooltip")
        centre = tooltip_centre(rows, left, top)
        if centre is None:
            continue
        screen.xdotool("mousemove", str(left + 250), str(top + 30), "click", "1", "mousemove", str(left + 1000),
                       str(top + 700))
        if centre >= LAST_TOOLTIP_FROM:
            if poll(lambda: not tooltip_shown(shot(), left, top), 2):
                return
            continue

        def gone_or_next():
            rows = shot()
            return not tooltip_shown(rows, left, top) or abs(tooltip_centre(rows, left, top) - centre) > 50
        poll(gone_or_next, 2)


def project_manifests(home):
    """The manifest files of the composites in the store: the user's projects, and a signed-in user's libraries."""
    return glob.glob(os.path.join(home, "data", "**", "projects", "*", "manifest"), recursive=True)


def make_first_project(screen, shot, process_alive, name, left=0, top=0, stored=False):
    """On the home screen of a new user, who has no project yet, the tool strip's add button makes one, whose
    card and page list then show. A user who launched with a `stored` project waits for its page list instead: a
    busy program shows the tool strip a while before the card, and an add click then would make a second one."""
    # The home bare or veiled: the tooltip may have come since an earlier look saw the bare home (a loaded machine's
    # looks come far apart), and the turns below put it away.
    if not poll(lambda: not process_alive() or shows_home(shot(), left, top), 90):
        shot(f"{name}_no_home")
        raise Failure(f"{name}: no home screen")
    check(process_alive(), f"{name}: the program ended")
    if stored:
        wait_for(lambda: not process_alive() or is_page_list(shot(), left, top), 90,
                 f"{name}: no page list of the stored project")
        check(process_alive(), f"{name}: the program ended")
        return
    deadline = time.monotonic() + 120
    while not is_page_list(shot(), left, top):
        check(time.monotonic() < deadline and process_alive(), f"{name}: the add button made no project")
        # A click on the home under the one-time tooltip's veil only puts the tooltip away. One on the bare home
        # makes the project, whose page list a busy program may show only a while later: a second click then would
        # make a second project. The window takes clicks only once the launch has made it interactive: until then,
        # try again.
        # The home at rest: while it slides in (after the tour, say) it takes no clicks, and a lost click on the bare
        # home would be waited out below.
        at_rest(shot, lambda rows: rows, 5)
        veiled = is_veiled_home(shot(), left, top)
        screen.xdotool("mousemove", str(left + ADD_PROJECT[0]), str(top + ADD_PROJECT[1]), "click", "1",
                       "mousemove", str(left + 1000), str(top + 20))
        if veiled:
            # That click makes nothing: once the veil has gone and the home is at rest, the next turn's click can.
            poll(lambda: (lambda rows: is_page_list(rows, left, top) or not is_veiled_home(rows, left, top))(shot()),
                 20)
            at_rest(shot, lambda rows: rows, 5)
        else:
            # The tooltip's veil coming over the home ends the wait too: a page list under it cannot show, and the
            # next turn's click on the veil is what puts it away.
            poll(lambda: (lambda rows: is_page_list(rows, left, top) or is_veiled_home(rows, left, top))(shot()), 20)


def flick(screen, start, dx):
    """A quick mouse drag of `dx` points from `start`, released while it moves."""
    x, y = start
    chain = ["mousemove", str(x), str(y), "mousedown", "1"]
    for i in range(1, 7):
        chain += ["sleep", "0.012", "mousemove", str(x + dx * i // 6), str(y)]
    chain += ["mouseup", "1", "mousemove", "5", "5"]
    screen.xdotool(*chain)


def show_signed_in_first_project(screen, shot, process_alive, name, home):
    """A user's first sign-in makes the first project itself, without focusing it: the list rests on the gallery
    card with the project's card cut off at its left. Waits for that project in the store under `home`, then flicks
    the list back onto its card; an add click would make a second project. Answers the settled page list."""
    wait_for(lambda: not process_alive() or project_manifests(home), 90,
             f"{name}: the first sign-in stored no project")
    check(process_alive(), f"{name}: the program ended")
    deadline = time.monotonic() + 120
    while not is_page_list(shot()):
        check(time.monotonic() < deadline and process_alive(), f"{name}: no flick brought the first project's card")
        # The one-time Add a Project bubble veils the home, before or after the list settles; its link puts it away.
        if bubble_shown(shot()):
            screen.xdotool("mousemove", str(BUBBLE_GOT_IT[0]), str(BUBBLE_GOT_IT[1]), "click", "1", "mousemove",
                           "1000", "20")
            poll(lambda: not bubble_shown(shot()), 20)
            continue
        # From the first card a flick to the right stays there, so one too many does no harm.
        flick(screen, (400, 450), 300)
        poll(lambda: is_page_list(shot()) or bubble_shown(shot()), 5)
    # Mid-slide the header may pass the probe: the list has to rest (or the bubble have come over it).
    rows = screen.stable(deadline, lambda r: is_page_list(r) or bubble_shown(r),
                         step=f"{name}: the first project's card")
    stored = project_manifests(home)
    check(len(stored) == 1, f"{name}: expected the first sign-in's one project, found {stored}")
    return rows


def close_tutorials(screen, shot, name, left=0, top=0, size=(1024, 768), scale=1):
    """The first page a user opens brings the tutorials; a click beside their card closes them."""
    shown = lambda: tutorials_shown(shot(), left, top, size, scale)  # noqa: E731
    if not poll(shown, 4):
        return False
    # Once the scrim beside their card has stopped darkening they have come in and take the click.
    sides = tutorial_sides(left, top, size, scale)
    at_rest(shot, lambda rows: [Screen.pixel(rows, x, y) for x, y in sides], 10)
    shot(f"{name}_tutorials")
    beside = sides[0]
    deadline = time.monotonic() + 30
    while shown():
        check(time.monotonic() < deadline, f"{name}: clicks beside the tutorials left them")
        # While they come in, the program takes no clicks: until then, try again.
        screen.xdotool("mousemove", str(beside[0]), str(beside[1]), "mousedown", "1", "sleep", "0.1", "mouseup", "1",
                       "mousemove", str(left + 1000), str(top + 700))
        poll(lambda: not shown(), 2)
    return True


# The signed-in home screen's one-time "Add a Project" bubble, and its "OK, got it." link.
BUBBLE = (0x22, 0x87, 0xB9)
BUBBLE_GOT_IT = (128, 429)


def bubble_shown(rows):
    return all(all(abs(a - b) <= 12 for a, b in zip(Screen.pixel(rows, x, y), BUBBLE))
               for x, y in ((100, 320), (300, 450)))


def open_first_page(screen, session, name, deadline):
    """Clicks the page list's first page until a page opens."""
    clicked = False

    def opened(rows):
        # A busy program may open the page after the wait below gave up, at any later look: the list gone once
        # clicked is that page.
        return clicked and not is_page_list(rows) and not bubble_shown(rows)
    while time.monotonic() < deadline:
        check(session.process.poll() is None, f"{name}: the program ended" + session.ending())
        if opened(screen.shot()):
            return
        if not poll(lambda: any(f(screen.shot()) for f in (is_page_list, bubble_shown, opened)),
                    deadline - time.monotonic()):
            break
        # The bubble veils the list, before or after the card shows; its link puts it away.
        if bubble_shown(screen.shot()):
            screen.xdotool("mousemove", str(BUBBLE_GOT_IT[0]), str(BUBBLE_GOT_IT[1]), "click", "1", "mousemove",
                           "600", "450")
            poll(lambda: not bubble_shown(screen.shot()), 20)
            continue
        # The list at rest: while it slides it takes no clicks.
        rows = screen.stable(deadline, lambda r: is_page_list(r) or bubble_shown(r) or opened(r), box=LIST_CARD,
                             step=f"{name}: the page list")
        if opened(rows):
            return
        if bubble_shown(rows):
            continue
        clicked = True
        screen.keep(rows, f"{name}_page_list")
        screen.xdotool("mousemove", str(CENTRE[0]), str(CENTRE[1]), "click", "1")
        # The window takes clicks only once the launch has made it interactive: until then, try again.
        if poll(lambda: not is_page_list(screen.shot()), 3):
            return
    raise Failure(f"{name}: a click on the page list's first page opened no page")


def click_through(screen, session, name):
    """Passes the tour, makes the first project when there is none, then clicks the page list's first page until it
    opens and closes the tutorials if they come; answers the page as first shown."""
    session.wait_for_launch()
    pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, name)
    return enter_first_page(screen, session, name)


def enter_first_page(screen, session, name):
    """From the home screen, past the tour or signed in: makes the first project when there is none, opens the page
    list's first page and closes the tutorials if they come; answers the page as first shown."""
    deadline = time.monotonic() + 120
    alive = lambda: session.process.poll() is None  # noqa: E731
    session.wait_for_launch()
    make_first_project(screen, screen.shot, alive, name, stored=session.stored_project)
    open_first_page(screen, session, name, deadline)
    if not session.tutorials_seen and close_tutorials(screen, screen.shot, name):
        dismiss_tooltips(screen, screen.shot, name)
        # Seen once, they come no more in this run (settled_page still closes any that did).
        session.tutorials_seen = True
    return settled_page(screen, name, deadline)


def settled_page(screen, name, deadline):
    """The opened page once it has settled. Tutorials that come after close_tutorials stopped looking (a loaded
    machine brings them late) are closed when they show, instead of being waited out."""
    while True:
        page = screen.stable(deadline, lambda r: not is_page_list(r) and not loading(r))
        if not tutorials_shown(page):
            return page
        close_tutorials(screen, screen.shot, name)
        dismiss_tooltips(screen, screen.shot, name)


def drag(screen, points, hold=0.02):
    """A press, moves through the points and a lift `hold` seconds after the last (held long enough, a scroll
    view's content is put down where the drag left it rather than thrown on)."""
    chain = ["mousemove", str(points[0][0]), str(points[0][1]), "mousedown", "1"]
    for x, y in points[1:]:
        chain += ["sleep", "0.02", "mousemove", str(x), str(y)]
    chain += ["sleep", str(hold), "mouseup", "1", "mousemove", "1000", "20"]
    screen.xdotool(*chain)


def reaches_the_end(blank, points):
    """For Screen.stable after a drag: the picture marks the drag near its last but one point (the last segment
    may come later). A loaded machine can hold the screen still mid-stroke for longer than stable's look, so a
    change alone is not the stroke's end."""
    x, y = points[-2]

    def marked(rows):
        return any(max(abs(a - b) for a, b in zip(Screen.pixel(rows, px, py), Screen.pixel(blank, px, py))) > CHANGED
                   for py in range(max(0, y - NEAR), min(len(rows), y + NEAR + 1))
                   for px in range(max(0, x - NEAR), x + NEAR + 1))
    return marked


def marks_every_drag(blank, drags):
    """For Screen.stable on a page that holds these drags' strokes: the picture marks each one near its end (a
    reopened page may show bare paper for a while before it draws what it holds)."""
    ends = [reaches_the_end(blank, points) for points in drags]
    return lambda rows: all(end(rows) for end in ends)


def check_stroke_on_screen(blank, rows, drags, name):
    """Something is drawn along every drag, and nothing far from all of them."""
    cell = 8
    near = set()  # cells within FAR of a drag
    reach = FAR // cell + 1
    for points in drags:
        for x, y in dense(points):
            cx, cy = int(x) // cell, int(y) // cell
            near.update((cx + i, cy + j) for i in range(-reach, reach + 1) for j in range(-reach, reach + 1))
    changed = {}
    for y in range(len(rows)):
        a, b = blank[y], rows[y]
        if a == b:
            continue
        for x in range(len(a) // 3):
            i = 3 * x
            if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > CHANGED:
                changed.setdefault((x // cell, y // cell), []).append((x, y))
    check(changed, f"{name}: nothing changed on screen")
    far = [p for key, cell_points in changed.items() if key not in near for p in cell_points]
    check(not far, f"{name}: {len(far)} pixels changed far from the drag, such as {far[:3]}")
    for points in drags:
        missed = []
        for x, y in points:
            around = [changed.get((x // cell + i, y // cell + j), []) for i in (-2, -1, 0, 1, 2) for j in (-2, -1, 0, 1, 2)]
            if not any(math.hypot(x - px, y - py) <= NEAR for ps in around for px, py in ps):
                missed.append((x, y))
        check(not missed, f"{name}: nothing drawn at {missed[:4]} of the drag")


def strokes_shown(screen, blank, drags, name, step):
    """The screen once it shows every drag's stroke and nothing far from them (check_stroke_on_screen), and the next
    look repeats it. Waits on what shows: a loaded machine can hold the page still mid-way through its opening, or
    a stroke mid-way, for longer than Screen.stable's look, so a picture at rest alone is not the page drawn. A wait
    that runs out tells what the last look got wrong."""
    ends, fault = marks_every_drag(blank, drags), []

    def right(rows):
        fault[:] = ["nothing drawn near the end of every drag"]
        if not ends(rows):
            return False
        try:
            check_stroke_on_screen(blank, rows, drags, name)
        except Failure as failure:
            fault[:] = [str(failure)]
            return False
        return True
    try:
        # 30 s is a liveness bound: a page shows its strokes within a second or two.
        return screen.stable(time.monotonic() + 30 * desktop_window.TIME_SCALE, right, step=step)
    except Failure as failure:
        raise Failure(f"{failure}; the last look: {fault[0]}" if fault else str(failure)) from None


def page_components(home):
    """Every page of every project, through each manifest: its id and its components' files by name."""
    found = []
    for manifest_path in project_manifests(home):
        folder = os.path.dirname(manifest_path)
        with open(manifest_path) as f:
            manifest = json.load(f)
        storage = manifest.get("local", {}).get("copyOnWrite#storageIds", {})
        for page in manifest.get("children", []):
            found.append((page["id"], {c["name"].split("+", 1)[-1]: os.path.join(
                folder, "components", storage.get(c["id"], c["path"])) for c in page.get("components", [])}))
    return found


def page_artwork(home):
    """The artwork.svg of every page of every project, through each manifest."""
    return [(page, files["artwork.svg"]) for page, files in page_components(home) if "artwork.svg" in files]


def path_points(d):
    check(not d.lstrip().startswith("(base64)"), "a binary path, which no SVG reader takes")
    numbers = [float(n) for n in re.findall(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)]
    return list(zip(numbers[0::2], numbers[1::2]))


def page_point(window_point):
    """A window point in page coordinates: the page fills the window at 1:1 when it opens, its origin at the
    centre and y up."""
    return (window_point[0] - CENTRE[0], CENTRE[1] - window_point[1])


def check_artwork(home, drags, name):
    """One page holds one path per drag, whose points follow the drags in page coordinates; answers the paths
    in the order of the drags."""
    pages = []
    for page, path in page_artwork(home):
        check(subprocess.run(["xmllint", "--noout", path]).returncode == 0, f"{name}: xmllint rejects {path}")
        with open(path) as f:
            svg = f.read()
        paths = re.findall(r"<path\b[^>]*\bd=\"([^\"]*)\"", svg)
        if paths:
            # The document is cropped to its strokes: user space starts at the source's top left, y down.
            source = re.search(r'pelloc:viewSource="([^"]*)"', svg)
            check(source, f"{name}: artwork.svg has no view source")
            sx, sy, _, sh = (float(v) for v in source.group(1).split())
            pages.append((page, [[(sx + x, sy + sh - y) for x, y in path_points(d)] for d in paths]))
    check(len(pages) == 1, f"{name}: strokes on {len(pages)} pages")
    paths = pages[0][1]
    check(len(paths) == len(drags), f"{name}: {len(paths)} paths for {len(drags)} drags")
    lines = [dense([page_point(p) for p in points]) for points in drags]
    by_drag = [None] * len(drags)
    for points in paths:
        check(len(points) >= 2, f"{name}: a path of {len(points)} points")
        # Each path lies along one drag and reaches both of its ends.
        fits = [line for line in lines if max(distance(p, line) for p in points) <= 20]
        check(len(fits) == 1, f"{name}: a path that follows no drag, starting {points[:3]}")
        line = fits[0]
        for end in (line[0], line[-1]):
            check(min(math.hypot(end[0] - x, end[1] - y) for x, y in points) <= 24,
                  f"{name}: the path does not reach {end}")
        by_drag[lines.index(line)] = points
    return by_drag


def saved(home, strokes=1):
    """Some page's artwork.svg holds that many paths."""
    for _, path in page_artwork(home):
        with open(path) as f:
            if len(re.findall(r"<path\b", f.read())) >= strokes:
                return True
    return False


poll = desktop_window.poll


def wait_for(condition, seconds, message):
    if not poll(condition, seconds):
        raise Failure(message)


def is_accent(pixel):
    return all(abs(a - b) <= 30 for a, b in zip(pixel, ACCENT))


def is_white(pixel):
    return all(c >= 250 for c in pixel)


def selection_bar(rows):
    """The x span of the accent selection bar under the tool buttons."""
    xs = [x for x in range(320, 740) if is_accent(Screen.pixel(rows, x, SELECTION_ROW))]
    return (min(xs), max(xs)) if xs else None


def panel_span(rows):
    """The x span of the white options panel across its middle row, or None when it is up."""
    xs = [x for x in range(0, 1024) if is_white(Screen.pixel(rows, x, SPAN_ROW))]
    return (min(xs), max(xs)) if len(xs) > 600 else None


def use_the_bar(screen, session, name):
    """The header bar slides in with Close; the pen takes the selection bar; a held pencil drops the options
    panel, whose Done lifts it. Ends on the pencil with the panel up."""
    deadline = time.monotonic() + 30
    rows = screen.stable(deadline, lambda r: is_white(Screen.pixel(r, 200, 10)) and selection_bar(r))
    check(any(is_accent(Screen.pixel(rows, x, y)) for x in range(15, 70) for y in range(24, 46)),
          f"{name}: no accent Close at the left of the header bar")
    screen.shot(f"{name}_tool_bar")
    check(selection_bar(rows)[0] < 350, f"{name}: the selection bar is not under the pencil: {selection_bar(rows)}")

    screen.xdotool("mousemove", str(PEN[0]), str(PEN[1]), "click", "1")
    rows = screen.stable(deadline, lambda r: selection_bar(r) and selection_bar(r)[0] >= 370)
    check(abs(selection_bar(rows)[0] - 374) <= 2, f"{name}: the pen's selection bar is at {selection_bar(rows)}")
    screen.shot(f"{name}_pen")

    # Held for longer than the 0.25 s the press needs.
    screen.xdotool("mousemove", str(PENCIL[0]), str(PENCIL[1]), "mousedown", "1", "sleep", "0.6", "mouseup", "1")
    rows = screen.stable(deadline, lambda r: panel_span(r) is not None)
    check(not is_white(Screen.pixel(rows, 512, PANEL_TOP - 3)) and is_white(Screen.pixel(rows, 512, PANEL_TOP + 3)),
          f"{name}: the options panel's top is not at y {PANEL_TOP}")
    check(selection_bar(rows)[0] < 350, f"{name}: the press did not select the pencil")
    screen.shot(f"{name}_options_panel")
    left, right = panel_span(rows)
    check(abs((left + right) / 2 - 512) <= 4, f"{name}: the panel {left}..{right} is not centred")
    # Done is the panel's last 73 points.
    screen.xdotool("mousemove", str(right - 36), str(PANEL_ROW), "click", "1", "mousemove", "1000", "700")
    screen.stable(deadline, lambda r: panel_span(r) is None)


def close_page(screen, session, name):
    """Close slides the bar out and the home screen's page list comes back."""
    screen.xdotool("mousemove", str(CLOSE[0]), str(CLOSE[1]), "click", "1")
    wait_for(lambda: is_page_list(screen.shot()), 30, f"{name}: Close did not bring the home screen back" +
             session.ending())
    screen.shot(f"{name}_closed")


def project_manifest(home):
    """The one project's manifest, as last saved."""
    found = project_manifests(home)
    check(len(found) == 1, f"{len(found)} projects in the store")
    with open(found[0]) as f:
        return json.load(f)


def ink_in(rows, box):
    """Pixels in the box clearly darker than the paper: strokes in a page's picture."""
    x0, y0, w, h = box
    return sum(1 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)
               if sum(Screen.pixel(rows, x, y)) < 3 * 200)


def accent_near(rows, point, reach=12):
    x0, y0 = point
    return any(is_accent(Screen.pixel(rows, x, y)) for y in range(y0 - reach, y0 + reach)
               for x in range(x0 - reach, x0 + reach))


def use_the_page_list(screen, session, home, name):
    """On the home screen: the drawn page's cell shows its strokes; the edit button brings the reorder thumbs;
    a click on the name and typed "Trip" with Return renames the project; add page puts a blank page at the
    top; two pages selected and duplicated add two."""
    rows = screen.stable(time.monotonic() + 30, lambda r: is_page_list(r) and ink_in(r, HERO) > 40)
    screen.shot(f"{name}_page_list_rendition")
    drawn_ink = ink_in(rows, HERO)
    pages = len(project_manifest(home).get("children", []))

    screen.xdotool("mousemove", str(EDIT_BUTTON[0]), str(EDIT_BUTTON[1]), "click", "1", "mousemove", "1000", "20")
    wait_for(lambda: accent_near(screen.shot(), HERO_THUMB), 10,
             f"{name}: the edit button brought no reorder thumb" + session.ending())
    # The list at rest in the edit mode: a change from this picture is the click's, not the thumbs still coming in.
    before = screen.keep(screen.stable(time.monotonic() + 30, lambda r: accent_near(r, HERO_THUMB),
                                       step=f"{name}: the edit mode at rest"), f"{name}_page_list_edit")
    screen.xdotool("mousemove", str(NAME[0]), str(NAME[1]), "click", "1", "mousemove", "1000", "20")
    wait_for(lambda: screen.shot() != before, 10, f"{name}: a click on the name began no edit" + session.ending())
    screen.xdotool("key", "--repeat", "12", "--delay", "30", "BackSpace")
    screen.xdotool("type", "--delay", "60", "Trip")
    screen.xdotool("key", "Return")
    wait_for(lambda: project_manifest(home).get("name") == "Trip", 30,
             f"{name}: the project was not renamed to Trip" + session.ending())
    screen.shot(f"{name}_page_list_renamed")

    screen.xdotool("mousemove", str(ADD_BUTTON[0]), str(ADD_BUTTON[1]), "click", "1", "mousemove", "1000", "20")
    wait_for(lambda: len(project_manifest(home).get("children", [])) == pages + 1, 30,
             f"{name}: add page added no page" + session.ending())
    before = screen.keep(screen.stable(time.monotonic() + 30, lambda r: ink_in(r, HERO) < drawn_ink / 4),
                         f"{name}_page_list_added")

    # Each click is judged against the list at rest after the one before.
    for x in (LIST_LEFT + 120, LIST_LEFT + 450):
        screen.xdotool("mousemove", str(x), str(SMALL_ROW), "click", "1")
        wait_for(lambda: screen.shot() != before, 10, f"{name}: a click on a page selected nothing" + session.ending())
        before = screen.stable(time.monotonic() + 30, lambda r, was=before: r != was,
                               step=f"{name}: the selected page at rest")
    screen.xdotool("mousemove", str(DUPLICATE_BUTTON[0]), str(DUPLICATE_BUTTON[1]), "click", "1",
                   "mousemove", "1000", "20")
    wait_for(lambda: len(project_manifest(home).get("children", [])) == pages + 3, 30,
             f"{name}: duplicating two pages did not add two" + session.ending())
    screen.shot(f"{name}_page_list_duplicated")
    screen.xdotool("mousemove", str(EDIT_BUTTON[0]), str(EDIT_BUTTON[1]), "click", "1", "mousemove", "1000", "20")
    wait_for(lambda: not accent_near(screen.shot(), HERO_THUMB), 10,
             f"{name}: the edit button did not leave the edit mode" + session.ending())


def ruler_marks(before, rows, centre, reach):
    """How many pixels within `reach` of `centre` turned bluish since `before`: the ruler's rings."""
    cx, cy = centre
    return sum(1 for y in range(cy - reach, cy + reach) for x in range(cx - reach, cx + reach)
               if rows[y] != before[y] and Screen.pixel(rows, x, y) != Screen.pixel(before, x, y)
               and Screen.pixel(rows, x, y)[2] > Screen.pixel(rows, x, y)[0] + 16)


def axis_offset(point, axis):
    """The signed distance of `point` from the line through the two points of `axis`."""
    (x0, y0), (x1, y1) = axis
    return ((x1 - x0) * (point[1] - y0) - (y1 - y0) * (point[0] - x0)) / math.hypot(x1 - x0, y1 - y0)


def use_the_ruler(screen, session, name):
    """The header bar's ruler button shows both rings with a straight edge beside their axis; a wavering drag
    near that edge is drawn along it. Answers the drag and the edge's offset from the axis, in pixels."""
    deadline = time.monotonic() + 30
    before = screen.stable(deadline, lambda r: is_white(Screen.pixel(r, 200, 10)))
    screen.xdotool("mousemove", str(RULER_BUTTON[0]), str(RULER_BUTTON[1]), "click", "1", "mousemove", "1000", "700")
    shown = screen.stable(deadline, lambda r: all(ruler_marks(before, r, ring, 70) > 200 for ring in RINGS))
    screen.shot(f"{name}_ruler")
    # The edge is the first line drawn across the perpendicular from the rings' midpoint, on the right.
    (x0, y0), (x1, y1) = RINGS
    length = math.hypot(x1 - x0, y1 - y0)
    u, n = ((x1 - x0) / length, (y1 - y0) / length), ((y1 - y0) / length, -(x1 - x0) / length)
    mid = ((x0 + x1) / 2, (y0 + y1) / 2)
    at = lambda s, k: (round(mid[0] + s * u[0] + k * n[0]), round(mid[1] + s * u[1] + k * n[1]))
    edge = next((k for k in range(70, 200) if Screen.pixel(shown, *at(0, k)) != Screen.pixel(before, *at(0, k))),
                None)
    check(edge, f"{name}: no straight edge beside the rings")
    # Along the edge, 8 pixels inside it, wavering 4 either way: a free hand would leave the wave in the stroke.
    points = [at(s, edge - 8 + 4 * math.sin(s / 20)) for s in range(-240, 241, 16)]
    drag(screen, points)
    screen.stable(deadline, reaches_the_end(shown, points), step=f"{name}: the ruled stroke")
    screen.shot(f"{name}_ruler_stroke")
    return points, edge


def ring_axis(rows):
    """The ruler's rings on the page: the centre of their blue pixels and the angle of their axis in degrees (y
    down), or None while fewer show."""
    points = [(x, y) for y in range(70, 768, 2) for x in range(0, 1024, 2)
              if Screen.pixel(rows, x, y)[2] > Screen.pixel(rows, x, y)[0] + 16]
    if len(points) < 100:
        return None
    cx, cy = sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points)
    sxx = sum((p[0] - cx) ** 2 for p in points)
    syy = sum((p[1] - cy) ** 2 for p in points)
    sxy = sum((p[0] - cx) * (p[1] - cy) for p in points)
    return (cx, cy), math.degrees(0.5 * math.atan2(2 * sxy, sxx - syy))


def turn_the_ruler(screen, name):
    """Ctrl+Shift with three wheel notches down over the rings' midpoint turns the ruler clockwise about the
    pointer: the rings' axis turns and their middle stays under the pointer."""
    (x0, y0), (x1, y1) = RINGS
    mid = (round((x0 + x1) / 2), round((y0 + y1) / 2))
    (_, start) = ring_axis(screen.shot())
    screen.xdotool("mousemove", str(mid[0]), str(mid[1]), "keydown", "ctrl", "keydown", "shift",
                   "click", "5", "sleep", "0.05", "click", "5", "sleep", "0.05", "click", "5",
                   "keyup", "shift", "keyup", "ctrl", "mousemove", "1000", "700")

    def turned(rows):
        axis = ring_axis(rows)
        return axis and axis[1] - start >= 10

    rows = screen.stable(time.monotonic() + 30, turned, step=f"{name}: the turned ruler")
    screen.shot(f"{name}_ruler_turned")
    (cx, cy), angle = ring_axis(rows)
    # The rings follow the desk's two turning fingers, which sit their own distance apart about the pointer.
    check(math.hypot(cx - mid[0], cy - mid[1]) <= 30,
          f"{name}: the ruler turned about ({cx:.0f}, {cy:.0f}), not the pointer at {mid} "
          f"({start:.0f} -> {angle:.0f} deg)")
    print(f"{name}: the ruler turned {angle - start:.1f} degrees about ({cx:.0f}, {cy:.0f}); pointer {mid}")


def check_along_edge(path, edge, name):
    """Every point of the path lies on the edge: one straight line beside the rings' axis."""
    offsets = [axis_offset(p, [page_point(r) for r in RINGS]) for p in path]
    check(max(offsets) - min(offsets) <= 1.5 and all(abs(abs(o) - edge) <= 3 for o in offsets),
          f"{name}: the stroke strays from the edge {edge} px beside the rings: offsets "
          f"{min(offsets):.1f}..{max(offsets):.1f}")


def sign_pixels(rows, left=0):
    """How many pixels of the undo sign's place are bluish: the accent disc, at any point of its fade. `rows` may be
    a box of the screen whose left edge is at x `left`, from the sign's top down."""
    x0, y0, size = UNDO_SIGN
    top = 0 if len(rows) <= size else y0
    return sum(1 for y in range(top, top + size) for x in range(x0 - left, x0 - left + size)
               if Screen.pixel(rows, x, y)[2] > Screen.pixel(rows, x, y)[0] + 40)


def differing(rows, before):
    """How many pixels below the header bar, one column in two, differ from `before`."""
    return sum(1 for y in range(80, 768) for x in range(0, 1024, 2)
               if max(abs(a - b) for a, b in zip(Screen.pixel(rows, x, y), Screen.pixel(before, x, y))) > CHANGED)


class SignWatch:
    """The undo sign's place and the columns 3 pixels either side of it, read in one small request after another
    from before the gesture, as fast as the display gives them: the sign fades in and out within half a second, so
    on a loaded machine it can come and go between two whole screenshots. Keeps the first look that shows the sign,
    a whole screenshot taken at once after it for a person, and whether a later look shows it gone."""

    LEFT = UNDO_SIGN[0] - 3
    WIDTH = UNDO_SIGN[2] + 7

    def __init__(self, display):
        self.display, self.running = display, True
        self.looks, self.shown, self.picture, self.gone, self.failure = 0, None, None, False, None
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        x0, y0, size = UNDO_SIGN
        try:
            probe = desktop_window.PixelProbe(self.display)
        except RuntimeError as error:
            self.failure = str(error)
            return
        try:
            while self.running and not self.gone:
                rows = probe.region(self.LEFT, y0, self.WIDTH, size)
                self.looks += 1
                sign = sign_pixels(rows, self.LEFT)
                if self.shown is None and sign > 100:
                    self.shown = rows
                    picture = desktop_window.screenshot(self.display)[2]
                    self.picture = picture if sign_pixels(picture) > 100 else None
                elif self.shown is not None and sign == 0:
                    self.gone = True
        except RuntimeError as error:
            self.failure = str(error)
        finally:
            probe.close()

    def stop(self):
        self.running = False
        self.thread.join()


def undo_by_alt_drag(screen, session, before, name):
    """A stroke, then Alt with a quick left drag on the canvas (two fingers swiping left): the stroke is undone
    and the undo sign shows at (12, 76), under the open header bar, then fades."""
    deadline = time.monotonic() + 30
    points = [(300 + 20 * i, 600) for i in range(21)]
    drag(screen, points)
    drawn = screen.stable(deadline, reaches_the_end(before, points))
    check(sign_pixels(drawn) == 0, f"{name}: a sign shows before the swipe")
    watch = SignWatch(screen.display)
    try:
        screen.xdotool("mousemove", "700", "480", "keydown", "alt", "mousedown", "1", "mousemove", "670", "480",
                       "mousemove", "640", "480", "mousemove", "610", "480", "mousemove", "580", "480", "mouseup", "1",
                       "keyup", "alt", "mousemove", "1000", "20")
        # 30 s is a liveness bound: the sign comes and goes within a second of the gesture.
        seconds = 30 * desktop_window.TIME_SCALE
        poll(lambda: watch.gone or watch.failure or session.process.poll() is not None, seconds, every=0.05)
    finally:
        watch.stop()
    check(not watch.failure, f"{name}: the undo sign's place could not be read: {watch.failure}")
    if watch.shown is None:
        rows = screen.shot(f"{name}_no_undo_sign")
        stroke = "undone" if differing(rows, before) < 40 else "still there"
        check(False, f"{name}: no undo sign at {UNDO_SIGN[:2]} in {watch.looks} looks over {seconds:.0f} s after the "
                     f"Alt-drag, and the stroke is {stroke}" + session.ending())
    check(watch.gone, f"{name}: the undo sign at {UNDO_SIGN[:2]} did not fade in {seconds:.0f} s" + session.ending())
    x0, y0, size = UNDO_SIGN
    beside = [Screen.pixel(watch.shown, x - SignWatch.LEFT, y) for x in (x0 - 3, x0 + size + 3) for y in range(size)]
    check(all(blue <= red + 40 for red, _, blue in beside),
          f"{name}: the undo sign is not at x {x0}")
    if screen.png_dir:
        # The whole screen where it still showed the sign, or else the look that saw it.
        shown = watch.picture or watch.shown
        desktop_window.write_png(os.path.join(screen.png_dir, "desktop_drawing_undo_sign.png"), len(shown[0]) // 3,
                                 len(shown), shown)
    # The page may draw the undone canvas after the sign: waited for, and a page that keeps the stroke is told.
    try:
        screen.stable(time.monotonic() + seconds, lambda r: sign_pixels(r) == 0 and differing(r, before) < 40,
                      step=f"{name}: the undone stroke")
    except Failure:
        rows = screen.shot()
        check(False, f"{name}: {differing(rows, before)} pixels still differ from before the undone stroke")
    screen.shot(f"{name}_undone")


def share_icon(rows):
    """How many accent pixels the share button's place shows: its icon, not the spinner's small ring."""
    return sum(1 for y in range(SHARE[1] - 16, SHARE[1] + 16) for x in range(SHARE[0] - 16, SHARE[0] + 16)
               if is_accent(Screen.pixel(rows, x, y)))


def menu_top(rows):
    """The top of the white share menu under the share button, or None while it is not shown: read down a column
    right of the rows' texts, where only their dividers cross."""
    run = [y for y in range(66, 400) if is_white(Screen.pixel(rows, MENU_EDGE_X, y))]
    return run[0] if len(run) > 180 else None


def packages(home):
    return glob.glob(os.path.join(home, "tmp", "**", "*.pelc"), recursive=True)


def share_to_desktop(screen, session, home, name):
    """The share button opens the share menu under it; its last row, More..., opens the share sheet in the
    menu's place; a click beside the sheet closes it, and the share ends with the button back and no package left
    in the private temporary folder."""
    deadline = time.monotonic() + 30
    before = screen.stable(deadline, lambda r: share_icon(r) > 20)
    check(menu_top(before) is None, f"{name}: a menu shows before the share button is pressed")
    screen.xdotool("mousemove", str(SHARE[0]), str(SHARE[1]), "click", "1", "mousemove", "1000", "700")
    shown = screen.stable(deadline, lambda r: menu_top(r) is not None)
    top = menu_top(shown)
    check(64 <= top <= 90, f"{name}: the share menu's top is at {top}, not under the button")
    screen.shot(f"{name}_share_menu")
    screen.xdotool("mousemove", str(MENU_X), str(top + 4 * MENU_ROW + MENU_ROW // 2), "click", "1",
                   "mousemove", "1000", "700")
    # The sheet's rows, shorter than the menu's five.
    sheet = lambda r: menu_top(r) is None and is_white(Screen.pixel(r, MENU_X, top + 44 + 22))  # noqa: E731
    screen.stable(deadline, sheet, box=(640, 66, 1000, 400), step=f"{name}: the share sheet")
    screen.shot(f"{name}_share_sheet")
    screen.xdotool("mousemove", "300", "600", "click", "1", "mousemove", "1000", "700")
    after = screen.stable(deadline, lambda r: not sheet(r) and share_icon(r) > 20 and not packages(home))
    screen.shot(f"{name}_shared")
    check(not packages(home), f"{name}: the share package is left in the temporary folder: {packages(home)}")
    return after


def check_log(session, name):
    with open(session.log) as f:
        missing = [line for line in f if "missing image" in line]
    check(not missing, f"{name}: {len(missing)} missing images, such as {missing[:2]}")


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    first = drag_points(0, 1, 420, 140)
    second = drag_points(0, 1, 640, -60)

    session = Session(executable, display, home, "first")
    try:
        blank = click_through(screen, session, "first")
        screen.shot("first_blank_page")
        use_the_bar(screen, session, "first")
        drag(screen, first)
        drawn = strokes_shown(screen, blank, [first], "first launch", "first: the stroke")
        screen.keep(drawn, "first_stroke")
        undo_by_alt_drag(screen, session, drawn, "first")
        share_to_desktop(screen, session, home, "first")
        close_page(screen, session, "first")
        # The page's save runs on after the home screen is back.
        started = time.monotonic()
        wait_for(lambda: saved(home), 30, "after Close: the page was not saved within 30 s" + session.ending())
        print(f"first: the page was saved {time.monotonic() - started:.1f} s after the home screen came back")
        check_artwork(home, [first], "after Close")
        check_log(session, "first")
        session.terminate()
    finally:
        session.close()
    check_artwork(home, [first], "after SIGTERM")

    session = Session(executable, display, home, "second")
    try:
        click_through(screen, session, "second")
        # The kept stroke, once the reopened page has drawn it: a busy program may show the bare page first.
        shown = strokes_shown(screen, blank, [first], "relaunch", "second: the kept stroke")
        screen.keep(shown, "second_reopened")

        drag(screen, second)
        backups = lambda: glob.glob(os.path.join(home, "data", "**", "backups", "autosaved.plist"), recursive=True)
        wait_for(backups, 60, "no autosave backup within a minute of the drag")
        screen.shot("second_before_kill")
        session.kill()
    finally:
        session.close()

    session = Session(executable, display, home, "third")
    try:
        wait_for(lambda: not glob.glob(os.path.join(home, "data", "**", "backups"), recursive=True), 90,
                 "the backups folder is still there after the relaunch")
        check_artwork(home, [first, second], "recovered")
        click_through(screen, session, "third")
        # Both strokes, once the recovered page has drawn them.
        shown = strokes_shown(screen, blank, [first, second], "recovered on screen", "third: the recovered strokes")
        screen.keep(shown, "third_recovered")
        ruled, edge = use_the_ruler(screen, session, "third")
        turn_the_ruler(screen, "third")
        close_page(screen, session, "third")
        wait_for(lambda: saved(home, 3), 30, "ruled: the page was not saved within 30 s" + session.ending())
        check_along_edge(check_artwork(home, [first, second, ruled], "ruled")[2], edge, "ruled")
        use_the_page_list(screen, session, home, "third")
        check_log(session, "third")
        session.terminate()
    finally:
        session.close()


def preferences_path(home):
    return os.path.join(home, "data", "pelloc", "Library", "Preferences", "com.voruza.pelloc.plist")


def read_preferences(home):
    """The user's preferences as the next launch reads them; none before the first."""
    try:
        with open(preferences_path(home), "rb") as f:
            values = plistlib.load(f)
    except FileNotFoundError:
        return {}
    return values if isinstance(values, dict) else {}


def write_preferences(home, values):
    """The user's preferences, as the program reads them at launch."""
    os.makedirs(os.path.dirname(preferences_path(home)), exist_ok=True)
    with open(preferences_path(home), "wb") as f:
        plistlib.dump(values, f)


def run(scenario, prefix):
    """Runs scenario(executable, display, png_dir, home) on a private Xvfb of its own with a fresh home; the
    process's exit code."""
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix=prefix) as home:
            scenario(executable, display, png_dir, home)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    return 0


def main():
    return run(scenario, "pelloc-drawing-")


if __name__ == "__main__":
    sys.exit(main())
