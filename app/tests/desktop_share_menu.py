#!/usr/bin/env python3
"""The share menu in the real window under Xvfb (xdotool): a user signs in from the first-run tour as
desktop_account.py does and opens the first page. The tool bar's share button opens the menu under it with its five
rows, each with its icon in the accent colour. "More..." opens the desktop's share sheet in the menu's place and its
"Save to Pictures" writes a PNG of the page's proportions into the Pictures folder, which python reads. "Publish
Work in Progress" shows the coaching card once; Continue closes it and the menu hands the page to the publishing
facade, whose work-in-progress editor opens over the page and closes with Close. Screenshots go to $PELLOC_TEST_PNG_DIR."""
import glob
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402

check = drawing.check
Screen = drawing.Screen
MENU_ROW = 50
SHEET_ROW = 44
CONTINUE_Y = (768 - 680) // 2 + 642  # the middle of the 680-point card's Continue band
ACCENT = (0x22, 0x87, 0xB9)
BAR_BLUE = (0x52, 0xAE, 0xF5)  # the publishing bar's item titles


def near(pixel, colour, reach=40):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def icon_rows(rows, top):
    """The rows whose icon column holds accent pixels."""
    found = []
    for row in range(5):
        y0 = top + row * MENU_ROW
        if sum(1 for x in range(620, 680) for y in range(y0 + 10, y0 + 40)
               if near(Screen.pixel(rows, x, y), ACCENT)) > 20:
            found.append(row)
    return found


def sheet_top(rows):
    """The top of the white sheet under the share button (three rows or more), or None."""
    run = [y for y in range(66, 400) if drawing.is_white(Screen.pixel(rows, drawing.MENU_X, y))]
    return run[0] if len(run) > 3 * SHEET_ROW - 10 else None


def open_menu(screen, name):
    deadline = time.monotonic() + 30
    screen.stable(deadline, lambda r: drawing.share_icon(r) > 20 and drawing.menu_top(r) is None)
    screen.xdotool("mousemove", str(drawing.SHARE[0]), str(drawing.SHARE[1]), "click", "1", "mousemove", "1000", "700")
    shown = screen.stable(deadline, lambda r: drawing.menu_top(r) is not None, step=f"{name}: the share menu")
    return shown, drawing.menu_top(shown)


def click(screen, x, y):
    screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "1000", "700")


def editor_shown(rows):
    """The work-in-progress editor the facade shows over the page: its bar's Publish at the top right, and no tool
    bar with its share button."""
    publish = sum(1 for y in range(12, 32) for x in range(950, 1018)
                  if near(Screen.pixel(rows, x, y), BAR_BLUE, 30))
    return publish > 20 and drawing.share_icon(rows) < 20


def close_editor(screen, name):
    """The page handed over opens the editor; its Close goes back to the page."""
    screen.stable(time.monotonic() + 30, editor_shown, step=f"{name}: the work-in-progress editor")
    screen.shot(name)
    click(screen, 28, 21)
    screen.stable(time.monotonic() + 30, lambda r: drawing.share_icon(r) > 20 and not editor_shown(r),
                  step=f"{name}: Close goes back to the page")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


def dimmed(rows):
    return all(c < 160 for c in Screen.pixel(rows, 60, 700))  # the blackout behind the card


def scenario(executable, display, png_dir, home):
    account.start_keyring(home)
    service = account.Service()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    try:
        session = drawing.Session(executable, display, home, "share_menu", environment)
        try:
            account.open_first_page(screen, session, home, log, "share_menu")
            shown, top = open_menu(screen, "menu")
            screen.shot("share_menu")
            with_icons = icon_rows(shown, top)
            check(with_icons == [0, 1, 2, 3, 4], f"the menu's rows with an icon: {with_icons}")

            # More...: the sheet in the menu's place; Save to Pictures writes the page.
            click(screen, drawing.MENU_X, top + 4 * MENU_ROW + MENU_ROW // 2)
            sheet = screen.stable(time.monotonic() + 30, lambda r: drawing.menu_top(r) is None and sheet_top(r) is not None,
                                  step="the share sheet")
            screen.shot("share_menu_sheet")
            click(screen, drawing.MENU_X, sheet_top(sheet) + SHEET_ROW // 2)  # Save to Pictures
            drawing.wait_for(lambda: glob.glob(os.path.join(home, "Pictures", "*.png")), 30,
                             "Save to Pictures wrote no PNG" + session.ending())
            saved = glob.glob(os.path.join(home, "Pictures", "*.png"))[0]
            width, height = png_size(saved)
            print("saved", os.path.basename(saved), width, height)
            check(width * 3 == height * 4, f"the saved PNG is {width} x {height}, not the page's proportions")

            # Publish Work in Progress: the coaching card, once; Continue hands the page over.
            shown, top = open_menu(screen, "publish")
            click(screen, drawing.MENU_X, top + MENU_ROW // 2)
            screen.stable(time.monotonic() + 30, dimmed, step="the coaching card")
            screen.shot("share_menu_coaching_card")
            click(screen, 512, CONTINUE_Y)
            screen.stable(time.monotonic() + 30, lambda r: not dimmed(r), step="the card goes")
            close_editor(screen, "share_menu_handed_over")
            shown, top = open_menu(screen, "publish_again")
            click(screen, drawing.MENU_X, top + MENU_ROW // 2)
            # A card would have come within seconds.
            check(not drawing.poll(lambda: dimmed(screen.shot()), 5), "the coaching card came a second time")
            close_editor(screen, "share_menu_no_second_card")
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-share-menu-"))
