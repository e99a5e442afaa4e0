#!/usr/bin/env python3
"""Signed out, the entries that need an account offer the sign-in, in the real window under Xvfb against
desktop_account.py's scripted services. A new user goes on without signing in and draws on the first page. The image
menu's "My Files" and "From Market" each show the sign-in screen (the stand-in browser handed the identity
service's page), whose Close brings the page back. The share menu's second row names the cloud it saves to:
"Save PSD to Cirrane", its text reaching past "Save PSD to". "Publish Work in Progress" shows its coaching card and
then the sign-in screen, and once the browser has come back the work-in-progress editor opens over the page, whose
Close brings the page back; "My Files" then opens the file browser without a sign-in. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_share_menu as share_menu  # noqa: E402
import desktop_window  # noqa: E402
from desktop_sign_in_close import close_sign_in, sign_in_screen, spinning  # noqa: E402

check = drawing.check
Screen = drawing.Screen
WAIT = 60 * desktop_window.TIME_SCALE  # liveness bounds: each step shows in a second or two
PSD_ROW = 1
PUBLISH_ROW = 0
# Right of "Save PSD to", where the cloud's name follows it on the share menu's second row.
CLOUD_NAME_X = (790, 900)


IMAGE_DONE = (751, 716)  # the image bar's Done
IMAGE_ADD = (264, 716)  # the image bar's add button


def on_page(rows):
    return drawing.share_icon(rows) > 20 and not sign_in_screen(rows)


def image_bar(rows):
    """The page under the image bar the image menu brings: its Done in the accent blue."""
    done = drawing.where(rows, (725, 705, 780, 728), drawing.Bounded(lambda p: p[2] > p[0] + 80, blue=(150, 255)), 1)
    return len(done) > 20 and not sign_in_screen(rows)


def sign_in_shows(screen, session, service, log, before, name):
    """The entry's sign-in screen, its page handed to the browser, its spinner waiting for it."""
    drawing.wait_for(lambda: len(account.opened(log)) > before, WAIT,
                     f"{name}: no sign-in screen handed the browser its page" + session.ending())
    check(account.opened(log)[-1].startswith(service.url("/ims/authorize/v1?")),
          f"{name}: the browser was given {account.opened(log)[-1]}")
    drawing.wait_for(lambda: sign_in_screen(screen.shot()) and spinning(screen.shot()), WAIT,
                     f"{name}: the sign-in screen did not show" + session.ending())
    screen.shot(f"signed_out_entries_{name}_sign_in")


def image_entry(screen, session, service, log, row, name):
    """The image menu's row: its sign-in screen, then Close back to the page under the image bar, whose add button
    brings the menu again."""
    images.click(screen, IMAGE_ADD if image_bar(screen.shot()) else images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, f"signed_out_entries_{name}_menu")
    before = len(account.opened(log))
    images.click(screen, rows[row])
    sign_in_shows(screen, session, service, log, before, name)
    close_sign_in(screen, session, image_bar, name)
    screen.keep(screen.stable(time.monotonic() + WAIT, image_bar), f"signed_out_entries_{name}_closed")


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    session = drawing.Session(executable, display, home, "signed_out_entries", environment)
    try:
        drawing.click_through(screen, session, "signed_out_entries")
        drawing.dismiss_tooltips(screen, screen.shot, "signed_out_entries")
        drawing.drag(screen, drawing.drag_points(0, 1, 370, 40))
        drawing.settled_page(screen, "signed_out_entries", time.monotonic() + WAIT)

        image_entry(screen, session, service, log, 2, "my_files")
        image_entry(screen, session, service, log, 3, "from_market")
        drawing.click_until(screen, IMAGE_DONE, on_page, WAIT, "Done left the image bar" + session.ending())

        # The share menu's second row names the cloud it saves to.
        shown, top = share_menu.open_menu(screen, "signed_out_entries")
        screen.keep(shown, "signed_out_entries_share_menu")
        y = top + PSD_ROW * share_menu.MENU_ROW + share_menu.MENU_ROW // 2
        name = browser.ink(shown, (CLOUD_NAME_X[0], y - 10, CLOUD_NAME_X[1], y + 10))
        check(len(name) > 40, f"the second row names no cloud after \"Save PSD to\" ({len(name)} pixels of text)")

        # Publish Work in Progress: its card, then its sign-in, then the editor once signed in.
        share_menu.click(screen, drawing.MENU_X, top + PUBLISH_ROW * share_menu.MENU_ROW + share_menu.MENU_ROW // 2)
        screen.stable(time.monotonic() + WAIT, share_menu.dimmed, step="the coaching card")
        screen.shot("signed_out_entries_coaching_card")
        before = len(account.opened(log))
        share_menu.click(screen, 512, share_menu.CONTINUE_Y)
        sign_in_shows(screen, session, service, log, before, "publish")
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: service.seen("/ims/token/v1"), WAIT, "the sign-in reached no token" + session.ending())
        share_menu.close_editor(screen, "signed_out_entries_publish_editor")

        # Signed in now: My Files opens the file browser, no sign-in screen between.
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, "signed_out_entries_signed_in_menu")
        before = len(account.opened(log))
        images.click(screen, rows[2])
        opened = screen.stable(time.monotonic() + WAIT,
                               lambda r: len(browser.ink(r, (0, 0, 1024, 44), step=2)) > 20 and not on_page(r),
                               step="the file browser")
        screen.keep(opened, "signed_out_entries_file_browser")
        check(len(account.opened(log)) == before, "a second sign-in was asked")
        session.terminate()
    finally:
        session.close()
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-signed-out-entries-"))
