#!/usr/bin/env python3
"""A user who goes on without signing in, in the real window under Xvfb, against a scripted identity, profile and
storage service on 127.0.0.1 whose community gallery does not answer. "Continue without signing in" leaves the
tour, and the relaunch opens the organizer with no tour and no alert over it, also once the gallery's query has
failed; the colour panel's "My Library" tab is disabled. The settings show "Sign In" in place of the account: no
Sign Out beside them; its click starts the sign-in in the stand-in browser, and once signed in the settings' Sign
Out brings the tour back, after which the colour panel's library tab is disabled again. Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_sign_in as sign_in  # noqa: E402
from desktop_account import Service, install_browser, let_the_browser_go, opened, start_keyring  # noqa: E402

check = drawing.check
Screen = drawing.Screen
COLOR_BUTTON = (691, 22)  # the marking-tool menu's colour swatch
AWAY = (120, 700)
SIGN_IN_ROW = (180, 110)  # the main menu's first row


def settings_shown(rows):
    """The settings' white main menu over the home screen's left side."""
    return all(drawing.is_white(Screen.pixel(rows, x, y)) for x, y in ((200, 300), (300, 600), (100, 700)))


def darkest(rows, x0, x1, y0=118, y1=140):
    return min(sum(Screen.pixel(rows, x, y)) for x in range(x0, x1) for y in range(y0, y1))


def panel_shown(rows):
    """The colour panel under its swatch: the Explore tab's dark title."""
    return darkest(rows, 668, 724) < 300 and drawing.is_white(Screen.pixel(rows, 560, 200))


def check_library_tab_disabled(screen, session, name):
    """The colour button opens the panel; its "My Library" tab's title is drawn disabled, far lighter than the
    Explore tab's beside it. A tap away closes it (and the eyedropper's one-time tip after it)."""
    deadline = time.monotonic() + 30
    page = screen.shot()
    for _ in range(5):
        screen.xdotool("mousemove", str(COLOR_BUTTON[0]), str(COLOR_BUTTON[1]), "click", "1",
                       "mousemove", "1000", "740")
        if drawing.poll(lambda: panel_shown(screen.shot()), 5):
            break
    rows = screen.stable(deadline, panel_shown, step=f"{name}: the colour panel")
    screen.shot(f"{name}_colour_panel")
    explore, library = darkest(rows, 668, 724), darkest(rows, 756, 834)
    print(f"{name}: the darkest of Explore's title {explore}, of My Library's {library}")
    check(library - explore > 150, f"{name}: My Library ({library}) is drawn as enabled as Explore ({explore})")
    for _ in range(2):
        before = screen.shot()
        screen.xdotool("mousemove", str(AWAY[0]), str(AWAY[1]), "click", "1", "mousemove", "1000", "740")
        drawing.poll(lambda: screen.shot() != before, 5)
        # The page as it was before the panel: no tip came after it (it comes once), so nothing is left to close.
        if screen.stable(deadline, lambda r: not panel_shown(r)) == page:
            break


def settled_launch(screen, session):
    """Waits until the launch has done all it starts: a pointer move that changes nothing lets the host go to sleep,
    and its line says so. Whatever the launch would raise (the gallery's network alert among it) has come by then."""
    with open(session.log) as f:
        f.seek(0, os.SEEK_END)
        start = f.tell()

    def asleep():
        with open(session.log) as f:
            f.seek(start)
            return "desktop host: asleep" in f.read()

    screen.xdotool("mousemove", "1000", "740", "mousemove", "1001", "741")
    # 60 s is a liveness bound: the line follows the move once nothing is left to do.
    drawing.wait_for(asleep, 60, "the launch never settled" + session.ending())


def scenario(executable, display, png_dir, home):
    start_keyring(home)
    service = Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = install_browser(home)
    environment = account.environment(home, service, folder)
    session = drawing.Session(executable, display, home, "first", environment)
    try:
        drawing.pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, "first")
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 60, "no organizer after the tour" + session.ending())
        session.terminate()
        session.close()

        # Debug lines: the host's going to sleep tells when the launch has settled.
        session = drawing.Session(executable, display, home, "second", dict(environment, PELLOC_LOG_LEVEL="debug"))
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 120, "no organizer" + session.ending())
        settled_launch(screen, session)
        check(drawing.is_home(screen.shot()), "an alert came over the organizer at launch" + session.ending())
        screen.shot("second_home")
        drawing.enter_first_page(screen, session, "second")
        check_library_tab_disabled(screen, session, "second")
        drawing.close_page(screen, session, "second")
        for _ in range(10):
            # The home at rest: while it slides in it takes no clicks.
            drawing.at_rest(screen.shot, lambda rows: rows, 5)
            screen.xdotool("mousemove", str(sign_in.SETTINGS[0]), str(sign_in.SETTINGS[1]), "click", "1",
                           "mousemove", "1000", "760")
            if drawing.poll(lambda: settings_shown(screen.shot()), 3):
                break
        rows = screen.stable(time.monotonic() + 30, settings_shown, step="second: the settings")
        screen.shot("second_settings")
        check(not sign_in.sign_out_row_shown(rows), "signed out, the settings offer a Sign Out")
        check(not opened(log), "the browser was opened before the user asked to sign in")
        # "Sign In": the settings close and the sign-in page opens in the browser.
        screen.xdotool("mousemove", str(SIGN_IN_ROW[0]), str(SIGN_IN_ROW[1]), "click", "1", "mousemove", "1000", "760")
        drawing.wait_for(lambda: opened(log), 60, "Sign In opened no browser" + session.ending())
        check(opened(log)[0].startswith(service.url("/ims/authorize/v1?")), f"the browser was given {opened(log)}")
        let_the_browser_go(home)
        drawing.wait_for(lambda: service.seen("/ims/token/v1"), 60, "the sign-in reached no token" + session.ending())
        if not drawing.poll(lambda: drawing.is_home(screen.shot()) and not settings_shown(screen.shot()), 90):
            screen.shot("second_no_organizer")
            raise drawing.Failure("the organizer did not follow the sign-in" + session.ending())
        screen.shot("second_signed_in")
        # Signed in, the settings have the account with its Sign Out, which brings the tour back.
        sign_in.sign_out(screen, session, service)
        drawing.pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, "signed_out")
        drawing.enter_first_page(screen, session, "signed_out")
        check_library_tab_disabled(screen, session, "signed_out")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-signed-out-"))
