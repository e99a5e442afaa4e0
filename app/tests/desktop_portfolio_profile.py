#!/usr/bin/env python3
"""The portfolio profile in the real window (xdotool), a part that desktop_profile_editor.py runs once signed in, with
the portfolio gateway at the loopback portfolio server, whose user path answers the account with its person 7 (an
avatar of that person's own colour, San Jose in California, United States). In the settings, the account row opens
the account menu, whose profile section shows the avatar's colour beside the name and the location rows; the server's
log holds the person's GET /v2/users/<account> and the country lookup of level 1 that the one-line location starts."""
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_settings as settings  # noqa: E402

check = drawing.check
PERSON = 7
# The avatar's colour as the server paints it (its covers' rule with the person's id).
AVATAR = (40 + (PERSON * 53) % 200, 40 + (PERSON * 97) % 200, 40 + (PERSON * 31) % 200)


# The main menu's account header (its avatar square at the left) and the account menu's profile section rows.
HEADER = (66, 60, 160, 150)
PROFILE = (405, 92, 720, 210)


def near(pixel, colour, reach=24):
    return all(abs(a - b) <= reach for a, b in zip(pixel, colour))


def avatar_at(rows, box):
    """Where the avatar's colour covers at least a small square inside the box, or None."""
    x0, y0, x1, y1 = box
    hits = [(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2) if near(drawing.Screen.pixel(rows, x, y), AVATAR)]
    if len(hits) < 25:
        return None
    return (sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits))


def text_bands(rows, box):
    """The top and bottom of each band of text (grey or darker on white) inside the box."""
    x0, y0, x1, y1 = box
    dark = {y for y in range(y0, y1) if any(max(drawing.Screen.pixel(rows, x, y)) < 200 for x in range(x0, x1, 2))}
    bands, start = [], None
    for y in range(y0, y1 + 1):
        if y in dark and start is None:
            start = y
        elif y not in dark and start is not None:
            bands.append((start, y))
            start = None
    return bands


def part(screen):
    """The settings shown: the account menu opens beside the main menu, its header with the avatar, the profile
    section with the person's name, job, company, location and web site rows (five bands of text under
    "Profile")."""
    shown = screen.stable(time.monotonic() + 60,
                          lambda r: settings.settings_shown(r) and avatar_at(r, HEADER) is not None and
                          len(text_bands(r, PROFILE)) >= 5, step="the profile section")
    screen.shot("profile_account_menu")
    centre = avatar_at(shown, HEADER)
    print("avatar colour centred at", centre, "profile bands", text_bands(shown, PROFILE))
    check(centre is not None, "the account header shows no avatar of the person's colour")
    check(len(text_bands(shown, PROFILE)) >= 5, "the profile section lacks its name and location rows")


def served_checks(lines, locations):
    """What the server's log (with methods) must hold: the person's GET, and a country lookup of level 1 among the
    first `locations` location lookups, those the account menu sent before anything else looked places up."""
    served = "\n".join(lines)
    person = [line for line in lines if line.startswith("GET /v2/users/" + account.ACCOUNT + "?")]
    lookups = [line for line in lines if line.startswith("GET /utilities/location?")][:locations]
    countries = [line for line in lookups if urllib.parse.parse_qs(line.split("?", 1)[1]).get("level") == ["1"]]
    print("person lookups:", len(person), "country lookups:", len(countries))
    check(person, "the server saw no GET of the account's person:\n" + served)
    check(countries, "the server saw no country lookup of level 1:\n" + served)
