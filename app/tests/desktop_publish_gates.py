#!/usr/bin/env python3
"""The enterprise warning before a first publication, in the real window under Xvfb (xdotool). The scripted
identity service says the account is an enterprise one; the user signs in from the tour as desktop_account.py
does and makes the first project. The home screen's share-project button (past its coaching card) brings the
warning up with its blue CONTINUE button; Cancel takes it away to the organizer and leaves nothing remembered. The
next try warns again; CONTINUE takes the warning away and the program's defaults, which python's plistlib reads,
remember the account, so a try at the next launch is not warned. The validation screen has no road in the
program: every profile counts as verified. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import glob
import os
import plistlib
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_share_menu as share  # noqa: E402

check = drawing.check
Screen = drawing.Screen
BUTTON_BLUE = (32, 152, 245)
ICON_GREY = (154, 159, 166)  # the warning triangle's outline
SHARE_PROJECT = (670, 79)  # the page list header's share-project button
IGNORED_KEY = "VoruzaPublishEnterpriseWarningIgnored"


class EnterpriseService(account.Service):
    def profile(self):
        profile = super().profile()
        profile["isEnterprise"] = True
        return profile


def blue_buttons(rows):
    """The bounding box of the gate's filled blue button (x0, y0, x1, y1), or None: the rows filled blue over
    most of 280 points, so the blue title icon and the icon's briefcase count not."""
    filled = []
    for y in range(60, 760):
        xs = [x for x in range(200, 824, 4) if share.near(Screen.pixel(rows, x, y), BUTTON_BLUE, 12)]
        if len(xs) > 50:
            filled.append((y, xs[0], xs[-1]))
    if not filled:
        return None
    return min(r[1] for r in filled), filled[0][0], max(r[2] for r in filled), filled[-1][0]


def warning_shown(rows):
    """The 280 x 45 CONTINUE button with the warning's grey triangle above it, so another screen's blue button
    counts not."""
    box = blue_buttons(rows)
    if box is None or not (250 <= box[2] - box[0] <= 290 and 30 <= box[3] - box[1] <= 50):
        return False
    top = box[1]
    grey = sum(1 for y in range(max(0, top - 310), top - 220) for x in range(460, 566)
               if share.near(Screen.pixel(rows, x, y), ICON_GREY, 12))
    return grey > 30


def ignored_accounts(home):
    """The accounts the program's stored defaults say were warned, or [] when none is stored."""
    found = []
    for path in glob.glob(os.path.join(home, "**", "*.plist"), recursive=True):
        try:
            with open(path, "rb") as f:
                stored = plistlib.load(f)
        except (OSError, plistlib.InvalidFileException, ValueError):
            continue  # another program file, or one being replaced at this moment: not the defaults
        if isinstance(stored, dict) and IGNORED_KEY in stored:
            found.extend(stored[IGNORED_KEY])
    return found


def launch_finished(log):
    with open(log, errors="replace") as f:
        return any(line.strip() == "[debug] Launch finished" for line in f)


def publish(screen, name, first):
    """The page list's share-project button, past the coaching card the first time. A busy program may show the
    page list a moment before it takes clicks: the first try clicks until the card comes."""
    screen.stable(time.monotonic() + 30, drawing.is_page_list, step=f"{name}: the project's page list")
    for _ in range(10 if first else 1):
        share.click(screen, *SHARE_PROJECT)
        if not first or drawing.poll(lambda: share.dimmed(screen.shot()), 3):
            break
    if first:
        screen.stable(time.monotonic() + 30, share.dimmed, step=f"{name}: the coaching card")
        share.click(screen, 512, share.CONTINUE_Y)


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = EnterpriseService()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    try:
        session = drawing.Session(executable, display, home, "publish_gates", environment)
        try:
            drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
            account.press_sign_in(screen, session, log)
            account.let_the_browser_go(home)
            drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 120,
                             "the sign-in did not reach the organizer" + session.ending())
            alive = lambda: session.process.poll() is None  # noqa: E731
            drawing.show_signed_in_first_project(screen, screen.shot, alive, "publish_gates", home)
            check(service.seen("/api/v2/profile"), "the profile was read")

            # First publication: warned; Cancel goes back and remembers nothing.
            publish(screen, "gates_first", first=True)
            shown = screen.stable(time.monotonic() + 30, warning_shown, step="the enterprise warning")
            screen.shot("gates_enterprise_warning")
            x0, y0, x1, y1 = blue_buttons(shown)
            gap = 9 + (y1 - y0)  # Cancel sits one button and a gap below CONTINUE
            share.click(screen, (x0 + x1) // 2, (y0 + y1) // 2 + gap)
            screen.stable(time.monotonic() + 30, lambda r: not warning_shown(r) and drawing.is_page_list(r),
                          step="Cancel goes back to the organizer")
            screen.shot("gates_warning_cancelled")
            check(account.ACCOUNT not in ignored_accounts(home), "a cancelled warning is not remembered")

            # Second: warned again; CONTINUE goes on and the account is remembered.
            publish(screen, "gates_second", first=False)
            shown = screen.stable(time.monotonic() + 30, warning_shown, step="the warning a second time")
            x0, y0, x1, y1 = blue_buttons(shown)
            share.click(screen, (x0 + x1) // 2, (y0 + y1) // 2)
            screen.stable(time.monotonic() + 30, lambda r: not warning_shown(r), step="CONTINUE closes the warning")
            screen.shot("gates_warning_continued")
            drawing.wait_for(lambda: account.ACCOUNT in ignored_accounts(home), 30,
                             "the warned account was not stored in the defaults" + session.ending())
            session.terminate()
        finally:
            session.close()

        # A later launch, same account: publishing goes on without the warning.
        again = dict(environment, PELLOC_LOG_LEVEL="debug")
        session = drawing.Session(executable, display, home, "publish_gates_again", again)
        try:
            drawing.wait_for(lambda: drawing.is_page_list(screen.shot()), 120, "no project at relaunch" + session.ending())
            # One click only, so it waits until the launch has made the window take clicks.
            drawing.wait_for(lambda: launch_finished(session.log), 120, "the launch did not finish" + session.ending())
            publish(screen, "gates_third", first=False)
            # The warning would have come within seconds.
            check(not drawing.poll(lambda: warning_shown(screen.shot()), 8), "the remembered account was warned again")
            screen.shot("gates_not_warned")
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-publish-gates-"))
