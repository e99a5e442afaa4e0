#!/usr/bin/env python3
"""The drawing leaves the program through the desktop's share sheet, in the real window under Xvfb. A drawn page's
share menu "More..." opens the sheet under the share button: "Save to Pictures" writes a PNG that libpng (through
python's zlib reading of the chunks) finds with the page's pixels, and a second save takes a new name; "Open In..."
lists the two applications a private XDG data folder registers for PNG and starts the chosen one with the file;
"Copy" puts a PNG on the clipboard that xclip reads back equal; "Mail" hands the file to a stand-in xdg-email. Each save
says where it went in a dark note over the bottom of the window, which goes by itself. With no application for the
type, and with a full Pictures folder (a small tmpfs), the sheet says why and leaves no file behind."""
import glob
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_window  # noqa: E402
from desktop_drawing import (SHARE, Failure, Screen, Session, check, click_through, drag, drag_points,  # noqa: E402
                             is_white, menu_top, reaches_the_end, run, share_icon)

MENU_X = 846  # a column through the share menu's and the sheet's rows
ROW = 44  # the sheet's rows
MENU_ROW = 50  # the share menu's rows
MORE = 4  # the share menu's last row
SAVE, OPEN_IN, COPY, MAIL = 0, 1, 2, 3  # rows of the sheet
SHEET_BOX = (640, 66, 1000, 400)  # where the sheet shows, clear of the share button's spinner


def png_pixels(path):
    """Width, height and RGB bytes of a PNG as ImageMagick's libpng reader gives them."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True)
    check(size.returncode == 0, f"{path} is no PNG libpng reads: {size.stderr[-300:]}")
    width, height = map(int, size.stdout.split())
    rgb = subprocess.run(["convert", path, "-background", "white", "-flatten", "-depth", "8", "rgb:-"],
                         capture_output=True).stdout
    check(len(rgb) == width * height * 3, f"{path}: {len(rgb)} bytes of pixels for {width} x {height}")
    return width, height, rgb


def pictures(home):
    return sorted(glob.glob(os.path.join(home, "Pictures", "*")))


def sheet_top(rows):
    """The top of the white sheet under the share button (three rows or more), or None."""
    run = [y for y in range(66, 400) if is_white(Screen.pixel(rows, MENU_X, y))]
    return run[0] if len(run) > 3 * ROW - 10 else None


def open_menu(screen, name):
    deadline = time.monotonic() + 30
    screen.stable(deadline, lambda r: share_icon(r) > 20 and menu_top(r) is None)
    screen.xdotool("mousemove", str(SHARE[0]), str(SHARE[1]), "click", "1", "mousemove", "1000", "700")
    shown = screen.stable(deadline, lambda r: menu_top(r) is not None)
    return menu_top(shown)


def choose(screen, top, row, height=ROW):
    screen.xdotool("mousemove", str(MENU_X), str(top + row * height + height // 2), "click", "1",
                   "mousemove", "1000", "700")


def open_sheet(screen, name, row=MORE):
    """The share menu's row (More by default), then the sheet that takes its place; the sheet's top."""
    top = open_menu(screen, name)
    screen.shot(f"{name}_menu")
    choose(screen, top, row, MENU_ROW)
    deadline = time.monotonic() + 30
    # The menu goes and the sheet, shorter than the menu, comes in its place.
    shown = screen.stable(deadline, lambda r: sheet_top(r) is not None and not is_white(
        Screen.pixel(r, MENU_X, top + 4 * MENU_ROW + MENU_ROW // 2)), box=SHEET_BOX, step=f"{name}: the share sheet")
    screen.shot(f"{name}_sheet")
    return sheet_top(shown)


def check_saved_page(path, points, name):
    """The saved PNG holds the page: dark where the stroke was drawn, the paper a short way beside it."""
    width, height, rgb = png_pixels(path)
    check(width * 3 == height * 4, f"{name}: the PNG is {width} x {height}, not the page's proportions")

    def value(x, y):  # a window point on the page, in the PNG
        px, py = int(x * width / 1024), int(y * height / 768)
        return sum(rgb[3 * (py * width + px): 3 * (py * width + px) + 3]) / 3

    inked = [p for p in points[3:-3] if min(value(p[0] + dx, p[1] + dy) for dx in (-2, 0, 2) for dy in (-2, 0, 2)) < 200]
    check(len(inked) >= len(points[3:-3]) * 3 // 4, f"{name}: the stroke is at {len(inked)} of its points in the PNG")
    paper = [value(p[0], p[1] + 60) for p in points[3:-3]]
    check(min(paper) > 220, f"{name}: the PNG is dark away from the stroke ({min(paper)})")
    return width, height


def alert_box(rows):
    """The top and bottom of an alert in the window's middle over the dimmed screen, or None."""
    if not all(c < 200 for c in Screen.pixel(rows, 150, 600)):
        return None
    column = [y for y in range(150, 620) if is_white(Screen.pixel(rows, 512, y))]
    return (column[0], column[-1]) if len(column) > 60 else None


NOTE_BOX = (150, 630, 874, 716)  # where a save's note shows, over the bottom of the window


def saved_note(rows):
    """Whether a save's note shows: a dark box with light text over the page's bottom."""
    x0, y0, x1, y1 = NOTE_BOX
    points = [Screen.pixel(rows, x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    dark = sum(1 for p in points if max(p) < 70)
    light = sum(1 for p in points if min(p) > 200)
    return dark > 1500 and light > 40


def accent_text(rows, y):
    return sum(1 for x in range(400, 624) for dy in range(-8, 9)
               if (lambda p: p[2] > 180 and p[0] < 120)(Screen.pixel(rows, x, y + dy)))


def answer_alert(screen, name, button_from_bottom=0):
    """Waits for an alert, keeps its picture and clicks its button counted from the bottom; its box."""
    shown = screen.stable(time.monotonic() + 30, lambda r: alert_box(r) is not None, box=(300, 150, 724, 620),
                          step=f"{name}: the alert")
    screen.shot(f"{name}_alert")
    top, bottom = alert_box(shown)
    screen.xdotool("mousemove", "512", str(bottom - 22 - 44 * button_from_bottom), "click", "1",
                   "mousemove", "1000", "700")
    screen.stable(time.monotonic() + 30, lambda r: alert_box(r) is None, box=(300, 150, 724, 620),
                  step=f"{name}: the alert goes")
    return shown, (top, bottom)


def wait_for_file(path, seconds):
    desktop_window.poll(lambda: os.path.exists(path), seconds)
    check(os.path.exists(path), f"{path} did not come within {seconds} s")
    with open(path) as f:
        return f.read().splitlines()


def same_pixels(a, b, name):
    check(png_pixels(a) == png_pixels(b), f"{name}: {a} and {b} hold different pixels")


def scenario(executable, display, png_dir, home):
    screen = Screen(display, png_dir)
    opened, mailed = os.path.join(home, "opened"), os.path.join(home, "mailed")
    apps = os.path.join(home, "data", "applications")
    os.makedirs(apps)
    for number, title in ((1, "Lumen Viewer"), (2, "Quill Paint")):
        program = os.path.join(home, f"viewer{number}")
        with open(program, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' {number} \"$@\" > '{opened}.tmp' && mv '{opened}.tmp' '{opened}'\n")
        os.chmod(program, 0o755)
        with open(os.path.join(apps, f"viewer{number}.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName={title}\nExec={program} %f\nMimeType=image/png;\n")
    bin_dir = os.path.join(home, "bin")
    os.makedirs(bin_dir)
    with open(os.path.join(bin_dir, "xdg-email"), "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{mailed}.tmp' && mv '{mailed}.tmp' '{mailed}'\n")
    os.chmod(os.path.join(bin_dir, "xdg-email"), 0o755)
    # The desktop's own folders bring their MIME database and none of their applications.
    system = os.path.join(home, "system-data")
    os.makedirs(system)
    os.symlink("/usr/share/mime", os.path.join(system, "mime"))
    environment = {"XDG_DATA_DIRS": system, "PATH": bin_dir + ":" + os.environ["PATH"]}
    session = Session(executable, display, home, "share", environment)
    try:
        blank = click_through(screen, session, "share")
        points = drag_points(0, 1, 420, 140)
        drag(screen, points)
        screen.stable(time.monotonic() + 30, reaches_the_end(blank, points), step="share: the stroke")
        # Save to Pictures, twice: the second is a file of its own.
        for attempt in (1, 2):
            top = open_sheet(screen, f"save{attempt}")
            choose(screen, top, SAVE)
            desktop_window.poll(lambda: len(pictures(home)) >= attempt, 30)
            check(len(pictures(home)) == attempt, f"save {attempt}: the Pictures folder holds {pictures(home)}")
            noted = screen.stable(time.monotonic() + 30, saved_note, box=NOTE_BOX, step=f"save {attempt}: the note")
            screen.keep(noted, f"share_save{attempt}_note")
        # The note goes by itself; 30 s is a liveness bound (it shows for three).
        desktop_window.poll(lambda: not saved_note(screen.shot()), 30)
        check(not saved_note(screen.shot()), "the save's note did not go by itself")
        first, second = pictures(home)
        print("saved:", [os.path.basename(p) for p in (first, second)])
        check(not [p for p in os.listdir(os.path.join(home, "Pictures")) if p.startswith(".")],
              "a hidden file is left in the Pictures folder")
        check_saved_page(first, points, "first save")
        same_pixels(first, second, "the second save")
        if png_dir:
            shutil.copy(first, os.path.join(png_dir, "desktop_share_sheet_saved.png"))

        # Open In...: both registered applications are offered; the one chosen gets the PNG.
        top = open_sheet(screen, "open_in")
        choose(screen, top, OPEN_IN)
        menu, (top, bottom) = answer_alert(screen, "open_in", button_from_bottom=1)
        check(bottom - top > 190 and all(accent_text(menu, bottom - 22 - 44 * k) > 20 for k in range(3)),
              f"open in: the menu does not list two applications and Cancel ({top}-{bottom})")
        given = wait_for_file(opened, 30)
        check(len(given) == 2 and given[0] in ("1", "2"), f"open in: the application was given {given}")
        same_pixels(given[1], first, "the opened file")

        # Copy: the clipboard's image/png, read by another program.
        top = open_sheet(screen, "copy")
        choose(screen, top, COPY)
        copied = os.path.join(home, "copied.png")

        def clipboard_png():
            with open(copied, "wb") as out:
                return subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], stdout=out,
                                      stderr=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=display),
                                      timeout=20).returncode == 0 and os.path.getsize(copied) > 0
        check(desktop_window.poll(clipboard_png, 30, every=0.5), "copy: xclip read no image/png from the clipboard")
        same_pixels(copied, first, "the copied picture")

        # Mail: the stand-in mail program gets the file attached.
        top = open_sheet(screen, "mail")
        choose(screen, top, MAIL)
        arguments = wait_for_file(mailed, 30)
        check("--attach" in arguments, f"mail: xdg-email was given {arguments}")
        same_pixels(arguments[arguments.index("--attach") + 1], first, "the mailed file")

        screen.shot("shared")
        session.terminate()
    finally:
        session.close()

    # No application for PNG, and a Pictures folder with no room: each says why, and nothing is left.
    shutil.rmtree(apps)
    shutil.rmtree(os.path.join(home, "Pictures"))
    os.makedirs(os.path.join(home, "Pictures"))
    wrapper = os.path.join(home, "full-disk")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/sh\nexec unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs \"$HOME/Pictures\" && "
                f"exec \"$0\"' '{executable}'\n")
    os.chmod(wrapper, 0o755)
    session = Session(wrapper, display, home, "full", environment)
    try:
        blank = click_through(screen, session, "full")
        drag(screen, points)
        screen.stable(time.monotonic() + 30, reaches_the_end(blank, points), step="full: the stroke")
        top = open_sheet(screen, "no_application")
        choose(screen, top, OPEN_IN)
        shown, _ = answer_alert(screen, "no_application")
        top = open_sheet(screen, "full_disk")
        choose(screen, top, SAVE)
        shown, _ = answer_alert(screen, "full_disk")
        with open(f"/proc/{session.process.pid}/mountinfo") as f:
            check(any(os.path.join(home, "Pictures") in line and "tmpfs" in line for line in f),
                  "full disk: the program's Pictures folder is not the small tmpfs")
        left = os.listdir(f"/proc/{session.process.pid}/root" + os.path.join(home, "Pictures"))
        check(not left, f"full disk: the Pictures folder keeps {left}")
        session.terminate()
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-share-")


if __name__ == "__main__":
    sys.exit(main())
