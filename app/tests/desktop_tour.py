#!/usr/bin/env python3
"""A new user launches the program in the real window under Xvfb with a fresh home: the first-run tour shows,
its sign-in bar at the foot in the accent colour and "Continue without signing in" at the top right; a drag
across the tour leaves the bar in place and brings the drawing page, where a drag draws, turning "Try it" into
"Clear", and a click on Clear empties the drawing; flicks bring the cloud and feedback pages, the dots
following; each page shows its own illustration (the first, twelve different drawings) under the top bar that
holds "Continue without signing in" clear of them; the continue button reaches the organizer. Launched again in a fresh home with no browser on
PATH and a scripted identity service that answers, "Sign in with Voruza ID" stops spinning and shows an alert
with the sign-in link to copy; its OK brings the tour back with the button as it was. Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

check = drawing.check
SIGN_UP = (255, 700)  # inside the bar's sign-up button, clear of its title
SIGN_IN = (790 - 20, 700)  # inside the bar's sign-in button, left of its right edge
PILL = (498, 412)  # inside the drawing page's "Try it" / "Clear" pill, clear of its title
STROKE_Y = 250  # a row of the drawing page clear of its tools and its pill


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def is_grey_pill(pixel):
    return all(170 <= c <= 245 for c in pixel) and max(pixel) - min(pixel) <= 24


def inked(rows):
    """Columns of the drawing's band around the stroke's row that hold something darker than paper."""
    return sum(1 for x in range(300, 700)
               if any(min(drawing.Screen.pixel(rows, x, y)) < 200 for y in range(STROKE_Y - 6, STROKE_Y + 9)))


def drawn_drawing_page(rows):
    """The drawing page with its paper drawn: the pill grey on it (a busy program shows the page before its paper,
    and the pill then lies on grey)."""
    return current_dot(rows) == 1 and is_grey_pill(drawing.Screen.pixel(rows, *PILL))


def try_the_drawing_page(screen, session):
    """On the drawing page: a drag draws and the pill reads "Clear" in the accent colour; Clear empties it."""
    rows = screen.stable(time.monotonic() + 30, drawn_drawing_page, step="the drawing page")
    screen.shot("tour_drawing_page")
    check(inked(rows) == 0, "the fresh drawing page is empty")
    drawing.drag(screen, [(250 + 20 * i, STROKE_Y + (i % 3)) for i in range(26)])
    drawing.wait_for(lambda: near(drawing.Screen.pixel(screen.shot(), *PILL), drawing.ACCENT),
                     30, "the pill did not turn into Clear after a stroke" + session.ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: inked(r) > 300)
    screen.shot("tour_drawing_page_stroke")
    screen.xdotool("mousemove", str(PILL[0]), str(PILL[1]), "click", "1")
    drawing.wait_for(lambda: is_grey_pill(drawing.Screen.pixel(screen.shot(), *PILL)), 30,
                     "Clear did not bring back Try it" + session.ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: inked(r) == 0)
    screen.shot("tour_drawing_page_cleared")


DOTS = [(488, 664), (504, 664), (520, 664), (536, 664)]  # the page control's four dots


def current_dot(rows):
    """The darkest of the four dots: the page the tour settled on."""
    shades = [sum(drawing.Screen.pixel(rows, *dot)) for dot in DOTS]
    return shades.index(min(shades))


# The inspiration picture's cards (x, width) and rows (y, height), under the tour's 64-point top bar.
CARD_COLUMNS = [(12, 180), (204, 150), (366, 180), (558, 210), (780, 150), (942, 70)]
CARD_ROWS = [(76, 172), (260, 172)]


def check_the_pictures(pages):
    """Each page its own illustration below the top bar; the inspiration page's cards each a drawing of its own;
    the top bar round "Continue without signing in" holds nothing but its white and the button's text."""
    arts = [tuple(bytes(row) for row in rows[70:440]) for rows in pages]
    check(len(set(arts)) == len(arts), "two tour pages show the same picture")
    first = pages[0]

    def ink(x, w, y, h):
        return {(i, j) for j in range(4, h - 4) for i in range(4, w - 4)
                if min(drawing.Screen.pixel(first, x + i, y + j)) < 200}

    # The two cards of a column share a width: a drawing repeated in another colour would cover the same pixels.
    for x, w in CARD_COLUMNS:
        top, bottom = (ink(x, w, y, h) for y, h in CARD_ROWS)
        check(top and bottom, f"an empty card in the column at x {x}")
        overlap = len(top & bottom) / len(top | bottom)
        check(overlap < 0.3, f"the column at x {x} shows one drawing twice (overlap {overlap:.2f})")
    # Round the button's title (about x 800 to 1012, y 25 to 50) the bar is white.
    stray = [(x, y) for y in range(0, 64) for x in range(0, 1024)
             if not (790 <= x <= 1016 and 20 <= y <= 54) and min(drawing.Screen.pixel(first, x, y)) < 235]
    check(not stray, f"art in the top bar beside the continue button, at {stray[:3]}")


def page_through(screen, session):
    """Flicks on to the cloud and the feedback pages; the dots follow each once it settles; their pictures."""
    pictures = []
    for page in (2, 3):
        for _ in range(5):
            drawing.drag(screen, [(800 - 20 * i, 600) for i in range(26)])
            if drawing.poll(lambda: current_dot(screen.shot()) == page, 5):
                break
        rows = screen.stable(time.monotonic() + 30, lambda r: current_dot(r) == page)
        screen.shot(f"tour_page{page}")
        check(current_dot(rows) == page, f"the dots did not reach page {page + 1}" + session.ending())
        pictures.append(rows)
    return pictures


def scenario(executable, display, png_dir, home):
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "tour")
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        rows = screen.stable(time.monotonic() + 60, drawing.tour_shown)
        screen.shot("tour_launch")
        check(near(drawing.Screen.pixel(rows, *SIGN_UP), drawing.ACCENT), "the sign-up button is in the accent colour: "
              f"{drawing.Screen.pixel(rows, *SIGN_UP)}")
        check(near(drawing.Screen.pixel(rows, *SIGN_IN), (255, 255, 255)), "the sign-in button is white")

        # A drag over the pages moves them, never the bar, and brings the second page. The window takes it once the
        # launch has made it interactive, which a busy program may not have done when the tour shows: the program
        # says when. A drag whose lift came late (xdotool's pause runs long on a busy machine) is a finger held
        # still, which throws nothing: the pages spring back to the first, and it is dragged again too. The pages
        # are read from the band of the first page's cards: below it the first page's strip may show its scroll
        # indicator for a while. Only the first page's cards where they were or the second page with its dot and its
        # paper drawn are at rest: a drag on a page still sliding in would draw on the second.
        def cards(r):
            return r[70:436]

        def at_rest(r):
            return drawing.tour_shown(r) and (drawn_drawing_page(r) or cards(r) == cards(rows))

        session.wait_for_launch()
        moved, after = False, rows
        for _ in range(5):
            drawing.drag(screen, [(800 - 20 * i, 300) for i in range(26)])
            if drawing.poll(lambda: cards(screen.shot()) != cards(rows), 10):
                moved = True
            after = screen.stable(time.monotonic() + 30, at_rest, step="the tour after the drag")
            if current_dot(after) == 1:
                break
        check(moved, "the drag did not move the pages" + session.ending())
        check(current_dot(after) == 1, "the drags did not bring the second page" + session.ending())
        check(after[690:760] == rows[690:760], "the drag moved the sign-in bar")
        screen.shot("tour_second_page")
        try_the_drawing_page(screen, session)
        check_the_pictures([rows, after] + page_through(screen, session))

        drawing.pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, "tour")
        drawing.wait_for(lambda: drawing.is_home(screen.shot()), 60, "the organizer did not show after the tour")
        screen.shot("tour_organizer")
        session.terminate()
    finally:
        session.close()


def alert_shown(rows):
    """A drawn alert in the middle (white) over the dimmed screen (its corner no longer white)."""
    inside = [(383, 300), (383, 450), (641, 300), (641, 450)]  # the box's margins, clear of its text
    return (all(drawing.is_white(drawing.Screen.pixel(rows, x, y)) for x, y in inside) and
            not any(drawing.is_white(drawing.Screen.pixel(rows, x, y)) for x, y in ((200, 650), (300, 384))))


def sign_in_without_a_browser(executable, display, png_dir, home):
    """No `xdg-open` anywhere on PATH: the sign-in page cannot reach a browser. Its identity service is the
    scripted one, which answers: a service out of reach would say the network is needed before any browser."""
    nothing = os.path.join(home, "no-programs")
    os.makedirs(nothing, exist_ok=True)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    session = drawing.Session(executable, display, home, "tour_no_browser",
                              {"PATH": nothing, "PELLOC_CONFIGURATION": account.write_configuration(home, service)})
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        before = screen.stable(time.monotonic() + 60, drawing.tour_shown)
        bar = before[690:760]
        # The window takes clicks once the launch has made it interactive: until then, click again.
        for _ in range(20):
            screen.xdotool("mousemove", str(SIGN_IN[0]), str(SIGN_IN[1]), "click", "1", "mousemove", "1000", "20")
            if drawing.poll(lambda: alert_shown(screen.shot()), 3):
                break
        drawing.wait_for(lambda: alert_shown(screen.shot()), 60, "no alert said the browser did not start" +
                         session.ending())
        screen.stable(time.monotonic() + 30, alert_shown, step="the alert")
        screen.shot("tour_no_browser_alert")
        check("no browser could be started" in open(session.log).read(), "the log does not tell the failed browser")
        # OK is the alert's left button: the sign-in screen closes and the tour's bar is as it was, not spinning.
        screen.xdotool("mousemove", "445", "555", "click", "1", "mousemove", "1000", "20")
        after = screen.stable(time.monotonic() + 60, lambda rows: drawing.tour_shown(rows) and not alert_shown(rows),
                              step="the tour after the alert")
        screen.shot("tour_no_browser_after")
        check(after[690:760] == bar, "the sign-in bar did not come back as it was (a spinner or \"Signing in\")")
        check(session.process.poll() is None, "the program ended" + session.ending())
        session.terminate()
    finally:
        session.close()
        service.stop()


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = desktop_window.start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as home:
            scenario(executable, display, png_dir, home)
        with tempfile.TemporaryDirectory() as home:
            sign_in_without_a_browser(executable, display, png_dir, home)
    except drawing.Failure as failure:
        print(failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
