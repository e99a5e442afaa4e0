#!/usr/bin/env python3
"""The work-in-progress viewer in the real window under Xvfb (xdotool): a user signs in from the first-run tour as
desktop_account.py does, with the portfolio gateway at the loopback portfolio server, makes a project and quits; its
first page then carries the id of work in progress 7 (three revisions, written into the manifest where the publish
flow keeps it), whose count route answers 3 unread comments. Launched again, the page's tool bar shows the filled
comment badge; a click on it opens the viewer at the newest revision, its picture in the revision's colour under the
work's header. A mouse drag to the left on the strip makes the next older revision current, and the server logs
that revision's comments; the wheel scrolls the thread, a click in the comment field, the typed "Très bien — 很好"
and a click on Post send the comment to that revision (the server logs the POST with the text). Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_cloud_picker as picker  # noqa: E402
import desktop_comment_badge as badge  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_project_modules as modules  # noqa: E402

check = drawing.check
WIP = 7
# Revisions newest first: 72, 71, 70.
NEWEST, SECOND = WIP * 10 + 2, WIP * 10 + 1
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


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    portfolio = picker.with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable, "--methods",
                                          "--unread", f"wips/{WIP}", "3")

    def asked(path):
        portfolio.stdin.write(f"count {path}\n")
        portfolio.stdin.flush()
        return int(portfolio.stdout.readline())

    served = ""
    try:
        first = drawing.Session(executable, display, home, "wip_viewer_first", environment)
        try:
            account.open_first_page(screen, first, home, log, "wip_viewer_first")
            first.terminate()
        finally:
            first.close()
        badge.WIP = WIP
        badge.mark_first_page(home)

        session = drawing.Session(executable, display, home, "wip_viewer", environment)
        try:
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.make_first_project(screen, screen.shot, alive, "wip_viewer", stored=True)
            drawing.open_first_page(screen, session, "wip_viewer", time.monotonic() + 60)
            drawing.wait_for(lambda: badge.filled_badge(screen.shot()) is not None, 60,
                             "the tool bar shows no filled comment badge" + session.ending())
            rows = screen.stable(time.monotonic() + 30, badge.counted, box=badge.BAR, step="the badge's count")
            screen.shot("wip_viewer_badge")
            x0, x1, y = badge.filled_badge(rows)
            screen.xdotool("mousemove", str((x0 + x1) // 2), str(y), "click", "1", "mousemove", "1000", "20")
            drawing.wait_for(lambda: viewer_up(screen.shot()), 60,
                             "a click on the badge raised no work in progress" + session.ending())
            rows = screen.stable(time.monotonic() + 30, viewer_up, step="the viewer at the newest revision")
            screen.shot("wip_viewer_revision_3_of_3")
            drawing.wait_for(lambda: asked(f"/v2/wips/{WIP}/{NEWEST}/comments") >= 1, 30,
                             "the newest revision's comments were not asked" + session.ending())

            # A drag to the left across the strip's picture pages to the next older revision.
            ys = [yy for yy in range(0, len(rows), 8)
                  if modules.near(drawing.Screen.pixel(rows, 512, yy), projects.cover_colour(WIP), 12)]
            check(ys, "no revision picture under the window's middle")
            strip_y = ys[len(ys) // 2]
            drawing.drag(screen, [(760 - 20 * i, strip_y) for i in range(26)])
            drawing.wait_for(lambda: asked(f"/v2/wips/{WIP}/{SECOND}/comments") >= 1, 30,
                             "a drag on the strip asked no comments of the second revision" + session.ending())
            screen.stable(time.monotonic() + 30, lambda r: True, step="the second revision")
            screen.shot("wip_viewer_revision_2_of_3")

            # The wheel brings the thread and the comment bar in.
            for step in range(12):
                modules.wheel_down(screen, 10)
                rows = screen.stable(time.monotonic() + 20, lambda r: True, step="the scrolled thread")
                if field_run(rows) is not None and step >= 2:
                    break
            rows = screen.shot("wip_viewer_thread")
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
                             "a click on Post sent nothing" + session.ending())
            screen.stable(time.monotonic() + 30, lambda r: True, step="the posted comment")
            screen.shot("wip_viewer_posted")
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()
        served, _ = portfolio.communicate("", timeout=30)
    lines = served.splitlines()
    sent = [entry for entry in lines
            if entry.startswith(f"POST /v2/wips/{WIP}/{SECOND}/comments") and " form=" in entry]
    check(sent, "the server logged no posted comment:\n" + served[-3000:])
    form = urllib.parse.parse_qs(sent[-1].split(" form=", 1)[1])
    check(form.get("comment") == [TYPED], f"the posted comment was {form.get('comment')}, not {TYPED!r}")
    check(any(entry.startswith(f"GET /v2/wips/{WIP}") for entry in lines), "the work was not fetched")


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-wip-viewer-"))
