#!/usr/bin/env python3
"""A person opens the first-run tour's "Sign in" while the identity service cannot be reached: the program's
configuration names a closed port on 127.0.0.1 as its host, and the desktop has no browser to take its sign-in
page (no xdg-open on the program's PATH). The page cannot load, so the sign-in screen shows the common error
screen over the tour: the failure's message centred across the window at the tablet inset (its line half of
(height - 450) - 50 points under the screen's top, then 175 points into the cell), and no close or retry button
under it. It stays until the person closes the window. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import plistlib
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402

check = drawing.check
SIGN_IN = (790 - 20, 700)  # inside the tour bar's sign-in button, left of its right edge
WIDTH, HEIGHT = 1024, 768


def closed_port():
    """A loopback port that was free a moment ago and has no listener now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_configuration(gallery, port):
    """The empty gallery's settings (so the home's gallery card raises no alert of its own) with the identity and
    profile services on the closed port."""
    with open(gallery.configuration, "rb") as f:
        settings = plistlib.load(f)
    unreachable = f"http://127.0.0.1:{port}"
    settings.update({"IMSHostProduction": unreachable, "ProfileServiceProductionURL": unreachable + "/"})
    with open(gallery.configuration, "wb") as f:
        plistlib.dump(settings, f)
    return gallery.configuration


def ink(pixel):
    """The error message's grey letters (text grey 63, 76, 86, lighter where smoothed) on white."""
    return max(pixel) < 190 and max(pixel) - min(pixel) < 60


def accent(pixel):
    return pixel[2] > pixel[0] + 80 and pixel[2] > 150


def message_box(rows):
    """The box around the grey letters in the window's middle band, or None."""
    xs, ys = [], []
    for y in range(120, 560):
        for x in range(60, WIDTH - 60, 2):
            if ink(drawing.Screen.pixel(rows, x, y)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 40:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def error_screen_shown(rows):
    """A white screen (no tour) with a message, nothing else inked."""
    return (not drawing.tour_shown(rows) and drawing.is_white(drawing.Screen.pixel(rows, 40, 600)) and
            drawing.is_white(drawing.Screen.pixel(rows, WIDTH - 40, 200)) and message_box(rows) is not None)


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    no_browser = os.path.join(home, "no-browser")
    os.makedirs(no_browser)
    gallery = drawing.EmptyGallery(home)
    environment = {"PELLOC_CONFIGURATION": write_configuration(gallery, closed_port()), "PATH": no_browser}
    session = drawing.Session(executable, display, home, "error_screen", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown)
        # The window takes clicks once the launch has made it interactive: until then, click again.
        for _ in range(20):
            screen.xdotool("mousemove", str(SIGN_IN[0]), str(SIGN_IN[1]), "click", "1", "mousemove", "1000", "20")
            if drawing.poll(lambda: not drawing.tour_shown(screen.shot()), 3):
                break
        rows = screen.stable(time.monotonic() + 60, error_screen_shown, step="the common error screen")
        screen.shot("error_screen_signin")
        left, top, right, bottom = message_box(rows)
        middle = (left + right) / 2
        check(abs(middle - WIDTH / 2) <= 6, f"the message is centred across the window: {left}..{right}")
        # The message's line sits 175 points into a 450-point cell the tablet inset places.
        line = round((HEIGHT - 450) / 2) - 50 + 175
        check(abs((top + bottom) / 2 - line) <= 24, f"the message's line is near y {line}: {top}..{bottom}")
        buttons = [p for p in (drawing.Screen.pixel(rows, x, y) for x in range(300, 724, 2)
                               for y in range(bottom + 4, bottom + 120)) if accent(p)]
        check(not buttons, f"no close or retry button under the message ({len(buttons)} accent pixels)")
        # It stays: for the next seconds every look finds the message where it was.
        seen = []

        def moved():
            seen.append(message_box(screen.shot()))
            return seen[-1] is None or max(abs(a - b) for a, b in zip(seen[-1], (left, top, right, bottom))) > 2

        check(not drawing.poll(moved, 3), f"the error screen stays: {(left, top, right, bottom)}, then {seen[-1]}" +
              session.ending())
        session.terminate()
    finally:
        session.close()
        gallery.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-error-screen-"))
