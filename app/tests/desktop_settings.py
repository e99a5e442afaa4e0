#!/usr/bin/env python3
"""The settings in the real window under Xvfb, reached as a person reaches them: past the tour a new user opens
the first page, sees the tool bar's tooltips once and dismisses them, and they stay away on the next visit. The
organizer's settings button slides the panel in at x 62 with the about menu beside it (a signed-out user has no
account to show), Reset Tooltips
shows the "Tooltips Reset" box at once, View Tutorials brings the tutorials over the panel, and a click beside the
columns closes the settings. The tooltip flags are cleared once the settings have closed, after the tutorials'
dismissal marked them seen: the next visit to the page brings the tutorials and the tooltips again. Screenshots
are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_window  # noqa: E402
from desktop_drawing import (Screen, Session, accent_near, check, click_through, click_until, close_page,  # noqa: E402
                             close_tutorials, dismiss_tooltips, is_accent, is_page_list, is_white, open_first_page, poll, run,
                             tooltip_shown, wait_for)

NAME = "settings"
SETTINGS = (31, 27)  # the tool strip's settings button
TITLE_BAR = (64, 27)  # the settings' title bar, just inside the panel's left edge
STRIP = (58, 27)  # the settings button, just left of it
COLUMN = (200, 600)  # the main menu's white column, under its rows
BESIDE = (900, 400)  # the organizer right of the columns, dimmed while the settings show
ABOUT, TUTORIALS, RESET = (150, 177), (150, 224), (150, 271)  # rows of the main menu
ABOUT_CHEVRON = (376, 177)
HUD = (436, 308, 588, 460)  # inside the 164-point box centred on the window
CARD = ((512, 600), (300, 120))  # the tutorials' card: its white text part and its paper
BESIDE_CARD = (900, 650)


def dark(pixel, below=140):
    return sum(pixel) < 3 * below


def settings_shown(rows):
    return (is_white(Screen.pixel(rows, *COLUMN)) and dark(Screen.pixel(rows, *BESIDE)) and
            not is_accent(Screen.pixel(rows, *TITLE_BAR)))


def hud_shown(rows):
    x0, y0, x1, y1 = HUD
    points = [(x, y) for y in range(y0, y1, 8) for x in range(x0, x1, 8)]
    return sum(1 for p in points if is_accent(Screen.pixel(rows, *p))) > 0.7 * len(points)


class HudWatch:
    """The box's place read in one small request after another from before the click, as fast as the display gives
    them: the box holds half a second between its fades, so on a loaded machine it can come and go between two whole
    screenshots. Keeps the first look that shows the box and whether a later look shows it gone."""

    def __init__(self, display):
        self.display, self.running = display, True
        self.shown, self.gone, self.failure = None, False, None
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        x0, y0, x1, y1 = HUD
        try:
            probe = desktop_window.PixelProbe(self.display)
        except RuntimeError as error:
            self.failure = str(error)
            return
        try:
            while self.running and not self.gone:
                box = probe.region(x0, y0, x1 - x0, y1 - y0)
                # The box's rows as a screenshot's, so hud_shown reads them at the box's own place.
                rows = [bytes(3 * x0) + row for row in box]
                rows = [bytes(len(rows[0]))] * y0 + rows
                if self.shown is None and hud_shown(rows):
                    self.shown = rows
                elif self.shown is not None and not hud_shown(rows):
                    self.gone = True
        except RuntimeError as error:
            self.failure = str(error)
        finally:
            probe.close()

    def stop(self):
        self.running = False
        self.thread.join()


def tutorials_over_the_settings(rows):
    text, paper = (Screen.pixel(rows, *p) for p in CARD)
    return is_white(text) and min(paper) > 230 and dark(Screen.pixel(rows, *BESIDE), 80)




def click(screen, point):
    screen.xdotool("mousemove", *map(str, point), "click", "1", "mousemove", "1000", "700")


def use_the_settings(screen, session):
    click_until(screen, SETTINGS, settings_shown, 30, "the settings button opened no settings" + session.ending())
    panel = screen.stable(time.monotonic() + 30, settings_shown, (62, 0, 392, 768))
    screen.shot(f"{NAME}_panel")
    check(is_accent(Screen.pixel(panel, *STRIP)) and Screen.pixel(panel, *TITLE_BAR)[0] > 200,
          "the panel does not start at x 62, beside the strip's settings button")

    # Signed out there is no account to show: the About Pelloc row's chevron is lit and the about menu is in the
    # second column from the start.
    screen.stable(time.monotonic() + 30, lambda r: settings_shown(r) and accent_near(r, ABOUT_CHEVRON, 8),
                  (62, 0, 726, 768), step="the about menu beside the main menu")
    screen.stable(time.monotonic() + 30, settings_shown, (62, 0, 726, 768))
    screen.shot(f"{NAME}_about")

    # Reset Tooltips: the box shows at once, over the panel, and goes.
    watch = HudWatch(screen.display)
    try:
        click(screen, RESET)
        # Liveness bounds: the box comes within a second of the click and goes a second later.
        poll(lambda: watch.shown is not None or watch.failure, 5 * desktop_window.TIME_SCALE, every=0.05)
        if watch.shown is not None:
            screen.shot(f"{NAME}_tooltips_reset")
        poll(lambda: watch.gone or watch.failure, 10 * desktop_window.TIME_SCALE, every=0.05)
    finally:
        watch.stop()
    check(not watch.failure, f"the Tooltips Reset box's place could not be read: {watch.failure}")
    check(watch.shown is not None, "Reset Tooltips showed no Tooltips Reset box" + session.ending())
    check(watch.gone, "the Tooltips Reset box stayed")

    # View Tutorials brings the tutorials' card over the dimmed panel; a click beside it closes them.
    click_until(screen, TUTORIALS, tutorials_over_the_settings, 20, "View Tutorials showed no tutorials")
    screen.stable(time.monotonic() + 30, tutorials_over_the_settings)
    screen.shot(f"{NAME}_view_tutorials")
    click_until(screen, BESIDE_CARD, settings_shown, 30, "a click beside the tutorials did not close them")

    # A click beside the columns closes the settings.
    click_until(screen, BESIDE, is_page_list, 30, "a click beside the settings did not close them")
    screen.shot(f"{NAME}_closed")


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, NAME)
    try:
        # The first page brings the tutorials, then the tooltips, dismissed; they stay away on the next visit.
        click_through(screen, session, NAME)
        close_page(screen, session, NAME)
        open_first_page(screen, session, NAME, time.monotonic() + 60)
        check(not poll(lambda: tooltip_shown(screen.shot()), 8), "a dismissed tooltip came back before the reset")
        close_page(screen, session, NAME)

        use_the_settings(screen, session)

        # The flags were cleared once the settings closed, after the tutorials' dismissal had marked them seen:
        # the next visit brings the tutorials again, then the tooltips.
        open_first_page(screen, session, NAME, time.monotonic() + 60)
        check(close_tutorials(screen, screen.shot, f"{NAME}_again"), "the tutorials did not come after the reset")
        wait_for(lambda: tooltip_shown(screen.shot()), 30, "no tooltip came after the reset" + session.ending())
        screen.shot(f"{NAME}_tooltip_again")
        dismiss_tooltips(screen, screen.shot, f"{NAME}_again")
        close_page(screen, session, NAME)
        session.terminate()
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-settings-")


if __name__ == "__main__":
    sys.exit(main())
