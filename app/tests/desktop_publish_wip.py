#!/usr/bin/env python3
"""Publishing a page as a work in progress in the real window (xdotool), a part that desktop_wip_walk.py runs on the
signed-in user's drawn page, with the portfolio gateway at the loopback server whose user has 50 works in progress.
The tool bar's share button and "Publish Work in Progress" (past its coaching card) open the work-in-progress editor,
which proposes the latest work in progress: its title row ends in the chevron. The user types a description and a tag
and publishes: the server's upload folder then holds the image part, a JPEG whose XMP packet python reads. A 500
scripted on the next upload reaches the share menu's error alert. Opened once more, the editor's thumbnail opens the
page full screen on a click. Back in the editor, a click on the Twitter badge shows the no-accounts alert (the
desktop keeps no social accounts); the title row opens the picker, the wheel scrolls through the fifty works (pages 2
to 5 in the server's log), a click chooses one and Publish posts its revision: the success screen shows over the
drawing screen, and VIEW ON FOLIVO reaches the recording xdg-open with the revision's web address."""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_share_menu as menu  # noqa: E402

check = drawing.check
Screen = drawing.Screen
BACKGROUND = (0xF5, 0xF9, 0xFA)
CARD_X = (1024 - 525) // 2  # the cards' left edge on the 1024-point screen
CHEVRON = (0xB4, 0xBC, 0xC1)
PUBLISH = (985, 22)  # the bar's Publish item
LOOKUPS = f"/v2/users/{account.ACCOUNT}/wips"  # the editor's and the picker's lookups of the user's works


def near(pixel, colour, reach=12):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def card_top(rows):
    """The top of the editor's first card: white at the middle column under the bar, the kit's background beside
    it; None while the editor is not shown."""
    if not near(Screen.pixel(rows, 120, 300), BACKGROUND):
        return None
    for y in range(50, 140):
        if drawing.is_white(Screen.pixel(rows, 512, y)) and near(Screen.pixel(rows, 512, y - 3), BACKGROUND):
            return y
    return None


def chevron_shown(rows):
    top = card_top(rows)
    if top is None:
        return False
    right = CARD_X + 525 - 15
    return sum(1 for x in range(right - 12, right + 1) for y in range(top + 10, top + 40)
               if near(Screen.pixel(rows, x, y), CHEVRON, 20)) > 6


def full_screen(rows):
    """The zoomed page: the cards are gone under the full-screen pager, which shows the page as wide as the
    screen, so the stroke lies where it was drawn."""
    return card_top(rows) is None and sum(1 for x in range(380, 500, 2) for y in range(420, 480)
                                          if all(c < 180 for c in Screen.pixel(rows, x, y))) > 5


def click(screen, x, y):
    screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "1000", "700")


def inked(rows, box):
    """How many dark text pixels the box holds, every second one in each direction."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1, 2) for x in range(x0, x1, 2) if sum(Screen.pixel(rows, x, y)) < 400)


BLUE = (32, 152, 245)  # the success screen's button


def picker_shown(rows):
    """The picker of works in progress: white beside the rows' titles down the screen (separators aside) and the
    rows' thumbnails down its left edge, wherever the wheel left them (a point on that edge may fall between two
    thumbnails, a point at the left of the rows on a title)."""
    ys = range(60, 760, 4)
    white = sum(1 for y in ys if drawing.is_white(Screen.pixel(rows, 900, y)))
    thumbnails = sum(1 for y in ys if not drawing.is_white(Screen.pixel(rows, 26, y)))
    return white > 0.8 * len(ys) and thumbnails > 0.4 * len(ys)


def blue_box(rows):
    """The bounds of the success screen's blue button, or None while too few of its pixels show."""
    found = [(x, y) for y in range(200, 700, 2) for x in range(300, 724, 2) if near(Screen.pixel(rows, x, y), BLUE, 6)]
    if len(found) < 300:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return min(xs), min(ys), max(xs), max(ys)


def success_shown(rows):
    return near(Screen.pixel(rows, 120, 300), BACKGROUND) and blue_box(rows) is not None


def sharing_badges(rows, top):
    """The x ranges of what the sharing card holds along its middle (the label, then each badge), below the first
    card that starts at `top`."""
    y = top
    while y < 700 and drawing.is_white(Screen.pixel(rows, CARD_X + 5, y)):
        y += 1  # the first card's bottom
    while y < 700 and not drawing.is_white(Screen.pixel(rows, CARD_X + 5, y)):
        y += 1  # the gap to the sharing card
    middle = y + 21
    runs, start, last = [], None, None
    for x in range(CARD_X + 10, CARD_X + 400):
        dark = any(sum(Screen.pixel(rows, x, yy)) < 540 for yy in range(middle - 12, middle + 12, 2))
        if dark:
            if start is None or x - last > 8:
                if start is not None:
                    runs.append((start, last))
                start = x
            last = x
    if start is not None:
        runs.append((start, last))
    return middle, runs


def alert_shown(rows):
    return drawing.is_white(Screen.pixel(rows, 512, 384)) and menu.dimmed(rows)


def open_editor(screen, name, with_card):
    shown, top = menu.open_menu(screen, name)
    click(screen, drawing.MENU_X, top + menu.MENU_ROW // 2)
    if with_card:
        screen.stable(time.monotonic() + 30, menu.dimmed, step=f"{name}: the coaching card")
        click(screen, 512, menu.CONTINUE_Y)
    return screen.stable(time.monotonic() + 60, chevron_shown, step=f"{name}: the editor's proposed work")


def xmp_of(path):
    """dc:format and xmp:CreatorTool of the JPEG's XMP packet (APP1 segments), as python's XML parser reads them."""
    import xml.etree.ElementTree as ET
    with open(path, "rb") as f:
        b = f.read()
    found, p = {}, 2
    while p + 4 < len(b) and b[p] == 0xFF and b[p + 1] != 0xDA:
        n = int.from_bytes(b[p + 2:p + 4], "big")
        seg = b[p + 4:p + 2 + n]
        if b[p + 1] == 0xE1 and b"<x:xmpmeta" in seg:
            root = ET.fromstring(seg[seg.index(b"<x:xmpmeta"):seg.rindex(b"</x:xmpmeta>") + 12])
            for e in root.iter():
                for k, v in e.attrib.items():
                    found[k.split("}")[-1]] = v
        p += 2 + n
    return found


def part(screen, uploads, log, asked, tell, ending, with_card):
    """On the drawn page: the editor's first publish, the failed one, the zoomed thumbnail, the no-accounts alert
    and the picker's publish with its web page. Ends on the drawing screen. `uploads` is the server's upload folder,
    `log` the stand-in browser's, `asked(path)` how many requests the server had for the path, `tell(line)` writes
    a line to the server, `ending()` says how the program ended, if it did, and `with_card` whether the share menu's
    coaching card comes before the first editor."""
    editor = open_editor(screen, "publish", with_card)
    screen.shot("publish_wip_editor")
    top = card_top(editor)

    # A description and one more tag, then Publish.
    click(screen, 512, top + 48 + 30)
    screen.xdotool("type", "--delay", "40", "Bonjour \u2014 \u4f60\u597d \u2014 \u0645\u0631\u062d\u0628\u0627")
    click(screen, CARD_X + 525 - 40, top + 48 + 72 + 26)
    screen.xdotool("key", "End")
    screen.xdotool("type", "--delay", "40", ", tested")
    # The description's words show before the picture is kept.
    description_row = (CARD_X + 10, top + 48 + 18, CARD_X + 300, top + 48 + 44)
    screen.stable(time.monotonic() + 30, lambda r: inked(r, description_row) > 30, description_row,
                  step="the typed description")
    screen.shot("publish_wip_filled")
    click(screen, *PUBLISH)
    drawing.wait_for(lambda: glob.glob(os.path.join(uploads, "1-image.jpeg")), 60,
                     "the server kept no image part" + ending())
    # The form's text parts are kept with it; once the upload has been answered the success screen shows
    # over the drawing screen, and its Close takes it down.
    screen.stable(time.monotonic() + 60, success_shown, step="the first success screen")
    screen.shot("publish_wip_first_success")
    click(screen, 30, 22)
    screen.stable(time.monotonic() + 60, lambda r: drawing.share_icon(r) > 20, step="the editor goes")
    drawing.wait_for(lambda: os.path.exists(os.path.join(uploads, "1-description")), 30,
                     "the server kept no description part" + ending())
    parts = sorted(os.listdir(uploads))
    print("upload parts:", parts)
    with open(os.path.join(uploads, "1-description"), encoding="utf-8") as f:
        description = f.read()
    print("description:", description)
    check("Bonjour" in description, f"the description sent is {description!r}")
    xmp = xmp_of(os.path.join(uploads, "1-image.jpeg"))
    print("xmp:", xmp)
    check(xmp.get("format") == "image/jpeg", f"the image part's XMP holds {xmp}")
    check("DocumentID" in xmp, f"the image part carries no page XMP: {xmp}")
    screen.stable(time.monotonic() + 30, lambda r: drawing.share_icon(r) > 20, step="the editor goes")
    screen.shot("publish_wip_published")

    # The next upload fails with a 500: the share menu's error alert.
    tell("fail-upload 500")
    open_editor(screen, "publish_again", False)
    click(screen, *PUBLISH)
    alert = screen.stable(time.monotonic() + 60,
                          lambda r: drawing.is_white(Screen.pixel(r, 512, 384)) and menu.dimmed(r),
                          step="the error alert")
    screen.shot("publish_wip_error_alert")
    check(alert is not None, "no error alert")
    drawing.wait_for(lambda: glob.glob(os.path.join(uploads, "2-image.jpeg")), 10,
                     "the second upload never reached the server")
    click(screen, 512, 384 + 60)  # the alert's OK
    screen.stable(time.monotonic() + 30, lambda r: drawing.share_icon(r) > 20, step="the alert goes")

    # The thumbnail opens full screen over the editor.
    editor = open_editor(screen, "zoom", False)
    top = card_top(editor)
    click(screen, CARD_X + 15 + 10, top + 6 + 17)
    screen.stable(time.monotonic() + 30, full_screen, step="the zoomed thumbnail")
    screen.shot("publish_wip_zoomed")
    click(screen, 512, 384)  # a click on the full-screen page closes it
    editor = screen.stable(time.monotonic() + 30, chevron_shown, step="the editor again")
    top = card_top(editor)

    # The Twitter badge: the desktop keeps no accounts, so the system's answer comes back as an alert.
    middle, runs = sharing_badges(editor, top)
    print("sharing card runs:", runs)
    # The label's words stand closer together than the label and the first badge (10 points apart).
    badges = [i for i in range(1, len(runs)) if runs[i][0] - runs[i - 1][1] > 16]
    check(badges, f"the sharing card shows no badge beside its label: {runs}")
    twitter = runs[badges[0]]
    click(screen, (twitter[0] + twitter[1]) // 2, middle)
    screen.stable(time.monotonic() + 30, alert_shown, step="the no-accounts alert")
    screen.shot("publish_wip_no_twitter_accounts")
    click(screen, 512, 384 + 60)  # the alert's OK
    screen.stable(time.monotonic() + 30, chevron_shown, step="the alert goes")

    # The title row opens the picker; the wheel scrolls through all fifty works, a page at a time. The
    # wheel stops at the loaded rows' end until the next page is in, so the turns go on until the server
    # has been asked for the fifth page and a turn then moves nothing.
    asked_before = asked(LOOKUPS)
    check(asked_before > 0, f"the editor's lookups were not logged at {LOOKUPS}")
    click(screen, CARD_X + 200, top + 6 + 17)
    shown = screen.stable(time.monotonic() + 60, picker_shown, step="the picker")
    screen.shot("publish_wip_picker")
    still, before = 0, shown
    deadline = time.monotonic() + 180
    while still < 3:
        check(time.monotonic() < deadline,
              f"the wheel did not bring the picker's last row ({asked(LOOKUPS) - asked_before} pages asked)")
        screen.xdotool("mousemove", "512", "400", "click", "--repeat", "10", "--delay", "30", "5")
        rows = screen.stable(time.monotonic() + 30, picker_shown, step="the picker after the wheel")
        last_page_asked = asked(LOOKUPS) - asked_before >= 5
        still = still + 1 if rows == before and last_page_asked else 0
        before = rows
    screen.shot("publish_wip_picker_end")
    # A click chooses the row under the pointer: back in the editor, a revision of that work.
    click(screen, 512, 300)
    screen.stable(time.monotonic() + 30, chevron_shown, step="the editor with the chosen work")
    click(screen, *PUBLISH)
    drawing.wait_for(lambda: glob.glob(os.path.join(uploads, "3-image.jpeg")), 60,
                     "the chosen work's revision never reached the server" + ending())

    # The success screen shows over the drawing screen; its button leads to the revision's web page.
    success = screen.stable(time.monotonic() + 60, success_shown, step="the success screen")
    screen.shot("publish_wip_success")
    x0, y0, x1, y1 = blue_box(success)
    click(screen, (x0 + x1) // 2, (y0 + y1) // 2)
    drawing.wait_for(lambda: any("/wip/" in address and address.endswith("/901")
                                 for address in account.opened(log)), 30,
                     f"VIEW ON FOLIVO opened {account.opened(log)}" + ending())
    print("opened:", account.opened(log))
    check(all(address.startswith("https://folivo.pelloc.invalid/wip/") for address in account.opened(log)
              if "/wip/" in address), f"the web address opened is {account.opened(log)}")
    screen.stable(time.monotonic() + 30, lambda r: drawing.share_icon(r) > 20, step="the success screen goes")


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    served = "\n".join(lines)
    lookups = [line for line in lines if line.startswith("GET /v2/users/") and "/wips?" in line]
    print("work-in-progress lookups:", lookups[:2])
    check(lookups and "sort=published_date" in lookups[0], "the editor did not look up the latest work:\n" + served)
    pages = sorted({line.split("page=")[1].split("&")[0] for line in lookups if "per_page=12" in line and "page=" in line})
    print("picker pages:", pages)
    check({"2", "3", "4", "5"} <= set(pages), f"the picker's wheel did not ask pages 2 to 5: {lookups}")

