#!/usr/bin/env python3
"""A new user signs in from the first-run tour in the real window under Xvfb. The program's configuration points
the identity, profile and storage services at one scripted service on 127.0.0.1, and the browser it opens
links in is a stand-in `xdg-open` first on PATH that follows the address as a browser would. "Sign in" on the
tour's bar opens the sign-in screen, whose spinner turns while the browser visits the authorize page; its 302
reaches the program's one-shot listener with the code and the attempt's state, the program exchanges the code
(its PKCE verifier hashing to the challenge the browser carried, the redirect the listener's own), reads the
profile with its single cloud and the tour gives way to the organizer. Its tokens are in the keychain (a
Secret Service of the test's own on a private bus): a relaunch opens the organizer with no tour and no browser.
There the settings button opens the account menu, whose Sign Out asks to switch accounts; Yes signs out once the
first project's backup is stored, the revocation going out without the cookie the identity service set, and the
tour comes back, also at the next launch. With verbose sign-in logging on, the log never shows the code, a whole
token, the state or the verifier. Screenshots go to $PELLOC_TEST_PNG_DIR."""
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

check = drawing.check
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
    used), and the portfolio gallery's search with no projects, on 127.0.0.1: every request is kept, in order."""

    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.lock = threading.Lock()  # guards requests and stored
        self.requests = []
        self.stored = {}  # path -> (body, etag)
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
        self.storage(self.record())

    def do_DELETE(self):
        self.storage(self.record())

    def do_GET(self):
        entry = self.record()
        if entry["path"].startswith("/storage/"):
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


def centre(rows):
    return [drawing.Screen.pixel(rows, x, y) for x in range(492, 532) for y in range(364, 404)]


def spinner_shown(rows):
    """The sign-in screen over the tour: a white page with the grey spokes of its spinner at the centre."""
    return any(max(p) < 200 for p in centre(rows)) and drawing.is_white(drawing.Screen.pixel(rows, 200, 200))


def trace_everything(home):
    """Verbose sign-in logging on from the first launch, so that the log shows whatever the sign-in traces."""
    folder = os.path.join(home, "data", "pelloc", "Library", "Preferences")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "com.voruza.pelloc.plist"), "wb") as f:
        plistlib.dump({"keyVoruzaCirraneKitVerboseAuthLogging": True}, f)


def secrets_in(path, secrets):
    with open(path, errors="replace") as f:
        text = f.read()
    return [secret for secret in secrets if secret and secret in text]


SETTINGS = (31, 27)  # the home screen's settings button, top left of its tool strip
SIGN_OUT = (445, 430)  # the account menu's "Sign Out" row beside the main menu
YES = (444, 431)  # "Yes" of the "Switch Accounts" alert


def sign_out_row_shown(rows):
    """The row's title in the accent colour, its thin letters lighter where they are smoothed."""
    return sum(1 for p in (drawing.Screen.pixel(rows, x, y) for x in range(405, 490) for y in range(420, 442))
               if p[2] > p[0] + 60 and p[2] > 150) > 20


def alert_shown(rows):
    """A drawn alert in the middle (white) over the dimmed settings (the account column no longer white)."""
    return (drawing.is_white(drawing.Screen.pixel(rows, 600, 445)) and
            not drawing.is_white(drawing.Screen.pixel(rows, 700, 600)))


def sign_out(screen, session, service):
    """The settings button opens the settings with the account menu; its "Sign Out" asks to switch accounts,
    and Yes signs out once the first project's backup is stored: the identity service hears the revocation
    without the cookie its token answer set, and the tour comes back."""
    for _ in range(10):  # the first click may only put away the add-a-project tooltip
        screen.xdotool("mousemove", str(SETTINGS[0]), str(SETTINGS[1]), "click", "1", "mousemove", "1000", "760")
        if drawing.poll(lambda: sign_out_row_shown(screen.shot()), 3):
            break
    # The backup row's spinner may turn: the panel is taken as soon as it shows.
    drawing.wait_for(lambda: sign_out_row_shown(screen.shot()), 30, "the settings showed no Sign Out")
    screen.shot("signin_settings")
    for _ in range(5):
        screen.xdotool("mousemove", str(SIGN_OUT[0]), str(SIGN_OUT[1]), "click", "1", "mousemove", "1000", "760")
        if drawing.poll(lambda: alert_shown(screen.shot()), 3):
            break
    drawing.wait_for(lambda: alert_shown(screen.shot()), 30, "Sign Out asked nothing" + session.ending())
    screen.shot("signin_switch_accounts")
    screen.xdotool("mousemove", str(YES[0]), str(YES[1]), "click", "1", "mousemove", "1000", "760")
    drawing.wait_for(lambda: service.seen("/ims/logout/v1"), 90, "Yes did not sign out" + session.ending())
    check(any(path.endswith("/manifest") for path in service.stored), "the backup was stored before signing out")
    revocation = service.seen("/ims/logout/v1")[0]
    check(revocation["form"].get("access_token") == ACCESS_TOKEN, "the revocation names the account's token")
    with service.lock:
        carried = [r for r in service.requests if COOKIE in r["headers"].get("Cookie", "")]
    check(carried, "the identity service's cookie was sent while signed in")
    check("Cookie" not in revocation["headers"], f"the revocation carried {revocation['headers'].get('Cookie')}")
    drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 60, "the tour did not come back" + session.ending())
    screen.stable(time.monotonic() + 30, drawing.tour_shown)
    screen.shot("signin_signed_out")


def start_keyring(home):
    """A Secret Service of our own on the private bus dbus-run-session gave this process, where the program
    keeps its tokens."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home)
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"], input=b"test\n",
                   env=env, check=True, capture_output=True)


def scenario(executable, display, png_dir, home):
    start_keyring(home)
    service = Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = install_browser(home)
    trace_everything(home)
    environment = {"PELLOC_CONFIGURATION": write_configuration(home, service),
                   "PATH": folder + os.pathsep + os.environ.get("PATH", ""),
                   "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"], "PELLOC_LOG_LEVEL": "debug"}
    session = drawing.Session(executable, display, home, "signin", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown)
        screen.shot("signin_tour")
        # The window takes clicks once the launch has made it interactive: until then, click again.
        for _ in range(20):
            screen.xdotool("mousemove", str(SIGN_IN[0]), str(SIGN_IN[1]), "click", "1", "mousemove", "1000", "20")
            if drawing.poll(lambda: opened(log) or not drawing.tour_shown(screen.shot()), 3):
                break
        drawing.wait_for(lambda: opened(log), 60, "the sign-in screen opened no browser" + session.ending())
        drawing.wait_for(lambda: spinner_shown(screen.shot()), 30, "the sign-in screen shows no spinner")
        first = screen.shot("signin_screen")
        check(drawing.poll(lambda: spinner_shown(screen.shot()) and centre(screen.shot()) != centre(first), 5),
              "the sign-in screen's spinner turns while the browser has the page")
        check(not service.seen("/ims/authorize/v1"), "the program itself asked nothing of the identity service")
        let_the_browser_go(home)
        drawing.wait_for(lambda: service.seen("/ims/token/v1"), 60,
                         "the browser's redirect brought no code to the token endpoint" + session.ending())
        authorize = service.seen("/ims/authorize/v1")[0]["query"]
        token = service.seen("/ims/token/v1")[0]["form"]
        redirect = urllib.parse.urlsplit(authorize["redirect_uri"])
        check(redirect.scheme == "http" and redirect.hostname == "127.0.0.1" and redirect.path == "/complete",
              f"the redirect is the listener's: {authorize['redirect_uri']}")
        check(token.get("code") == CODE, f"the code the browser brought is exchanged: {token}")
        check(token.get("redirect_uri") == authorize["redirect_uri"], "the grant names the attempt's redirect")
        digest = hashlib.sha256(token.get("code_verifier", "").encode()).digest()
        challenge = base64.urlsafe_b64encode(digest).decode().rstrip("=")
        check(authorize.get("code_challenge_method") == "S256" and authorize.get("code_challenge") == challenge,
              "the verifier hashes to the challenge the browser carried")
        hops = [v for v in visits(log) if "status" in v]
        check(len(opened(log)) == 1 and opened(log)[0].startswith(service.url("/ims/authorize/v1?")),
              f"the browser was given the authorize address once: {opened(log)}")
        check(len(hops) == 2 and hops[0]["status"] == 302 and hops[1]["status"] == 200,
              f"the browser went from the authorize page to the program's page: {hops}")
        check("<script" not in hops[1]["body"].lower(), "the program's completion page has no script")
        secrets = [CODE, ACCESS_TOKEN, DEVICE_TOKEN, REFRESH_TOKEN, authorize.get("state"), token.get("code_verifier")]
        check(not secrets_in(session.log, secrets), f"the log shows {secrets_in(session.log, secrets)}")

        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 90,
                         "the organizer did not follow the sign-in" + session.ending())
        screen.stable(time.monotonic() + 30, drawing.is_home)
        screen.shot("signin_signed_in")
        check(not drawing.tour_shown(screen.shot()), "the tour went once the account and its one cloud were known")
        check(service.seen("/api/v2/profile"), "the profile with the account's clouds was read")
        check(not service.seen("/ims/logout/v1"), "nothing signed the account out")
        session.terminate()
        session.close()

        # The tokens are in the keychain: the next launch goes to the organizer without the tour or the browser.
        session = drawing.Session(executable, display, home, "relaunch", environment)
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 120,
                         "the relaunch did not open the organizer" + session.ending())
        rows = screen.stable(time.monotonic() + 30, drawing.is_home)
        screen.shot("signin_relaunch")
        check(not drawing.tour_shown(rows), "the relaunch showed the tour")
        check(len(service.seen("/ims/authorize/v1")) == 1 and len(opened(log)) == 1,
              "the relaunch opened no sign-in page")
        sign_out(screen, session, service)
        session.terminate()
        session.close()

        # Signed out for good: the next launch shows the tour again.
        session = drawing.Session(executable, display, home, "signed_out", environment)
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120,
                         "the launch after signing out did not show the tour" + session.ending())
        screen.shot("signin_signed_out_relaunch")
        session.terminate()
    finally:
        session.close()
        service.stop()


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inner":
        png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
        try:
            with tempfile.TemporaryDirectory(prefix="pelloc-signin-") as home:
                scenario(sys.argv[2], sys.argv[3], png_dir, home)
        except drawing.Failure as failure:
            print("FAIL:", failure)
            return 1
        return 0
    server, display = desktop_window.start_xvfb()
    try:
        inner = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                                sys.argv[1], display], timeout=600)
        return inner.returncode
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
