#!/usr/bin/env python3
"""An asset's details in the market's real window under Xvfb. Signed in as desktop_market.py's user, with the
design libraries of desktop_library_browser.py, against market_loopback_server: "From Market" opens the grid, whose
first download goes through the first-use dialog. A click on another asset's picture (off its button) opens its
details screen with the large preview in the asset's own colour. The info button shows the asset's size, date and
tags in a popover, which a click outside closes. Add to Library there offers the chooser, whose library gets the
copy and the add, and the button opens. A click on the creator's name opens the profile, which lists the
creator's assets newest first (the server's log). A download there offers the chooser too; the library's row
sends the copy and the add, the button spins and opens, and Open closes the market and places that asset's
picture on the page. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_library_browser as library  # noqa: E402
import desktop_market as market_window  # noqa: E402

check = drawing.check
Screen = drawing.Screen
near = market_window.near
SECOND_PICTURE = (609, 103)  # the grid's second cell, on its picture above the title
INFO = (1004, 22)  # the details bar's info button
OUTSIDE = (400, 400)  # on the preview, away from the popover
CREATOR = (215, 90)  # the creator's name under the asset's title
ADD = (512, 732)  # the details screen's Add to Library
PREVIEW = [(x, y) for x in (200, 512, 820) for y in (200, 400, 600)]  # inside the large preview
POPOVER = (720, 50, 1010, 200)  # the info popover under the button
TEXT_GREY = (63, 76, 86)


def preview_shows(rows, colour):
    return all(near(Screen.pixel(rows, x, y), colour, 12) for x, y in PREVIEW)


def popover_open(rows):
    """A white box under the info button, with six lines of dark text at least: a title and a value for each of
    its three rows (a long value wraps)."""
    x0, y0, x1, y1 = POPOVER
    white = all(drawing.is_white(Screen.pixel(rows, x1 - 10, y)) for y in (y0 + 10, y0 + 100))
    return white and len(text_lines(rows)) >= 6


def text_lines(rows):
    """The heights at which the popover holds text: a title and a value for each of its rows."""
    x0, y0, x1, y1 = POPOVER
    lines, inside = [], False
    for y in range(y0, y1):
        dark = any(near(Screen.pixel(rows, x, y), TEXT_GREY, 50) for x in range(x0 + 20, x1 - 20))
        if dark and not inside:
            lines.append(y)
        inside = dark
    return lines


def filled(rows):
    """The open look: the button filled with the accent, its title white over it."""
    return all(near(Screen.pixel(rows, x, y), market_window.ACCENT, 60) for x, y in ((460, 722), (564, 744)))


def button_look(rows):
    return [Screen.pixel(rows, x, y) for x in range(452, 572, 2) for y in range(716, 750, 2)]


def choose_library(screen, session, market, button, name):
    """A click on a download button, the chooser under (or over) it and its first library's row: an add goes
    out."""
    images.click(screen, button)
    if not drawing.poll(lambda: market_window.chooser_rows(screen.shot(), button), 60):
        screen.shot(name + "_missing")
        raise drawing.Failure(f"no chooser at the button {button}" + session.ending())
    chooser = screen.stable(time.monotonic() + 30, lambda r: market_window.chooser_rows(r, button),
                            step="the chooser")
    screen.shot(name)
    adds = len(market.requests("/addtolibrary/"))
    images.click(screen, market_window.chooser_rows(chooser, button)[0])
    drawing.wait_for(lambda: len(market.requests("/addtolibrary/")) > adds, 60,
                     "the chooser's library got no add" + session.ending())


def scenario(executable, market_program, display, png_dir, home):
    account.start_keyring(home)
    service = library.LibraryService()
    market = market_window.Market(market_program)
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    market_window.aim_at_market(environment, market)
    session = drawing.Session(executable, display, home, "market_details", environment)
    try:
        account.open_first_page(screen, session, home, log, "market_details")
        # The first button is aimed at from the grid at rest with its buttons whole.
        grid = screen.keep(market_window.open_market(screen, session, market, accept=market_window.buttons),
                           "market_details_grid")

        # The first download ever, from the grid: the first-use dialog, its library, Continue; the button opens.
        first = market_window.buttons(grid)[0]
        images.click(screen, first)
        screen.stable(time.monotonic() + 60, lambda r: market_window.dialog_open(r) and
                      market_window.continue_enabled(r), step="the first-use dialog")
        images.click(screen, market_window.CONTINUE)
        drawing.wait_for(lambda: market.requests("/addtolibrary/"), 60, "Continue sent no add" + session.ending())
        grid = screen.stable(time.monotonic() + 30, lambda r: not market_window.dialog_open(r) and
                             market_window.is_open_look(r, first),
                             box=(first[0] - 20, first[1] - 20, first[0] + 20, first[1] + 20),
                             step="the grid's open look")

        # A click on the second asset's picture: its details, the large preview in the asset's colour.
        large = "rendition?format=png&dimension=width&size=1024"
        images.click(screen, SECOND_PICTURE)
        drawing.wait_for(lambda: market.requests(large), 60, "the details asked no large preview" + session.ending())
        asset = market.requests(large)[-1].split("/assets/", 1)[1].split("/", 1)[0]
        colour = market_window.colour_of(asset)
        details = screen.stable(time.monotonic() + 60, lambda r: preview_shows(r, colour),
                                step=f"the large preview of {asset}")
        screen.shot("market_details_preview")
        print("the details of", asset)

        # The info button: size, date and tags under their titles in a popover; a click outside closes it.
        images.click(screen, INFO)
        info = screen.stable(time.monotonic() + 30, popover_open, step="the info popover")
        screen.shot("market_details_info")
        print("the info's text lines start at", text_lines(info))
        images.click(screen, OUTSIDE)
        details = screen.stable(time.monotonic() + 30, lambda r: not popover_open(r) and preview_shows(r, colour),
                                step="the popover closed")

        # Add to Library: the chooser at the button, its library's row; the copy and the add go out and the button
        # opens after its spin.
        before = button_look(details)
        choose_library(screen, session, market, ADD, "market_details_chooser")
        check(len([t for t in market.requests(f"/assets/{asset}/copy") if "/status" not in t]) == 1,
              "the details sent no single copy")
        screen.stable(time.monotonic() + 30, lambda r: button_look(r) != before and filled(r) and
                      preview_shows(r, colour), step="the details' open look")
        screen.shot("market_details_open_look")

        # The creator's name: the profile lists the creator's assets, newest first.
        asked = len(market.requests("/api/v1/market/assets?"))
        images.click(screen, CREATOR)
        drawing.wait_for(lambda: any("sort=date&creator_id=" in t
                                     for t in market.requests("/api/v1/market/assets?")[asked:]), 60,
                         "the profile asked for no creator's assets" + session.ending())
        creator = [t for t in market.requests("/api/v1/market/assets?")[asked:]
                   if "creator_id=" in t][0].split("creator_id=", 1)[1].split("&", 1)[0]
        profile = screen.stable(time.monotonic() + 60, lambda r: len(market_window.buttons(r)) >= 6 and
                                drawing.is_white(Screen.pixel(r, 600, 90)), step="the creator's profile")
        screen.shot("market_details_profile")
        print("the profile of", creator)

        # A download there: the chooser (the first use is done), the library, the spin, Open: the page shows
        # the asset's picture.
        target = [b for b in market_window.buttons(profile) if not market_window.is_open_look(profile, b)][1]
        copies = set(market.requests("/copy"))
        choose_library(screen, session, market, target, "market_details_profile_chooser")
        copied = [t for t in market.requests("/copy") if t not in copies and "/status" not in t]
        check(len(copied) == 1, f"the profile's download sent the copies {copied}")
        saved = copied[0].split("/assets/", 1)[1].split("/", 1)[0]
        screen.stable(time.monotonic() + 30, lambda r: market_window.is_open_look(r, target),
                      box=(target[0] - 20, target[1] - 20, target[0] + 20, target[1] + 20),
                      step="the profile's open look")
        screen.shot("market_details_profile_open_look")
        images.click(screen, target)
        placed = market_window.colour_of(saved)
        screen.stable(time.monotonic() + 60, lambda r: not market_window.buttons(r) and
                      near(Screen.pixel(r, *market_window.PLACED), placed, 12), step=f"{saved} on the page")
        screen.shot("market_details_placed")
        print("placed", saved, "from the profile of", creator)
        session.terminate()
    finally:
        session.close()
        service.stop()
        market.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-market-details-"))
