#!/usr/bin/env python3
"""The project viewer's module layout in the real window (xdotool), a part driven from the gallery card of the
loopback portfolio server by desktop_project_viewer_walk.py, signed in: a click on cover 1 opens the project of 50
modules, whose images' flat colours show top to bottom in module order as the wheel scrolls the column; a click on
the appreciation badge at its end turns it into the thank-you badge and the server logs the POST. Cover 2 is a
mature project held back by safe browsing: its alert shows, "Turn Off" posts the setting and the project is laid
out with its first image."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_project_viewer as viewer  # noqa: E402

check = drawing.check
MODULES = 1
MATURE = 2
IMAGES = 40
# The column's middle, inside every image module (framed ones are 684 of the 825 points, centred).
PROBE_X = 512
APPRECIATE = (0x00, 0x5C, 0xFF)
THANK_YOU = (0x00, 0x4A, 0xCC)
PINNED_HEADER_BOTTOM = 120
# Inside the alert's right-hand button.
TURN_OFF_X = 512 + 68


def module_colour(image):
    """The flat colour of image module `image`, as the loopback server paints it."""
    return (40 + (image * 53) % 200, 40 + (image * 97 + 60) % 200, 40 + (image * 151 + 120) % 200)


COLOURS = {module_colour(i): i for i in range(IMAGES)}


def near(pixel, colour, reach=3):
    return all(abs(int(a) - int(b)) <= reach for a, b in zip(pixel, colour))


def images_down_the_column(rows):
    """The image modules the column shows, top to bottom, each once (runs of at least 20 rows of its colour)."""
    seen, run, current = [], 0, None
    for y in range(0, len(rows)):
        p = tuple(drawing.Screen.pixel(rows, PROBE_X, y))
        index = COLOURS.get(p)
        if index is None:
            for colour, i in COLOURS.items():
                if near(p, colour):
                    index = i
                    break
        if index == current and index is not None:
            run += 1
            if run == 20 and (not seen or seen[-1] != index):
                seen.append(index)
        else:
            current, run = index, 1
    return seen


def disc(rows, colour):
    """The middle of the largest patch of that colour in the column, or None when it is too small for a badge.
    The comment rows under the project draw their links in the same accent colour: only the badge's own patch
    may place the click. The project's header stays pinned at the top with its Follow button in the same blue: the
    badge is looked for below it."""
    step = 2
    column = (viewer.COLUMN[0], PINNED_HEADER_BOTTOM, viewer.COLUMN[1], len(rows))
    found = set(drawing.near_points(rows, colour, 6, column, step))
    best = []
    while found:
        patch, todo = [], [found.pop()]
        while todo:
            x, y = todo.pop()
            patch.append((x, y))
            for neighbour in ((x - step, y), (x + step, y), (x, y - step), (x, y + step)):
                if neighbour in found:
                    found.remove(neighbour)
                    todo.append(neighbour)
        if len(patch) > len(best):
            best = patch
    if len(best) < 300:
        return None
    xs, ys = [p[0] for p in best], [p[1] for p in best]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def alert_box(rows):
    """The top and bottom of the white alert over the dimmed screen, down its confirming button, or None."""
    white = [y for y in range(100, len(rows) - 100) if min(drawing.Screen.pixel(rows, TURN_OFF_X, y)) >= 250]
    if len(white) < 80:
        return None
    return white[0], white[-1]


def wheel_down(screen, notches):
    screen.xdotool("mousemove", str(PROBE_X), "400", "click", "--repeat", str(notches), "--delay", "15", "5")


def to_gallery(screen):
    """Flicks the cards on until the gallery card's covers show (a signed-in home has more cards before it)."""
    for flicks in range(12):
        # Before the first flick the list rests on the project's card, where no cover can come: a look that finds it
        # at rest is enough. After a flick the covers get their time to come in.
        if flicks == 0 and drawing.at_rest(screen.shot, lambda rows: (rows, projects.covers_shown(rows)), 3) and \
                not projects.covers_shown(screen.shot()):
            projects.flick(screen, (600, 450), -300)
            continue
        if drawing.poll(lambda: projects.covers_shown(screen.shot()), 3):
            break
        projects.flick(screen, (600, 450), -300)
    if not projects.covers_shown(screen.shot()):
        screen.shot("project_modules_no_gallery")
        raise drawing.Failure("the gallery card shows no covers")
    return screen.stable(time.monotonic() + 30, projects.covers_shown)


def part(screen, gallery, ending):
    """From the gallery card: the many-module project down the column and its badge, then the mature project past
    its alert. Ends back on the gallery card and answers it; `ending()` says how the program ended, if it did."""
    # The many-module project: its images in module order down the column as the wheel turns.
    centre = viewer.cover_centre(gallery, MODULES)
    check(centre is not None, f"project {MODULES}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1", "mousemove", str(PROBE_X), "400")
    drawing.wait_for(lambda: images_down_the_column(screen.shot())[:1] == [0], 60,
                     "the first image module never showed")
    screen.shot("project_modules_top")
    order, badge = [], None
    for step in range(120):
        rows = screen.shot()
        shown = images_down_the_column(rows)
        check(shown == sorted(shown), f"the column shows images out of order: {shown}")
        for index in shown:
            if not order or index > order[-1]:
                order.append(index)
        badge = disc(rows, APPRECIATE)
        if badge and order and order[-1] == IMAGES - 1:
            break
        if step == 40:
            screen.shot("project_modules_scrolled")
        wheel_down(screen, 8)
        # The wheel's scroll comes to rest before the next look.
        screen.stable(time.monotonic() + 20, lambda r: True, step="the scrolled project")
    print("image modules seen in order:", order)
    check(order == sorted(order) and len(order) >= IMAGES - 4 and order[-1] == IMAGES - 1,
          f"the wheel did not bring the images down in module order: {order}")
    check(badge is not None, "no appreciation badge under the last module")
    # The click is aimed from the column at rest with the badge, as the wheel's last scroll may still run.
    rows = screen.keep(screen.stable(time.monotonic() + 20, lambda r: disc(r, APPRECIATE) is not None,
                                     step="the appreciation badge at rest"), "project_modules_badge")
    badge = disc(rows, APPRECIATE)
    screen.xdotool("mousemove", str(badge[0]), str(badge[1]), "click", "1", "mousemove", str(PROBE_X), "300")
    drawing.wait_for(lambda: disc(screen.shot(), THANK_YOU) is not None, 20,
                     "a click on the badge did not show the thank-you badge")
    screen.shot("project_modules_thank_you")
    viewer.close_viewer(screen)
    gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)

    # The mature project: the gate's alert, then "Turn Off" and the project laid out.
    centre = viewer.cover_centre(gallery, MATURE)
    check(centre is not None, f"project {MATURE}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: alert_box(screen.shot()) is not None, 30, "the mature project raised no alert")
    rows = screen.stable(time.monotonic() + 20, lambda r: alert_box(r) is not None)
    screen.shot("project_modules_gate")
    top, bottom = alert_box(rows)
    screen.xdotool("mousemove", str(TURN_OFF_X), str(bottom - 20), "click", "1", "mousemove", "40", "400")
    cover = projects.cover_colour(MATURE)

    def mature_shown():
        # Undimmed: the alert's veil is gone. The cover is scaled, so its colour is only nearly flat.
        rows = screen.shot()
        return any(near(drawing.Screen.pixel(rows, PROBE_X, y), cover, 12) for y in range(40, 700, 10))

    if not drawing.poll(mature_shown, 30):
        screen.shot("project_modules_after_turn_off")
        raise drawing.Failure("Turn Off did not lay the mature project out" + ending())
    screen.shot("project_modules_mature_shown")
    return viewer.leave_viewer(screen)


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    served = "\n".join(lines)
    check(any(line.startswith(f"POST /v2/projects/{MODULES}/appreciate") for line in lines),
          "the server logged no appreciation:\n" + served[-2000:])
    check(any(line.startswith("POST /v2/settings/browsing") for line in lines),
          "the server logged no safe-browsing change:\n" + served[-2000:])
    check(any(line.startswith(f"GET /v2/projects/{MATURE}/html") for line in lines), "no html of the mature project")

