#!/usr/bin/env python3
"""The home screen's project list in the real window under Xvfb (xdotool), the program pointed at the loopback
portfolio network through the gateway setting: the first project's card shows; a mouse flick to the left over
its pages moves one card, onto the gallery card, whose tiles show covers from the server; a flick to the right
brings the project back, and a click on its page still opens it. The server's log shows the gallery's search.
Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import plistlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

Failure = drawing.Failure
check = drawing.check
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def cover_colour(project_id):
    """The flat colour the loopback server paints a project's covers in."""
    return (40 + (project_id * 53) % 200, 40 + (project_id * 97) % 200, 40 + (project_id * 31) % 200)


def covers_shown(rows, ids=range(1, 4), least=400):
    """Whether the covers of these projects fill at least `least` pixels each."""
    wanted = {cover_colour(i): 0 for i in ids}
    for row in rows[::2]:
        for colour in wanted:
            wanted[colour] += drawing.near_row(row, colour, 0, 0, len(row) // 3, 2).count(1)
    return all(count * 4 >= least for count in wanted.values())


flick = drawing.flick


def start_server(executable):
    server = subprocess.Popen([executable, "3", "12"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().split()
    check(len(line) == 2 and line[0] == "port", f"the portfolio server said {line}")
    return server, int(line[1])


def settings_pointing_at(port, home):
    with open(os.path.join(SOURCE, "resources", "Configuration.plist"), "rb") as f:
        settings = plistlib.load(f)
    for key in ("FolivoGatewayProductionURL", "FolivoGatewayStagingURL"):
        settings[key] = f"http://127.0.0.1:{port}/"
    path = os.path.join(home, "portfolio-settings.plist")
    with open(path, "wb") as f:
        plistlib.dump(settings, f)
    return path


def scenario(executable, server_executable, display, png_dir, home):
    server, port = start_server(server_executable)
    log = ""
    try:
        os.environ["PELLOC_CONFIGURATION"] = settings_pointing_at(port, home)
        screen = drawing.Screen(display, png_dir)
        session = drawing.Session(executable, display, home, "project_list")
        try:
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.pass_the_tour(screen, screen.shot, alive, "project_list")
            drawing.make_first_project(screen, screen.shot, alive, "project_list")
            drawing.wait_for(lambda: not alive() or drawing.is_page_list(screen.shot()), 90, "no project card")
            check(alive(), "the program ended" + session.ending())
            rest = screen.stable(time.monotonic() + 30, drawing.is_page_list)
            screen.shot("project_list_first_card")

            # A flick to the left over the card's pages: one card on, the gallery, with the server's covers.
            on_gallery = False
            for _ in range(5):
                flick(screen, (600, 450), -300)
                if drawing.poll(lambda: not drawing.is_page_list(screen.shot()), 3):
                    on_gallery = True
                    break
            check(on_gallery, "a flick to the left did not move the project list")
            drawing.wait_for(lambda: covers_shown(screen.shot()), 60, "the gallery card shows no covers from the server")
            gallery = screen.stable(time.monotonic() + 30, covers_shown)
            screen.shot("project_list_gallery_card")
            # One card, not more: the gallery's tiles sit where its card rests, centred like the project's was.
            left = min(x for x in range(1024) if any(tuple(gallery[y][3 * x: 3 * x + 3]) == cover_colour(1)
                                                     for y in range(0, 768, 2)))
            check(150 <= left <= 260, f"the gallery's first cover starts at x={left}, not within its resting card")

            # Back to the right: the project's card again, and a click on its page opens it.
            back = False
            for _ in range(5):
                flick(screen, (400, 450), 300)
                if drawing.poll(lambda: drawing.is_page_list(screen.shot()), 3):
                    back = True
                    break
            check(back, "a flick to the right did not bring the project's card back")
            again = screen.stable(time.monotonic() + 30, drawing.is_page_list)
            check(drawing.Screen.pixel(again, *drawing.HEADER_PROBE) == drawing.Screen.pixel(rest, *drawing.HEADER_PROBE),
                  "the project's card did not come back to where it rested")
            screen.xdotool("mousemove", str(drawing.CENTRE[0]), str(drawing.CENTRE[1]), "click", "1")
            drawing.wait_for(lambda: not drawing.is_page_list(screen.shot()), 10, "a click on the page opened nothing")
            screen.stable(time.monotonic() + 30, lambda r: not drawing.is_page_list(r) and not drawing.loading(r))
            screen.shot("project_list_page_opened")
            session.terminate()
        finally:
            session.close()
    finally:
        log, _ = server.communicate("", timeout=30)
    searches = [line for line in log.splitlines() if line.startswith("/v2/projects?")]
    print("server log:", *log.splitlines()[:6], sep="\n  ")
    check(searches, "the program asked the server no project search")
    check("page=1" in searches[0] and ("vetrin=277" in searches[0] or "vetrin=173" in searches[0]),
          f"the first search was {searches[0]}")
    check(any(line.startswith("/v2/users/owner") for line in log.splitlines()), "no owner was looked up")


def main():
    executable, server_executable = sys.argv[1], sys.argv[2]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    xvfb, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix="pelloc-projects-") as home:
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
