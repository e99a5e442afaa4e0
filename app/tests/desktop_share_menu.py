#!/usr/bin/env python3
"""The share menu in the real window under Xvfb (xdotool): a new user passes the first-run tour without signing in
and opens the first page; "Send to the vector editor" shows the sign-in over it, through desktop_account.py's
stand-in browser, and then sends the page. The tool bar's share button opens the menu under it with its five
rows, each with its icon in the accent colour. "More..." opens the desktop's share sheet in the menu's place and its
"Save to Pictures" writes a PNG of the page's proportions into the Pictures folder, which python reads. "Publish
Work in Progress" shows the coaching card once; Continue closes it and the menu hands the page to the publishing
facade, whose work-in-progress editor opens over the page and closes with Close. The user's files are the storage
loopback program's, which also serves the image service and the notification route: "Send to the vector editor"
uploads the page's package under "temp/" and announces it in one notice whose payload names it, and "Sent!" shows;
a notice answered 500 shows the push-failed alert. "Copy to ..." stores the page's layers as "<name>.psd" in the
root, and again, with that name taken, as "<name>_1.psd" (psd-tools reads both from the store); "Saved!" shows.
Screenshots go to $PELLOC_TEST_PNG_DIR."""
import glob
import json
import os
import plistlib
import struct
import subprocess
import sys
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_asset_browser as browser  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_share_sheet as sheet  # noqa: E402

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


ROW_LINOVAR = 3


class CloudService(account.Service):
    """The signed-in scripts' services, whose profile names the storage loopback program as the user's files."""

    storage = None

    def profile(self):
        # As the profile service describes a cloud: the files and the composites (the layered copy's go under
        # "/assets") in the one store, and the image service beside them.
        profile = super().profile()
        profile["endpoints"][0]["features"].update({
            "files": {"storage": {"uri": self.storage.url("/")}},
            "assets": {"storage": {"uri": self.storage.url("/")}},
            "imageservices": {"service": {"uri": self.storage.url("/api")}}})
        return profile


def start_storage(executable, home):
    """The storage loopback program over an empty cloud (its root folder, "temp" and the composites' folder), with
    the image service and the notification route on its port."""
    tree = os.path.join(home, "cloud-tree")
    for folder in ("files", "temp", os.path.join("assets", "psd")):
        os.makedirs(os.path.join(tree, folder))
    return browser.Storage(executable, home, tree, ["--image-service", "--notifications"])


def point_services_at(environment, storage):
    """The program's settings with the image service and the notification host at the loopback program."""
    path = environment["PELLOC_CONFIGURATION"]
    with open(path, "rb") as f:
        settings = plistlib.load(f)
    settings.update({"FallbackImageServiceProductionURL": storage.url("/api"),
                     "NotificationServiceProductionHost": storage.url("")})
    with open(path, "wb") as f:
        plistlib.dump(settings, f)


def check_mark(rows):
    """The finished check mark's accent box about the window's centre."""
    return sum(1 for y in range(324, 444, 3) for x in range(452, 572, 3)
               if near(Screen.pixel(rows, x, y), ACCENT, 30)) > 300


def share(screen, session, storage, row, name, done, mark=True, between=None):
    """Opens the menu and picks the row (then runs `between`); waits until the server's log since then holds what
    `done` looks for and, with `mark`, the finished check mark has shown (it fades within a second or two, so every
    look is kept)."""
    before = len(storage.requests())
    _, top = open_menu(screen, name)
    click(screen, drawing.MENU_X, top + row * MENU_ROW + MENU_ROW // 2)
    if between:
        between()
    seen = {}

    def finished():
        rows = screen.shot()
        if mark and "mark" not in seen and check_mark(rows):
            seen["mark"] = rows
            screen.shot(f"share_menu_{name}_finished")
        return done(storage.requests()[before:]) and (not mark or "mark" in seen)

    if not drawing.poll(finished, 120):
        screen.shot(f"share_menu_{name}_not_finished")
        sent = [(r["method"], r["path"], r["status"]) for r in storage.requests()[before:]]
        with open(session.log, errors="replace") as f:
            said = f.read()[-3000:]
        raise drawing.Failure(f"{name}: not sent, or no check mark ({sorted(seen)}); sent {sent}; the program said "
                              f"{said}" + session.ending())
    if mark:
        screen.stable(time.monotonic() + 30, lambda r: not check_mark(r), step=f"{name}: the check mark going")
    return storage.requests()[before:]


def notices(requests):
    return [r for r in requests if r["method"] == "POST" and r["path"].rstrip("/") == "/vqn/v1/notifications"]


def sign_in_from_the_push(screen, session, storage, home, log):
    # Signed out, "Send to the vector editor" shows the sign-in over the page, which hands the stand-in browser its
    # page; once the browser comes back the push goes on: one upload under "temp/", one notice and the check mark.
    def signing_in():
        drawing.wait_for(lambda: account.opened(log), 60, "the push's sign-in opened no browser" + session.ending())
        # Its spinner turns while it waits for the browser: the screen never settles.
        drawing.wait_for(lambda: drawing.share_icon(screen.shot()) < 20, 30,
                         "the push's sign-in screen did not cover the page" + session.ending())
        screen.shot("share_menu_sign_in")
        account.let_the_browser_go(home)

    sent = share(screen, session, storage, ROW_LINOVAR, "signed_in_then_sent", notices, between=signing_in)
    uploads = [r for r in sent if r["method"] == "PUT" and r["path"].startswith("/temp/")]
    check(len(uploads) == 1 and len(notices(sent)) == 1, f"uploads {len(uploads)}, notices {len(notices(sent))}")


def push_to_desktop(screen, session, storage):
    # Send to the vector editor: one upload under "temp/", then one notice naming it, then "Sent!".
    sent = share(screen, session, storage, ROW_LINOVAR, "send_to_linovar", notices)
    uploads = [r for r in sent if r["method"] == "PUT" and r["path"].startswith("/temp/")]
    check(len(uploads) == 1 and len(notices(sent)) == 1, f"uploads {len(uploads)}, notices {len(notices(sent))}")
    notice = notices(sent)[0]
    check(notice["status"] == 201 and notice["headers"].get("authorization", "").startswith("Bearer "),
          f"the notice: {notice['status']} {sorted(notice['headers'])}")
    note = json.loads(notice["body"])["notifications"]["notification"][0]
    payload = json.loads(note["payload"])
    print("the notice's payload:", payload)
    check(payload["asset"]["uri"] == uploads[0]["path"][len("/temp"):], "the notice names another upload")
    check(payload["targets"][0]["target"]["identifier"] == "LNVR", "the notice is not for the vector editor")

    # A notice answered 500 is a failed push: the alert, no "Sent!".
    storage.answer(["POST /vqn/v1/notifications 500"])
    failed = share(screen, session, storage, ROW_LINOVAR, "send_failing", notices, mark=False)
    check([r["status"] for r in notices(failed)] == [500], "the failing notice")
    sheet.answer_alert(screen, "share_menu_push_failed")
    storage.answer([])


ROW_COPY = 1


def manifests(requests):
    """The layered copies' manifest puts to the image service, by the PSD's name."""
    prefix = "/api/psd/files/"
    return [urllib.parse.unquote(r["path"][len(prefix):-len("/manifest")]) for r in requests
            if r["method"] == "PUT" and r["path"].startswith(prefix) and r["path"].endswith("/manifest")]


def copy_to_cloud(screen, session, storage, home):
    # "Copy to ..." twice: the first stores the page as "<name>.psd" in the root; the second finds that name taken
    # and stores "<name>_1.psd". Each ends with the finished check mark.
    first = share(screen, session, storage, ROW_COPY, "copy_to_cirrane", manifests)
    named = manifests(first)
    check(len(named) == 1 and named[0].endswith(".psd"), f"the first copy's PSDs: {named}")
    name = named[0][:-len(".psd")]
    print("the drawing's name:", name)
    check(any(r["method"] == "GET" and r["path"].rstrip("/") == "/files" for r in first), "no root listing")
    second = share(screen, session, storage, ROW_COPY, "copy_to_cirrane_again", manifests)
    check(manifests(second) == [name + "_1.psd"], f"the second copy's PSDs: {manifests(second)}")
    for stored in (name + ".psd", name + "_1.psd"):
        described = read_psd(storage, stored, home)
        print(stored, "as psd-tools reads it:", described)
        width, height = described["size"]
        check(width * 3 == height * 4 and described["layers"], f"{stored} is not the page's layers: {described}")


PSD_READER = """import json, sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
print(json.dumps({"size": list(psd.size), "layers": [layer.name for layer in psd]}))"""


def read_psd(storage, name, home):
    """The PSD the storage loopback program keeps in the root under that name, as psd-tools reads it."""
    with urllib.request.urlopen(storage.url("/files/" + urllib.parse.quote(name)), timeout=30) as answer:
        data = answer.read()
    path = os.path.join(home, "copied.psd")
    with open(path, "wb") as f:
        f.write(data)
    read = subprocess.run(["/usr/bin/python3", "-c", PSD_READER, path], capture_output=True, text=True, timeout=60)
    check(read.returncode == 0, f"psd-tools cannot read {name}: {read.stderr[-500:]}")
    return json.loads(read.stdout)


def scenario(executable, storage_executable, display, png_dir, home):
    account.start_keyring(home)
    storage = start_storage(storage_executable, home)
    CloudService.storage = storage
    service = CloudService()
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    point_services_at(environment, storage)
    try:
        session = drawing.Session(executable, display, home, "share_menu", environment)
        try:
            # Past the tour without signing in: the first push signs in.
            drawing.click_through(screen, session, "share_menu")
            sign_in_from_the_push(screen, session, storage, home, log)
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
            # The card comes before the editor, which waited for its Continue: the editor at rest with no card over
            # it, or a card, is what this second hand-over does.
            handed = screen.stable(time.monotonic() + 30, lambda r: dimmed(r) or editor_shown(r),
                                   step="publish_again: the editor or a card")
            check(not dimmed(handed), "the coaching card came a second time")
            close_editor(screen, "share_menu_no_second_card")
            push_to_desktop(screen, session, storage)
            copy_to_cloud(screen, session, storage, home)
            session.terminate()
        finally:
            session.close()
    finally:
        service.stop()
        storage.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-share-menu-"))
