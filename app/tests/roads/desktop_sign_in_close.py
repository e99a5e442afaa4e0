#!/usr/bin/env python3
"""A sign-in screen always closes, and a session after a closed one is the session that never opened one, in the
real window under Xvfb against desktop_account.py's scripted services; the stand-in browser never comes back, as
for a person who closes the screen. Three sessions of a new user who goes on without signing in and draws one
stroke on the first page:

- one that never opens a sign-in screen before it is looked at;
- one whose share menu's "Send to Tamsor" shows the sign-in screen (the browser opened on the identity service's
  page, the spinner waiting for it) whose Close brings the page back;
- one whose identity service cannot be reached (its host a port nobody listens on): the same screen says that it
  needs the network, without a spinner, and its Close brings the page back.

Each session is then looked at the same way, and the three looks must be equal: Ctrl+Z takes the stroke back; the
image menu's "From My Pictures" shows the Pictures folder's picture, which a click places; on the organizer the
repeating timers the host names once it rests; the settings' "Download More Apps" shows the catalogue's screen,
whose Close goes back; the settings' "Sign In" shows its sign-in screen (the browser opened, or the network's
message) whose Close brings the organizer back; and the repeating timers after that. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import plistlib
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import desktop_account as account  # noqa: E402
import desktop_app_catalogue as catalogue  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
Screen = drawing.Screen
WAIT = 60 * desktop_window.TIME_SCALE  # liveness bounds: each step shows in a second or two
STROKE_BOX = (260, 320, 760, 420)  # about the stroke the first page is given
SIGN_IN_CLOSE = (32, 22)  # the sign-in screen's Close, at its bar's left
SETTINGS = (31, 27)  # the tool strip's settings button
SIGN_IN_ROW = (180, 104)  # the settings' first row, signed out
DOWNLOAD_APPS = (150, 365)  # the settings' last row
TAMSOR_ROW = 2  # the share menu's "Send to Tamsor"
OFFLINE_TEXT = (200, 260, 824, 310)  # where the sign-in screen's error view writes its message
SPINNER = (492, 364, 532, 404)  # the sign-in screen's spinner, in its middle
IMAGE_DONE = (751, 716)  # the image bar's Done, once a picture is placed


def ink(rows, box):
    """The stroke's grey pixels in the box, well darker than the paper."""
    return len(drawing.where(rows, box, drawing.Bounded(lambda p: sum(p) < 600, (0, 210), (0, 210), (0, 210)), 1))


def sign_in_screen(rows):
    """The sign-in screen: its bar's Close over a white page, no tool bar, no organizer."""
    return drawing.is_white(Screen.pixel(rows, 512, 600)) and drawing.is_white(Screen.pixel(rows, 100, 300)) and \
        drawing.share_icon(rows) < 20 and not drawing.is_home(rows) and \
        len(drawing.where(rows, (4, 10, 60, 34), drawing.Bounded(lambda p: sum(p) < 450), 1)) > 20


def spinning(rows):
    return len(drawing.where(rows, SPINNER, drawing.Bounded(lambda p: sum(p) < 500), 1)) > 20


def says_offline(rows):
    """The error view's message over the screen: a line of grey text under the bar, no spinner."""
    return len(drawing.where(rows, OFFLINE_TEXT, drawing.Bounded(lambda p: sum(p) < 450), 1)) > 200 and \
        not spinning(rows)


def unheard_port():
    """A port on 127.0.0.1 nobody listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def host_timers(screen, session):
    """The repeating timers the host names once it rests: a pointer move that changes nothing lets it sleep."""
    with open(session.log) as f:
        f.seek(0, os.SEEK_END)
        start = f.tell()
    seen = []

    def asleep():
        with open(session.log, errors="replace") as f:
            f.seek(start)
            lines = [line for line in f if "desktop host: asleep, repeating timers" in line]
        seen[:] = lines
        return bool(lines)

    drawing.at_rest(screen.shot, lambda rows: rows, 10)
    screen.xdotool("mousemove", "1000", "740", "mousemove", "1001", "741")
    drawing.wait_for(asleep, WAIT, "the host did not come to rest" + session.ending())
    return seen[-1].split("(ms):", 1)[1].strip()


def close_sign_in(screen, session, back, name):
    """The sign-in screen's Close, until what `back` looks for shows."""
    drawing.click_until(screen, SIGN_IN_CLOSE, back, WAIT, f"{name}: Close left the sign-in screen" + session.ending(),
                        park=(1000, 700), missed=f"{name}_not_closed")


def wait_sign_in(screen, session, log, offline, opened_before, name):
    """The sign-in screen as it waits for the browser (the identity page handed to it) or says it needs the network;
    answers the screen as it shows then."""
    if offline:
        rows = screen.stable(time.monotonic() + WAIT, lambda r: sign_in_screen(r) and says_offline(r),
                             step=f"{name}: the network's message")
        check(len(account.opened(log)) == opened_before, f"{name}: a browser was handed a page it cannot reach")
        return rows
    drawing.wait_for(lambda: len(account.opened(log)) > opened_before, WAIT,
                     f"{name}: the sign-in screen opened no browser" + session.ending())
    # Its spinner turns while it waits: the screen never settles, so one look that shows it is enough.
    drawing.wait_for(lambda: sign_in_screen(screen.shot()) and spinning(screen.shot()), WAIT,
                     f"{name}: no sign-in screen waiting for the browser" + session.ending())
    return screen.shot()


def settings_row(screen, row, shown):
    """Clicks the settings' row until what it opens shows, answering whether it did: the settings at rest first,
    as while they slide in or back they take no clicks. Nothing comes while the settings are gone."""
    for _ in range(5):
        drawing.at_rest(screen.shot, lambda rows: rows, 5)
        if not catalogue.settings_shown(screen.shot()):
            return False
        screen.xdotool("mousemove", *map(str, row), "click", "1", "mousemove", "1010", "760")
        if drawing.poll(lambda: shown(screen.shot()), 5):
            return True
    return False


def look(screen, session, log, offline, name):
    """What the session shows, the same way every time: a dictionary to compare."""
    seen = {}
    # Undo: Ctrl+Z takes the stroke back.
    before = ink(screen.shot(), STROKE_BOX)
    screen.xdotool("key", "ctrl+z")
    drawing.poll(lambda: ink(screen.shot(), STROKE_BOX) < before // 4, WAIT / 4)
    after = screen.stable(time.monotonic() + WAIT, lambda r: True, box=STROKE_BOX, step=f"{name}: undo")
    seen["undo takes the stroke back"] = ink(after, STROKE_BOX) < before // 4
    screen.keep(after, f"sign_in_close_{name}_undone")

    # The image menu's "From My Pictures": the folder's picture, placed by a click.
    images.click(screen, images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, f"sign_in_close_{name}_image_menu")
    images.click(screen, rows[0])
    shown = drawing.poll(lambda: images.box_of(screen.shot(), images.PICTURE) is not None, WAIT / 4)
    seen["From My Pictures shows the pictures"] = shown
    if shown:
        grid = screen.stable(time.monotonic() + WAIT, lambda r: images.box_of(r, images.PICTURE) is not None)
        screen.keep(grid, f"sign_in_close_{name}_pictures")
        left, top, right, bottom = images.box_of(grid, images.PICTURE)
        images.click(screen, ((left + right) // 2, (top + bottom) // 2))
        screen.stable(time.monotonic() + WAIT, lambda r: images.menu_rows(r) is None, step=f"{name}: placed")
        # The image bar's Done gives the header bar back.
        drawing.click_until(screen, IMAGE_DONE, lambda r: drawing.share_icon(r) > 20, WAIT,
                            f"{name}: Done left the image bar" + session.ending())
    drawing.click_until(screen, drawing.CLOSE, drawing.shows_home, WAIT,
                        f"{name}: the page's Close brought no organizer" + session.ending(), missed=f"{name}_no_home")
    # The organizer's one-time tooltip veils it once: a click puts it away.
    if drawing.poll(lambda: drawing.is_veiled_home(screen.shot()), 3):
        drawing.click_until(screen, (900, 700), drawing.is_home, WAIT, f"{name}: the veil stayed" + session.ending())
    seen["timers on the organizer"] = host_timers(screen, session)

    # The settings' "Download More Apps": the catalogue's screen (its failed state here), and its Close.
    drawing.click_until(screen, SETTINGS, catalogue.settings_shown, WAIT,
                        f"{name}: the settings button opened no settings" + session.ending(), park=(1010, 760))
    screen.stable(time.monotonic() + WAIT, catalogue.settings_shown, (62, 0, 726, 768))
    shown = settings_row(screen, DOWNLOAD_APPS, catalogue.failed_state)
    seen["Download More Apps shows the catalogue"] = shown
    if shown:
        screen.keep(screen.stable(time.monotonic() + WAIT, catalogue.failed_state), f"sign_in_close_{name}_catalogue")
        catalogue.click_until(screen, catalogue.CLOSE, catalogue.settings_shown, WAIT,
                              f"{name}: the catalogue's Close" + session.ending())

    # The settings' "Sign In": its screen, and its Close back to the organizer.
    opened_before = len(account.opened(log))
    shown = settings_row(screen, SIGN_IN_ROW, sign_in_screen)
    seen["Sign In shows its screen"] = shown
    if shown:
        screen.keep(wait_sign_in(screen, session, log, offline, opened_before, f"{name} settings"),
                    f"sign_in_close_{name}_settings_sign_in")
        close_sign_in(screen, session, lambda r: drawing.is_home(r) and not sign_in_screen(r), f"{name} settings")
        screen.shot(f"sign_in_close_{name}_settings_closed")
    seen["timers after that sign-in"] = host_timers(screen, session)
    return seen


def first_page_with_a_stroke(screen, session, name):
    """Past the tour without signing in, the first page with one stroke on it."""
    drawing.click_through(screen, session, name)
    drawing.dismiss_tooltips(screen, screen.shot, name)
    blank = drawing.settled_page(screen, name, time.monotonic() + WAIT)
    points = drawing.drag_points(0, 1, 370, 40)
    drawing.drag(screen, points)
    rows = screen.stable(time.monotonic() + WAIT, lambda r: ink(r, STROKE_BOX) > 100, step=f"{name}: the stroke")
    return blank, rows


def session_look(executable, display, home, environment, screen, log, name, offline=False, share_first=False):
    session = drawing.Session(executable, display, home, name, environment)
    try:
        first_page_with_a_stroke(screen, session, name)
        if share_first:
            # Send to Tamsor signed out: its sign-in screen, and Close back to the page.
            opened_before = len(account.opened(log))
            drawing.click_until(screen, drawing.SHARE, lambda r: drawing.menu_top(r) is not None, WAIT,
                                f"{name}: no share menu" + session.ending())
            top = drawing.menu_top(screen.stable(time.monotonic() + WAIT, lambda r: drawing.menu_top(r) is not None))
            images.click(screen, (drawing.MENU_X, top + TAMSOR_ROW * drawing.MENU_ROW + drawing.MENU_ROW // 2))
            screen.keep(wait_sign_in(screen, session, log, offline, opened_before, name),
                        f"sign_in_close_{name}_share_sign_in")
            close_sign_in(screen, session, lambda r: drawing.share_icon(r) > 20 and not sign_in_screen(r), name)
            screen.keep(screen.stable(time.monotonic() + WAIT, lambda r: drawing.share_icon(r) > 20), f"sign_in_close_"
                        f"{name}_share_closed")
        seen = look(screen, session, log, offline, name)
        print(f"{name}: {seen}")
        session.terminate()
        return seen
    finally:
        session.close()


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = Screen(display, png_dir)
    try:
        looks = {}
        for name, offline, share_first in (("never_opened", False, False), ("share_closed", False, True),
                                           ("share_closed_offline", True, True)):
            # A home of its own, with one picture in its Pictures folder and a browser that never comes back.
            where = os.path.join(home, name)
            os.makedirs(os.path.join(where, "Pictures"))
            images.write_picture(os.path.join(where, "Pictures", "poppy.png"), 240, 160, images.PICTURE)
            folder, log = account.install_browser(where)
            environment = account.environment(where, service, folder)
            if offline:
                with open(environment["PELLOC_CONFIGURATION"], "rb") as f:
                    settings = plistlib.load(f)
                settings["IMSHostProduction"] = f"http://127.0.0.1:{unheard_port()}"
                with open(environment["PELLOC_CONFIGURATION"], "wb") as f:
                    plistlib.dump(settings, f)
            looks[name] = session_look(executable, display, where, environment, screen, log, name, offline,
                                       share_first)
        baseline = looks["never_opened"]
        check(all(value is True for key, value in baseline.items() if not key.startswith("timers")),
              f"a session that never opened a sign-in screen: {baseline}")
        check("83" not in baseline["timers on the organizer"].split(), f"a spinner's timer at rest: {baseline}")
        for name, seen in looks.items():
            check(seen == baseline, f"{name} differs from a session that never opened a sign-in screen: {seen} against "
                                    f"{baseline}")
    finally:
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-sign-in-close-"))
