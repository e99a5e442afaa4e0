#!/usr/bin/env python3
"""The project viewer's header in the real window (xdotool), a part driven from the gallery card of the loopback
portfolio server by desktop_project_viewer_walk.py, signed in: cover 4 stands for a project of one owner the reader
does not follow, cover 6 for one of three owners (two followed). The header over cover 4 shows its title, counters
and the owner beside the blue Follow button; a click on Follow sends the POST and turns the button white
("Following"); a second click opens the "Unfollow" sheet, whose red Unfollow sends the DELETE and brings the blue
button back. A click on the backdrop closes the viewer and the gallery is back (a landscape window's header has no
close button). Over cover 6, a click on "Multiple Owners" opens the owners list in a popover over the header's own
Follow All: its rows' follow buttons show, the one of the owner not followed in blue."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_project_list as projects  # noqa: E402
import desktop_project_modules as modules  # noqa: E402
import desktop_project_viewer as viewer  # noqa: E402
import desktop_viewer_comments as comments  # noqa: E402

check = drawing.check
ONE_OWNER, THREE_OWNERS = 4, 6
# The loopback fixtures they stand for: owner 2 alone, not followed; owners 1, 2 and 3, 1 and 3 followed.
ONE_OWNER_FIXTURE, THREE_OWNERS_FIXTURE = 80, 82
OWNER = 2
READER = 7
FOLLOW = f"/v2/users/{OWNER}/follow"
FOLLOW_BLUE = (0, 92, 255)
UNFOLLOW_RED = (255, 59, 48)
# The header's band at the top of the column.
HEADER = (viewer.COLUMN[0], 0, viewer.COLUMN[1], 260)


def blue_buttons(rows, box=None, least=40):
    """The follow buttons' blue fills in the box, as (x0, y0, x1, y1): in each row, spans of the blue whose gaps (a
    white icon or title) are under 16 pixels and which hold at least `least` blue pixels, grouped where they touch
    from row to row; 12 rows high at least."""
    x0, y0, x1, y1 = box or (0, 0, len(rows[0]) // 3, len(rows))
    found = []
    for y in range(y0, min(y1, len(rows))):
        spans = []  # [start, end, blue pixels]
        for m in drawing.ONE.finditer(drawing.near_row(rows[y], FOLLOW_BLUE, 4, x0, x1)):
            x = x0 + m.start()
            if spans and x - spans[-1][1] < 16:
                spans[-1][1] = x + 1
                spans[-1][2] += 1
            else:
                spans.append([x, x + 1, 1])
        for start, end, count in spans:
            if count < least:
                continue
            for i, b in enumerate(found):
                if b[3] >= y - 1 and start < b[2] and end > b[0]:
                    found[i] = (min(b[0], start), b[1], max(b[2], end), y + 1)
                    break
            else:
                found.append((start, y, end, y + 1))
    return [b for b in found if b[3] - b[1] >= 12]


def header_button(rows):
    buttons = blue_buttons(rows, HEADER)
    return buttons[0] if buttons else None


def red_middle(rows):
    """The middle of the red Unfollow title, or None."""
    hits = [(x, y) for y in range(0, len(rows), 2) for x in range(0, len(rows[y]) // 3, 2)
            if modules.near(drawing.Screen.pixel(rows, x, y), UNFOLLOW_RED, 30)]
    if len(hits) < 20:
        return None
    return sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits)


def click(screen, x, y):
    screen.xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "1000", "20")


def signed_in_gallery(screen, session, home, log):
    """The reader signs in from the tour, makes the first project and reaches the gallery card."""
    alive = lambda: session.process.poll() is None  # noqa: E731
    account.sign_in_with_first_project(screen, session, home, log, "viewer_header")

    def close_bubble():
        click(screen, *comments.GOT_IT)
        drawing.wait_for(lambda: not comments.bubble_shown(screen.shot()), 20, "the bubble stayed")

    def card_or_bubble():
        rows = screen.shot()
        return not alive() or drawing.is_page_list(rows) or comments.bubble_shown(rows)
    # The home screen's one-time "Add a Project" bubble may come up over the list, before or after the card shows.
    if drawing.poll(card_or_bubble, 90) and comments.bubble_shown(screen.shot()):
        close_bubble()
    if not drawing.poll(lambda: not alive() or drawing.is_page_list(screen.shot()), 90):
        screen.shot("viewer_header_no_card")
        raise drawing.Failure("no project card" + session.ending())
    if drawing.poll(lambda: comments.bubble_shown(screen.shot()), 3):
        close_bubble()
    return modules.to_gallery(screen)


def part(screen, gallery, asked, ending):
    """From the gallery card: the header of one owner, its Follow and Unfollow, then the owners list of three,
    which it leaves open. `asked(path)` is how many requests the server had for the path, `ending()` says how the
    program ended, if it did."""
    follow = FOLLOW
    # One owner: Follow sends the POST and the button turns white.
    viewer.open_cover(screen, gallery, ONE_OWNER, "one owner")
    screen.shot("viewer_header_opened")
    drawing.wait_for(lambda: header_button(screen.shot()) is not None, 30,
                     "the header shows no blue Follow button" + ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: header_button(r) is not None,
                         step="the header of one owner")
    screen.shot("viewer_header_one_owner")
    x0, y0, x1, y1 = header_button(rows)
    check(x1 - x0 >= 60 and 20 <= y1 - y0 <= 40, f"the Follow button is {x1 - x0} x {y1 - y0}")
    # The title and counters stand left of the owner's area: dark ink there.
    check(any(max(drawing.Screen.pixel(rows, x, y)) < 120 for y in range(0, y1 + 40, 2)
              for x in range(viewer.COLUMN[0] + 20, viewer.COLUMN[0] + 200, 2)),
          "no title or counters at the header's left")
    middle = ((x0 + x1) // 2, (y0 + y1) // 2)
    click(screen, *middle)
    drawing.wait_for(lambda: asked(follow) >= 1, 30, "a click on Follow sent nothing" + ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: header_button(r) is None,
                         step="the Following button")
    screen.shot("viewer_header_following")
    check(not modules.near(drawing.Screen.pixel(rows, *middle), FOLLOW_BLUE, 4),
          "the button stayed blue after the follow")

    # Again: the sheet asks, and its Unfollow sends the DELETE.
    click(screen, *middle)
    drawing.wait_for(lambda: red_middle(screen.shot()) is not None, 30,
                     "a second click showed no Unfollow" + ending())
    rows = screen.stable(time.monotonic() + 20, lambda r: red_middle(r) is not None, step="the sheet")
    screen.shot("viewer_header_unfollow_sheet")
    check(asked(follow) == 1, "the sheet's question sent something already")
    click(screen, *red_middle(rows))
    drawing.wait_for(lambda: asked(follow) >= 2, 30, "Unfollow sent nothing" + ending())
    screen.stable(time.monotonic() + 30, lambda r: header_button(r) is not None, step="the Follow button back")
    screen.shot("viewer_header_unfollowed")

    viewer.close_viewer(screen)
    gallery = screen.stable(time.monotonic() + 30, projects.covers_shown)
    screen.shot("viewer_header_closed")

    # Three owners: "Multiple Owners" above Follow All opens the list.
    viewer.open_cover(screen, gallery, THREE_OWNERS, "three owners")
    drawing.wait_for(lambda: header_button(screen.shot()) is not None, 30,
                     "the header shows no blue Follow All" + ending())
    rows = screen.stable(time.monotonic() + 30, lambda r: header_button(r) is not None,
                         step="the header of three owners")
    screen.shot("viewer_header_three_owners")
    x0, y0, x1, y1 = header_button(rows)
    # The owners' name line starts right of the avatar grid, which is as wide as the button is high.
    click(screen, x0 + (y1 - y0) + 40, y0 - 24)

    def listed(r):
        # A row's blue button away from the header's, which the popover covers.
        return not header_button(r) and any(
            b[1] > y1 + 4 or b[0] > x1 for b in blue_buttons(r, least=20))
    drawing.wait_for(lambda: listed(screen.shot()), 30,
                     "a click on Multiple Owners opened no list" + ending())
    rows = screen.stable(time.monotonic() + 20, listed, step="the owners list")
    screen.shot("viewer_header_owners_list")


def served_checks(lines):
    """What the server's log (with methods) must hold after the part."""
    served = "\n".join(lines)
    follow = FOLLOW
    posts = [entry for entry in lines if entry.startswith(f"POST {follow}")]
    deletes = [entry for entry in lines if entry.startswith(f"DELETE {follow}")]
    check(len(posts) == 1 and len(deletes) == 1,
          f"the server logged {len(posts)} follows and {len(deletes)} unfollows:\n" + served[-3000:])
    check(lines.index(posts[0]) < lines.index(deletes[0]), "the unfollow came before the follow")
    others = [entry for entry in lines if "/follow" in entry and follow not in entry]
    check(not others, f"other people were followed: {others}")

