#!/usr/bin/env python3
"""Works in progress in one real window under Xvfb (xdotool): a user signs in from the first-run tour through
desktop_account.py's service, with the portfolio gateway at one loopback portfolio server (no gallery; the user's 50
works in progress, the uploads kept in a folder, work 202's count route answering 3 unread comments and its second
revision keeping a thread of 60), opens the first page and draws on it once; then the page is published as a work
in progress (desktop_publish_wip.py) and, published once more as a revision of work 202, opened in the
work-in-progress viewer from the tool bar's comment badge (desktop_wip_viewer.py). Once the program has ended,
each part's checks of the server's log run. A failure names its part. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_cloud_picker as picker  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_publish_wip as publishing  # noqa: E402
import desktop_wip_viewer as wip  # noqa: E402

named = drawing.named


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    uploads = os.path.join(home, "uploads")
    os.makedirs(uploads)
    portfolio = picker.with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable, "--methods",
                                          "--uploads", uploads, "--unread", f"wips/{wip.WIP}", "3",
                                          "--revision-thread", str(wip.SECOND), "60")

    def asked(path):
        portfolio.stdin.write(f"count {path}\n")
        portfolio.stdin.flush()
        return int(portfolio.stdout.readline())

    def tell(line):
        portfolio.stdin.write(line + "\n")
        portfolio.stdin.flush()
    served = ""
    try:
        session = drawing.Session(executable, display, home, "wip_walk", environment)
        try:
            ending = session.ending

            def drawn_page():
                blank = account.open_first_page(screen, session, home, log, "wip_walk")
                drawing.drag(screen, [(300 + 10 * i, 400 + 4 * i) for i in range(30)])
                screen.stable(time.monotonic() + 30, lambda r: drawing.difference(blank, r) != "nowhere",
                              step="the stroke")
            named("the drawn page", drawn_page)
            named("publishing a work in progress",
                  lambda: publishing.part(screen, uploads, log, asked, tell, ending, with_card=True))
            named("the work-in-progress viewer", lambda: wip.part(screen, asked, ending, with_card=False))
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()
        served, _ = portfolio.communicate("", timeout=30)
    lines = served.splitlines()
    named("publishing's requests", lambda: publishing.served_checks(lines))
    named("the work-in-progress viewer's requests", lambda: wip.served_checks(lines))


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-wip-walk-"))
