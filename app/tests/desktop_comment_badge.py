#!/usr/bin/env python3
"""The comment badge in the real window under Xvfb (xdotool): a user signs in from the first-run tour as
desktop_account.py does, with the portfolio gateway at the loopback portfolio server, makes a project and quits.
The project then carries the id of a published project and its first page that of a published work in progress
(written into the project's manifest where the publish flows keep them), whose count routes answer 3 and 7 unread
comments. Launched again, the page list's header shows the project's badge filled in the accent colour, and the
page's tool bar the badge widened and filled beside Close with its count; the server's log holds both count routes.
Screenshots go to $PELLOC_TEST_PNG_DIR."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_cloud_picker as picker  # noqa: E402
import desktop_drawing as drawing  # noqa: E402

check = drawing.check
WIP = 777
PROJECT = 5
ACCENT = (0x22, 0x87, 0xB9)
# The tool bar's strip left of its middle, where the badge sits beside Close.
BAR = (70, 4, 300, 60)
# The page list's header over the project's pages, where its badge sits left of the share button.
HEADER = (180, 40, 860, 120)


def near(pixel, colour, reach=30):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def accent_run(rows):
    """The widest horizontal run of accent pixels in the bar's strip: (x0, x1, y), or None."""
    x0, y0, x1, y1 = BAR
    best = None
    for y in range(y0, y1, 2):
        run_start = None
        for x in range(x0, x1 + 1):
            on = x < x1 and near(drawing.Screen.pixel(rows, x, y), ACCENT)
            if on and run_start is None:
                run_start = x
            elif not on and run_start is not None:
                if best is None or x - run_start > best[1] - best[0]:
                    best = (run_start, x, y)
                run_start = None
    return best


def filled_badge(rows):
    """The badge's filled square: a run of the accent wider than the 28-point empty square, or None."""
    run = accent_run(rows)
    return run if run and run[1] - run[0] > 34 else None


def header_badge(rows):
    """The page list header's filled badge: a run of the accent wider than the empty square, or None."""
    x0, y0, x1, y1 = HEADER
    for y in range(y0, y1, 2):
        run = [x for x in range(x0, x1) if near(drawing.Screen.pixel(rows, x, y), ACCENT)]
        if len(run) > 34 and run[-1] - run[0] < 120:
            return (run[0], run[-1], y)
    return None


def counted(rows):
    """The filled badge with its count's white text right of the icon."""
    run = filled_badge(rows)
    if not run:
        return False
    x0, x1, y = run
    return any(near(drawing.Screen.pixel(rows, x, yy), (255, 255, 255), 40)
               for x in range(x0 + 30, x1 - 2) for yy in range(y - 10, y + 10))


def mark_first_page(home):
    """Writes the work in progress's id into the metadata of the stored project's first page, where the publish
    flow keeps it."""
    manifests = drawing.project_manifests(home)
    check(len(manifests) == 1, f"expected one stored project, found {manifests}")
    with open(manifests[0]) as f:
        manifest = json.load(f)
    pages = manifest.get("children", [])
    check(pages, "the manifest has no page:\n" + json.dumps(manifest)[:2000])
    pages[0].setdefault("metadata", {})["folivoWIPKey"] = WIP
    manifest.setdefault("metadata", {})["folivoPublishedProjectKey"] = PROJECT
    with open(manifests[0], "w") as f:
        json.dump(manifest, f)


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    portfolio = picker.with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable, "--unread",
                                          f"wips/{WIP}", "7", "--unread", f"projects/{PROJECT}", "3")
    served = ""
    try:
        first = drawing.Session(executable, display, home, "badge_first", environment)
        try:
            account.open_first_page(screen, first, home, log, "badge_first")
            screen.shot("badge_page_without_work")
            first.terminate()
        except drawing.Failure:
            # What the window showed when a wait ran out, before the program is closed.
            screen.shot("badge_failure")
            raise
        finally:
            first.close()
        mark_first_page(home)

        second = drawing.Session(executable, display, home, "badge_second", environment)
        try:
            alive = lambda: second.process.poll() is None  # noqa: E731
            drawing.make_first_project(screen, screen.shot, alive, "badge_second", stored=True)
            # The page list's header badges the published project with its own count (the server's log shows
            # the project's count route at the end).
            drawing.wait_for(lambda: header_badge(screen.shot()) is not None, 60,
                             "the project's header shows no filled badge" + second.ending())
            screen.stable(time.monotonic() + 30, lambda r: header_badge(r) is not None, box=HEADER,
                          step="the header's badge")
            screen.shot("badge_project_header")
            drawing.open_first_page(screen, second, "badge_second", time.monotonic() + 60)
            drawing.wait_for(lambda: counted(screen.shot()), 60,
                             "the tool bar shows no filled, widened badge with its count" + second.ending())
            # The count's text comes once the growth has ended.
            rows = screen.stable(time.monotonic() + 30, counted, box=BAR, step="the badge's count")
            screen.shot("badge_unread_7")
            print("badge run", filled_badge(rows))
        except drawing.Failure:
            # What the window showed when a wait ran out, before the program is closed.
            screen.shot("badge_failure")
            raise
        finally:
            second.close()
    finally:
        service.stop()
        served, _ = portfolio.communicate("", timeout=30)
    lines = served.splitlines()
    polls = [line for line in lines if line.startswith(f"/v2/notifications/wips/{WIP}/comments/count")]
    project = [line for line in lines if line.startswith(f"/v2/notifications/projects/{PROJECT}/comments/count")]
    print("work in progress count polls:", len(polls), "project count polls:", len(project))
    check(polls, "the server saw no poll of the work in progress's count:\n" + served[-3000:])
    check(project, "the server saw no poll of the project's count:\n" + served[-3000:])


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-badge-"))
