#!/usr/bin/env python3
"""The project viewer's parts in one real window under Xvfb (xdotool): a user signs in from the first-run tour
through desktop_account.py's service, with the portfolio gateway at one loopback portfolio server that holds what
each part opens, and reaches the gallery card once; then each part runs in turn from the gallery card and back:
the viewer itself (desktop_project_viewer.py), a project's modules (desktop_project_modules.py), its comments
(desktop_viewer_comments.py) and its header (desktop_viewer_header.py). Once the program has ended, each part's
checks of the server's log run. A failure names its part. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_project_modules as modules  # noqa: E402
import desktop_project_viewer as viewer  # noqa: E402
import desktop_viewer_comments as comments  # noqa: E402
import desktop_viewer_header as header  # noqa: E402
import loopback  # noqa: E402

check = drawing.check
named = drawing.named


def server_arguments():
    """The loopback portfolio server's switches for every part: covers 1 and 2 the many-module and the mature
    project, 3 to 5 the threads (4 of one owner, 5 empty), 6 of three owners, 7 plain and 8 failing."""
    return ["3", "12", "--methods", "--person", account.ACCOUNT, str(comments.READER),
            "--modules", str(modules.MODULES), "--mature", str(modules.MATURE), "4",
            "--fail", str(viewer.FAILING), "500",
            "--owners", str(header.ONE_OWNER), str(header.ONE_OWNER_FIXTURE),
            "--owners", str(header.THREE_OWNERS), str(header.THREE_OWNERS_FIXTURE)]


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    portfolio = loopback.Server([server_executable, *server_arguments()], "portfolio")
    viewer.point_gateway_at(environment["PELLOC_CONFIGURATION"], portfolio.port)

    def asked(path):
        portfolio.process.stdin.write(f"count {path}\n")
        portfolio.process.stdin.flush()
        return int(portfolio.process.stdout.readline())
    served = ""
    try:
        session = drawing.Session(executable, display, home, "viewer_walk", environment)
        try:
            ending = session.ending
            gallery = named("the signed-in gallery", lambda: header.signed_in_gallery(screen, session, home, log))
            screen.shot("project_viewer_gallery")
            gallery = named("the project viewer", lambda: viewer.part(screen, gallery, log, home, asked))
            gallery = named("the project's modules", lambda: modules.part(screen, gallery, ending))
            gallery = named("the project's comments", lambda: comments.part(screen, gallery, asked, ending))
            named("the project's header", lambda: header.part(screen, gallery, asked, ending))
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()
        served, _ = portfolio.process.communicate("", timeout=30)
    lines = served.splitlines()
    named("the project viewer's requests", lambda: viewer.served_checks(lines))
    named("the project's modules' requests", lambda: modules.served_checks(lines))
    named("the project's comments' requests", lambda: comments.served_checks(lines))
    named("the project's header's requests", lambda: header.served_checks(lines))


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-viewer-walk-"))
