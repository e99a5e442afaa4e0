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
import os
import plistlib
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
from desktop_account import (ACCESS_TOKEN, CODE, COOKIE, DEVICE_TOKEN, REFRESH_TOKEN, Service,  # noqa: E402
                             install_browser, let_the_browser_go, opened, start_keyring, visits)

check = drawing.check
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
        # The home at rest: while it slides in it takes no clicks.
        drawing.at_rest(screen.shot, lambda rows: rows, 5)
        veiled = drawing.is_veiled_home(screen.shot()) or drawing.bubble_shown(screen.shot())
        screen.xdotool("mousemove", str(SETTINGS[0]), str(SETTINGS[1]), "click", "1", "mousemove", "1000", "760")
        # A click that put the veil away opens nothing: the next one goes once the home is bare and at rest.
        def opened_or_unveiled():
            rows = screen.shot()
            return sign_out_row_shown(rows) or veiled and not drawing.is_veiled_home(rows) and \
                not drawing.bubble_shown(rows)
        if drawing.poll(opened_or_unveiled, 3) and sign_out_row_shown(screen.shot()):
            break
    # The backup row's spinner may turn: the panel is taken as soon as it shows.
    drawing.wait_for(lambda: sign_out_row_shown(screen.shot()), 30, "the settings showed no Sign Out")
    screen.shot("signin_settings")
    for _ in range(5):
        # The account menu at rest about its row: while it slides in it takes no clicks.
        drawing.at_rest(screen.shot, lambda rows: rows[SIGN_OUT[1] - 30:SIGN_OUT[1] + 30], 5)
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


def scenario(executable, display, png_dir, home):
    start_keyring(home)
    service = Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = install_browser(home)
    trace_everything(home)
    environment = account.environment(home, service, folder, PELLOC_LOG_LEVEL="debug")
    session = drawing.Session(executable, display, home, "signin", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown)
        screen.shot("signin_tour")
        account.press_sign_in(screen, session, log)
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

        drawing.wait_for(lambda: (lambda shot: drawing.is_home(shot) or drawing.is_veiled_home(shot))(screen.shot()),
                         90, "the organizer did not follow the sign-in" + session.ending())

        def home_without_tooltip(shot):
            # The one-time Add a Project tooltip veils the home screen; a click beside it puts it away.
            if drawing.is_veiled_home(shot):
                screen.xdotool("mousemove", "600", "700", "click", "1", "mousemove", "1000", "760")
                return False
            return drawing.is_home(shot)

        screen.stable(time.monotonic() + 30, home_without_tooltip)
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


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-signin-"))
