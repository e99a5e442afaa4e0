#!/usr/bin/env python3
"""The work-in-progress viewer in the real window (xdotool), a part that desktop_wip_walk.py runs on the signed-in
user's drawn page, with the portfolio gateway at the loopback portfolio server. The tool bar's share menu publishes
the page as a revision of one of the user's works in progress (picked in the editor's picker: work 202, three
revisions, whose count route answers 3 unread comments and whose second revision keeps a thread of 60 comments), so
the page takes that work's id. The tool bar then shows the filled comment badge; a click on it opens the viewer at
the newest revision, its picture in the work's colour under the work's header. A mouse drag to the left on the strip
makes the next older revision current, and the server logs that revision's comments; its picture fills the 438-point
height of its page, and the strip held to the left shows the next page 581 + 7 points further; the wheel scrolls its
60 comments, a click in the comment field, the typed "Très bien — 很好" and a click on Post send the comment to that
revision (the server logs the POST with the text)."""
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_comment_badge as badge  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_project_modules as modules  # noqa: E402
import desktop_publish_wip as publishing  # noqa: E402

check = drawing.check
WIP = 202  # the second of the user's works in progress, as the editor's picker lists them
# Revisions newest first: 2020, 2021, 2022.
NEWEST, SECOND, OLDEST = WIP * 10, WIP * 10 + 1, WIP * 10 + 2
PICKER_SECOND_ROW = 122  # the middle of the picker's second row, below its bar and top strip
TYPED = "Très bien — 很好"
FIELD = (250, 250, 250)
# The viewer's column: 700 points centred in the landscape window.
COLUMN = (162, 862)


def revision_area(rows):
    """Pixels of the work's revision picture (the server paints its images in the work's cover colour)."""
    colour = projects.cover_colour(WIP)
    return sum(1 for y in range(0, len(rows), 8) for x in range(COLUMN[0], COLUMN[1], 8)
               if modules.near(drawing.Screen.pixel(rows, x, y), colour, 12))


def viewer_up(rows):
    return revision_area(rows) > 2000


def thread_part(rows):
    """The viewer's column between the work's header and the comment bar, where the thread scrolls."""
    return [bytes(rows[y][3 * COLUMN[0]:3 * COLUMN[1]]) for y in range(80, 700, 2)]


def field_run(rows):
    """(x0, x1, y) of the comment field: the lowest wide run of its fill in the column, or None."""
    best = None
    for y in range(100, len(rows) - 4, 2):
        start = None
        for x in range(COLUMN[0], COLUMN[1] + 1):
            on = x < COLUMN[1] and tuple(drawing.Screen.pixel(rows, x, y)) == FIELD
            if on and start is None:
                start = x
            elif not on and start is not None:
                if x - start > 300:
                    best = (start, x, y)
                start = None
    if best is None:
        return None
    x0, x1, y = best
    while y > 2 and tuple(drawing.Screen.pixel(rows, x0 + 3, y - 2)) == FIELD:
        y -= 2
    return x0, x1, y


def strip_runs(rows, y):
    """(start, end) of each run of the revision colour across the column at row y: the pages of the strip."""
    colour = projects.cover_colour(WIP)
    runs, start = [], None
    for x in range(COLUMN[0], COLUMN[1] + 1):
        on = x < COLUMN[1] and modules.near(drawing.Screen.pixel(rows, x, y), colour, 12)
        if on and start is None:
            start = x
        elif not on and start is not None:
            runs.append((start, x))
            start = None
    return runs


def page_height(rows, x):
    """The longest run of the revision colour down the column at x."""
    colour = projects.cover_colour(WIP)
    best = run = 0
    for y in range(len(rows)):
        run = run + 1 if modules.near(drawing.Screen.pixel(rows, x, y), colour, 12) else 0
        best = max(best, run)
    return best


def part(screen, asked, ending, with_card):
    """On a drawn page: published from the share menu as a revision of the chosen work, the comment badge into the
    viewer, the strip to the next revision and held, its thread and a posted comment. Ends in the viewer.
    `asked(path)` is how many requests the server had for the path, `ending()` says how the program ended, if it
    did, and `with_card` whether the share menu's coaching card comes before the editor."""
    # The share menu's work-in-progress editor; its title row opens the picker, whose second row is chosen,
    # and Publish sends the page as a revision of that work.
    editor = publishing.open_editor(screen, "wip_viewer_publish", with_card)
    top = publishing.card_top(editor)
    publishing.click(screen, publishing.CARD_X + 200, top + 6 + 17)
    screen.stable(time.monotonic() + 60, publishing.picker_shown, step="the picker")
    publishing.click(screen, 512, PICKER_SECOND_ROW)
    screen.stable(time.monotonic() + 30, publishing.chevron_shown, step="the editor with the chosen work")
    screen.shot("wip_viewer_publish_chosen")
    publishing.click(screen, *publishing.PUBLISH)
    screen.stable(time.monotonic() + 60, publishing.success_shown, step="the success screen")
    screen.shot("wip_viewer_published")
    publishing.click(screen, 30, 22)  # the success screen's Close
    screen.stable(time.monotonic() + 60, lambda r: drawing.share_icon(r) > 20, step="the drawing screen again")

    drawing.wait_for(lambda: badge.filled_badge(screen.shot()) is not None, 60,
                     "the tool bar shows no filled comment badge" + ending())
    rows = screen.stable(time.monotonic() + 30, badge.counted, box=badge.BAR, step="the badge's count")
    screen.shot("wip_viewer_badge")
    x0, x1, y = badge.filled_badge(rows)
    screen.xdotool("mousemove", str((x0 + x1) // 2), str(y), "click", "1", "mousemove", "1000", "20")
    drawing.wait_for(lambda: viewer_up(screen.shot()), 60,
                     "a click on the badge raised no work in progress" + ending())
    rows = screen.stable(time.monotonic() + 30, viewer_up, step="the viewer at the newest revision")
    screen.shot("wip_viewer_revision_3_of_3")
    drawing.wait_for(lambda: asked(f"/v2/wips/{WIP}/{NEWEST}/comments") >= 1, 30,
                     "the newest revision's comments were not asked" + ending())

    # A drag to the left across the strip's picture pages to the next older revision.
    ys = [yy for yy in range(0, len(rows), 8)
          if modules.near(drawing.Screen.pixel(rows, 512, yy), projects.cover_colour(WIP), 12)]
    check(ys, "no revision picture under the window's middle")
    strip_y = ys[len(ys) // 2]
    drawing.drag(screen, [(760 - 20 * i, strip_y) for i in range(26)])
    drawing.wait_for(lambda: asked(f"/v2/wips/{WIP}/{SECOND}/comments") >= 1, 30,
                     "a drag on the strip asked no comments of the second revision" + ending())
    # The strip at rest on the second revision: one picture, as a busy program may stand still mid-slide.
    rows = screen.keep(screen.stable(time.monotonic() + 30, lambda r: len(strip_runs(r, strip_y)) == 1,
                                     step="the second revision: one picture on the strip at rest"),
                       "wip_viewer_revision_2_of_3")
    # A landscape pad's pages are 581 x 438, 7 apart: the picture (fitted to its page) is 438 high, and
    # held 200 pixels to the left the strip shows the next page's picture 581 + 7 to the right of it.
    runs = strip_runs(rows, strip_y)
    height = page_height(rows, (runs[0][0] + runs[0][1]) // 2)
    check(abs(height - 438) <= 2, f"the current picture is {height} high, not the page's 438")
    screen.xdotool("mousemove", "512", str(strip_y), "mousedown", "1")
    for x in range(500, 311, -12):
        screen.xdotool("mousemove", str(x), str(strip_y))
    screen.xdotool("mousemove", "312", str(strip_y))
    held = screen.stable(time.monotonic() + 20, lambda r: len(strip_runs(r, strip_y)) == 2,
                         step="the strip held to the left")
    screen.shot("wip_viewer_strip_held")
    pair = strip_runs(held, strip_y)
    # Back to where it was held, still, then let go: no swipe, so the revision stays.
    newest_asked = asked(f"/v2/wips/{WIP}/{NEWEST}/comments")
    for x in range(324, 513, 12):
        screen.xdotool("mousemove", str(x), str(strip_y))
    screen.xdotool("mousemove", "512", str(strip_y))
    screen.stable(time.monotonic() + 20, lambda r: len(strip_runs(r, strip_y)) == 1, step="the strip held back")
    screen.xdotool("mouseup", "1")
    check(len(pair) == 2, f"the held strip shows {pair}, not the page and its neighbour")
    # The column clips the pictures' outer edges: the step is the gap between them plus a picture's width.
    step = pair[1][0] - pair[0][1] + (runs[0][1] - runs[0][0])
    print("strip held:", pair, "page step:", step)
    check(abs(step - 588) <= 3, f"the pages are {step} apart, not 581 + 7")
    rows = screen.stable(time.monotonic() + 30, lambda r: len(strip_runs(r, strip_y)) == 1,
                         step="the strip back at rest")
    check(asked(f"/v2/wips/{WIP}/{OLDEST}/comments") == 0 and
          asked(f"/v2/wips/{WIP}/{NEWEST}/comments") == newest_asked, "the held strip turned the revision")

    # The wheel brings the thread and the comment bar in.
    for step in range(12):
        modules.wheel_down(screen, 10)
        rows = screen.stable(time.monotonic() + 20, lambda r: True, step="the scrolled thread")
        if field_run(rows) is not None and step >= 2:
            break
    screen.shot("wip_viewer_thread")
    # On down the 60 comments to the thread's end: many turns move it, then turns move nothing.
    moves, still, before = 0, 0, thread_part(rows)
    deadline = time.monotonic() + 240
    while still < 2:
        check(time.monotonic() < deadline, f"the wheel found no end of the thread ({moves} turns moved it)")
        modules.wheel_down(screen, 10)
        rows = screen.stable(time.monotonic() + 20, lambda r: True, step="the thread towards its end")
        now = thread_part(rows)
        still, moves = (still + 1, moves) if now == before else (0, moves + 1)
        before = now
    screen.shot("wip_viewer_thread_end")
    print("wheel turns that moved the thread:", moves)
    check(moves >= 8, f"the wheel moved the thread only {moves} times, too few for 60 comments")
    field = field_run(rows)
    check(field is not None, "no comment field in the viewer's column")
    x0, x1, y = field
    for _ in range(2):
        screen.xdotool("mousemove", str(x0 + 40), str(y + 12), "click", "1")
        rows = screen.stable(time.monotonic() + 10, lambda r: True, step="the field taking the caret")
        moved = field_run(rows)
        if moved:
            x0, x1, y = moved
    screen.type(TYPED, 100)
    rows = screen.stable(time.monotonic() + 10, lambda r: True, step="the typed comment")
    moved = field_run(rows)
    if moved:
        y = moved[2]
    screen.shot("wip_viewer_typed")
    screen.xdotool("mousemove", str(x1 + 32), str(y + 12), "click", "1", "mousemove", "1000", "20")
    drawing.wait_for(lambda: asked(f"/v2/wips/{WIP}/{SECOND}/comments") >= 2, 30,
                     "a click on Post sent nothing" + ending())
    screen.stable(time.monotonic() + 30, lambda r: True, step="the posted comment")
    screen.shot("wip_viewer_posted")


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    served = "\n".join(lines)
    sent = [entry for entry in lines
            if entry.startswith(f"POST /v2/wips/{WIP}/{SECOND}/comments") and " form=" in entry]
    check(sent, "the server logged no posted comment:\n" + served[-3000:])
    form = urllib.parse.parse_qs(sent[-1].split(" form=", 1)[1])
    check(form.get("comment") == [TYPED], f"the posted comment was {form.get('comment')}, not {TYPED!r}")
    check(any(entry.startswith(f"POST /v2/wips/{WIP}") and "/comments" not in entry for entry in lines),
          "the page was not published as a revision of the chosen work:\n" + served[-3000:])
    check(any(entry.startswith(f"GET /v2/wips/{WIP}") for entry in lines), "the work was not fetched")

