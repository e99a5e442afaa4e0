#!/usr/bin/env python3
"""The sync-location picker in the real window under Xvfb (xdotool): a user whose profile lists two clouds signs
in from the first-run tour (the scripted identity and profile service and stand-in browser of
desktop_account.py); the picker shows over the tour with the public cloud first; a click on the other row closes
it, the heads-up check shows and the home screen follows; the clicked cloud is the stored default. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import plistlib
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402

check = drawing.check
# The picker's form sheet at the centre of a 1024 x 768 window: 540 x 620, its bar 44 high, then the section
# header and 44-point rows.
SHEET = (242, 74, 782, 694)


class TwoClouds(account.Service):
    """The scripted services of the sign-in script, with a private cloud beside the public one."""

    def profile(self):
        profile = super().profile()
        profile["endpoints"].append({"id": "corp", "etag": "1", "name": "Corp Storage", "status": "ONLINE",
                                     "private": True,
                                     "features": {"files": {"storage": {"uri": self.url("/storage/")}}}})
        return profile


def sheet_shown(rows):
    """A white sheet at the centre over a dimmed window: white inside, darker than the tour outside."""
    x0, y0, x1, y1 = SHEET
    inside = all(drawing.is_white(drawing.Screen.pixel(rows, x, y)) for x, y in ((x0 + 20, y1 - 20), (x1 - 20, y1 - 20)))
    outside = drawing.Screen.pixel(rows, 100, 400)
    return inside and max(outside) < 200


def text_rows(rows):
    """The y of each band of text inside the sheet below its bar: the header's lines, then one per row."""
    x0, y0, x1, y1 = SHEET
    dark = [y for y in range(y0 + 50, y1) if any(max(drawing.Screen.pixel(rows, x, y)) < 170
                                                  for x in range(x0 + 45, x0 + 260, 2))]
    bands, start = [], None
    for y in range(y0 + 50, y1 + 1):
        if y in dark and start is None:
            start = y
        elif y not in dark and start is not None:
            bands.append((start + y) // 2)
            start = None
    return bands


def hud_check_shown(rows):
    """The heads-up check at the window's centre: accent-coloured pixels there."""
    return sum(1 for x in range(462, 562, 2) for y in range(334, 434, 2)
               if drawing.is_accent(drawing.Screen.pixel(rows, x, y))) >= 20


def with_empty_gallery(configuration, server_executable, *arguments):
    """The loopback portfolio server with no projects (and the program's further `arguments`), the settings'
    gateway pointed at it: the home screen's gallery card settles at once instead of alerting that it cannot
    load."""
    server = subprocess.Popen([server_executable, "0", *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    line = server.stdout.readline().split()
    check(len(line) == 2 and line[0] == "port", f"the portfolio server said {line}")
    with open(configuration, "rb") as f:
        settings = plistlib.load(f)
    for key in ("FolivoGatewayProductionURL", "FolivoGatewayStagingURL"):
        settings[key] = f"http://127.0.0.1:{line[1]}/"
    with open(configuration, "wb") as f:
        plistlib.dump(settings, f)
    return server


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    service = TwoClouds()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    gallery = with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable)
    session = drawing.Session(executable, display, home, "picker", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown)
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: sheet_shown(screen.shot()), 90,
                         "two clouds brought no sync-location picker" + session.ending())
        # The sheet with its rows: a busy program shows the bare sheet for a while before its list.
        picker = screen.stable(time.monotonic() + 30, lambda r: sheet_shown(r) and len(text_rows(r)) >= 3,
                               step="the picker's rows")
        screen.shot("picker_in_window")
        bands = text_rows(picker)
        print("text bands in the sheet:", bands)
        check(len(bands) >= 3, f"the picker shows {len(bands)} bands of text, not a header and two clouds")
        # The last band is the second cloud's row: the private one, after the public.
        x = SHEET[0] + 150
        screen.xdotool("mousemove", str(x), str(bands[-1]), "click", "1", "mousemove", "1000", "20")
        drawing.wait_for(lambda: not sheet_shown(screen.shot()), 30, "a click on a row did not close the picker")
        if not drawing.poll(lambda: hud_check_shown(screen.shot()), 30):
            screen.shot("picker_no_check")
            raise drawing.Failure("no heads-up check after the choice")
        screen.shot("picker_chosen_check")
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 90, "the home screen did not follow the choice")
        session.terminate()
        defaults = os.path.join(home, "data", "pelloc", "Library", "Preferences", "com.voruza.pelloc.plist")
        with open(defaults, "rb") as f:
            stored = plistlib.load(f)
        chosen = stored.get("com.voruza.qj.xrk.defaultCloud")
        print("default cloud stored:", type(chosen).__name__, len(chosen or b""))
        check(chosen and b"corp" in bytes(chosen), "the clicked cloud is not the stored default")
    finally:
        session.close()
        service.stop()
        gallery.communicate("", timeout=30)


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-picker-"))
