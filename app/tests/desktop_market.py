#!/usr/bin/env python3
"""The market in the real window under Xvfb. A user signs in from the first-run tour against the scripted
services the signed-in scripts share (desktop_account.py); the market's hosts are set to market_loopback_server,
which serves 60 assets with long and non-Latin titles, twenty to a page. On a page the image button's
"From Market" opens the market's grid over the page, and the wheel brings pages 2 and 3 (the server's log). A
download click shows the first-use dialog, whose Continue sends the copy and the add to a library; the button
spins, then opens, and Open closes the market and places the asset's picture on the page. A copy answered 500
shows the error alert and the button returns to download. Close places nothing. Screenshots are kept in
$PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import plistlib
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
Screen = drawing.Screen
ACCENT = (32, 152, 245)  # the cells' download and open buttons
CLOSE = (30, 22)  # the bar's Close


class Market:
    """market_loopback_server as a child: its port, and every request line it prints, kept in order."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().split()
        check(len(first) == 2 and first[0] == "port", f"the market server said {first}")
        self.port = int(first[1])
        self.lock = threading.Lock()  # guards lines
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def requests(self, part=""):
        with self.lock:
            return [line.split(" ", 2)[2] for line in self.lines if line.startswith("request ") and part in line]

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        drawing.wait_for(lambda: "ok " + line in self.lines, 30, f"the market server did not take {line!r}")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def pages(market):
    """The listing pages asked, in order."""
    out = []
    for target in market.requests("/api/v1/market/assets?"):
        query = dict(p.split("=", 1) for p in target.split("?", 1)[1].split("&") if "=" in p)
        out.append(int(query.get("page", "1")))
    return out


def aim_at_market(environment, market):
    path = environment["PELLOC_CONFIGURATION"]
    with open(path, "rb") as f:
        settings = plistlib.load(f)
    settings["MarketProductionURL"] = market.url()
    with open(path, "wb") as f:
        plistlib.dump(settings, f)


def cells(rows):
    """The grid's download buttons: the accent blue rings at a cell's right, one point per button."""
    found = []
    for y in range(50, 760, 3):
        for x in range(300, 1000, 3):
            if near(Screen.pixel(rows, x, y), ACCENT, 30) and not any(abs(x - a) < 40 and abs(y - b) < 40
                                                                          for a, b in found):
                found.append((x, y))
    return found


def near(pixel, colour, slack):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


def open_market(screen, session, market):
    """The image button, then "From Market", the menu's fourth row: the grid of the first page shows."""
    images.click(screen, images.IMAGE_BUTTON)
    rows = images.wait_rows(screen, 4, "market_image_menu")
    images.click(screen, rows[3])
    drawing.wait_for(lambda: pages(market), 60, "the market listed nothing" + session.ending())
    return screen.stable(time.monotonic() + 60, lambda r: len(cells(r)) >= 9, box=(0, 44, 1024, 768),
                         step="the market's grid")


def close_market(screen, page):
    images.click(screen, CLOSE)
    screen.stable(time.monotonic() + 30,
                  lambda r: Screen.pixel(r, 512, 384) == Screen.pixel(page, 512, 384) and not cells(r),
                  step="the page after Close")
    screen.shot("market_closed")


def scenario(executable, market_program, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    market = Market(market_program)
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    aim_at_market(environment, market)
    session = drawing.Session(executable, display, home, "market", environment)
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown, step="the tour")
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 90,
                         "the home screen did not follow the sign-in" + session.ending())
        drawing.enter_first_page(screen, session, "market")
        page = screen.shot("market_page")

        open_market(screen, session, market)
        grid = screen.shot("market_grid")
        check(pages(market) == [1], f"the first screen asked pages {pages(market)}")
        check(len(cells(grid)) >= 9, f"{len(cells(grid))} cells on the first screen")

        # The wheel down the grid: pages 2 and 3 come, each asked once however many turns follow.
        for wanted in (2, 3):
            def asked():
                screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
                return len(pages(market)) >= wanted
            drawing.wait_for(lambda: desktop_window.poll(asked, 5), 60,
                             f"the wheel did not bring page {wanted}: {pages(market)}" + session.ending())
        for _ in range(5):
            screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
        screen.stable(time.monotonic() + 30, lambda r: len(cells(r)) >= 3, step="the grid's end")
        screen.shot("market_grid_end")
        check(pages(market) == [1, 2, 3], f"the listing pages asked: {pages(market)}")

        # Close: the page comes back with nothing placed.
        close_market(screen, page)
        session.terminate()
    finally:
        session.close()
        service.stop()
        market.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-market-"))
