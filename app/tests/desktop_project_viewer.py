#!/usr/bin/env python3
"""The project viewer in the real window under Xvfb (xdotool), the program pointed at the loopback portfolio
network: from the project list a flick reaches the gallery card; a click on a cover raises the viewer, a centred
column over the dimmed gallery, and the server is asked for that project's html; a click on the backdrop closes
it and the gallery is back. A cover whose project the server answers 500 raises a viewer that shows the error
hint in place of its spinner. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import plistlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_window  # noqa: E402

Failure = drawing.Failure
check = drawing.check
# The viewer's column in a landscape window: 825 points wide, centred.
COLUMN = (99, 924)
BACKDROP = (40, 400)
# The error hint's alert picture is drawn in this grey.
HINT_GREY = (154, 159, 166)


def cover_centre(rows, project_id):
    """The middle of the pixels of a project's cover colour, or None."""
    colour = projects.cover_colour(project_id)
    xs, ys = [], []
    for y in range(0, len(rows), 2):
        row = rows[y]
        for x in range(0, len(row) // 3, 2):
            if tuple(row[3 * x: 3 * x + 3]) == colour:
                xs.append(x)
                ys.append(y)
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


def to_gallery(screen):
    for _ in range(5):
        projects.flick(screen, (600, 450), -300)
        if drawing.poll(lambda: not drawing.is_page_list(screen.shot()), 3):
            break
    drawing.wait_for(lambda: projects.covers_shown(screen.shot()), 60, "the gallery card shows no covers")
    return screen.stable(time.monotonic() + 30, projects.covers_shown)


def open_cover(screen, rows, project_id, name):
    centre = cover_centre(rows, project_id)
    check(centre is not None, f"project {project_id}'s cover is not on the gallery card")
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
    drawing.wait_for(lambda: viewer_up(screen.shot()), 20, f"a click on cover {project_id} raised no viewer")
    return screen.stable(time.monotonic() + 20, viewer_up)


def close_viewer(screen):
    screen.xdotool("mousemove", str(BACKDROP[0]), str(BACKDROP[1]), "click", "1")
    drawing.wait_for(lambda: projects.covers_shown(screen.shot()), 20, "a click on the backdrop left the viewer up")


def point_gateway_at(configuration, port):
    """Points the settings' portfolio gateways at the loopback server on `port`."""
    with open(configuration, "rb") as f:
        settings = plistlib.load(f)
    for key in ("FolivoGatewayProductionURL", "FolivoGatewayStagingURL"):
        settings[key] = f"http://127.0.0.1:{port}/"
    with open(configuration, "wb") as f:
        plistlib.dump(settings, f)


def scenario(executable, server_executable, display, png_dir, home):
    server = subprocess.Popen([server_executable, "3", "12", "--fail", "2", "500"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().split()
    check(len(line) == 2 and line[0] == "port", f"the portfolio server said {line}")
    port = int(line[1])
    log = ""
    try:
        os.environ["PELLOC_CONFIGURATION"] = projects.settings_pointing_at(port, home)
        screen = drawing.Screen(display, png_dir)
        session = drawing.Session(executable, display, home, "project_viewer")
        try:
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.pass_the_tour(screen, screen.shot, alive, "project_viewer")
            drawing.make_first_project(screen, screen.shot, alive, "project_viewer")
            drawing.wait_for(lambda: not alive() or drawing.is_page_list(screen.shot()), 90, "no project card")
            check(alive(), "the program ended" + session.ending())
            screen.stable(time.monotonic() + 30, drawing.is_page_list)
            gallery = to_gallery(screen)
            screen.shot("project_viewer_gallery")

            open_cover(screen, gallery, 1, "shown")
            screen.shot("project_viewer_shown")
            close_viewer(screen)
            gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)
            screen.shot("project_viewer_closed")

            # Project 2 answers 500: the error hint, not a spinner for ever.
            centre = cover_centre(gallery, 2)
            check(centre is not None, "project 2's cover is not on the gallery card")
            screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "click", "1")
            drawing.wait_for(lambda: hint_shown(screen.shot()) and viewer_up(screen.shot()), 20,
                             "the failed project shows no error hint in its column")
            screen.shot("project_viewer_error_hint")
            close_viewer(screen)
            session.terminate()
        finally:
            session.close()
    finally:
        log, _ = server.communicate("", timeout=30)
    lines = log.splitlines()
    check(any(line.startswith("/v2/projects/1/html") for line in lines), "the viewer asked no html of project 1")
    check(any(line.startswith("/v2/projects/2/html") for line in lines), "the viewer asked no html of project 2")


def main():
    executable, server_executable = sys.argv[1], sys.argv[2]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    xvfb, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-viewer-") as home:
            scenario(executable, server_executable, display, png_dir, home)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
