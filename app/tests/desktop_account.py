#!/usr/bin/env python3
"""What the window scripts of a signed-in user share: one scripted service on 127.0.0.1 for the identity,
profile, storage (with the pen clipboard in it) and gallery services, the program's configuration aimed at it,
a stand-in `xdg-open` that follows the sign-in page as a browser would, a Secret Service of the test's own on a
private bus, and the tour's "Sign in" that starts it all."""
import base64
import hashlib
import http.server
import json
import os
import plistlib
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

SIGN_IN = (790 - 20, 700)  # inside the tour bar's sign-in button, left of its right edge

ACCOUNT = "D1E5A7@VoruzaID"
ACCESS_TOKEN = "access-desktop-0123456789abcdef"
CODE = "code-desktop-0123456789"
DEVICE_TOKEN = "device-desktop-0123456789abcdef"
REFRESH_TOKEN = "refresh-desktop-0123456789abcdef"
COOKIE = "ims_session=desktop-session"


class Service(http.server.ThreadingHTTPServer):
    """The identity service under /ims, the profile service at /api/v2/profile, a storage service under
    /storage that keeps what is written to it (the first project's backup) and tells its quota (2.5 of 20
    used), the pen clipboard in that storage, and the portfolio gallery's search with no projects, on
    127.0.0.1: every request is kept, in order."""

    daemon_threads = True
    handler = None  # a subclass's own request handler, serving more than these; Handler when None

    def __init__(self):
        super().__init__(("127.0.0.1", 0), self.handler or Handler)
        self.lock = threading.Lock()  # guards requests, stored, pens and clippings
        self.requests = []
        self.stored = {}  # path -> (body, etag)
        self.pens = {}  # pen serial -> its owner link
        self.clippings = {}  # device link -> (body, content type)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server_address[1]}{path}"

    def seen(self, path):
        with self.lock:
            return [r for r in self.requests if r["path"] == path]

    def stop(self):
        self.shutdown()
        self.server_close()

    def profile(self):
        return {"userId": ACCOUNT, "email": "ada@example.com", "first_name": "Ada", "last_name": "Lovelace",
                "displayName": "Ada Lovelace", "endpoints": [
                    {"id": "public", "etag": "1", "name": "Cirrane", "status": "ONLINE", "private": False,
                     "features": {"files": {"storage": {"uri": self.url("/storage/")}}}}]}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def record(self):
        parts = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        entry = {"method": self.command, "path": parts.path, "query": dict(urllib.parse.parse_qsl(parts.query)),
                 "form": dict(urllib.parse.parse_qsl(raw.decode("utf-8", "replace"))), "headers": dict(self.headers),
                 "raw": raw}
        with self.server.lock:
            self.server.requests.append(entry)
        return entry

    def answer(self, status, body=b"", content_type="application/json", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def clipboard(self, entry):
        """The pen clipboard under the storage: "clipboard?_=N" registers a pen by the serial in x-device-id
        and answers its owner link (with ";create=false" only a known pen's), a PUT of "clipboard/<name>.png"
        keeps a clipping and answers its device link, "/device-links/<link>" gives it back and a DELETE of
        "clipboard/<name>" forgets it. Answers whether the request was the clipboard's."""
        path, method = entry["path"], entry["method"]
        identity = self.headers.get("x-device-id", "")
        serial = identity.split(";", 1)[0]
        with self.server.lock:
            if path == "/storage/clipboard" and method == "GET" and serial:
                if ";create=false" not in identity:
                    self.server.pens.setdefault(serial, "owner-" + hashlib.md5(serial.encode()).hexdigest()[:12])
                link = self.server.pens.get(serial)
                self.answer(200, b'{"children":[]}', "application/vnd.voruza.directory+json",
                            headers=[("x-device-link", link)] if link else [])
            elif path.startswith("/storage/clipboard/") and method == "PUT":
                link = "clip-" + path.rsplit("/", 1)[-1].split(".", 1)[0]
                self.server.clippings[link] = (entry["raw"], self.headers.get("content-type", ""))
                self.answer(201, b"{}", headers=[("x-device-link", link)])
            elif path.startswith("/device-links/") and method == "GET":
                found = self.server.clippings.get(urllib.parse.unquote(path[len("/device-links/"):]))
                if found:
                    self.answer(200, found[0], found[1])
                else:
                    self.answer(404, b"{}")
            elif path.startswith("/storage/clipboard/") and method == "DELETE":
                link = "clip-" + path.rsplit("/", 1)[-1].split(".", 1)[0]
                self.answer(204 if self.server.clippings.pop(link, None) else 404)
            else:
                return False
        return True

    def storage(self, entry):
        """Directories, components and manifests as written; each write gets an etag, a version and its MD5."""
        path = entry["path"]
        with self.server.lock:
            if entry["method"] in ("PUT", "POST"):
                version = str(len(self.server.stored) + 1)
                self.server.stored[path] = (entry["raw"], f'"{version}"')
                md5 = base64.b64encode(hashlib.md5(entry["raw"]).digest()).decode()
                self.answer(201, json.dumps({"md5": md5}).encode(),
                            headers=[("ETag", f'"{version}"'), ("x-latest-version", version)])
            elif entry["method"] == "DELETE":
                self.server.stored.pop(path, None)
                self.answer(200)
            elif path in self.server.stored:
                body, etag = self.server.stored[path]
                self.answer(200, body, headers=[("ETag", etag)])
            else:
                self.answer(404, b"{}")

    def do_PUT(self):
        entry = self.record()
        if not self.clipboard(entry):
            self.storage(entry)

    def do_DELETE(self):
        entry = self.record()
        if not self.clipboard(entry):
            self.storage(entry)

    def do_GET(self):
        entry = self.record()
        if self.clipboard(entry):
            pass
        elif entry["path"].startswith("/storage/"):
            self.storage(entry)
        elif entry["path"] == "/profile/quota":
            self.answer(200, json.dumps({"storage_used": 2.5, "storage_available": 17.5,
                                         "storage_quota": 20}).encode())
        elif entry["path"] == "/v2/projects":
            self.answer(200, json.dumps({"projects": []}).encode())
        elif entry["path"] == "/ims/authorize/v1":
            redirect, state = entry["query"].get("redirect_uri", ""), entry["query"].get("state", "")
            target = redirect + ("&" if "?" in redirect else "?") + urllib.parse.urlencode(
                {"code": CODE, "state": state})
            self.answer(302, headers=[("Location", target)])
        elif entry["path"] == "/ims/validate_token/v1":
            self.answer(200, json.dumps({"expires_at": 4102444800000}).encode())
        elif entry["path"] == "/api/v2/profile":
            self.answer(200, json.dumps(self.server.profile()).encode())
        else:
            self.answer(404, b"{}")

    def do_POST(self):
        entry = self.record()
        if entry["path"].startswith("/storage/"):
            self.storage(entry)
        elif entry["path"] == "/ims/token/v1":
            grant = {"access_token": ACCESS_TOKEN, "refresh_token": REFRESH_TOKEN, "device_token": DEVICE_TOKEN,
                     "userId": ACCOUNT, "expires_in": 86400000}
            self.answer(200, json.dumps(grant).encode(), headers=[("Set-Cookie", COOKIE + "; Path=/")])
        elif entry["path"] == "/ims/logout/v1":
            self.answer(200, b"{}")
        else:
            self.answer(404, b"{}")


BROWSER = r'''#!{python}
"""Stands in for the desktop's browser: notes the address it is given, waits until {go} exists (the test
looks at the window meanwhile), then follows the address through its redirects, one JSON line per visit in
{log}."""
import http.client, json, os, sys, urllib.parse
sys.path.insert(0, {tests!r})
import desktop_window
address = sys.argv[1] if len(sys.argv) > 1 else ""
with open({log!r}, "a") as log:
    log.write(json.dumps({{"opened": address}}) + "\n")
desktop_window.poll(lambda: os.path.exists({go!r}), 120)
for _ in range(5):
    parts = urllib.parse.urlsplit(address)
    if parts.scheme != "http":
        break
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
    answer = connection.getresponse()
    body = answer.read().decode("utf-8", "replace")
    with open({log!r}, "a") as log:
        log.write(json.dumps({{"address": address, "status": answer.status, "body": body}}) + "\n")
    if answer.status != 302:
        break
    address = answer.getheader("Location")
'''


def install_browser(home):
    """An `xdg-open` of our own in a folder of the home, put first on PATH; its visits land in browser.log."""
    folder = os.path.join(home, "bin")
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(home, "browser.log")
    path = os.path.join(folder, "xdg-open")
    with open(path, "w") as f:
        f.write(BROWSER.format(python=sys.executable, log=log, go=os.path.join(home, "go"),
                               tests=os.path.dirname(os.path.abspath(__file__))))
    os.chmod(path, 0o755)
    return folder, log


def let_the_browser_go(home):
    open(os.path.join(home, "go"), "w").close()


def opened(log):
    return [v["opened"] for v in visits(log) if "opened" in v]


def visits(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [json.loads(line) for line in f if line.strip()]


def write_configuration(home, service):
    """The program's own settings with the client and the three services pointed at the scripted one."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Configuration.plist")
    with open(source, "rb") as f:
        settings = plistlib.load(f)
    settings.update({
        "IMSClientID": "PellocDesktopTest",
        "IMSClientSecret": "desktop-test-client-secret",
        "IMSHostProduction": service.url(""),
        "ProfileServiceProductionURL": service.url("/"),
        "FallbackStorageProductionURL": service.url("/storage/"),
        "FallbackImageServiceProductionURL": service.url("/images/"),
        "StorageServiceProductionURL": service.url("/storage/"),
        "FolivoGatewayProductionURL": service.url("/"),
    })
    path = os.path.join(home, "Configuration.plist")
    with open(path, "wb") as f:
        plistlib.dump(settings, f)
    return path


def start_keyring(home):
    """A Secret Service of our own on the private bus dbus-run-session gave this process, where the program
    keeps its tokens."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home)
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"], input=b"test\n",
                   env=env, check=True, capture_output=True)
    # The daemon's starter can end before the daemon holds its name on the bus. A program asking then has the bus
    # start the machine's own keyring, which has no default collection: its sign-in is not kept and its next launch
    # is signed out. So the name and the login collection are waited for; the asks here start nothing, as the
    # collection is read only once the name has an owner. 60 s is a liveness bound: it takes a moment.
    drawing.wait_for(lambda: keyring_ready(env), 60, "the keyring took no name on the session bus")


def keyring_ready(env):
    """Whether the session bus's Secret Service is up with its default collection."""
    owned = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                            "org.freedesktop.secrets"], env=env, capture_output=True, text=True)
    if "true" not in owned.stdout:
        return False
    alias = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                            "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.ReadAlias",
                            "default"], env=env, capture_output=True, text=True)
    return alias.returncode == 0 and "/collection/" in alias.stdout


def environment(home, service, browser_folder, keyring=True, **extra):
    """The program's variables for a user of the scripted service, whose browser is the stand-in. Without `keyring`
    the program has no session bus, as the README runs it on a machine without a desktop: it keeps no sign-in."""
    env = {"PELLOC_CONFIGURATION": write_configuration(home, service),
           "PATH": browser_folder + os.pathsep + os.environ.get("PATH", "")}
    if keyring:
        env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    env.update(extra)
    return env


def press_sign_in(screen, session, log):
    """Clicks the tour bar's "Sign in" until the sign-in screen has handed the stand-in browser its page."""
    # The window takes clicks once the launch has made it interactive: until then, click again. The tour's bar at
    # rest first: while it comes in it takes no clicks.
    session.wait_for_launch()
    drawing.at_rest(screen.shot, lambda rows: rows[SIGN_IN[1] - 40:SIGN_IN[1] + 40], 10)
    for _ in range(20):
        screen.xdotool("mousemove", str(SIGN_IN[0]), str(SIGN_IN[1]), "click", "1", "mousemove", "1000", "20")
        if drawing.poll(lambda: opened(log) or not drawing.tour_shown(screen.shot()), 3):
            break
    drawing.wait_for(lambda: opened(log), 60, "the sign-in screen opened no browser" + session.ending())


def sign_in_with_first_project(screen, session, home, log, name):
    """A new user signs in from the tour through the stand-in browser and reaches the organizer, where the first
    sign-in has made the first project; the list is brought onto its card."""
    drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
    press_sign_in(screen, session, log)
    let_the_browser_go(home)
    drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 120,
                     "the sign-in did not reach the organizer" + session.ending())
    alive = lambda: session.process.poll() is None  # noqa: E731
    drawing.show_signed_in_first_project(screen, screen.shot, alive, name, home)


def open_first_page(screen, session, home, log, name):
    """The signed-in first project's first page, past its tutorials and tooltips; answers the settled page."""
    sign_in_with_first_project(screen, session, home, log, name)
    drawing.open_first_page(screen, session, name, time.monotonic() + 60)
    if not session.tutorials_seen and drawing.close_tutorials(screen, screen.shot, name):
        drawing.dismiss_tooltips(screen, screen.shot, name)
        session.tutorials_seen = True
    return drawing.settled_page(screen, name, time.monotonic() + 60)


def main(script, scenario, prefix):
    """Runs `scenario(*arguments, display, png_dir, home)` with the script's arguments (the program first) in a
    home of its own, on an Xvfb of its own and a private session bus: the script runs itself again under
    dbus-run-session with "--inner"."""
    if len(sys.argv) >= 4 and sys.argv[1] == "--inner":
        png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
        *arguments, display = sys.argv[2:]
        try:
            with tempfile.TemporaryDirectory(prefix=prefix) as home:
                scenario(*arguments, display, png_dir, home)
        except drawing.Failure as failure:
            print("FAIL:", failure)
            return 1
        return 0
    server, display = desktop_window.start_xvfb()
    try:
        # A liveness bound, above the longest script's registered time-out, which ctest enforces.
        inner = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--inner",
                                *sys.argv[1:], display], timeout=1800)
        return inner.returncode
    finally:
        server.terminate()
        server.wait()
