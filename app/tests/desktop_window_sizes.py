#!/usr/bin/env python3
"""A person sizes the real window under Xvfb (xdotool windowsize) to 640x480, 800x600, 1024x768, 1280x720,
1920x1080 and 768x1024: the interface is laid out for a screen 768 points on its shorter side and at least 1024 on
its longer, scaled uniformly to the window (a landscape screen in a tall window sits centred, black above and
below). At each size the tour, the organizer's page list, its grid, the drawing screen with the colour popover and
the settings show whole inside the window, each compared with the 1024x768 picture scaled; a click on the colour
swatch opens the popover and one on the page list's "+" adds a page; a drag draws under the pointer within 2 pixels.
At 1280x720 and 1920x1080 (a 1365-point-wide interface) the tour, the grid and the drawing screen show the design's
layout centred, their middle like the 1024x768 picture, and beside the page only its plain surround. At 1920x1080
the tool bar's icons are drawn from the 2x pictures, their edges as sharp as at 1x, in the page open since 1024x768
and in one opened anew. Five wheel notches scroll the page list about 200 points. Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_input  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
Failure = drawing.Failure
SIZES = ((1024, 768), (640, 480), (800, 600), (1280, 720), (1920, 1080), (768, 1024))
DESIGN = (1024, 768)
# In the interface's points.
SETTINGS_CORNERS = drawing.SETTINGS_CORNERS
SETTINGS = (31, 27)
LIST_HEADER = (300, 60)
CARD = (512, 380)
COLOR_BUTTON = (691, 22)
CONTINUE_Y = 37
# Screens laid out for the design's width, shown centred in a wider interface.
CENTRED = ("tour", "grid", "drawing")


class Fit:
    """Where the interface sits in a window of this size, and its scale: its shorter side 768 points, its longer
    side following the window but never below 1024; a landscape interface in a tall window keeps to the centred
    part of the design's proportions."""

    def __init__(self, width, height, landscape):
        self.window = (width, height)
        part_w, part_h = width, height
        if landscape and height > width:
            part_h = width * DESIGN[1] / DESIGN[0]
        long_side, short_side = max(DESIGN), min(DESIGN)
        if part_w >= part_h:
            self.scale = min(part_w / long_side, part_h / short_side)
        else:
            self.scale = min(part_w / short_side, part_h / long_side)
        self.size = (round(part_w / self.scale), round(part_h / self.scale))
        self.left = (width - self.size[0] * self.scale) / 2
        self.top = (height - self.size[1] * self.scale) / 2

    def at(self, point):
        """The window's pixel under an interface point."""
        return (int(self.left + point[0] * self.scale), int(self.top + point[1] * self.scale))

    def pixel(self, rows, point):
        x, y = self.at(point)
        return drawing.Screen.pixel(rows, min(x, self.window[0] - 1), min(y, self.window[1] - 1))

    def right(self, point):
        """A point counted from the interface's right edge."""
        return (self.size[0] - point[0], point[1])

    def mid(self, point):
        """A point of a screen laid out for the design's width, which a wider interface shows centred."""
        return (point[0] + (self.size[0] - DESIGN[0]) // 2, point[1])


def is_home(fit, rows):
    return all(drawing.is_accent(fit.pixel(rows, p)) for p in
               [(x + 1 if x < 10 else x - 1, y + 1 if y < 10 else y - 1) for x, y in SETTINGS_CORNERS])


def is_list(fit, rows):
    return is_home(fit, rows) and drawing.is_white(fit.pixel(rows, fit.mid(LIST_HEADER)))


def is_grid(fit, rows):
    return is_home(fit, rows) and not drawing.is_white(fit.pixel(rows, fit.mid(LIST_HEADER)))


def tour_shown(fit, rows):
    """The tour's accent "Continue without signing in" at the interface's top right."""
    (x0, y0), (x1, y1) = fit.at((fit.size[0] - 200, 24)), fit.at((fit.size[0] - 15, 50))
    text = [p for p in (drawing.Screen.pixel(rows, x, y) for x in range(x0, x1) for y in range(y0, y1))
            if p[2] > p[0] + 40 and p[2] > 120]
    return len(text) >= 20


def black(pixel):
    return max(pixel) < 8


def outside_is_black(fit, rows):
    """Everything of the window outside the interface's part is black, and the part's edges are drawn."""
    w, h = fit.window
    x0, y0 = int(fit.left), int(fit.top)
    x1, y1 = int(fit.left + fit.size[0] * fit.scale), int(fit.top + fit.size[1] * fit.scale)
    for y in range(0, y0, 4):
        if not all(black(drawing.Screen.pixel(rows, x, y)) for x in range(0, w, 16)):
            return False
    for y in range(y1 + 1, h, 4):
        if not all(black(drawing.Screen.pixel(rows, x, y)) for x in range(0, w, 16)):
            return False
    return True


def shrunk(fit, rows, cells=(64, 48), left=0):
    """1024 x 768 points of the interface from `left` (its top when upright) as a grid of mean colours."""
    cw, ch = cells
    out = []
    for j in range(ch):
        for i in range(cw):
            total, n = [0, 0, 0], 0
            for dy in (0.25, 0.75):
                for dx in (0.25, 0.75):
                    p = fit.pixel(rows, (left + (i + dx) * DESIGN[0] / cw, (j + dy) * DESIGN[1] / ch))
                    total = [a + b for a, b in zip(total, p)]
                    n += 1
            out.append(tuple(t / n for t in total))
    return out


def extent(fit, rows, y_point, inside):
    """The first and last window columns of a row (in the interface's points) whose pixel is `inside`."""
    x0, y = fit.at((0, y_point))
    x1 = int(fit.left + fit.size[0] * fit.scale) - 1
    columns = [x for x in range(x0, x1 + 1) if inside(drawing.Screen.pixel(rows, x, y))]
    return (columns[0] - x0, x1 - columns[-1]) if columns else None


def margins_equal(fit, rows, name, y_point, inside):
    """The content of a row sits centred: its left and right margins in the window within 3 pixels."""
    found = extent(fit, rows, y_point, inside)
    check(found is not None, f"{name} at {fit.window}: nothing of the screen in its row {y_point}")
    left, right = found
    print(f"{name} at {fit.window[0]}x{fit.window[1]}: margins {left} and {right} px")
    check(left > 0 and abs(left - right) <= 3,
          f"{name} at {fit.window}: its content is not centred (margins {left} and {right} px)")


def plain_beside(fit, rows, name):
    """Beside the centred page only the plain surround: one colour, none of the home screen beneath."""
    margin = (fit.size[0] - DESIGN[0]) / 2
    samples = [fit.pixel(rows, (x, y)) for y in range(80, 760, 20)
               for x in list(range(2, int(margin) - 2, 8)) + list(range(int(fit.size[0] - margin) + 2,
                                                                          fit.size[0] - 2, 8))]
    spread = max(max(p[c] for p in samples) - min(p[c] for p in samples) for c in range(3))
    print(f"{name} at {fit.window[0]}x{fit.window[1]}: the surround's colours spread {spread}")
    check(spread <= 8, f"{name} at {fit.window}: something shows beside the page (colours spread {spread})")


def likeness(a, b):
    """The share of cells of two shrunk pictures within 40 of each other on every channel."""
    close = sum(1 for p, q in zip(a, b) if all(abs(x - y) <= 40 for x, y in zip(p, q)))
    return close / len(a)


class Run:
    def __init__(self, screen, session, window):
        self.screen, self.session, self.window = screen, session, window
        self.references = {}
        self.likenesses = []

    def alive(self):
        check(self.session.process.poll() is None, "the program ended" + self.session.ending())

    def click(self, fit, point):
        x, y = fit.at(point)
        self.screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", str(fit.window[0] - 2),
                            str(fit.window[1] - 2))

    def settle(self, accept, step):
        return self.screen.stable(time.monotonic() + 60, lambda r: self.alive() or accept(r), step=step)

    def until(self, fit, point, shown, step, tries=10):
        """Clicks until what it opens shows: the program takes clicks only once it is ready for them."""
        for _ in range(tries):
            self.alive()
            if shown(self.window.shot()):
                return
            self.click(fit, point)
            if drawing.poll(lambda: shown(self.window.shot()), 4):
                return
        raise Failure(f"{step}: no answer to the click" + self.session.ending())

    def compare(self, fit, name, rows, same_layout):
        """Whole inside the window, and as the 1024x768 picture scaled where the layout is the design's own."""
        self.window.shot(f"sizes_{name}_{fit.window[0]}x{fit.window[1]}")
        check(outside_is_black(fit, rows), f"{name} at {fit.window}: something is drawn outside the interface")
        picture = shrunk(fit, rows)
        if fit.window == DESIGN:
            self.references[name] = picture
            return
        if same_layout and name in self.references:
            alike = likeness(self.references[name], picture)
            self.likenesses.append((name, fit.window, alike))
            print(f"{name} at {fit.window[0]}x{fit.window[1]}: {alike:.0%} like the 1024x768 picture scaled")
            check(alike >= 0.9, f"{name} at {fit.window}: only {alike:.0%} like the 1024x768 picture scaled")
        elif name in CENTRED and fit.size[0] > DESIGN[0] and name in self.references:
            # A wider screen shows the design's layout in its middle, the extra width shared on both sides.
            alike = likeness(self.references[name], shrunk(fit, rows, left=(fit.size[0] - DESIGN[0]) // 2))
            self.likenesses.append((name, fit.window, alike))
            print(f"{name} at {fit.window[0]}x{fit.window[1]}: its middle {alike:.0%} like the 1024x768 picture")
            check(alike >= 0.9, f"{name} at {fit.window}: its middle is only {alike:.0%} like the 1024x768 picture")
            if name == "tour":
                margins_equal(fit, rows, name, 200, lambda p: max(p) < 250)
            elif name == "drawing":
                margins_equal(fit, rows, name, 400, lambda p: min(p) > 200)
                plain_beside(fit, rows, name)


def tour_at_every_size(run):
    for width, height in SIZES:
        fit = Fit(width, height, landscape=True)
        run.window.resize(width, height)
        rows = run.settle(lambda r: tour_shown(fit, r), f"the tour at {width}x{height}")
        run.compare(fit, "tour", rows, fit.size == DESIGN)
    fit = Fit(1024, 768, True)
    run.window.resize(1024, 768)
    run.until(fit, fit.right((35, CONTINUE_Y)), lambda r: not tour_shown(fit, r), "Continue without signing in")


def shift_between(before, after, x, top, bottom, most=320):
    """How far the column at x moved up from `before` to `after`, in rows: the shift that matches them best."""
    column = [drawing.Screen.pixel(before, x, y) for y in range(top, bottom)]
    moved = [drawing.Screen.pixel(after, x, y) for y in range(top - most, bottom)]

    def cost(shift):
        return sum(sum(abs(a - b) for a, b in zip(column[i], moved[most + i - shift]))
                   for i in range(shift, len(column)) if 0 <= most + i - shift < len(moved))

    return min(range(0, most), key=cost)


def wheel_scrolls_the_page_list(run, fit):
    """Five notches of the wheel over the page list scroll it by about 200 points (40 a notch)."""
    x, y = fit.at(fit.mid(CARD))
    run.screen.xdotool("mousemove", str(x), str(y))
    before = run.settle(lambda r: is_list(fit, r), "the page list before the wheel")
    run.screen.xdotool("click", "--repeat", "5", "--delay", "60", "5")
    after = run.settle(lambda r: r != before, "the page list after five notches")
    run.window.shot("sizes_page_list_scrolled")
    columns = [shift_between(before, after, fit.at((cx, 0))[0], fit.at((0, 200))[1], fit.at((0, 700))[1])
               for cx in (260, 420, 760)]
    moved = max(columns) / fit.scale
    print(f"five wheel notches scrolled the page list {moved:.0f} points")
    check(170 <= moved <= 230, f"five wheel notches scrolled the page list {moved:.0f} points, not about 200")
    run.screen.xdotool("click", "--repeat", "5", "--delay", "60", "4")
    run.settle(lambda r: shift_between(before, r, fit.at((420, 0))[0], fit.at((0, 200))[1],
                                       fit.at((0, 700))[1]) == 0, "the page list scrolled back")


def home_at(run, fit):
    """The page list, its "+" adding a page, the grid pinched from it and the settings, whole at this size."""
    name = f"{fit.window[0]}x{fit.window[1]}"
    rows = run.settle(lambda r: is_list(fit, r), f"the page list at {name}")
    run.compare(fit, "organizer", rows, fit.size == DESIGN)
    # "+" in the list's header adds a page: the header's count changes.
    count = (fit.mid((drawing.LIST_LEFT + 100, 0))[0], 70, fit.mid((drawing.LIST_LEFT + 260, 0))[0], 92)
    in_count = lambda r: [fit.pixel(r, (cx, cy)) for cx in range(count[0], count[2], 2)  # noqa: E731
                          for cy in range(count[1], count[3], 2)]
    before = in_count(rows)
    run.click(fit, fit.mid(drawing.ADD_BUTTON))
    # One picture a look: the count's pixels read from one screenshot.
    drawing.wait_for(lambda: in_count(run.window.shot()) != before, 20,
                     f"'+' at {name} added no page" + run.session.ending())
    rows = run.settle(lambda r: is_list(fit, r), f"the page list after '+' at {name}")
    run.window.shot(f"sizes_added_page_{name}")
    # Ctrl with the wheel over the card pinches the list into the grid; a click on the cell brings it back.
    for _ in range(8):
        x, y = fit.at(fit.mid(CARD))
        run.screen.xdotool("mousemove", str(x), str(y), "keydown", "ctrl", "click", "5", "click", "5", "click", "5",
                           "keyup", "ctrl")
        if drawing.poll(lambda: is_grid(fit, run.window.shot()), 5):
            break
    rows = run.settle(lambda r: is_grid(fit, r), f"the grid at {name}")
    run.compare(fit, "grid", rows, fit.size == DESIGN)
    cell = fit.mid((537, 160))
    run.until(fit, cell, lambda r: is_list(fit, r), f"the grid's cell at {name}")
    # The settings beside the strip.
    listed = run.settle(lambda r: is_list(fit, r), f"the page list after the grid at {name}")
    # The list back from the grid may show a moment before it takes clicks again.
    run.until(fit, SETTINGS, lambda r: not drawing.is_white(fit.pixel(r, (800, 60))) and
              drawing.is_white(fit.pixel(r, (200, 300))), f"opening the settings at {name}")
    rows = run.settle(lambda r: drawing.is_white(fit.pixel(r, (200, 300))) and
                      not drawing.is_white(fit.pixel(r, (800, 60))), f"the settings at {name}")
    run.compare(fit, "settings", rows, fit.size == DESIGN)
    run.until(fit, SETTINGS, lambda r: drawing.is_white(fit.pixel(r, (800, 60))), f"closing the settings at {name}")
    run.settle(lambda r: r == listed or is_list(fit, r) and drawing.is_white(fit.pixel(r, (800, 60))),
               f"the page list after the settings at {name}")


def drag_draws_under_the_pointer(run, fit, name, y_point):
    """A stroke across the page: the ink's rows in the window centre on the pointer's row within 2 pixels."""
    blank = run.settle(lambda r: True, f"{name}: the page before the stroke")
    x_from, x_to = 250, 700
    points = [fit.at(fit.mid((x, y_point))) for x in range(x_from, x_to + 1, 15)]
    drawing.drag(run.screen, points)
    rows = run.settle(drawing.reaches_the_end(blank, points), f"{name}: the stroke")
    y = points[0][1]
    inked = []
    for x in range(points[2][0], points[-3][0], 3):
        column = [yy for yy in range(max(0, y - 30), min(fit.window[1], y + 31))
                  if max(abs(a - b) for a, b in zip(drawing.Screen.pixel(rows, x, yy),
                                                    drawing.Screen.pixel(blank, x, yy))) > 16]
        if column:
            inked.append((min(column) + max(column)) / 2)
    check(len(inked) > 10, f"{name}: the drag drew nothing under the pointer")
    off = max(abs(c - y) for c in inked)
    print(f"{name}: the stroke's middle lies within {off:.1f} px of the pointer's row")
    check(off <= 2, f"{name}: the stroke lies {off:.1f} px off the pointer's row")
    return rows


def popover_shown(fit, rows):
    """The colour panel under the swatch: the wheel's strong colours in the panel's part of the window."""
    x0, y0 = fit.at(fit.mid((COLOR_BUTTON[0] - 150, 200)))
    x1, y1 = fit.at(fit.mid((COLOR_BUTTON[0] + 150, 530)))
    vivid = sum(1 for y in range(y0, y1, 3) for x in range(x0, x1, 3)
                if max(drawing.Screen.pixel(rows, x, y)) - min(drawing.Screen.pixel(rows, x, y)) > 120)
    return vivid > 400 * fit.scale * fit.scale


def edge_sharpness(fit, rows, box):
    """The steepest step between neighbouring pixels of the tool bar's icons, as a share of the darkest one."""
    (x0, y0), (x1, y1) = fit.at(fit.mid(box[:2])), fit.at(fit.mid(box[2:]))
    steps = []
    for y in range(y0, y1):
        for x in range(x0, x1 - 1):
            a, b = drawing.Screen.pixel(rows, x, y), drawing.Screen.pixel(rows, x + 1, y)
            steps.append(abs(sum(a) - sum(b)) / 3)
    steps.sort()
    return steps[int(len(steps) * 0.995)] if steps else 0


def drawing_at(run, fit):
    """The drawing screen whole, the swatch opening the colour panel whole, and a drag drawn under the pointer."""
    name = f"{fit.window[0]}x{fit.window[1]}"
    rows = run.settle(lambda r: drawing.is_white(fit.pixel(r, (200, 10))), f"the drawing screen at {name}")
    run.compare(fit, "drawing", rows, fit.size == DESIGN)
    run.until(fit, fit.mid(COLOR_BUTTON), lambda r: popover_shown(fit, r), f"the colour swatch at {name}")
    rows = run.settle(lambda r: popover_shown(fit, r), f"the colour panel at {name}")
    run.compare(fit, "colour_panel", rows, fit.size == DESIGN)
    for _ in range(3):
        if not popover_shown(fit, run.window.shot()):
            break
        run.click(fit, (120, 700))
        drawing.poll(lambda: not popover_shown(fit, run.window.shot()), 5)
    run.settle(lambda r: not popover_shown(fit, r) and drawing.is_white(fit.pixel(r, (200, 10))),
               f"the page after the colour panel at {name}")
    drag_draws_under_the_pointer(run, fit, name, 150 + 80 * SIZES.index(fit.window))
    return run.settle(lambda r: True, f"the drawing screen after the stroke at {name}")


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "sizes")
    try:
        window = desktop_input.Window(screen, session)
        run = Run(screen, session, window)
        tour_at_every_size(run)
        drawing.make_first_project(screen, window.shot, lambda: session.process.poll() is None, "sizes")
        for width, height in SIZES:
            fit = Fit(width, height, landscape=True)
            run.window.resize(width, height)
            home_at(run, fit)
        fit = Fit(1024, 768, True)
        run.window.resize(1024, 768)
        wheel_scrolls_the_page_list(run, fit)
        # The first page, at the design's size, past its tutorials and tooltips.
        run.until(fit, drawing.CENTRE, lambda r: not is_list(fit, r), "the first page at 1024x768")
        if drawing.close_tutorials(screen, window.shot, "sizes"):
            drawing.dismiss_tooltips(screen, window.shot, "sizes")
        toolbar = (300, 5, 740, 50)
        sharpness = {}
        for width, height in SIZES:
            fit = Fit(width, height, landscape=True)
            run.window.resize(width, height)
            rows = drawing_at(run, fit)
            sharpness[(width, height)] = edge_sharpness(fit, rows, toolbar)
        print("the tool bar's steepest edges: " + ", ".join(f"{w}x{h} {v:.0f}" for (w, h), v in sharpness.items()))
        # A 1x picture enlarged 1.4 times blurs its edges (about 182 of 255 here); a 2x one made smaller keeps most
        # of their steepness (215 to 230, by where the resampling falls). The open page's tool bar takes the 2x
        # pictures when the window grows past scale 1, and one made anew at 1920x1080 has them too.
        check(sharpness[(1920, 1080)] >= 0.8 * sharpness[DESIGN],
              f"the tool bar's icons resized to 1920x1080 are softer than at 1x ({sharpness[(1920, 1080)]:.0f}"
              f" against {sharpness[DESIGN]:.0f}): the 1x pictures enlarged")
        fit = Fit(1920, 1080, True)
        run.window.resize(1920, 1080)
        run.until(fit, drawing.CLOSE, lambda r: is_list(fit, r), "closing the page at 1920x1080")
        run.settle(lambda r: is_list(fit, r), "the page list at 1920x1080")
        run.until(fit, fit.mid(drawing.CENTRE), lambda r: not is_list(fit, r), "the first page at 1920x1080")
        rows = run.settle(lambda r: drawing.is_white(fit.pixel(r, (200, 10))), "the page reopened at 1920x1080")
        run.window.shot("sizes_toolbar_1920x1080_reopened")
        large = edge_sharpness(fit, rows, toolbar)
        print(f"the tool bar reopened at 1920x1080: steepest edges {large:.0f} against {sharpness[DESIGN]:.0f} at 1x")
        check(large >= 0.8 * sharpness[DESIGN],
              f"the tool bar's icons reopened at 1920x1080 are softer than at 1x ({large:.0f} against"
              f" {sharpness[DESIGN]:.0f})")
    finally:
        session.close()


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb("1920x1080")
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-sizes-") as home:
            scenario(executable, display, png_dir, home)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        server.kill()
        server.wait()
    print("the interface fits every window size")
    return 0


if __name__ == "__main__":
    sys.exit(main())
