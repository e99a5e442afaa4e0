#!/usr/bin/env python3
"""On a machine with no camera, "Take a Photo" in the real window under Xvfb: on a fresh page the tool bar's image
button opens the image-source menu, whose second row reads "Take a Photo"; a click on it closes the menu and shows
the image menu's no-camera alert in the program's own words (title "No Camera Available", the message that asks
for a connected camera that no other program holds), read off the screen with Tesseract;
its OK takes it away and leaves the page as it was. The program's camera list is GStreamer's device monitor, which
finds no V4L2 device here (the script checks there is none). Screenshots are kept in $PELLOC_TEST_PNG_DIR."""
import glob
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_window  # noqa: E402
from desktop_drawing import Screen, Session, check  # noqa: E402

NAME = "take_a_photo"
# The alert's box about the middle of the window, its OK under the message.
ALERT = (377, 307, 647, 461)
TITLE = "No Camera Available"
MESSAGE = "Could not reach a camera. Please make sure one is connected and no other application is using it."


def words(rows, box, scale=3):
    """What Tesseract reads in the box of a screenshot, enlarged `scale` times by ImageMagick, as one line of words."""
    x0, y0, x1, y1 = box
    crop = [row[3 * x0:3 * x1] for row in rows[y0:y1]]
    with tempfile.TemporaryDirectory(prefix="pelloc-ocr-") as folder:
        path, large = os.path.join(folder, "box.png"), os.path.join(folder, "large.png")
        desktop_window.write_png(path, x1 - x0, y1 - y0, crop)
        subprocess.run(["convert", path, "-resize", f"{100 * scale}%", "-colorspace", "Gray", large], check=True)
        out = subprocess.run(["tesseract", large, "-", "--psm", "6"], capture_output=True, text=True, check=True)
    return " ".join(out.stdout.split())


def simple(text):
    return re.sub(r"[^a-z]+", " ", text.lower()).strip()


def alert_shown(rows):
    # A white box in the middle of the dimmed page.
    return min(Screen.pixel(rows, 390, 320)) > 240 and max(Screen.pixel(rows, 120, 600)) < 200


def scenario(executable, display, png_dir, home):
    check(not glob.glob("/dev/video*"), "this machine has a camera: the script is for one without")
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, NAME)
    try:
        desktop_drawing.click_through(screen, session, NAME)
        page = screen.stable(time.monotonic() + 30, lambda r: desktop_drawing.is_white(Screen.pixel(r, 200, 10)))
        images.click(screen, images.IMAGE_BUTTON)
        rows = images.wait_rows(screen, 4, f"desktop_{NAME}_menu")
        menu = screen.shot()
        left, right = rows[1][0] - 100, rows[1][0] + 140
        row_words = words(menu, (max(0, left), rows[1][1] - 20, min(1024, right), rows[1][1] + 20))
        check(simple("Take a Photo") in simple(row_words), f"the second row reads {row_words!r}")

        images.click(screen, rows[1])
        shown = screen.stable(time.monotonic() + 30, lambda r: alert_shown(r) and images.menu_rows(r) is None,
                              step="the no-camera alert")
        screen.keep(shown, f"{NAME}_alert")
        said = words(shown, ALERT)
        print(f"the alert reads: {said}")
        check(simple(TITLE) in simple(said), f"the alert's title is not {TITLE!r}: {said!r}")
        check(simple(MESSAGE) in simple(said), f"the alert's message is not {MESSAGE!r}: {said!r}")
        check("ok" in simple(said).split(), f"the alert has no OK: {said!r}")

        # OK, the alert's bottom band, takes it away; the page is as it was.
        images.click(screen, (512, ALERT[3] - 22))
        after = screen.stable(time.monotonic() + 30, lambda r: not alert_shown(r))
        screen.keep(after, f"{NAME}_after")
        check(Screen.pixel(after, 512, 384) == Screen.pixel(page, 512, 384), "the page changed under the alert")
        desktop_drawing.check_log(session, NAME)
        session.terminate()
    finally:
        session.close()


def main():
    return desktop_drawing.run(scenario, "pelloc-take-a-photo-")


if __name__ == "__main__":
    sys.exit(main())
