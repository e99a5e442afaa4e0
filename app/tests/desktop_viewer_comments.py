#!/usr/bin/env python3
"""The project viewer's comments in the real window (xdotool), a part driven from the gallery card of the loopback
portfolio server by desktop_project_viewer_walk.py, signed in: a click on cover 3 opens the project of 60 comments,
and the wheel scrolls its thread until pages 2 to 5 reach the server (a viewer opened on it before in the same run
may have paged it already); the comment bar locked at the bottom takes a click and the typed "Très bien — 很好", and a
click on Post sends it (the server logs the POST with that text) and the thread shows it first. The signed-in account
is the thread's reader: a drag to the left on that comment's row shows its Delete button, whose click sends the
DELETE and takes the row away. Cover 5, a project without comments, shows three grey rows of an empty thread."""
import os
import re
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_project_modules as modules  # noqa: E402
import desktop_project_viewer as viewer  # noqa: E402

check = drawing.check
THREAD = 3
EMPTY = 5
# The fixture person the signed-in account is, among the thread's authors.
READER = 7
# The id the server gives the first comment posted to the thread.
POSTED_ID = THREAD * 1000 + 901
TYPED = "Très bien — 很好"
# The comment field's fill and the placeholders' grey.
FIELD = (250, 250, 250)
PLACEHOLDER = (246, 246, 246)
# The band of the viewer's tools (View Info, Share) above the thread.
TOOLS_BAND = (218, 218, 218)
# The swiped row's Delete button.
DELETE_RED = (255, 59, 48)


# The home screen's "Add a Project" bubble, and its "OK, got it." link.
BUBBLE = (0x22, 0x87, 0xB9)
GOT_IT = (128, 429)


def bubble_shown(rows):
    return all(modules.near(drawing.Screen.pixel(rows, x, y), BUBBLE, 12) for x, y in ((100, 320), (300, 450)))


RUNS = re.compile(b"\x01+")


def field_run(rows):
    """(x0, x1, y) of the comment field: the lowest widest run of its fill in the column, or None."""
    best = None
    left, right = viewer.COLUMN
    for y in range(100, len(rows) - 4, 2):
        # The row's runs of the fill, left to right, each ending where the fill does or at the column's edge.
        for run in RUNS.finditer(drawing.near_row(rows[y], FIELD, 0, left, right)):
            start, x = left + run.start(), left + run.end()
            if x - start > 300 and (best is None or x - start >= best[1] - best[0] - 4):
                best = (start, x, y)
    if best is None:
        return None
    # The top of that field: up its left part while the fill lasts.
    x0, x1, y = best
    while y > 2 and tuple(drawing.Screen.pixel(rows, x0 + 3, y - 2)) == FIELD:
        y -= 2
    return x0, x1, y


def text_in_field(rows, field):
    """Dark text in the field's left part (the placeholder's grey is lighter)."""
    x0, x1, y = field
    return any(max(drawing.Screen.pixel(rows, x, yy)) < 90 for x in range(x0 + 4, x0 + 200)
               for yy in range(y + 4, min(y + 30, len(rows))))


def placeholder_squares(rows):
    """How many placeholder squares stand one above the other in the column, 63 points apart (their grey runs
    down the avatar column; one may be partly covered)."""
    found = 0
    for x in range(viewer.COLUMN[0], viewer.COLUMN[0] + 120, 2):
        run, starts = 0, []
        for y in range(0, len(rows)):
            if tuple(drawing.Screen.pixel(rows, x, y)) == PLACEHOLDER:
                if run == 0:
                    starts.append(y)
                run += 1
            else:
                if 0 < run < 8 or run > 48:
                    starts.pop()
                run = 0
        found = max(found, len(starts))
    return found


def own_row(rows):
    """The middle of the lowest row showing the signed-in reader's avatar (a flat square of its colour down the
    avatar column), or None: right after the post, the new comment above the bar."""
    colour = projects.cover_colour(READER)
    x = viewer.COLUMN[0] + 89
    run = 0
    for y in range(len(rows) - 1, 0, -1):
        if modules.near(drawing.Screen.pixel(rows, x, y), colour, 6):
            run += 1
        else:
            if run >= 30:
                return y + run // 2
            run = 0
    return None


def delete_button(rows, row):
    """The middle of the red Delete button shown at the right of the row around `row`, or None."""
    hits = [(x, y) for y in range(max(0, row - 20), min(len(rows), row + 20), 2)
            for x in range(viewer.COLUMN[0], viewer.COLUMN[1], 2)
            if modules.near(drawing.Screen.pixel(rows, x, y), DELETE_RED, 30)]
    if len(hits) < 100:
        return None
    return sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits)


def part(screen, gallery, asked, ending):
    """From the gallery card: the thread of 60 paged by the wheel, a comment posted and deleted, and the project
    without comments. Ends back on the gallery card and answers it; `asked(path)` is how many requests the server
    had for the path, `ending()` says how the program ended, if it did."""
    # The thread of 60: the wheel brings its pages in until the bar locks at the end of each.
    centre = viewer.cover_centre(gallery, THREAD)
    check(centre is not None, f"project {THREAD}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: viewer.viewer_up(screen.shot()), 30, "a click on the cover raised no viewer")
    screen.stable(time.monotonic() + 30, viewer.viewer_up)
    screen.shot("viewer_comments_top")
    # Until the list has asked past its last full page (60 comments, 12 to a page: the short sixth ends the
    # thread) and shows the bar at the end. A viewer opened on the thread before this one may have paged it
    # already: the program does not ask those pages again.
    rows = screen.shot()
    for step in range(40):
        if asked(f"/v2/projects/{THREAD}/comments") >= 60 // 12 + 1 and field_run(rows) is not None:
            break
        modules.wheel_down(screen, 10)
        rows = screen.stable(time.monotonic() + 20, lambda r: True, step="the scrolled thread")
        if step == 3:
            screen.shot("viewer_comments_thread")
    # The field is read from the column at rest with it: the wheel's last scroll may still be running.
    rows = screen.keep(screen.stable(time.monotonic() + 30, lambda r: field_run(r) is not None,
                                     step="the comment field at the bottom of the column"),
                       "viewer_comments_thread_end")
    field = field_run(rows)

    # A click in the field, the text typed (again until it shows), a click on Post.
    x0, x1, y = field
    # The first click after the wheel may only stop the list's scrolling; a second one lands in the field.
    for _ in range(2):
        screen.xdotool("mousemove", str(x0 + 40), str(y + 12), "click", "1")
        rows = screen.stable(time.monotonic() + 10, lambda r: True, step="the field taking the caret")
        # Editing moves the bar onto the keyboard: the field is looked for again.
        moved = field_run(rows)
        if moved:
            y = moved[2]
    # The keyboard holds every letter of the comment for the run, so none is lost however late the program
    # reads its events.
    screen.type(TYPED, 100)

    # The bar rides on the keyboard once editing began: it is looked for again.
    # Its left edge stays; the typed text breaks the fill's run there.
    def typed_field(r):
        moved = field_run(r)
        return (field[0], moved[1], moved[2]) if moved else field
    rows = screen.keep(screen.stable(time.monotonic() + 30, lambda r: text_in_field(r, typed_field(r)),
                                     step="the typed comment in the field"), "viewer_comments_typed")
    field = typed_field(rows)
    x0, x1, y = field
    screen.xdotool("mousemove", str(x1 + 32), str(y + 12), "click", "1", "mousemove", "40", "400")
    # The field empties as the post leaves; once it is answered the viewer asks for the whole thread again and
    # rests with the new comment, the thread's first, just above the bar and right under the grey band of the
    # viewer's tools. The reader wrote older comments of the thread too, and a busy program may stand still on
    # the way with one of them right above the field, a row the viewer's jump then takes from under the drag:
    # so the wait is for the reader's row right above the emptied field with the band right above it.

    def posted(rows):
        bar, row = field_run(rows), own_row(rows)
        return bar is not None and not text_in_field(rows, bar) and row is not None and \
            bar[2] - 100 <= row < bar[2] and \
            tuple(drawing.Screen.pixel(rows, viewer.COLUMN[0] + 51, row - 85)) == TOOLS_BAND
    rows = screen.stable(time.monotonic() + 60, posted, step="the posted comment")
    screen.shot("viewer_comments_posted")

    # The person's own comment, the one just posted: a drag to the left on its row shows its Delete
    # button, and a click on it deletes the comment at the server (the id the server gave the post).
    row = own_row(rows)
    drawing.drag(screen, [(760 - 8 * i, row) for i in range(21)])
    rows = screen.stable(time.monotonic() + 20, lambda r: delete_button(r, row) is not None,
                         step="the Delete button of the own comment")
    screen.shot("viewer_comments_delete_button")
    x, y = delete_button(rows, row)
    screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "40", "400")

    drawing.wait_for(lambda: asked(f"/v2/projects/{THREAD}/comments/{POSTED_ID}") >= 1, 30,
                     "a click on Delete sent nothing" + ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: delete_button(r, row) is None, step="the deleted row")
    screen.shot("viewer_comments_deleted")
    avatar = drawing.Screen.pixel(rows, viewer.COLUMN[0] + 89, row)
    check(not modules.near(avatar, projects.cover_colour(READER), 6), "the deleted comment's row stayed")
    viewer.close_viewer(screen)
    gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)

    # The project without comments: three grey rows of an empty thread under it.
    centre = viewer.cover_centre(gallery, EMPTY)
    check(centre is not None, f"project {EMPTY}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: viewer.viewer_up(screen.shot()), 30, "cover 5 raised no viewer")
    # The wheel turns the column once it is longer than the viewer: once the thread has been asked for and the
    # viewer rests, its empty thread's rows are under the module.
    drawing.wait_for(lambda: asked(f"/v2/projects/{EMPTY}/comments") >= 1, 30,
                     "cover 5's viewer asked for no comments" + ending())
    screen.stable(time.monotonic() + 30, viewer.viewer_up, step="cover 5's viewer")
    for _ in range(6):
        if placeholder_squares(screen.shot()) >= 3:
            break
        modules.wheel_down(screen, 10)
        screen.stable(time.monotonic() + 20, lambda r: True, step="the empty thread")
    screen.keep(screen.stable(time.monotonic() + 20, lambda r: placeholder_squares(r) >= 3,
                              step="the project without comments: three grey rows"),
                "viewer_comments_placeholders")
    return viewer.leave_viewer(screen)


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    served = "\n".join(lines)
    pages = set()
    for entry in lines:
        if entry.startswith(f"GET /v2/projects/{THREAD}/comments?"):
            query = urllib.parse.parse_qs(entry.split("?", 1)[1].split(" ", 1)[0])
            pages.add(query.get("page", [""])[0])
    print("thread pages asked:", sorted(pages))
    check({"1", "2", "3", "4", "5"} <= pages, "the wheel did not page the thread to 5:\n" + served[-3000:])
    sent = [entry for entry in lines if entry.startswith(f"POST /v2/projects/{THREAD}/comments") and " form=" in entry]
    check(sent, "the server logged no posted comment:\n" + served[-3000:])
    form = urllib.parse.parse_qs(sent[-1].split(" form=", 1)[1])
    check(form.get("comment") == [TYPED], f"the posted comment was {form.get('comment')}, not {TYPED!r}")
    whole = [entry for entry in lines if entry.startswith(f"GET /v2/projects/{THREAD}/comments?") and
             "per_page=1000000" in entry]
    check(whole, "the post brought no reload of the whole thread")
    check(any(entry.startswith(f"DELETE /v2/projects/{THREAD}/comments/{POSTED_ID}") for entry in lines),
          "the server logged no DELETE of the posted comment:\n" + served[-3000:])

