#!/usr/bin/env python3
"""Offline, the community gallery says what it needs and asks again when told, and the app catalogue's failure is a
still screen, in the real window under Xvfb. The portfolio network's gateway is a port on 127.0.0.1 nobody answers
on; a new user goes on without signing in and the organizer shows the gallery card alone. Once its first query and
the one retry have failed, the card says in the grid's place that viewing the gallery needs a network connection,
with a Try Again under it, and no alert comes over the screen. With the gateway answering (a proxy on that port to
the loopback portfolio program), Try Again asks again and the server's covers fill the card. The settings' "Download
More Apps", its catalogue unreachable, shows the failed state's picture and message with no spinner over them, and
its Close goes back to the settings. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import http.server
import os
import socket
import sys
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import desktop_app_catalogue as catalogue  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
Screen = drawing.Screen
WAIT = 60 * desktop_window.TIME_SCALE  # liveness bounds; the retry comes 5 s after the first query
NOTICE_TEXT = (250, 405, 774, 460)  # the card's message under its picture
TRY_AGAIN = (512, 491)  # the card's Try Again
SPINNER = (498, 403, 528, 411)  # where a spinner over the failure's picture would stand below the picture's cross


def notice(rows):
    """The card's message in grey and its Try Again in the accent blue, no covers."""
    text = drawing.where(rows, NOTICE_TEXT, drawing.Bounded(lambda p: sum(p) < 450 and p[2] - p[0] < 30), 1)
    retry = drawing.where(rows, (462, 480, 562, 502), drawing.Bounded(lambda p: p[2] > p[0] + 80, blue=(150, 255)), 1)
    return len(text) > 300 and len(retry) > 40 and not projects.covers_shown(rows, least=100)


class Gateway(http.server.ThreadingHTTPServer):
    """The gateway's port: refusing at first (bound, not listening), then a proxy to the portfolio program."""

    daemon_threads = True

    def __init__(self, target):
        self.target = target
        self.seen = []
        self.holder = socket.socket()
        self.holder.bind(("127.0.0.1", 0))
        self.port = self.holder.getsockname()[1]

    def answer(self):
        self.holder.close()
        super().__init__(("127.0.0.1", self.port), Proxy)
        threading.Thread(target=self.serve_forever, daemon=True).start()


class Proxy(http.server.BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def do_GET(self):  # noqa: N802
        self.server.seen.append(self.path)
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.server.target}{self.path}", timeout=30) as answer:
                status, body, kind = answer.status, answer.read(), answer.headers.get("Content-Type", "")
        except urllib.error.HTTPError as error:
            status, body, kind = error.code, error.read(), error.headers.get("Content-Type", "")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def scenario(executable, server_executable, display, png_dir, home):
    server, port = projects.start_server(server_executable)
    gateway = Gateway(port)
    try:
        environment = {"PELLOC_CONFIGURATION": projects.settings_pointing_at(gateway.port, home)}
        screen = Screen(display, png_dir)
        session = drawing.Session(executable, display, home, "offline_gallery", environment)
        try:
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.pass_the_tour(screen, screen.shot, alive, "offline_gallery")
            # No project yet: the gallery card alone, centred; its query, the retry 5 s on, then the card's notice.
            rows = screen.stable(time.monotonic() + WAIT, notice, step="the gallery card's notice")
            screen.keep(rows, "offline_gallery_notice")
            check(not projects.covers_shown(rows, least=100), "covers from nowhere")
            check(drawing.is_home(rows), "an alert came over the organizer")

            # The gateway answers now: Try Again asks again, and the covers fill the card.
            gateway.answer()
            drawing.click_until(screen, TRY_AGAIN, lambda r: projects.covers_shown(r), WAIT,
                                "Try Again brought no covers" + session.ending(), park=(1000, 20),
                                missed="offline_gallery_no_covers")
            screen.keep(screen.stable(time.monotonic() + WAIT, projects.covers_shown), "offline_gallery_covers")
            check(any(path.startswith("/v2/projects") for path in gateway.seen), f"the gateway saw {gateway.seen}")

            # The catalogue, unreachable: its failed state, still.
            catalogue.click_until(screen, catalogue.SETTINGS, catalogue.settings_shown, WAIT,
                                  "the settings button opened no settings" + session.ending())
            catalogue.click_until(screen, catalogue.DOWNLOAD_APPS, catalogue.failed_state, WAIT,
                                  "Download More Apps showed no failed state" + session.ending())
            failed = screen.stable(time.monotonic() + WAIT, catalogue.failed_state, step="the catalogue's failure")
            screen.keep(failed, "offline_gallery_catalogue_failed")
            grey = drawing.Bounded(lambda p: 150 < p[0] < 235 and abs(p[0] - p[2]) < 20)
            spokes = drawing.where(failed, SPINNER, grey, 1)
            check(len(spokes) < 20, f"a spinner stands over the failure's picture ({len(spokes)} grey pixels)")
            catalogue.click_until(screen, catalogue.CLOSE, catalogue.settings_shown, WAIT,
                                  "Close did not take the failed catalogue away" + session.ending())
            session.terminate()
        finally:
            session.close()
    finally:
        if gateway.holder.fileno() >= 0:
            gateway.holder.close()
        else:
            gateway.shutdown()
            gateway.server_close()
        server.communicate("", timeout=30)


if __name__ == "__main__":
    sys.exit(drawing.run(lambda executable, display, png_dir, home: scenario(
        executable, sys.argv[2], display, png_dir, home), "pelloc-offline-gallery-"))
