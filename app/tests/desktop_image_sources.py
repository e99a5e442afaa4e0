#!/usr/bin/env python3
"""A person places pictures in the real window under Xvfb: on a fresh page the tool bar's image button opens
image mode and with it the image-source menu above the strip's add button; its Pictures row shows the Pictures
folder, and a click on the picture there places it at the centre of the page, where Ctrl+Shift with the wheel turns
it about the pointer. With a picture on the clipboard
(xclip), the add button opens the menu again with the paste row last, which places that picture. Screenshots
are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing  # noqa: E402
import desktop_window  # noqa: E402
from desktop_drawing import Screen, Session, check  # noqa: E402

IMAGE_BUTTON = (846, 37)  # the header bar's image button
DIVIDER = (225, 230, 234)  # the menu's dividers
STRIP_ROW = 716  # a row through the image strip at the bottom
PICTURE = (232, 40, 160)  # the Pictures folder's picture
PASTED = (40, 190, 90)  # the clipboard's picture
CENTRE = (512, 384)
PROBE = (470, 350)  # inside either picture once placed, clear of the move sign at the centre


def near(pixel, colour, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


def write_picture(path, width, height, colour):
    desktop_window.write_png(path, width, height, [bytes(colour) * width for _ in range(height)])


def box_of(rows, colour, top=0, bottom=768, step=2):
    """The bounding box of the pixels of that colour, or None."""
    xs, ys = [], []
    for y in range(top, bottom, step):
        row = rows[y]
        for x in range(0, len(row) // 3, step):
            if near(Screen.pixel(rows, x, y), colour, 3):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


DIVIDER_RUN = re.compile(b"\x01{150,}")


def dividers(rows):
    """The rows of the menu's divider lines (the title bar's and those between the rows): y, left, right. A divider
    is the last run of 150 or more pixels across a row that are all near the dividers' colour; a row just under one
    found is the same line. Read a row at a time: which pixels are near, channel by channel, then the runs."""
    found = []
    for y in range(200, 700):
        runs = list(DIVIDER_RUN.finditer(desktop_drawing.near_row(rows[y], DIVIDER, 2, 0, 1024)))
        best = (runs[-1].start(), runs[-1].end() - 1) if runs else None
        if best and not (found and found[-1][0] == y - 1):
            found.append((y, best[0], best[1]))
    return found


def menu_rows(rows):
    """The centres of the menu's rows, or None while no menu shows: one row under the title bar's divider and
    one under each divider between rows (the last row has none)."""
    lines = dividers(rows)
    if not lines:
        return None
    title, left, right = lines[0]
    return [((left + right) // 2, title + 1 + 22 + 44 * i) for i in range(len(lines))]


def wait_rows(screen, count, name):
    rows = screen.stable(time.monotonic() + 30, lambda r: menu_rows(r) is not None and len(menu_rows(r)) == count)
    screen.shot(name)
    return menu_rows(rows)


def click(screen, point):
    screen.xdotool("mousemove", str(point[0]), str(point[1]), "click", "1", "mousemove", "1000", "20")


def turn_the_picture(screen, box):
    """Ctrl+Shift+wheel over the placed picture; the turned picture's box, once it has settled."""
    width, height = box[2] - box[0], box[3] - box[1]
    centre = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    screen.xdotool("mousemove", str(centre[0]), str(centre[1]), "keydown", "ctrl", "keydown", "shift",
                   "click", "5", "sleep", "0.05", "click", "5", "sleep", "0.05", "click", "5",
                   "keyup", "shift", "keyup", "ctrl")
    # 45 degrees: a w x h rectangle's box becomes (w + h) / sqrt 2 on each side.
    side = (width + height) / 2 ** 0.5

    def squared(rows):
        turned = box_of(rows, PICTURE)
        return turned and abs((turned[2] - turned[0]) - side) <= 12 and abs((turned[3] - turned[1]) - side) <= 12
    rows = screen.stable(time.monotonic() + 30, squared, step="the turned picture")
    turned = box_of(rows, PICTURE)
    check(abs((turned[0] + turned[2]) / 2 - centre[0]) <= 4 and abs((turned[1] + turned[3]) / 2 - centre[1]) <= 4,
          f"the picture turned about another point: {box} became {turned}")
    return turned


def scenario(executable, display, png_dir, home):
    pictures = os.path.join(home, "Pictures")
    os.makedirs(pictures)
    write_picture(os.path.join(pictures, "poppy.png"), 240, 160, PICTURE)
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "images")
    try:
        desktop_drawing.click_through(screen, session, "images")
        screen.stable(time.monotonic() + 30, lambda r: desktop_drawing.is_white(Screen.pixel(r, 200, 10)))
        click(screen, IMAGE_BUTTON)
        rows = wait_rows(screen, 4, "desktop_images_menu")
        check(len(rows) == 4, f"{len(rows)} rows with an empty clipboard")

        # The Pictures row: the folder's grid, whose picture a click places.
        click(screen, rows[0])
        shown = screen.stable(time.monotonic() + 30, lambda r: box_of(r, PICTURE) is not None)
        screen.shot("desktop_images_pictures")
        left, top, right, bottom = box_of(shown, PICTURE)
        click(screen, ((left + right) // 2, (top + bottom) // 2))
        placed = screen.stable(time.monotonic() + 30,
                               lambda r: near(Screen.pixel(r, *PROBE), PICTURE) and menu_rows(r) is None)
        screen.shot("desktop_images_placed")
        box = box_of(placed, PICTURE)
        check(abs((box[0] + box[2]) / 2 - CENTRE[0]) <= 4 and abs((box[1] + box[3]) / 2 - CENTRE[1]) <= 4,
              f"the picture is not centred on the page: {box}")

        # Ctrl+Shift with three wheel notches down turns the picture 45 degrees clockwise about the pointer: its
        # box grows square about the same centre.
        turned = turn_the_picture(screen, box)
        screen.shot("desktop_images_turned")
        print(f"the placed picture's box {box}, turned {turned}")

        # A picture on the clipboard: the add button's menu has the paste row last, which places it.
        clip = os.path.join(home, "clip.png")
        write_picture(clip, 120, 90, PASTED)
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", clip],
                       env=dict(os.environ, DISPLAY=display), check=True)

        # xclip returns once it has forked the process that will own the clipboard, which may not own it yet; a
        # menu opened before then has no paste row and never gets one.
        def offered():
            targets = subprocess.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
                                     env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
            return "image/png" in targets.stdout.split()
        check(desktop_window.poll(offered, 30), "xclip never took the clipboard")
        strip = [x for x in range(0, 1024) if desktop_drawing.is_white(Screen.pixel(placed, x, STRIP_ROW))]
        check(strip, "no image strip at the bottom")
        click(screen, (min(strip) + 34, STRIP_ROW))
        rows = wait_rows(screen, 5, "desktop_images_menu_paste")
        click(screen, rows[4])
        screen.stable(time.monotonic() + 30, lambda r: near(Screen.pixel(r, *PROBE), PASTED))
        screen.shot("desktop_images_pasted")
        desktop_drawing.check_log(session, "images")
        session.terminate()
    finally:
        session.close()


def main():
    return desktop_drawing.run(scenario, "pelloc-images-")


if __name__ == "__main__":
    sys.exit(main())
