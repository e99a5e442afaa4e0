#!/usr/bin/env python3
"""A developer's signed-in session against the tree's own loopback servers, to walk the network screens by hand:
the community gallery, a project in the viewer with its comments, the profile editor, the file and photo browsers,
the market, the design libraries, PSD layer extraction and the app catalogue.

    tools/loopback_session.py [--build <folder>] [--home <folder>] [--keyring]

It starts the storage (with the image service), photo, market, catalogue and portfolio loopback programs seeded as the
window scripts seed them, and the scripted identity, profile and gallery service of desktop_account.py; writes the
program's settings aimed at them; starts the program on $DISPLAY (or on an Xvfb of its own, whose display it names)
and signs in from the first-run tour through the window scripts' stand-in browser. The window is then the
developer's; closing it, or Ctrl-C here, ends the program and the servers. The set-up is the window scripts' own
(app/tests/loopback.py and the scripts it serves); nothing here is part of the program.

Without --keyring the program has no session bus, as the README runs it on a machine without a desktop, and keeps no
sign-in between launches; with it, a Secret Service of the session's own on a private bus keeps it. The programs are
built beforehand: `bash tools/build.sh pelloc storage_loopback_server photo_loopback_server market_loopback_server
catalogue_loopback_server portfolio_loopback_server`."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "app", "tests"))
import desktop_account as account  # noqa: E402
import desktop_app_catalogue as catalogue  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_layer_extraction as extraction  # noqa: E402
import desktop_market as market  # noqa: E402
import desktop_photos as photos  # noqa: E402
import desktop_project_viewer_walk as walk  # noqa: E402
import desktop_window  # noqa: E402
import loopback  # noqa: E402

PROGRAMS = {
    "pelloc": "app/pelloc",
    "storage": "model/storage/testing/server/storage_loopback_server",
    "photo": "model/assets/testing/server/photo_loopback_server",
    "market": "ui/market/testing/server/market_loopback_server",
    "catalogue": "model/assets/testing/server/catalogue_loopback_server",
    "portfolio": "publish/base/testing/server/portfolio_loopback_server",
}


class Service(extraction.ExtractionService):
    """The signed-in scripts' services, whose profile names the storage program for the user's files, libraries
    and applications' packages, and its root for the composites of pulled PSD layers."""


def seed_storage(home):
    """The file browser's tree (pictures, folders, books, a design library) with the layer extraction's PSD among
    the files; the packages are also under the root, where the composites' storage puts them."""
    tree, shared = browser.seed(home)
    files = os.path.join(tree, browser.FILES.lstrip("/"))
    extraction.make_psd(os.path.join(files, "Ebenen.psd"))
    os.makedirs(os.path.join(tree, "files"))
    shutil.copy(os.path.join(files, "Ebenen.psd"), os.path.join(tree, "files", "Ebenen.psd"))
    shutil.copytree(os.path.join(tree, "storage", "assets"), os.path.join(tree, "assets"))
    return tree, shared


def drain(server):
    """Reads what a server prints, so that a long session never fills its pipe."""
    threading.Thread(target=lambda: [None for _ in server.process.stdout], daemon=True).start()


def sign_in(display, session, home, log):
    """Clicks the tour's "Sign in" in the program's window until the stand-in browser has its page, then lets the
    browser follow it; the window is brought to the interface's size first, so the button is where the scripts
    click it."""
    session.wait_for_launch()
    window = desktop_window.find_windows(display, time.monotonic() + 60)[0]
    desktop_window.xdotool(display, "windowsize", window, "1024", "768")
    for _ in range(40):
        desktop_window.xdotool(display, "mousemove", "--window", window, *map(str, account.SIGN_IN), "click", "1")
        if desktop_window.poll(lambda: account.opened(log) or session.process.poll() is not None, 3):
            break
    drawing.check(account.opened(log), "the tour's sign-in opened no browser" + session.ending())
    account.let_the_browser_go(home)


def run(arguments, home, display):
    programs = {name: os.path.join(arguments.build, path) for name, path in PROGRAMS.items()}
    missing = [path for path in programs.values() if not os.access(path, os.X_OK)]
    drawing.check(not missing, "missing from the build folder (build them first): " + ", ".join(missing))
    if arguments.keyring:
        account.start_keyring(home)
    servers = []
    # The servers' seeds and logs in a folder of this run's own, so a kept home starts them afresh.
    data = tempfile.mkdtemp(prefix="servers-", dir=home)
    try:
        tree, shared = seed_storage(data)
        storage = browser.Storage(programs["storage"], data, tree, ["--shared", shared, "incoming", "--image-service"])
        photo = photos.Photos(programs["photo"])
        shop = market.Market(programs["market"])
        apps = catalogue.Catalogue(programs["catalogue"], catalogue.APPS)
        portfolio = loopback.Server([programs["portfolio"], *walk.server_arguments()], "portfolio")
        servers += [storage, photo, shop, apps, portfolio]
        for server in (storage, photo, apps, portfolio):
            drain(server)
        Service.storage = storage
        service = Service()
        folder, log = account.install_browser(home)
        env = account.environment(home, service, folder, arguments.keyring, PELLOC_LOG_LEVEL="debug")
        for settings in (loopback.photo_settings(photo), loopback.market_settings(shop),
                         loopback.catalogue_settings(apps.port, catalogue.STORE_PREFIX),
                         loopback.gateway_settings(portfolio.port), loopback.extraction_settings(storage, True)):
            loopback.aim(env["PELLOC_CONFIGURATION"], settings)
        pictures = os.path.join(home, "Pictures")
        os.makedirs(pictures, exist_ok=True)
        photo_file = os.path.join(pictures, "Hafen.png")
        if not os.path.exists(photo_file):
            desktop_window.write_png(photo_file, 320, 240, [bytes((40, 120, 200)) * 320] * 240)
        session = drawing.Session(programs["pelloc"], display, home, "loopback", env)
        try:
            sign_in(display, session, home, log)
            print(f"Signed in on {display}, the program's log in {session.log}; close the window or press Ctrl-C "
                  "to end.", flush=True)
            session.process.wait()
        except KeyboardInterrupt:
            session.process.send_signal(signal.SIGTERM)
            session.process.wait(timeout=60)
        finally:
            session.close()
            service.stop()
    finally:
        for server in servers:
            server.process.stdin.close()
            server.process.wait(timeout=60)
        shutil.rmtree(data, ignore_errors=True)  # the seeds are made again at the next run


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.environ.get("PELLOC_BUILD_DIR", os.path.join(ROOT, "build")),
                        help="the build folder (default: build/, or $PELLOC_BUILD_DIR)")
    parser.add_argument("--home", help="the session's home, kept afterwards (default: a temporary one)")
    parser.add_argument("--keyring", action="store_true", help="a Secret Service of the session's own")
    arguments = parser.parse_args()
    # Ctrl-C, and a SIGTERM, end the program and the servers; a shell's background job would ignore SIGINT.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    bus = None
    if arguments.keyring:
        # A private session bus for the keyring, ended with the session (the keyring daemon leaves with it).
        started = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                                 capture_output=True, text=True, check=True)
        address, pid = started.stdout.split()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        bus = int(pid)
    xvfb = None
    display = os.environ.get("DISPLAY")
    if not display:
        xvfb, display = desktop_window.start_xvfb()
        print(f"No $DISPLAY: the program runs on the virtual display {display} (look with `DISPLAY={display} xwd "
              "-root`, or attach a VNC server to it).", flush=True)
    try:
        if arguments.home:
            os.makedirs(arguments.home, exist_ok=True)
            run(arguments, os.path.abspath(arguments.home), display)
        else:
            with tempfile.TemporaryDirectory(prefix="pelloc-loopback-") as home:
                run(arguments, home, display)
    except drawing.Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        return 1
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        if bus:
            os.kill(bus, signal.SIGTERM)
    return 0


if __name__ == "__main__":
    sys.exit(main())
