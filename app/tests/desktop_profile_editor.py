#!/usr/bin/env python3
"""The profile editor in the real window under Xvfb (xdotool): a user signs in from the first-run tour as
desktop_account.py does, with the portfolio gateway at the loopback portfolio server, whose user path answers the
account with its person 7 (Illustrator at Studio 7, San Jose in California, United States), and a pictures folder of
PIL photos. In the settings the account menu first shows the profile (desktop_portfolio_profile.py); its Profile
header's EDIT opens the editor with the server's values; "<" typed into the occupation changes nothing while other
letters go in. Country (the wheel scrolls down its ISO countries to the checked United States), State, California,
City, "San F" typed and San Francisco chosen, back: the location row's title changes. The avatar opens the album
picker (there is no camera on the desktop), a photo opens the crop screen and its crop puts the photo's colour into
the avatar. Save sends the multipart avatar PATCH and the fields' POST with the state by its name, California, then
fetches the person again, and the settings' profile shows the new occupation. A second opening whose person lookup
fails shows the error hint over the editor: Save does nothing and Cancel closes. Screenshots go to
$PELLOC_TEST_PNG_DIR."""
import os
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_cloud_picker as picker  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_portfolio_profile as profile  # noqa: E402
import desktop_settings as settings  # noqa: E402

check = drawing.check
PERSON = 7
EDIT = (694, 71)
PHOTO = (30, 150, 90)  # the pictures folder's photo, a flat green


def write_photo(path, width, height, colour):
    script = ("import sys\nfrom PIL import Image\n"
              "Image.new('RGB', (int(sys.argv[2]), int(sys.argv[3])), tuple(map(int, sys.argv[4:7])))"
              ".save(sys.argv[1], 'JPEG', quality=95)\n")
    # The system's python holds PIL, as the C++ tests use it.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
    subprocess.run([python, "-c", script, path, str(width), str(height), *map(str, colour)], check=True)


def near(pixel, colour, reach=24):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def click(screen, point):
    settings.click(screen, point)


PANEL = (500, 110)  # inside the editor's white panel, right of the names
BACKGROUND = (500, 80)  # the editor's grey above the panel
OCCUPATION = (600, 216)
LOCATION = (500, 308)
LOCATION_BOX = (255, 292, 740, 324)
AVATAR = (301, 156)
SAVE = (995, 21)
CANCEL = (34, 21)
BACK = (50, 21)
TINT = (0x20, 0x98, 0xF5)
PARENT_ROWS = {"Country": (300, 88), "State": (300, 133), "City": (300, 178)}
FIRST_CITY = (200, 112)
GRID_PHOTO = (512, 131)
CROP = (512, 718)
AVATAR_PROBE = (290, 140)
# The settings' profile section: its occupation line.
OCCUPATION_LINE = (405, 124, 720, 139)


def editor_shown(rows):
    return near(drawing.Screen.pixel(rows, *PANEL), (255, 255, 255), 3) and \
        near(drawing.Screen.pixel(rows, *BACKGROUND), (0xF5, 0xF9, 0xFA), 3)


def error_shown(rows):
    """The editor's error hint: the kit's grey over the whole view (no white panel) under the editor's bar."""
    return near(drawing.Screen.pixel(rows, *PANEL), (0xF5, 0xF9, 0xFA), 3) and \
        near(drawing.Screen.pixel(rows, 300, 300), (0xF5, 0xF9, 0xFA), 3) and \
        not settings.settings_shown(rows) and \
        any(max(drawing.Screen.pixel(rows, x, y)) < 200 for y in range(14, 29) for x in range(5, 62))


def parent_shown(rows):
    """The parent list: three white rows on the kit's grey, nothing of the editor's panel."""
    return all(near(drawing.Screen.pixel(rows, 900, y), (255, 255, 255), 3) for y in (88, 133, 178)) and \
        near(drawing.Screen.pixel(rows, 900, 210), (0xF5, 0xF9, 0xFA), 3)


def tinted_row(rows):
    """The centre of the checked entry of an indexed list (its check mark in the tint colour, left of the index
    strip), or None."""
    hits = [(x, y) for y in range(50, 765) for x in range(975, 1006)
            if near(drawing.Screen.pixel(rows, x, y), TINT, 50)]
    if len(hits) < 4:
        return None
    ys = sorted(y for _, y in hits)
    return (150, ys[len(ys) // 2])


def right_edge(rows, box):
    """The rightmost dark pixel inside the box, or the box's left."""
    x0, y0, x1, y1 = box
    xs = [x for y in range(y0, y1) for x in range(x0, x1) if max(drawing.Screen.pixel(rows, x, y)) < 180]
    return max(xs) if xs else x0


def choose_in_indexed_list(screen, name, scrolls):
    """Scrolls the wheel down until the list's checked entry shows, and clicks it."""
    for turn in range(scrolls):
        if turn == 2:
            screen.shot(name + "_scrolled")
        rows = screen.stable(time.monotonic() + 30, lambda r: True, step=name)
        if tinted_row(rows):
            # The click is aimed from the list at rest with the entry: a busy program may stand still mid-scroll.
            rows = screen.keep(screen.stable(time.monotonic() + 30, lambda r: tinted_row(r) is not None,
                                             step=f"{name}: the checked entry at rest"), name)
            click(screen, tinted_row(rows))
            return
        screen.xdotool("mousemove", "500", "400", "click", "--repeat", "15", "--delay", "30", "5")
    screen.shot(name + "_missing")
    raise drawing.Failure(f"{name}: the checked entry never showed")


def scenario(executable, server_executable, display, png_dir, home):
    account.start_keyring(home)
    pictures = os.path.join(home, "Pictures")
    os.makedirs(pictures)
    write_photo(os.path.join(pictures, "meadow.jpg"), 640, 480, PHOTO)
    service = account.Service()
    screen = drawing.Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    portfolio = picker.with_empty_gallery(environment["PELLOC_CONFIGURATION"], server_executable, "--methods",
                                          "--person", account.ACCOUNT, str(PERSON))
    session = drawing.Session(executable, display, home, "profile_editor", environment)
    served, locations = "", 0
    try:
        drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
        screen.stable(time.monotonic() + 60, drawing.tour_shown)
        account.press_sign_in(screen, session, log)
        account.let_the_browser_go(home)
        drawing.wait_for(lambda: drawing.shows_home(screen.shot()), 120,
                         "the sign-in did not reach the organizer" + session.ending())
        settings.click_until(screen, settings.SETTINGS, settings.settings_shown, 30,
                             "the settings button opened no settings" + session.ending())
        drawing.named("the portfolio profile", lambda: profile.part(screen))
        menu = screen.stable(time.monotonic() + 60, lambda r: settings.settings_shown(r) and
                             right_edge(r, OCCUPATION_LINE) > OCCUPATION_LINE[0], step="the account menu")
        before = right_edge(menu, OCCUPATION_LINE)
        # The location lookups so far are the account menu's, before the editor's pickers look places up.
        portfolio.stdin.write("count /utilities/location\n")
        portfolio.stdin.flush()
        locations = int(portfolio.stdout.readline())

        # EDIT: the editor with the server's values.
        click(screen, EDIT)
        shown = screen.stable(time.monotonic() + 60, editor_shown, step="the editor")
        screen.shot("profile_editor_loaded")
        check(right_edge(shown, (260, 205, 700, 228)) > 300, "the occupation row is empty")

        # "<" is refused in the occupation; the rest goes in.
        click(screen, OCCUPATION)
        screen.xdotool("key", "End")
        screen.type(" <and Painter")
        title_before = screen.stable(time.monotonic() + 30, editor_shown, box=LOCATION_BOX, step="typed")

        # The location pickers: United States (the checked entry, far down the list), California, "San F".
        click(screen, LOCATION)
        screen.stable(time.monotonic() + 30, parent_shown, step="the parent list")
        screen.shot("profile_parent_list")
        click(screen, PARENT_ROWS["Country"])
        choose_in_indexed_list(screen, "profile_countries", 40)
        screen.stable(time.monotonic() + 30, parent_shown, step="back from the countries")
        click(screen, PARENT_ROWS["State"])
        choose_in_indexed_list(screen, "profile_states", 10)
        screen.stable(time.monotonic() + 30, parent_shown, step="back from the states")
        click(screen, PARENT_ROWS["City"])
        screen.stable(time.monotonic() + 30, lambda r: not parent_shown(r), step="the city search")
        screen.type("San F")
        screen.stable(time.monotonic() + 30, lambda r: right_edge(r, (10, 100, 400, 124)) > 60, step="the cities")
        screen.shot("profile_cities")
        click(screen, FIRST_CITY)
        screen.stable(time.monotonic() + 30, parent_shown, step="back from the cities")
        click(screen, BACK)
        after = screen.stable(time.monotonic() + 30, editor_shown, box=LOCATION_BOX, step="back in the editor")
        check([drawing.Screen.pixel(title_before, x, y) for y in range(300, 316) for x in range(255, 600)] !=
              [drawing.Screen.pixel(after, x, y) for y in range(300, 316) for x in range(255, 600)],
              "the location row's title did not change")
        screen.shot("profile_location_chosen")

        # The avatar: the album picker at once (no camera here), its photo, the crop screen.
        click(screen, AVATAR)
        screen.stable(time.monotonic() + 30, lambda r: near(drawing.Screen.pixel(r, *GRID_PHOTO), PHOTO),
                      step="the album picker")
        screen.shot("profile_album")
        click(screen, GRID_PHOTO)
        # The photo framed on black, the crop button's white ring below it.
        screen.stable(time.monotonic() + 30, lambda r: near(drawing.Screen.pixel(r, 512, 360), PHOTO) and
                      near(drawing.Screen.pixel(r, 50, 700), (0, 0, 0), 10) and
                      any(min(drawing.Screen.pixel(r, 512, y)) > 200 for y in range(684, 694)), step="the crop screen")
        screen.shot("profile_crop")
        click(screen, CROP)
        cropped = screen.stable(time.monotonic() + 30, lambda r: editor_shown(r) and
                                near(drawing.Screen.pixel(r, *AVATAR_PROBE), PHOTO), step="the cropped avatar")
        screen.shot("profile_avatar_chosen")
        check(near(drawing.Screen.pixel(cropped, *AVATAR_PROBE), PHOTO), "the avatar does not show the photo")

        # Save: the editor closes and the settings' profile shows the longer occupation.
        click(screen, SAVE)
        saved = screen.stable(time.monotonic() + 60, lambda r: settings.settings_shown(r) and not editor_shown(r) and
                              right_edge(r, OCCUPATION_LINE) > before + 40, step="the saved profile")
        screen.shot("profile_saved")
        print("occupation line ended at", before, "and now at", right_edge(saved, OCCUPATION_LINE))

        # The person lookup fails: the error hint covers the editor, Save does nothing, Cancel closes.
        portfolio.stdin.write(f"fail-get 500 /v2/users/{account.ACCOUNT}\n")
        portfolio.stdin.flush()
        check(portfolio.stdout.readline().strip() == "ok", "the server took no failure")
        click(screen, EDIT)
        screen.stable(time.monotonic() + 60, error_shown, step="the error hint")
        screen.shot("profile_fetch_failed")
        # Save sends nothing here: the server's log holds one fields POST, the first Save's.
        click(screen, SAVE)
        screen.stable(time.monotonic() + 30, error_shown, step="after Save")
        click(screen, CANCEL)
        screen.stable(time.monotonic() + 30, lambda r: settings.settings_shown(r) and not error_shown(r),
                      step="after Cancel")
        screen.shot("profile_cancelled")
        session.terminate()
    finally:
        session.close()
        service.stop()
        served, _ = portfolio.communicate("", timeout=30)
    lines = served.splitlines()
    drawing.named("the portfolio profile's requests", lambda: profile.served_checks(lines, locations))
    editor = [i for i, line in enumerate(lines) if " /v2/profile/editor" in line]
    patches = [i for i in editor if lines[i].startswith("PATCH ")]
    posts = [i for i in editor if lines[i].startswith("POST ")]
    print("\n".join(lines[i] for i in editor))
    check(len(patches) == 1, "the server saw no one avatar PATCH:\n" + served)
    check(len(posts) == 1, "the server saw no one fields POST:\n" + served)
    form = urllib.parse.parse_qs(lines[posts[0]].split(" form=", 1)[1]) if " form=" in lines[posts[0]] else {}
    check(form.get("state") == ["California"], f"the state went as {form.get('state')}")
    check(form.get("city") == ["San Francisco"] and form.get("country") == ["United States"],
          f"the place went as {form.get('city')}, {form.get('country')}")
    check(form.get("occupation") == ["Illustrator and Painter"], f"the occupation went as {form.get('occupation')}")
    check(patches[0] < posts[0], "the fields went before the avatar")
    refetched = [i for i, line in enumerate(lines) if i > posts[0] and
                 line.startswith("GET /v2/users/" + account.ACCOUNT)]
    check(refetched, "the person was not fetched again after the save:\n" + served)


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-profile-editor-"))
