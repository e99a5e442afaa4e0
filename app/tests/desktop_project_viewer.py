#!/usr/bin/env python3
"""The project viewer in the real window (xdotool), its parts driven from the gallery card of the loopback
portfolio network (desktop_project_viewer_walk.py runs them): a click on a cover raises the viewer, a centred
column over the dimmed gallery, and the server is asked for that project's html; a click on the backdrop closes
it and the gallery is back. A cover whose project the server answers 500 raises a viewer that shows the error
hint in place of its spinner. Cover 3, a project of 60 comments, is scrolled with the wheel to its footer ("View
Info" and "Share" on grey over the comment count): once the whole thread has come in, the count reads
"Comments (60)" (matched against rsvg-convert's drawing of the candidate counts); a click on the info icon opens
the info popover with its two sections (info, then the licence under "COPYRIGHT INFO") and the tool's link in
blue; a click on the share icon opens the sheet, whose "Open In..." hands the project's web address to the
stand-in browser."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_input  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import loopback  # noqa: E402

Failure = drawing.Failure
check = drawing.check
# The viewer's column in a landscape window: 825 points wide, centred.
COLUMN = (99, 924)
BACKDROP = (40, 400)
# The error hint's alert picture is drawn in this grey.
HINT_GREY = (154, 159, 166)
# The footer's grey (no accent) and the share sheet's titles.
FOOTER_GREY = (218, 218, 218)
SHEET_BLUE = (0, 122, 255)
THREAD = 3
THREAD_COMMENTS = 60
WEB_ADDRESS = "https://net.example/gallery/3"


def cover_centre(rows, project_id):
    """The middle of the pixels of a project's cover colour, or None."""
    colour = projects.cover_colour(project_id)
    points = drawing.near_points(rows, colour, 0, (0, 0, len(rows[0]) // 3, len(rows)), 2)
    xs, ys = [x for x, _ in points], [y for _, y in points]
    if len(xs) < 50:
        return None
    xs.sort()
    ys.sort()
    return xs[len(xs) // 2], ys[len(ys) // 2]


def viewer_up(rows):
    """A light column over a darkened backdrop (probed beside the framed modules, on the project's background)."""
    inside = drawing.Screen.pixel(rows, COLUMN[0] + 20, 600)
    outside = drawing.Screen.pixel(rows, *BACKDROP)
    return min(inside) >= 240 and max(outside) < 200


def hint_shown(rows):
    """The error hint's grey picture somewhere in the column."""
    for y in range(40, 500):
        row = rows[y]
        for x in range(COLUMN[0], COLUMN[1]):
            p = row[3 * x: 3 * x + 3]
            if all(abs(int(p[i]) - HINT_GREY[i]) <= 6 for i in range(3)):
                return True
    return False


def open_cover(screen, rows, project_id, name):
    centre = cover_centre(rows, project_id)
    check(centre is not None, f"project {project_id}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: viewer_up(screen.shot()), 20, f"a click on cover {project_id} raised no viewer")
    return screen.stable(time.monotonic() + 20, viewer_up)


def close_viewer(screen):
    screen.xdotool("mousemove", str(BACKDROP[0]), str(BACKDROP[1]), "click", "1")
    drawing.wait_for(lambda: projects.covers_shown(screen.shot()), 20, "a click on the backdrop left the viewer up")


def leave_viewer(screen):
    """Back to the gallery card from a viewer whose part is done: the backdrop clicked once the viewer is at rest,
    and again should the first click come while the viewer still took none. Answers the gallery at rest."""
    screen.stable(time.monotonic() + 30, viewer_up, step="the viewer at rest before leaving it")
    for attempt in range(2):
        screen.xdotool("mousemove", str(BACKDROP[0]), str(BACKDROP[1]), "click", "1")
        if drawing.poll(lambda: projects.covers_shown(screen.shot()), 10 if attempt == 0 else 20):
            break
    check(projects.covers_shown(screen.shot()), "two clicks on the backdrop left the viewer up")
    return screen.stable(time.monotonic() + 30, projects.covers_shown)


def near(pixel, colour, reach=6):
    return all(abs(int(pixel[i]) - colour[i]) <= reach for i in range(3))


def footer_band(rows):
    """(top, bottom) of the footer's grey button row across the column, or None."""
    probes = (COLUMN[0] + 30, COLUMN[0] + 100, COLUMN[1] - 100, COLUMN[1] - 30)
    top = None
    for y in range(len(rows)):
        grey = all(tuple(drawing.Screen.pixel(rows, x, y)) == FOOTER_GREY for x in probes)
        if grey and top is None:
            top = y
        elif not grey and top is not None:
            if y - top >= 40:
                return top, y
            top = None
    return None


def ink_box(pixels, width, height, dark=200):
    """The bounding box of the pixels darker than `dark` in a grey picture given as rows of values."""
    xs = [x for y in range(height) for x in range(width) if pixels[y][x] < dark]
    ys = [y for y in range(height) for x in range(width) if pixels[y][x] < dark]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def drawn_count(text, workdir):
    """rsvg-convert's drawing of the count text in the band's font (DejaVu Sans 13) and grey, as grey rows."""
    svg = os.path.join(workdir, "count.svg")
    png = os.path.join(workdir, "count.png")
    with open(svg, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="320" height="46"><rect width="320" height="46" '
                'fill="#fff"/><text x="4" y="28" font-family="DejaVu Sans" font-size="13" fill="#888">'
                f'{text}</text></svg>')
    subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
    width, height, bpp, raw = desktop_input.read_png(png)
    return width, height, [[raw[y][bpp * x] for x in range(width)] for y in range(height)]


def count_reads(rows, band_bottom, workdir, candidates):
    """Which of the candidate counts the comment band's text is most like (the least mean difference between
    the ink boxes laid on each other)."""
    left, width, height = COLUMN[0], 320, 46
    shown = [[drawing.Screen.pixel(rows, left + x, band_bottom + y)[0] for x in range(width)] for y in range(height)]
    box = ink_box(shown, width, height)
    check(box is not None, "the comment band under the footer shows no text")
    scores = {}
    for count in candidates:
        w, h, drawn = drawn_count(f"Comments ({count})", workdir)
        other = ink_box(drawn, w, h)
        bw, bh = max(box[2] - box[0], other[2] - other[0]), max(box[3] - box[1], other[3] - other[1])
        total = 0
        for y in range(bh):
            for x in range(bw):
                a = shown[box[1] + y][box[0] + x] if box[1] + y < height and box[0] + x < width else 255
                b = drawn[other[1] + y][other[0] + x] if other[1] + y < h and other[0] + x < w else 255
                total += abs(a - b)
        scores[count] = total / (bw * bh)
    print("comment band against the drawn counts:", {k: round(v, 1) for k, v in scores.items()})
    return min(scores, key=scores.get)


def wheel(screen, notches, up=False):
    screen.xdotool("mousemove", "512", "400", "click", "--repeat", str(notches), "--delay", "15", "4" if up else "5")
    return screen.stable(time.monotonic() + 20, lambda r: True, step="the wheeled viewer")


def dark_span(rows, band):
    """The leftmost and rightmost dark pixels (the info icon, the share title) of the footer's button row."""
    xs = [x for y in range(band[0], band[1], 2) for x in range(COLUMN[0], COLUMN[1])
          if max(drawing.Screen.pixel(rows, x, y)) < 110]
    check(xs, "the footer's button row shows no buttons")
    return min(xs), max(xs)


def link_ink(pixel):
    """The link blue (0, 92, 255) or its blend with white at a letter's edge: far more blue than red."""
    r, g, b = (int(c) for c in pixel)
    return b >= 200 and b - r >= 90 and g < b - 40


def divider_ink(pixel):
    """The dividers' blue-grey (195, 200, 209), or its blend with the white panel where a line falls between two
    rows of pixels: bluer than red by 5 or more, and light."""
    r, g, b = (int(c) for c in pixel)
    return 185 <= r <= 242 and b - r >= 5 and r <= g <= b


def info_popover(rows):
    """The dividers of a white info panel as (y, x0, x1), and the blue link pixels between the first two."""
    lines = []
    for y in range(0, len(rows)):
        run, start, last = 0, 0, None
        # Only the pixels within divider_ink's bounds are tested: any other breaks a run.
        for x in drawing.within(rows[y], ((185, 242), (185, 255), (190, 255)), 0, len(rows[y]) // 3):
            if last is not None and x != last + 1:
                run = 0
            last = x
            if divider_ink(drawing.Screen.pixel(rows, x, y)):
                start = x if run == 0 else start
                run += 1
                if run == 200 and (not lines or y - lines[-1][0] > 3):
                    lines.append((y, start, start + 200))
            else:
                run = 0
    blue = 0
    if len(lines) >= 2:
        (y0, x0, x1), (y1, _, _) = lines[0], lines[1]
        link = drawing.Bounded(link_ink, (0, 165), (0, 214), (200, 255))
        blue = len(drawing.where(rows, (x0, y0, x1 + 60, y1), link))
    return lines, blue


def sheet_rows(rows, before=()):
    """The y of each blue title row (a share sheet's), top first, leaving out those already at `before`."""
    groups = []
    for y in range(len(rows)):
        if 1 in drawing.near_row(rows[y], SHEET_BLUE, 12, 0, len(rows[y]) // 3, 2):
            if not groups or y - groups[-1][-1] > 8:
                groups.append([y])
            else:
                groups[-1].append(y)
    middles = [(group[0] + group[-1]) // 2 for group in groups]
    return [y for y in middles if all(abs(y - b) > 10 for b in before)]


def footer_info_and_share(screen, gallery, browser_log, workdir, asked):
    """Cover 3 to its footer, the count once the thread is in, the info popover and the share sheet's Open.
    `asked(path)` is how many requests the server had for the path."""
    centre = cover_centre(gallery, THREAD)
    check(centre is not None, f"project {THREAD}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: viewer_up(screen.shot()), 30, f"a click on cover {THREAD} raised no viewer")
    rows = screen.stable(time.monotonic() + 30, viewer_up)
    for _ in range(20):
        if footer_band(rows):
            break
        rows = wheel(screen, 3)
    check(footer_band(rows) is not None, "the wheel brought no footer under the modules")
    screen.shot("project_viewer_footer_first_page")
    # The whole thread in: the wheel down until the list has asked past its last full page (the thread's 60
    # comments come 12 to a page, and the short sixth page ends it), then back up to the footer.
    pages = THREAD_COMMENTS // 12 + 1
    for _ in range(40):
        if asked(f"/v2/projects/{THREAD}/comments") >= pages:
            break
        rows = wheel(screen, 10)
    check(asked(f"/v2/projects/{THREAD}/comments") >= pages, f"the wheel did not bring the thread's {pages} pages")
    for _ in range(60):
        rows = wheel(screen, 10, up=True)
        band = footer_band(rows)
        if band and band[1] + 46 < len(rows) - 80:
            break
    # The band is read and its buttons aimed at from the column at rest with the footer in view.
    rows = screen.keep(screen.stable(time.monotonic() + 30, lambda r: footer_band(r) is not None,
                                     step="the wheel bringing the footer back"), "project_viewer_footer")
    band = footer_band(rows)
    read = count_reads(rows, band[1], workdir, (0, 12, 24, 36, 48, 60))
    check(read == THREAD_COMMENTS, f"the comment band reads Comments ({read}), not Comments ({THREAD_COMMENTS})")

    left, right = dark_span(rows, band)
    middle = (band[0] + band[1]) // 2
    # After the wheel the first click may only stop the list's scrolling; a later one lands on the button. A click
    # the loaded program has not taken yet is made again once the column is at rest.
    for attempt in range(4):
        screen.xdotool("mousemove", str(left + 8), str(middle), "click", "1")
        if drawing.poll(lambda: len(info_popover(screen.shot())[0]) >= 2, 4):
            break
        screen.shot(f"project_viewer_info_click_{attempt}")
        rows = screen.stable(time.monotonic() + 30, lambda r: True,
                             step="the footer before the next click on View Info")
        if len(info_popover(rows)[0]) >= 2:
            break
    drawing.wait_for(lambda: len(info_popover(screen.shot())[0]) >= 2, 20, "a click on View Info opened no info")
    rows = screen.stable(time.monotonic() + 20, lambda r: len(info_popover(r)[0]) >= 2)
    screen.shot("project_viewer_info")
    lines, blue = info_popover(rows)
    check(len(lines) == 2, f"the info shows {len(lines)} dividers, not the info's and the licence's")
    check(blue > 20, "the info shows no tool link in blue")
    # A click outside the panel closes it.
    screen.xdotool("mousemove", str(COLUMN[0] + 20), str(max(20, band[0] - 120)), "click", "1")
    drawing.wait_for(lambda: not info_popover(screen.shot())[0], 20, "the info popover stayed")

    rows = screen.stable(time.monotonic() + 20, lambda r: footer_band(r) is not None)
    band = footer_band(rows)
    left, right = dark_span(rows, band)
    before = sheet_rows(rows)
    screen.xdotool("mousemove", str(right - 4), str((band[0] + band[1]) // 2), "click", "1")
    drawing.wait_for(lambda: sheet_rows(screen.shot(), before), 20, "a click on Share opened no sheet")
    rows = screen.stable(time.monotonic() + 20, lambda r: bool(sheet_rows(r, before)))
    screen.shot("project_viewer_share_sheet")
    first = sheet_rows(rows, before)[0]
    xs = [x for x in range(0, len(rows[first]) // 3) if near(drawing.Screen.pixel(rows, x, first), SHEET_BLUE, 12)]
    screen.xdotool("mousemove", str((xs[0] + xs[-1]) // 2), str(first), "click", "1")
    drawing.wait_for(lambda: WEB_ADDRESS in account.opened(browser_log), 20,
                     f"Open In... handed the browser {account.opened(browser_log)}, not {WEB_ADDRESS}")
    # The sheet goes once it has handed the address on.
    screen.stable(time.monotonic() + 30, lambda r: viewer_up(r) and not sheet_rows(r, before), step="the sheet going")


def point_gateway_at(configuration, port):
    """Points the settings' portfolio gateways at the loopback server on `port`."""
    loopback.aim(configuration, loopback.gateway_settings(port))


# The covers this part opens: a plain project, one the server answers 500 (`--fail FAILING 500`) and the thread.
SHOWN = 7
FAILING = 8


def part(screen, gallery, browser_log, workdir, asked):
    """From the gallery card: a cover raises the viewer and the backdrop closes it; the failing project shows the
    error hint; the thread's footer, count, info and share. Ends back on the gallery card and answers it."""
    open_cover(screen, gallery, SHOWN, "shown")
    screen.shot("project_viewer_shown")
    close_viewer(screen)
    gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)
    screen.shot("project_viewer_closed")

    # The failing project: the error hint, not a spinner for ever.
    centre = cover_centre(gallery, FAILING)
    check(centre is not None, f"project {FAILING}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: hint_shown(screen.shot()) and viewer_up(screen.shot()), 20,
                     "the failed project shows no error hint in its column")
    screen.shot("project_viewer_error_hint")
    close_viewer(screen)
    gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)

    footer_info_and_share(screen, gallery, browser_log, workdir, asked)
    return leave_viewer(screen)


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    check(any(line.startswith(f"GET /v2/projects/{SHOWN}/html") for line in lines),
          f"the viewer asked no html of project {SHOWN}")
    check(any(line.startswith(f"GET /v2/projects/{FAILING}/html") for line in lines),
          f"the viewer asked no html of project {FAILING}")
