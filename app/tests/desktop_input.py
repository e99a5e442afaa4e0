#!/usr/bin/env python3
"""A person at a desk in the real window under Xvfb (xdotool): the window follows its size (the first
screens' button is hit at 700x500 and 1400x1000, and a stroke lands under the pointer at each size), fast
zig-zags and a circle keep every sample, ink held still rests within the input filter's lag of the pointer,
Ctrl+Z and Ctrl+Shift+Z undo and redo, the wheel pans by its distance, Ctrl+wheel zooms about the pointer,
an idle page sleeps (nothing left on the main loop to wake it), and the saved thumbnail shows the page. What an idle
page costs is measured by bench/app/desktop/desktop_timings.py. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import ctypes
import glob
import json
import math
import os
import re
import struct
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

Failure = drawing.Failure
check = drawing.check
INK = 40  # a channel this much darker than the paper is ink
SAMPLE_TOLERANCE = 1.5
ROUNDNESS_TOLERANCE = 1.0
TOOTH_TOLERANCE = 6  # the server times samples in whole milliseconds, and the filter follows the rate
REST_TOLERANCE = 4  # between the ink held still and where the filter's model rests, in pixels


class Window:
    def __init__(self, screen, session):
        self.screen, self.session = screen, session
        self.id = desktop_window.find_windows(screen.display, time.monotonic() + 30)[0]
        self.size = (1024, 768)

    def resize(self, width, height):
        """To the new size at the screen's top left, waited on until the window's picture fills it: ink in its
        last column, the root's black just beyond it."""
        self.screen.xdotool("windowmove", self.id, "0", "0", "windowsize", self.id, str(width), str(height))
        self.size = (width, height)
        drawing.wait_for(lambda: f"Geometry: {width}x{height}" in
                         desktop_window.xdotool(self.screen.display, "getwindowgeometry", self.id)[1], 20,
                         f"the window did not take {width}x{height}")

        def filled(rows):
            inside = any(sum(rows[y][3 * (width - 2): 3 * (width - 1)]) > 0 for y in range(height))
            outside = all(sum(rows[y][3 * (width + 2): 3 * (width + 3)]) == 0 for y in range(height))
            return inside and outside

        self.screen.stable(time.monotonic() + 20, filled, step=f"the window's picture at {width}x{height}")

    def shot(self, name=None):
        rows = self.screen.shot(name)
        w, h = self.size
        return [row[:3 * w] for row in rows[:h]]


class _Range8(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ubyte), ("last", ctypes.c_ubyte)]


class _ExtRange(ctypes.Structure):
    _fields_ = [("major", _Range8), ("minor_first", ctypes.c_ushort), ("minor_last", ctypes.c_ushort)]


class _RecordRange(ctypes.Structure):
    _fields_ = [("core_requests", _Range8), ("core_replies", _Range8), ("ext_requests", _ExtRange),
                ("ext_replies", _ExtRange), ("delivered_events", _Range8), ("device_events", _Range8),
                ("errors", _Range8), ("client_started", ctypes.c_int), ("client_died", ctypes.c_int)]


class _InterceptData(ctypes.Structure):
    _fields_ = [("id_base", ctypes.c_ulong), ("server_time", ctypes.c_ulong), ("client_seq", ctypes.c_ulong),
                ("category", ctypes.c_int), ("client_swapped", ctypes.c_int), ("data", ctypes.c_void_p),
                ("data_len", ctypes.c_ulong)]


class MotionTimes:
    """The X server's time of each pointer motion while it records, through the RECORD extension: the program
    stamps its samples with these times, and a button's grab keeps the motion events themselves from any other
    client."""
    MOTION = 6

    def __init__(self, display):
        self.x11, self.xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XSync", "XFlush", "XCloseDisplay"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        self.xtst.XRecordAllocRange.restype = ctypes.POINTER(_RecordRange)
        self.xtst.XRecordCreateContext.restype = ctypes.c_ulong
        self.xtst.XRecordCreateContext.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong),
                                                   ctypes.c_int, ctypes.POINTER(ctypes.POINTER(_RecordRange)),
                                                   ctypes.c_int]
        self.intercept = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(_InterceptData))(self._take)
        self.xtst.XRecordEnableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong, type(self.intercept),
                                                   ctypes.c_void_p]
        self.xtst.XRecordDisableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XRecordFreeContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XRecordFreeData.argtypes = [ctypes.POINTER(_InterceptData)]
        self.control = self.x11.XOpenDisplay(display.encode())
        self.data = self.x11.XOpenDisplay(display.encode())
        check(self.control and self.data, f"no connection to {display} for recording the pointer")
        ranges = self.xtst.XRecordAllocRange()
        ranges.contents.device_events.first = ranges.contents.device_events.last = self.MOTION
        clients = ctypes.c_ulong(3)  # XRecordAllClients
        self.context = self.xtst.XRecordCreateContext(self.control, 0, ctypes.byref(clients), 1,
                                                      ctypes.byref(ranges), 1)
        check(self.context, "the display records no pointer motion")
        self.x11.XSync(self.control, 0)
        self.events = []
        self.started = threading.Event()
        self.thread = threading.Thread(
            target=lambda: self.xtst.XRecordEnableContext(self.data, self.context, self.intercept, None))
        self.thread.start()
        # Motions before the server has started recording are not recorded, and on a busy machine the thread
        # may start it after the drags: the server says when it has. 30 s is a liveness bound.
        check(self.started.wait(30 * desktop_window.TIME_SCALE), "the display did not start recording the pointer")

    def _take(self, _closure, data):
        d = data.contents
        if d.category == 4:  # the start of the recorded data
            self.started.set()
        if d.category == 0 and d.data_len * 4 >= 32:  # from the server: one event
            raw = ctypes.string_at(d.data, 32)
            if raw[0] & 0x7f == self.MOTION:
                time_ms, = struct.unpack_from("=I", raw, 4)
                x, y = struct.unpack_from("=hh", raw, 20)
                self.events.append((time_ms, x, y))
        self.xtst.XRecordFreeData(data)

    def stop(self):
        self.xtst.XRecordDisableContext(self.control, self.context)
        self.x11.XFlush(self.control)
        self.thread.join()
        self.xtst.XRecordFreeContext(self.control, self.context)
        self.x11.XCloseDisplay(self.data)
        self.x11.XCloseDisplay(self.control)

    def spacings(self, samples):
        """Seconds between each sample and the one before, by the server's times of the motions that made them."""
        times, i = [], 0
        for time_ms, x, y in self.events:
            if i < len(samples) and (x, y) == tuple(samples[i]):
                times.append(time_ms)
                i += 1
        check(i == len(samples), f"the display recorded {i} of {len(samples)} motions")
        return [(b - a) / 1000 for a, b in zip(times, times[1:])]


def held_ink_report(window, session, mark, reached, rest):
    """Why held ink did not reach where the filter rests: how many samples the frames since the press showed, by the
    program's debug lines, and whether other input (a Shift press) then brings the ink on, which tells samples held
    unread or undrawn from samples never sent."""
    with open(session.log, errors="replace") as f:
        f.seek(mark)
        shown = [int(n) for n in re.findall(r"input to screen .*?, (\d+) samples;", f.read())]
    was = reached(window.shot())
    window.screen.xdotool("key", "shift")
    woken = drawing.poll(lambda: reached(window.shot()) >= rest - REST_TOLERANCE, 10)
    return (f"the ink stopped at x={was}; {len(shown)} frames since the press showed {sum(shown)} samples; after a "
            f"Shift press the ink {'reached' if woken else 'still did not reach'} x={rest - REST_TOLERANCE}")


def pixel(rows, x, y):
    return tuple(rows[y][3 * x: 3 * x + 3])


def open_first_page(window, name, scale):
    """The home screen's page list at its place on the left of a wide window, shown at `scale` pixels to a point: a
    click on its first page opens it."""
    alive = lambda: window.session.process.poll() is None  # noqa: E731
    check(alive(), f"{name}: the program ended" + window.session.ending())
    window.shot(f"input_{name}_page_list")
    x, y = int(drawing.CENTRE[0] * scale), int(drawing.CENTRE[1] * scale)
    for _ in range(10):
        window.screen.xdotool("mousemove", str(x), str(y), "click", "1")
        if drawing.poll(lambda: not drawing.is_page_list(window.shot()), 3):
            if drawing.close_tutorials(window.screen, window.shot, f"input_{name}", size=window.size, scale=scale):
                drawing.dismiss_tooltips(window.screen, window.shot, f"input_{name}")
            settle(window, lambda r: not drawing.is_page_list(r) and not drawing.loading(r), step=f"{name}: the page")
            return
    raise Failure(f"{name}: the click at {x, y} did not open the first page")


def settle(window, accept=lambda rows: True, seconds=30, step=None):
    """The window's picture once it stops changing and `accept` takes it; `step` names the wait if it runs out."""
    crop = lambda rows: [row[:3 * window.size[0]] for row in rows[:window.size[1]]]  # noqa: E731
    return crop(window.screen.stable(time.monotonic() + seconds, lambda rows: accept(crop(rows)), step=step))


def drag(screen, points, spacing, hold=0.0, release=True):
    chain = ["mousemove", str(points[0][0]), str(points[0][1]), "mousedown", "1"]
    for x, y in points[1:]:
        chain += ["sleep", str(spacing), "mousemove", str(x), str(y)]
    if hold:
        chain += ["sleep", str(hold)]
    if release:
        chain += ["sleep", str(spacing), "mouseup", "1", "mousemove", "5", "5"]
    screen.xdotool(*chain)


def ink_rows(blank, rows):
    """Pixels clearly darker than the blank page."""
    ink = set()
    for y in range(len(rows)):
        a, b = blank[y], rows[y]
        if a == b:
            continue
        for x in range(len(a) // 3):
            if sum(a[3 * x: 3 * x + 3]) - sum(b[3 * x: 3 * x + 3]) > 3 * INK:
                ink.add((x, y))
    return ink


def check_line_under_pointer(blank, rows, y, x0, x1, name):
    """A horizontal drag at row y: the ink's centre row, column by column, is within 1 px of it."""
    ink = ink_rows(blank, rows)
    worst, bare = 0, []
    for x in range(x0 + 20, x1 - 20, 10):
        # The pencil's grain leaves a column bare here and there: the nearest inked one within 3 px counts.
        column = []
        for dx in (0, -1, 1, -2, 2, -3, 3):
            column = [py for px, py in ink if px == x + dx and abs(py - y) < 20]
            if column:
                break
        if not column:
            bare.append(x)
            continue
        worst = max(worst, abs((min(column) + max(column)) / 2 - y))
    print(f"{name}: the stroke's centre is at most {worst:.1f} px from the pointer; bare at {bare}")
    check(len(bare) <= 2, f"{name}: no ink at {bare} under the drag at y={y}")
    check(worst <= 1, f"{name}: the stroke lies {worst} px from the pointer")


def bezier_polyline(d):
    """The path's pieces flattened: M, L and C, absolute, with implicit repeats."""
    tokens = re.findall(r"[MLCZmlcz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    out, i, command, current = [], 0, None, (0.0, 0.0)
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            continue
        if command == "M" or command == "L":
            current = (float(tokens[i]), float(tokens[i + 1]))
            out.append(current)
            i += 2
            if command == "M":
                command = "L"
        elif command == "C":
            p = [current] + [(float(tokens[i + 2 * k]), float(tokens[i + 2 * k + 1])) for k in range(3)]
            for s in range(1, 21):
                t = s / 20
                u = 1 - t
                out.append(tuple(u ** 3 * p[0][j] + 3 * u * u * t * p[1][j] + 3 * u * t * t * p[2][j] + t ** 3 * p[3][j]
                                 for j in range(2)))
            current = p[3]
            i += 6
        else:
            i += 1
    return out


def segment_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def polyline_distance(p, line):
    return min(segment_distance(p, a, b) for a, b in zip(line, line[1:]))


def saved_paths(home):
    """Every path of the page's artwork.svg as a polyline in page coordinates (origin at the centre, y up)."""
    pages = drawing.page_artwork(home)
    check(len(pages) == 1, f"{len(pages)} pages with artwork")
    with open(pages[0][1]) as f:
        svg = f.read()
    source = re.search(r'pelloc:viewSource="([^"]*)"', svg)
    check(source, "artwork.svg has no view source")
    sx, sy, _, sh = (float(v) for v in source.group(1).split())
    return [[(sx + x, sy + sh - y) for x, y in bezier_polyline(d)]
            for d in re.findall(r"<path\b[^>]*\bd=\"([^\"]*)\"", svg)]


def page_point(p):
    return (p[0] - 512, 384 - p[1])


def zigzag(x0, y0, teeth, per_tooth, height, step):
    points = []
    for i in range(teeth * per_tooth + 1):
        phase = (i % per_tooth) / per_tooth
        up = 1 - abs(2 * phase - 1)  # 0 at the tooth's ends, 1 at its tip
        points.append((x0 + i * step, round(y0 - height * up)))
    return points


def circle(cx, cy, radius, samples):
    return [(round(cx + radius * math.cos(2 * math.pi * k / samples)),
             round(cy + radius * math.sin(2 * math.pi * k / samples))) for k in range(samples + 1)]


def check_samples_on_path(paths, samples, name):
    """The saved path that follows these samples has every one of them within the tolerance."""
    page = [page_point(p) for p in samples]
    best = min(paths, key=lambda line: sum(polyline_distance(p, line) for p in page[::5]))
    distances = [polyline_distance(p, best) for p in page]
    worst = max(distances)
    print(f"{name}: {len(samples)} samples, farthest {worst:.2f} px from the saved path, "
          f"median {sorted(distances)[len(distances) // 2]:.2f} px")
    return best, worst


def smoothed(samples, spacings, mass=0.2, boost=50, boost_ratio=20, scale=1.0):
    """The stroke's input filter over these samples, each `spacings` seconds after the one before: a critically
    damped mass on a spring, one step per sample, its mass growing with the sample rate and, below a speed, by
    `boost`; the defaults are the application's input smoothing ("0.2 0.05 50 20 0 1")."""
    value, velocity, previous, frequency, out = list(samples[0]), [0.0, 0.0], samples[0], 90.0, [samples[0]]
    for p, spacing in zip(samples[1:], spacings):
        f = min(1 / (spacing + 1.1920929e-7), 400)
        frequency = 0.8 * frequency + 0.19999999 * f
        m = mass * frequency / 60
        per_frame = f * math.dist(p, previous) / 60
        if per_frame < boost_ratio * scale:
            t = max((per_frame - scale) / ((boost_ratio - 1) * scale), 0)
            m *= boost / ((boost - 1) * t + 1)
        r = -1 / math.sqrt(m)
        for c in range(2):
            d = p[c] - previous[c]
            a = previous[c] - 2 * math.sqrt(m) * d
            c1, c2 = value[c] - a, velocity[c] - d - r * value[c] + r * a
            value[c] = (c1 + c2) * math.exp(r) + d + a
            velocity[c] = (r * c1 + (r + 1) * c2) * math.exp(r) + d
        previous = p
        out.append(tuple(value))
    return out


def tooth_height(points, x0, x1):
    ys = [y for x, y in points if x0 <= x <= x1]
    return max(ys) - min(ys)


def count_teeth(path, prominence=3):
    """The path's peaks (page y is up) that stand out of the valleys either side by `prominence`."""
    ys = [y for _, y in sorted(path)]
    peaks, low, high, rising = 0, ys[0], ys[0], True
    for y in ys[1:]:
        if rising:
            high = max(high, y)
            if high - y > prominence:
                peaks += 1
                rising, low = False, y
        else:
            low = min(low, y)
            if y - low > prominence:
                rising, high = True, y
    return peaks


def check_round(path, centre, radius, name):
    c = page_point(centre)
    radii = [math.hypot(x - c[0], y - c[1]) for x, y in path]
    # The stroke's ends taper in and out: the ring is judged on its points near the radius.
    ring = [r for r in radii if abs(r - radius) < 10]
    spread = max(ring) - min(ring)
    print(f"{name}: radii {min(ring):.2f} to {max(ring):.2f} for {radius}")
    check(spread <= 2 * ROUNDNESS_TOLERANCE and all(abs(r - radius) <= ROUNDNESS_TOLERANCE + 1 for r in ring),
          f"{name}: the circle's radius runs from {min(ring):.2f} to {max(ring):.2f}")


def process_cpu_seconds(pid):
    """Time on a processor of every thread, from the scheduler's own nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended between the listing and the read
    return total / 1e9


def main_thread_switches(pid):
    total = 0
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if "ctxt_switches" in line:
                total += int(line.split()[1])
    return total


def backup_written_since(home, moment):
    """Whether the page's crash-recovery backup, which follows its last change by a few seconds, was written
    after `moment` (the file system's time)."""
    return any(os.path.getmtime(path) > moment
               for path in glob.glob(os.path.join(home, "data", "**", "backups", "autosaved.plist"), recursive=True))


ASLEEP = re.compile(r"desktop host: asleep, repeating timers \(ms\):(.*)")


def check_asleep(screen, session):
    """An idle page sleeps: a pointer move over the window that changes nothing finds no frame wanted, and the host's
    line then lists the repeating timers left on the main loop. None may wake the program more than once a second
    (an animation's timer, a display link); slow housekeeping may stay."""
    with open(session.log) as f:
        f.seek(0, os.SEEK_END)
        start = f.tell()

    def states():
        with open(session.log) as f:
            f.seek(start)
            return ASLEEP.findall(f.read())

    screen.xdotool("mousemove", "1000", "740", "mousemove", "1001", "741")
    # 30 s is a liveness bound: the line follows the move at once.
    check(drawing.poll(states, 30 * desktop_window.TIME_SCALE), "idle: no line of the host going to sleep")
    timers = [int(ms) for ms in states()[-1].split() if ms != "none"]
    print(f"idle: the host went to sleep with repeating timers every {timers} ms")
    check(all(ms >= 1000 for ms in timers), f"idle: asleep with repeating timers every {timers} ms" + session.ending())


HEADER = 64  # the tool bar's header across the top, whose icons are no ink


def dark(rows, below):
    """Ink on the paper: pixels well darker than the paper, under the tool bar's header and above row `below`."""
    found = set()
    for y in range(HEADER, min(below, len(rows))):
        row = rows[y]
        # Channels that sum under 620 hold one under 207: only the pixels that do are summed.
        some = 0
        for c in range(3):
            some |= int.from_bytes(row[c::3].translate(drawing.range_table(0, 206)), "big")
        for m in drawing.ONE.finditer(some.to_bytes(len(row) // 3, "big")):
            x = m.start()
            if row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 620:
                found.add((x, y))
    return found


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def ink_bounds(rows, below):
    """The box of the ink above row `below`, or None where there is none: one pass over the picture, for a wait that
    reads it at each look (on a loaded machine a pass takes seconds)."""
    points = dark(rows, below)
    return bounds(points) if points else None


DRAWN = 700  # a pixel's channels summed below this are ink or its faint edge, not the paper (734)


class Placement:
    """A picture's move onto another: the pixel at p goes to centre + scale * (p - centre) + shift."""

    def __init__(self, centre, scale, shift):
        self.centre, self.scale, self.shift = centre, scale, shift

    def forward(self, p):
        return tuple(self.centre[i] + self.scale * (p[i] - self.centre[i]) + self.shift[i] for i in range(2))

    def back(self, q):
        return tuple(self.centre[i] + (q[i] - self.shift[i] - self.centre[i]) / self.scale for i in range(2))


class Picture:
    """The window's pixels as channel sums, between the tool bar's header and row `below`, where a placement samples
    it between pixels."""

    def __init__(self, rows, below):
        self.below = min(below, len(rows))
        self.sums = [[row[i] + row[i + 1] + row[i + 2] for i in range(0, len(row), 3)] for row in rows]
        self.width = len(self.sums[0])

    def drawn(self):
        return {(x, y) for y in range(HEADER, self.below) for x, v in enumerate(self.sums[y]) if v < DRAWN}

    def at(self, x, y):
        """Bilinear between the four pixels about (x, y), or None off the picture."""
        x0, y0 = math.floor(x), math.floor(y)
        if x0 < 0 or y0 < HEADER or x0 + 1 >= self.width or y0 + 1 >= self.below:
            return None
        fx, fy = x - x0, y - y0
        top, bottom = self.sums[y0], self.sums[y0 + 1]
        return ((top[x0] * (1 - fx) + top[x0 + 1] * fx) * (1 - fy) +
                (bottom[x0] * (1 - fx) + bottom[x0 + 1] * fx) * fy)


class Fit:
    """How a placement matches: the mean difference of the channel sums over the ink of both pictures, and the share
    of it that differs as a stroke does from the paper."""

    def __init__(self, placement, differences):
        self.placement = placement
        self.mean = sum(differences) / len(differences) if differences else math.inf
        self.off = sum(d > 3 * INK for d in differences) / len(differences) if differences else 1

    def __str__(self):
        return f"{self.mean:.1f} from the page before on average, {100 * self.off:.1f} % of the ink off by a stroke"

    def whole(self):
        return self.mean <= INK and self.off <= 0.01


def placed(before, after, expected, candidates):
    """Of the placements `candidates`, the one that puts `before` on `after` best, with the differences of the
    channel sums it leaves over the ink of both (`before`'s where `expected` puts it). A whole picture that moved
    matches within its rendering's noise, though the faint ends of its strokes may cross any threshold of ink a few
    pixels sooner or later than before."""
    points = after.drawn() | {tuple(round(c) for c in expected.forward(p)) for p in before.drawn()}
    points = [(x, y) for x, y in points if HEADER <= y < after.below and 0 <= x < after.width]

    def fit(placement):
        differences = []
        for x, y in points:
            was = before.at(*placement.back((x, y)))
            if was is not None:
                differences.append(abs(after.sums[y][x] - was))
        return Fit(placement, differences)

    return min((fit(c) for c in candidates), key=lambda found: found.mean)


def check_thumbnail(home, blank, drawn):
    """The saved rendition over the paper it is shown on matches the screen within 8/255 on average."""
    pages = drawing.page_artwork(home)
    folder = os.path.dirname(os.path.dirname(pages[0][1]))
    with open(os.path.join(folder, "manifest")) as f:
        manifest = json.load(f)
    storage = manifest.get("local", {}).get("copyOnWrite#storageIds", {})
    files = [os.path.join(folder, "components", storage.get(c["id"], c["path"]))
             for page in manifest.get("children", []) for c in page.get("components", [])
             if c["name"].split("+", 1)[-1] == "thumbnail"]
    check(len(files) == 1, f"{len(files)} thumbnails")
    width, height, channels, rows = read_png(files[0])
    check((width, height) == (1024, 768), f"the thumbnail is {width}x{height}")
    total = count = along = 0
    ink = ink_rows(blank, drawn)
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            t = rows[y][channels * x: channels * x + channels]
            alpha = t[3] / 255 if channels == 4 else 1
            paper = blank[y][3 * x: 3 * x + 3]
            shown = [alpha * t[c] + (1 - alpha) * paper[c] for c in range(3)]  # PNG's alpha is straight
            screen = drawn[y][3 * x: 3 * x + 3]
            total += sum(abs(shown[c] - screen[c]) for c in range(3))
            count += 3
            if (x, y) in ink:
                along += sum(paper) - sum(shown) > 3 * INK
    mean = total / count
    print(f"thumbnail: {mean:.2f}/255 from the screen on average; {along} of the strokes' pixels inked")
    check(along > 0.5 * len([p for p in ink if p[0] % 2 == 0 and p[1] % 2 == 0]), "the thumbnail misses the strokes")
    check(mean <= 8, f"the thumbnail differs from the screen by {mean:.2f}/255 on average")


def _add_bytes(a, b):
    """a + b byte by byte, modulo 256 each, as whole numbers: no carry crosses from one byte into the next."""
    n = len(a)
    low, high = int.from_bytes(b"\x7f" * n, "big"), int.from_bytes(b"\x80" * n, "big")
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    return (((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(n, "big")


def read_png(path):
    import struct
    import zlib
    data = open(path, "rb").read()
    i, idat = 8, b""
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        kind = data[i + 4:i + 8]
        if kind == b"IHDR":
            w, h, _, colour = struct.unpack(">IIBB", data[i + 8:i + 18])
        elif kind == b"IDAT":
            idat += data[i + 8:i + 8 + n]
        i += 12 + n
    raw = zlib.decompress(idat)
    bpp = {2: 3, 6: 4}[colour]
    stride = w * bpp
    rows, previous = [], bytearray(stride)
    zero = bytes(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        # The rows whose filter needs no byte-by-byte pass: as they are, added to the row above, or nothing on nothing.
        if kind == 0 or (line == zero and previous == zero):
            rows.append(bytes(line))
            previous = line
            continue
        if kind == 2:
            line = bytearray(_add_bytes(line, previous))
            rows.append(bytes(line))
            previous = line
            continue
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return w, h, bpp, rows


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    # Debug lines: the host says when it goes to sleep.
    session = drawing.Session(executable, display, home, "input", {"PELLOC_LOG_LEVEL": "debug"})
    try:
        window = Window(screen, session)
        # The first screens at two sizes, the interface scaled to each: the tour's continue button stays at the
        # top right and the page list's first page is where the scale puts it, and a click hits each.
        alive = lambda: session.process.poll() is None  # noqa: E731
        window.resize(700, 500)
        window.shot("input_700x500_tour")
        drawing.pass_the_tour(screen, window.shot, alive, "700x500", scale=min(700 / 1024, 500 / 768))
        window.resize(1024, 768)
        drawing.make_first_project(screen, window.shot, alive, "1024x768")
        window.resize(1400, 1000)
        open_first_page(window, "1400x1000", 1000 / 768)
        # Each at its own row of the page, which stays centred at every size.
        for size, row in (((1400, 1000), -100), ((700, 500), 100), ((1024, 768), -150)):
            if window.size != size:
                window.resize(*size)
            w, h = size
            blank = settle(window, step=f"the page at {w}x{h}")
            y = h // 2 + row
            points = [(x, y) for x in range(w // 2 - 200, w // 2 + 201, 10)]
            drag(screen, points, 0.01)
            drawn = settle(window, drawing.reaches_the_end(blank, points), step=f"the stroke at {w}x{h}")
            window.shot(f"input_stroke_{w}x{h}")
            check_line_under_pointer(blank, drawn, y, points[0][0], points[-1][0], f"{w}x{h}")

        blank = settle(window, step="the page before the zig-zags")
        fast = zigzag(200, 330, 8, 5, 60, 8)
        faster = zigzag(560, 330, 8, 5, 60, 8)
        ring = circle(512, 560, 90, 200)
        # xdotool's pauses run long on a busy machine, and the filter follows the rate the samples came at:
        # the server's times of the motions are what the program stamped them with.
        motions = MotionTimes(screen.display)
        try:
            drag(screen, fast, 0.004)
            drag(screen, faster, 0.002)
            drag(screen, ring, 0.004)
        finally:
            motions.stop()
        settle(window, drawing.reaches_the_end(blank, ring), step="the zig-zags and the circle")

        # Held still mid-stroke. A sample at the place of the one before is none (the canvas handlers drop it)
        # and the input filter steps once per sample, so the ink rests one filter lag behind the pointer (about
        # 12 px at 100 samples a second, more where a loaded machine sent the last samples slowly: the filter is
        # heavier at low speed); what there is to draw is on screen by the next frame, and nothing changes while
        # the pointer rests for a second. Where it rests is the filter's over the server's times of the samples.
        before_hold = settle(window, step="the page before the held stroke")
        held = [(x, 700) for x in range(300, 701, 10)]
        mark = os.path.getsize(session.log)
        held_motions = MotionTimes(screen.display)
        try:
            drag(screen, held, 0.01, release=False)
        finally:
            held_motions.stop()
        spacings = held_motions.spacings(held)
        rest = round(smoothed([page_point(p) for p in held], spacings)[-1][0]) + 512
        print(f"held still: the filter rests at x={rest} after samples {1000 * max(spacings):.0f} ms apart at most")
        reached = lambda r: max((x for x, y in ink_rows(before_hold, r) if abs(y - 700) < 10), default=0)  # noqa: E731
        try:
            early = settle(window, lambda r: reached(r) >= rest - REST_TOLERANCE, step="the held stroke")
        except Failure as failure:
            raise Failure(f"{failure}; {held_ink_report(window, session, mark, reached, rest)}") from None
        changed = drawing.poll(lambda: window.shot() != early, 1.0)
        rows = window.shot("input_held_still")
        reach = reached(rows)
        print(f"held still: the ink reaches x={reach} with the pointer at x=700, {700 - reach} px short")
        check(not changed, "held still: the ink went on changing while the pointer rested")
        check(abs(reach - rest) <= REST_TOLERANCE, f"held still: the ink stops at x={reach}, not at the filter's {rest}")
        screen.xdotool("mouseup", "1", "mousemove", "5", "5")
        with_held = settle(window, lambda r: r != rows, step="the released stroke")
        window.shot("input_released")

        # Ctrl+Z takes the last stroke away; Ctrl+Shift+Z brings it back.
        screen.xdotool("key", "ctrl+z")
        undone = settle(window, lambda r: not ink_rows(before_hold, r), step="Ctrl+Z")
        window.shot("input_undone")
        check(not ink_rows(before_hold, undone), "Ctrl+Z left ink of the last stroke")
        redo_sent = time.time()
        screen.xdotool("key", "ctrl+shift+z")
        redone = settle(window, lambda r: r != undone and not ink_rows(r, with_held), step="Ctrl+Shift+Z")
        check(len(ink_rows(redone, with_held)) == 0 and len(ink_rows(with_held, redone)) == 0,
              "Ctrl+Shift+Z did not bring the stroke back")

        # The page is idle once the backup of its last change is on disk: that write is work, not idling.
        drawing.wait_for(lambda: backup_written_since(home, redo_sent), 60 * desktop_window.TIME_SCALE,
                         "no backup of the page within a minute of Ctrl+Shift+Z")
        check_asleep(screen, session)
        final = redone

        # The wheel: one notch down moves the page up by its distance (the strip it uncovers at the bottom is
        # off the page, so ink is looked for above it). The move is read from the whole picture, not from the
        # ink's box: a page drawn again at its new place may leave a stroke's faint end a shade lighter, and the
        # box then ends pixels sooner.
        screen.xdotool("mousemove", "512", "384", "click", "5")
        was = bounds(dark(final, 760))
        panned = settle(window, lambda r: (box := ink_bounds(r, 720)) is not None and box[1] <= was[1] - 39,
                        step="the wheel")
        screen.keep(panned, "input_wheel")
        below = Picture(panned, 720)
        up = Placement((0, 0), 1, (0, -40))
        pan = placed(Picture(final, 760), below, up,
                     [Placement((0, 0), 1, (dx, dy)) for dx in range(-2, 3) for dy in range(-43, -36)])
        moved = pan.placement.shift
        print(f"wheel: the picture moved by {moved}, {pan}")
        check(abs(moved[0]) <= 1 and abs(moved[1] + 40) <= 1 and pan.whole(),
              f"the wheel moved the picture by {moved} ({pan}), not 40 px up")

        # Ctrl+wheel: zoom about the pointer; the page point under it stays put.
        pointer = (400, 300)
        was = bounds(dark(panned, 720))
        screen.xdotool("mousemove", str(pointer[0]), str(pointer[1]), "keydown", "ctrl", "click", "4", "keyup", "ctrl")
        # The zoom runs over several frames, which a busy program may hold for a while: the picture counts once
        # the ink has grown past half of its way.
        zoomed = settle(window, lambda r: (box := ink_bounds(r, 768)) is not None and box[2] - box[0] >
                        (was[2] - was[0]) * 1.125, step="Ctrl+wheel")
        screen.keep(zoomed, "input_zoom")
        # By 1.25 about the pointer, within a pixel of it; a scale off by 0.005 puts the ink's far ends 3 px out.
        about = lambda scale, shift: Placement(pointer, scale, shift)  # noqa: E731
        grown = Picture(zoomed, 768)
        zoom = placed(below, grown, about(1.25, (0, 0)),
                      [about(1.25, (dx, dy)) for dx in range(-2, 3) for dy in range(-2, 3)])
        zoom = placed(below, grown, about(1.25, (0, 0)),
                      [about(scale, zoom.placement.shift) for scale in (1.2, 1.24, 1.245, 1.25, 1.255, 1.26, 1.3)])
        scale, off = zoom.placement.scale, zoom.placement.shift
        print(f"zoom: the picture grew by {scale} about {pointer} and moved by {off}, {zoom}")
        check(scale == 1.25 and all(abs(c) <= 1 for c in off) and zoom.whole(),
              f"the zoom grew the picture by {scale} about {pointer} and moved it by {off} ({zoom}), not by 1.25 "
              f"about the pointer")

        session.terminate()
    finally:
        session.close()

    paths = saved_paths(home)
    # The pencil's input filter (a mass on a spring, one step per sample, heavier at high sample rates)
    # flattens teeth five samples wide, so their tips stay off the path. That no sample is lost shows in every
    # tooth being drawn, as tall as the filter makes it from every sample: a frame's last sample alone would
    # leave far fewer, taller teeth.
    for samples, spacing, name in ((fast, 0.004, "zig-zag at 4 ms"), (faster, 0.002, "zig-zag at 2 ms")):
        path, worst = check_samples_on_path(paths, samples, name)
        teeth = count_teeth(path)
        page = [page_point(p) for p in samples]
        x0, x1 = page[5][0], page[35][0]  # the middle teeth: the ends ramp in and out
        drawn = tooth_height(path, x0, x1)
        spacings = motions.spacings(samples)
        every = tooth_height(smoothed(page, spacings), x0, x1)
        framed_page = page[::round(1 / 60 / spacing)]
        framed = tooth_height(smoothed(framed_page, [1 / 60] * len(framed_page)), x0, x1)
        print(f"{name}: {teeth} teeth drawn of 8, {drawn:.1f} px high; the filter makes them {every:.1f} px from "
              f"every sample {1000 * sum(spacings) / len(spacings):.1f} ms apart on average, {framed:.1f} px "
              f"from a frame's last")
        check(teeth == 8, f"{name}: {teeth} teeth drawn of 8")
        check(abs(drawn - every) <= TOOTH_TOLERANCE, f"{name}: teeth {drawn:.1f} px high, not {every:.1f}")
    round_path, worst = check_samples_on_path(paths, ring, "circle")
    check(worst <= SAMPLE_TOLERANCE, f"circle: a sample lies {worst:.2f} px from the saved path")
    check_round(round_path, (512, 560), 90, "circle")
    check_thumbnail(home, blank, final)


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb("1600x1200")
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-input-") as home:
            scenario(executable, display, png_dir, home)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
