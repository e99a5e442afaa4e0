#!/usr/bin/env python3
"""Market pictures that are no pictures, in the real window under Xvfb. Signed in as desktop_market.py's user
against market_loopback_server, whose first three assets answer every picture with status 200 and an HTML page,
nothing and a cut PNG: "From Market" opens the grid, where those three cells show the no-preview mark and the others
their assets' colours, and the program goes on. A click on a failed cell's picture opens its details, whose large
preview says it has none; back in the grid, another asset's details show its colour. The program then ends, every
picture of the market's disk cache is cut short, the server answers whole again, and a relaunch shows the grid with
every picture, the spoilt ones asked of the server again. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person
to look at."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_image_sources as images  # noqa: E402
import desktop_library_browser as library  # noqa: E402
import desktop_library_pictures as library_pictures  # noqa: E402
import desktop_market as market_window  # noqa: E402

check = drawing.check
Screen = drawing.Screen
near = market_window.near
# Three of the first screen's assets (the host leaves out the brushes, asset-2 among them).
SPOILT = {"asset-1": "html", "asset-3": "empty", "asset-4": "cut"}
NO_PREVIEW = (157, 163, 168)  # the cell's no-preview mark's strokes
NO_PREVIEW_LARGE = (136, 145, 152)  # the one-up page's empty-state picture's strokes
GRID_GREY = (237, 240, 242)  # the grid's background between its cells
BACK = (16, 22)  # the details' back chevron
PREVIEW = [(x, y) for x in (200, 512, 820) for y in (200, 400, 600)]


def picture_band(rows, button):
    """The points of a cell's picture: above its title row, from the button's row up to the cell's top edge (the
    grid's grey), across the cell left of the button."""
    x, y = button
    top = y - 30
    while top > 50 and not near(Screen.pixel(rows, x - 60, top), GRID_GREY, 4):
        top -= 1
    return [(px, py) for px in range(x - 240, x + 10, 3) for py in range(top + 3, y - 30, 2)
            if 0 <= px < 1024 and 0 <= py < 768]


def known_colours(market):
    return {f"asset-{n}": market_window.colour_of(f"asset-{n}") for n in range(1, 61)}


def shown_asset(rows, button, colours):
    """The asset whose colour fills most of the cell's picture, or None."""
    band = picture_band(rows, button)
    best, count = None, 0
    for asset, colour in colours.items():
        hits = sum(near(Screen.pixel(rows, x, y), colour, 10) for x, y in band)
        if hits > count:
            best, count = asset, hits
    return best if band and count > len(band) // 3 else None


def shows_failed_mark(rows, button, colours):
    """The no-preview mark's grey strokes in the cell's picture, and no asset's colour there."""
    band = picture_band(rows, button)
    return shown_asset(rows, button, colours) is None and \
        any(near(Screen.pixel(rows, x, y), NO_PREVIEW, 20) for x, y in band)


def classify(rows, colours):
    """The cells on screen: how many show the no-preview mark, and the assets the others show."""
    failed, shown = 0, []
    for button in market_window.buttons(rows):
        if shows_failed_mark(rows, button, colours):
            failed += 1
        elif (asset := shown_asset(rows, button, colours)) is not None:
            shown.append(asset)
    return failed, shown


def avatars_shown(rows):
    """Every cell's creator avatar, the square left of the creator's name under the title: no white there."""
    return all(not drawing.is_white(Screen.pixel(rows, x - 205, y + 10)) for x, y in market_window.buttons(rows))


def preview_none(rows, colours):
    """The details' one-up page with no picture: its empty-state mark in the middle, no asset's colour anywhere."""
    mark = drawing.near_points(rows, NO_PREVIEW_LARGE, 20, (380, 200, 650, 560), 2)
    coloured = any(near(Screen.pixel(rows, x, y), c, 10) for x, y in PREVIEW for c in colours.values())
    return len(mark) > 20 and not coloured


def renditions_asked(market, since=0):
    return [t for t in market.requests("/rendition?")][since:]


def scenario(executable, market_program, display, png_dir, home):
    account.start_keyring(home)
    service = library.LibraryService()
    market = market_window.Market(market_program)
    screen = Screen(display, png_dir)
    folder, log = account.install_browser(home)
    environment = account.environment(home, service, folder)
    market_window.aim_at_market(environment, market)
    colours = known_colours(market)
    for asset, kind in SPOILT.items():
        market.say(f"pictures {asset.split('-')[1]} {kind}")
    session = drawing.Session(executable, display, home, "market_pictures", environment)
    try:
        account.open_first_page(screen, session, home, log, "market_pictures")

        # The grid: a failed cell for each spoilt asset, the others in their colours; the program goes on.
        def settled(rows):
            failed, shown = classify(rows, colours)
            return failed == len(SPOILT) and len(shown) >= 3
        grid = screen.keep(market_window.open_market(screen, session, market,
                                                     accept=lambda r: settled(r) and avatars_shown(r)),
                           "market_pictures_failed_cells")
        failed, shown = classify(grid, colours)
        print("failed cells:", failed, "pictures of", shown)
        check(not set(shown) & set(SPOILT), f"a spoilt asset showed a picture: {shown}")
        for asset in SPOILT:
            check(any(f"/assets/{asset}/rendition?" in t for t in market.requests()),
                  f"the grid asked no picture of {asset}")
        check(session.process.poll() is None, "the program ended" + session.ending())

        # A failed cell's details: the one-up page says it has no picture.
        target = [b for b in market_window.buttons(grid) if shows_failed_mark(grid, b, colours)][0]
        band = picture_band(grid, target)
        large = "rendition?format=png&dimension=width&size=1024"
        before = len(market.requests(large))
        images.click(screen, band[len(band) // 2])
        drawing.wait_for(lambda: len(market.requests(large)) > before, 60,
                         "the details asked no large preview" + session.ending())
        asked = market.requests(large)[-1].split("/assets/", 1)[1].split("/", 1)[0]
        check(asked in SPOILT, f"the failed cell opened {asked}")
        screen.stable(time.monotonic() + 60, lambda r: preview_none(r, colours), step="the details without a picture")
        screen.shot("market_pictures_details_failed")
        check(session.process.poll() is None, "the program ended" + session.ending())

        # Back in the grid, a whole asset's details show its colour.
        images.click(screen, BACK)
        grid = screen.stable(time.monotonic() + 60, settled, step="the grid again")
        good = [b for b in market_window.buttons(grid) if shown_asset(grid, b, colours)][0]
        asset = shown_asset(grid, good, colours)
        band = picture_band(grid, good)
        images.click(screen, band[len(band) // 2])
        screen.stable(time.monotonic() + 60, lambda r: market_window.near(Screen.pixel(r, 512, 400), colours[asset], 12),
                      step=f"the large preview of {asset}")
        screen.shot("market_pictures_details_whole")
        session.terminate()
        session.close()

        # The market's kept pictures cut short on disk, the server whole again: the relaunch's grid shows every
        # picture, the spoilt files dropped and asked again.
        spoilt = library_pictures.cut_kept_pictures(home, "com.voruza.qj.market")
        print("pictures cut short in the market's cache:", spoilt)
        check(spoilt >= 3, f"the market's cache held {spoilt} pictures")
        for asset in SPOILT:
            market.say(f"pictures {asset.split('-')[1]} served")
        asked = len(renditions_asked(market))
        session = drawing.Session(executable, display, home, "market_pictures_relaunch", environment)
        drawing.enter_first_page(screen, session, "market_pictures_relaunch")

        def whole(rows):
            failed, shown = classify(rows, colours)
            return failed == 0 and set(SPOILT) <= set(shown) and avatars_shown(rows)
        grid = screen.keep(market_window.open_market(screen, session, market, accept=whole),
                           "market_pictures_relaunch")
        again = renditions_asked(market, asked)
        print("asked again after the relaunch:", len(again))
        for asset in SPOILT:
            check(any(f"/assets/{asset}/rendition?" in t for t in again), f"{asset} was not asked again")
        check(len(again) >= len(market_window.buttons(grid)), "the spoilt pictures were not asked of the server again")
        session.terminate()
    finally:
        session.close()
        service.stop()
        market.stop()


if __name__ == "__main__":
    sys.exit(account.main(__file__, scenario, "pelloc-market-pictures-"))
