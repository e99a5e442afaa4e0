#!/usr/bin/env python3
"""The tool bar's menus in the real window under Xvfb: on a page, the brush tool's button shows its brush's
tool picture (an outlined chalk stick, not the brush's grain); a click on the colour button opens the colour
panel under it; a click on the wheel's rim at angle 0 picks red, and the next stroke is drawn in that red.
Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look at."""
import colorsys
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_drawing import (PEN, Screen, Session, check, check_stroke_on_screen, click_through, drag,  # noqa: E402
                             drag_points, reaches_the_end, run,
                             is_accent, is_white, poll, selection_bar, write_preferences, SELECTION_ROW)

COLOR_BUTTON = (691, 22)  # the marking-tool menu's colour swatch
POPOVER = (531, 63, 851, 663)  # where the 320 x 600 panel hangs under it, arrow up
PICKER = (541, 200, 841, 530)  # the wheel's part of the panel, below its tabs and above the brightness slider
AWAY = (120, 700)  # a place on the page far from the panel, for the tap that closes it
BRUSH = (552, 30)  # the brush tool's button
CONTINUE = (512, 686)  # the brush card's Continue
TABS = (400, 125, 712, 165)  # the brush menu's mode buttons under its title, "App Brushes" first
INK = (552, 385)  # the second application brush in the menu, on its stroke
PEN_MENU_BUTTON = (80, 20)  # the extra pen-menu button, shown when "prefPoorMansPenTipMenu" is on
COLOR_NODE, TOOL_NODE = (452, 384), (571, 384)  # the pen menu's two nodes around the window's centre
NODE_PEN = (478, 295)  # the pen in the tool node's popover above its node
BESIDE_MENU = (760, 300)  # on the page right of the brush menu, which spans x 393 to 711


def vivid(pixel):
    """A pixel of the wheel's picture, which is drawn at full brightness."""
    return max(pixel) - min(pixel) > 120 and not is_accent(pixel)


def saturated(pixel):
    """A strong colour, however dark the brightness slider makes it."""
    _, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in pixel))
    return s > 0.6 and v > 0.2


def wheel(rows):
    """The colour wheel's centre and radius inside the panel, from its saturated pixels."""
    x0, y0, x1, y1 = PICKER
    xs, ys = [], []
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            if vivid(Screen.pixel(rows, x, y)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 2000:
        return None
    # Rows give the height; the right edge and the radius come from it, clear of any label left of the wheel.
    radius = (max(ys) - min(ys)) // 2
    return (max(xs) - radius, (min(ys) + max(ys)) // 2), radius


def hue_degrees(pixel):
    h, _, _ = colorsys.rgb_to_hsv(*(c / 255 for c in pixel))
    return h * 360


def hue_distance(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)


def pick_red_on_the_wheel(screen, session, name):
    """The colour button opens the panel under it; a click on the wheel's rim at angle 0 picks red."""
    deadline = time.monotonic() + 30
    screen.stable(deadline, lambda r: is_white(Screen.pixel(r, 200, 10)) and selection_bar(r))
    screen.xdotool("mousemove", str(PEN[0]), str(PEN[1]), "click", "1")
    screen.stable(deadline, lambda r: selection_bar(r) and selection_bar(r)[0] >= 370)
    screen.xdotool("mousemove", str(COLOR_BUTTON[0]), str(COLOR_BUTTON[1]), "click", "1", "mousemove", "1000", "740")
    rows = screen.stable(deadline, lambda r: wheel(r) is not None)
    screen.shot(f"{name}_color_popover")
    (cx, cy), radius = wheel(rows)
    check(abs(cx - (POPOVER[0] + POPOVER[2]) / 2) <= 12,
          f"{name}: the wheel's centre x {cx} is not under the colour button" + session.ending())
    check(POPOVER[1] < cy - radius, f"{name}: the wheel starts above the panel's top at {cy - radius}")
    # The panel's grey top edge and arrow lie just under the button, the dimmed page to the left of it.
    check(not is_white(Screen.pixel(rows, 300, 400)), f"{name}: the page around the panel is not dimmed")
    rim = (cx + radius - 6, cy)
    check(hue_distance(hue_degrees(Screen.pixel(rows, *rim)), 0) <= 10,
          f"{name}: the wheel's rim at angle 0 is {Screen.pixel(rows, *rim)}, not red")
    print(f"{name}: the wheel is centred at {(cx, cy)} with radius {radius}; its rim at angle 0 shows "
          f"{Screen.pixel(rows, *rim)}")
    screen.xdotool("mousemove", str(rim[0]), str(rim[1]), "click", "1", "mousemove", "1000", "740")
    rows = screen.stable(deadline, lambda r: saturated(Screen.pixel(r, *COLOR_BUTTON)))
    swatch = Screen.pixel(rows, *COLOR_BUTTON)
    print(f"{name}: the colour button shows {swatch}, hue {hue_degrees(swatch):.1f}")
    check(hue_distance(hue_degrees(swatch), 0) <= 10, f"{name}: the colour button shows {swatch}, not red")
    screen.shot(f"{name}_red_picked")
    # A tap away closes the panel; the eyedropper's one-time tip that follows is closed the same way. Each tap is
    # taken once the screen shows what the one before did.
    for _ in range(2):
        before = screen.shot()
        screen.xdotool("mousemove", str(AWAY[0]), str(AWAY[1]), "click", "1", "mousemove", "1000", "740")
        poll(lambda: screen.shot() != before, 5)
        screen.stable(deadline, lambda r: wheel(r) is None)
    return screen.stable(deadline, lambda r: wheel(r) is None and is_white(Screen.pixel(r, 300, 40)))


def check_red_stroke(blank, rows, name):
    inked = []
    for y in range(80, 768):
        a, b = blank[y], rows[y]
        if a == b:
            continue
        for x in range(0, 1024):
            p = Screen.pixel(rows, x, y)
            if Screen.pixel(blank, x, y) != p and saturated(p):
                inked.append(p)
    check(len(inked) > 200, f"{name}: only {len(inked)} coloured pixels along the stroke")
    far = [p for p in inked if hue_distance(hue_degrees(p), 0) > 10]
    check(len(far) <= len(inked) // 50, f"{name}: {len(far)} of {len(inked)} stroke pixels are not red, such as "
          f"{far[:3]}")
    print(f"{name}: {len(inked)} stroke pixels, {len(far)} off red")


def accent_in(rows, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if is_accent(Screen.pixel(rows, x, y)))


def choose_a_brush(screen, session, name):
    """Two clicks on the brush tool: the card first, then the menu with "App Brushes"; a brush closes it."""
    page = Screen.pixel(screen.shot(), 552, 300)
    screen.xdotool("mousemove", str(BRUSH[0]), str(BRUSH[1]), "click", "1", "mousemove", "1000", "740")
    selected = screen.stable(time.monotonic() + 30,
                             lambda r: selection_bar(r) and abs(selection_bar(r)[0] - 532) <= 4)
    # The brush button's span, from the bar under it before the menu's veil dims the header.
    button = selection_bar(selected)
    screen.xdotool("mousemove", str(BRUSH[0]), str(BRUSH[1]), "click", "1", "mousemove", "1000", "740")
    # The card: white across its middle, the continue link in the accent colour.
    screen.stable(time.monotonic() + 30,
                  lambda r: is_white(Screen.pixel(r, 512, 600)) and accent_in(r, (420, 676, 620, 696)) > 20)
    screen.shot(f"{name}_brush_card")
    screen.xdotool("mousemove", str(CONTINUE[0]), str(CONTINUE[1]), "click", "1", "mousemove", "1000", "740")
    rows = screen.stable(time.monotonic() + 30,
                         lambda r: accent_in(r, TABS) > 40 and is_white(Screen.pixel(r, 690, 180)))
    screen.shot(f"{name}_brush_menu")
    check(accent_in(rows, (400, 125, 552, 165)) > 40, f"{name}: no accent \"App Brushes\" at the menu's left")
    check_arrow_points_at_the_button(rows, button, name)
    screen.xdotool("mousemove", str(INK[0]), str(INK[1]), "click", "1", "mousemove", "1000", "740")
    chosen = screen.stable(time.monotonic() + 30,
                           lambda r: Screen.pixel(r, 552, 300) == page and accent_in(r, TABS) == 0)
    screen.keep(chosen, f"{name}_brush_chosen")
    # Opened again from its button, the menu closes on a click beside it, which draws nothing there.
    beside = Screen.pixel(chosen, *BESIDE_MENU)
    screen.xdotool("mousemove", str(BRUSH[0]), str(BRUSH[1]), "click", "1", "mousemove", "1000", "740")
    screen.stable(time.monotonic() + 30, lambda r: accent_in(r, TABS) > 40 and is_white(Screen.pixel(r, 690, 180)))
    screen.shot(f"{name}_brush_menu_again")
    screen.xdotool("mousemove", str(BESIDE_MENU[0]), str(BESIDE_MENU[1]), "click", "1", "mousemove", "1000", "740")
    rows = screen.stable(time.monotonic() + 30,
                         lambda r: accent_in(r, TABS) == 0 and Screen.pixel(r, 552, 300) == page)
    screen.shot(f"{name}_brush_menu_closed_beside")
    check(Screen.pixel(rows, *BESIDE_MENU) == beside, f"{name}: the click beside the menu reached the page")


def arrow_tip(rows):
    """The topmost row of the menu's light arrow under the tool buttons, and the middle x of its pixels there."""
    for y in range(SELECTION_ROW - 8, SELECTION_ROW + 30):
        xs = [x for x in range(BRUSH[0] - 80, BRUSH[0] + 80) if all(c >= 235 for c in Screen.pixel(rows, x, y))]
        if xs:
            return y, (min(xs) + max(xs)) / 2
    return None


def check_arrow_points_at_the_button(rows, bar, name):
    """The brush menu's arrow tip lies within 2 pixels of the middle of its button, which the selection bar spans."""
    tip = arrow_tip(rows)
    check(bar is not None and tip is not None, f"{name}: no selection bar ({bar}) or arrow tip ({tip}) to compare")
    centre = (bar[0] + bar[1]) / 2
    print(f"{name}: the brush menu's arrow tip is at x {tip[1]} (row {tip[0]}), its button's centre at x {centre}")
    check(abs(tip[1] - centre) <= 2, f"{name}: the arrow tip at x {tip[1]} is not over the button's centre {centre}")


def walk_the_pen_menu(screen, session, name):
    """The tool node picks the pen and closes its popover; the colour node opens the colour panel."""
    screen.xdotool("mousemove", str(PEN_MENU_BUTTON[0]), str(PEN_MENU_BUTTON[1]), "click", "1", "mousemove", "1000",
                   "740")
    screen.stable(time.monotonic() + 30, lambda r: is_white(Screen.pixel(r, TOOL_NODE[0] - 25, TOOL_NODE[1])))
    screen.shot(f"{name}_pen_menu")
    screen.xdotool("mousemove", str(TOOL_NODE[0]), str(TOOL_NODE[1]), "click", "1", "mousemove", "1000", "740")
    screen.stable(time.monotonic() + 30, lambda r: is_white(Screen.pixel(r, 420, 300)))
    screen.shot(f"{name}_pen_menu_tool_node")
    screen.xdotool("mousemove", str(NODE_PEN[0]), str(NODE_PEN[1]), "click", "1", "mousemove", "1000", "740")
    rows = screen.stable(time.monotonic() + 30, lambda r: not is_white(Screen.pixel(r, 420, 300)))
    # The header lies under the pen menu's dimming: the selection bar is a bluish row under the pen, not the brush.
    bluish = lambda x: (lambda p: p[2] > p[0] + 30)(Screen.pixel(rows, x, 63))
    check(bluish(394) and not bluish(552), f"{name}: the tool node's pen did not become the tool")
    screen.xdotool("mousemove", str(COLOR_NODE[0]), str(COLOR_NODE[1]), "click", "1", "mousemove", "1000", "740")
    screen.stable(time.monotonic() + 30,
                  lambda r: vivid(Screen.pixel(r, 630, 385)) and vivid(Screen.pixel(r, 395, 385)))
    screen.shot(f"{name}_pen_menu_colour_node")


def check_brush_tool_picture(screen, name):
    """The default brush's tool picture on its button: across the stick's body the outline's two sides are dark
    with the paper-white between them, where the brush's grain texture would be dark and light at random."""
    rows = screen.shot(f"{name}_brush_tool_picture")
    dark = lambda x, y: max(Screen.pixel(rows, x, y)) < 110  # noqa: E731
    hollow = 0
    for y in range(20, 31):
        xs = [x for x in range(BRUSH[0] - 16, BRUSH[0] + 18) if dark(x, y)]
        hollow += bool(xs) and max(xs) - min(xs) >= 8 and not any(dark(x, y) for x in range(BRUSH[0] - 2, BRUSH[0] + 3))
    check(hollow >= 9, f"{name}: the brush button shows no outlined tool picture ({hollow} of 11 rows)")


def scenario(executable, display, png_dir, home):
    write_preferences(home, {"prefPoorMansPenTipMenu": True})
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, "menus")
    try:
        click_through(screen, session, "menus")
        check_brush_tool_picture(screen, "menus")
        before = pick_red_on_the_wheel(screen, session, "menus")
        screen.shot("menus_panel_closed")
        stroke = drag_points(0, 1, 420, 140)
        drag(screen, stroke)
        drawn = screen.stable(time.monotonic() + 30, reaches_the_end(before, stroke))
        screen.shot("menus_red_stroke")
        check_red_stroke(before, drawn, "menus")
        choose_a_brush(screen, session, "menus")
        # The chosen library brush draws: its archive reaches the ribbon engine through the resolver.
        before = screen.shot()
        brushed = drag_points(0, 1, 620, 60)
        drag(screen, brushed)
        drawn = screen.stable(time.monotonic() + 30, reaches_the_end(before, brushed))
        screen.shot("menus_brush_stroke")
        # The ribbon's last segment, after the last move, is sometimes still missing when the screen settles.
        check_stroke_on_screen(before, drawn, [brushed[:-1]], "menus brush")
        walk_the_pen_menu(screen, session, "menus")
        session.terminate()
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-menus-")


if __name__ == "__main__":
    sys.exit(main())
