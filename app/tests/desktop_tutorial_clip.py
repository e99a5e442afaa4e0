#!/usr/bin/env python3
"""The brush tutorial plays its clip in the real window under Xvfb, reached as a person reaches it: past the tour
the organizer's settings button opens the settings, View Tutorials brings the tutorials' card, and a drag across it
turns to its second page, the brush tutorial, whose clip (tutorial_brush.mp4, built beside the program) plays over
its poster. Successive screenshots differ inside the clip's frame, and each matches one of the clip's frames as
ffmpeg decodes it, within a small tolerance, in the clip's order; after the last frame the clip's end notice
brings it back to its first frames (the player's loop), which the program's log shows as the end of the clip.
A click beside the card closes the tutorials. Screenshots are kept in $PELLOC_TEST_PNG_DIR for a person to look
at. bench/ plays the same tutorial (play_the_brush_tutorial) to measure the clip's frames and the rest after it."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_window  # noqa: E402
from desktop_drawing import Screen, Session, check, is_home, pass_the_tour, poll, run, wait_for  # noqa: E402

NAME = "tutorial_clip"
SETTINGS = (31, 27)  # the organizer's settings button
TUTORIALS = (150, 224)  # the main menu's View Tutorials row
BESIDE_CARD = (900, 650)
# The tutorials' card is 480 points wide in the middle of the 1024 x 768 window; its clip fills its top 360 points.
CARD_LEFT, CARD_TOP = 272, 84
CLIP = (CARD_LEFT, CARD_TOP, CARD_LEFT + 480, CARD_TOP + 360)
WIDTH, HEIGHT = 480, 360
# Mean difference per channel of a screenshot's clip from the decoded frame it matches best: the compositor
# draws the frame as it is, and the screenshot holds what the encoder's colour conversion gave.
TOLERANCE = 4.0
CLIP_RATE = 30  # frames a second, as tools/make_tutorial_clips.py films them


def clip_path(executable):
    return os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(executable))), "built-resources",
                        "tutorial_brush.mp4")


def decoded_frames(path):
    """The clip's frames as ffmpeg decodes them, RGB rows; every fourth pixel of every fourth row, as the
    screenshots are read."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    return [sample(frame) for frame in frames_of(raw, WIDTH * HEIGHT * 3)]


def frames_of(raw, size):
    return [raw[at:at + size] for at in range(0, len(raw) - size + 1, size)]


def sample(frame):
    """Every fourth pixel of every fourth row of a 480 x 360 RGB frame."""
    out = bytearray()
    for y in range(0, HEIGHT, 4):
        row = frame[y * WIDTH * 3:(y + 1) * WIDTH * 3]
        for x in range(0, WIDTH, 4):
            out += row[3 * x:3 * x + 3]
    return bytes(out)


def clip_of(rows):
    """The clip's frame of a screenshot, sampled as the decoded frames are."""
    x0, y0, _, _ = CLIP
    out = bytearray()
    for y in range(0, HEIGHT, 4):
        row = rows[y0 + y]
        for x in range(0, WIDTH, 4):
            out += row[3 * (x0 + x):3 * (x0 + x) + 3]
    return bytes(out)


def difference(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / len(a)


def best_match(shown, frames):
    scores = [difference(shown, frame) for frame in frames]
    index = min(range(len(frames)), key=scores.__getitem__)
    return index, scores[index]


def tutorials_shown(rows):
    # The scrim darkens the organizer beside the card, and the card's paper is white under its clip.
    beside = Screen.pixel(rows, *BESIDE_CARD)
    paper = Screen.pixel(rows, 512, 600)
    return sum(beside) < 3 * 140 and min(paper) > 230


def click(screen, point):
    screen.xdotool("mousemove", *map(str, point), "click", "1", "mousemove", "1000", "700")


def open_the_brush_tutorial(screen, session):
    """From the organizer: the settings, View Tutorials, then the card's second page."""
    deadline = time.monotonic() + 60
    while not tutorials_shown(screen.shot()):
        check(time.monotonic() < deadline, "View Tutorials showed no tutorials" + session.ending())
        if is_home(screen.shot()):
            click(screen, SETTINGS)
            poll(lambda: not is_home(screen.shot()), 5)
        click(screen, TUTORIALS)
        poll(lambda: tutorials_shown(screen.shot()), 5)
    screen.stable(time.monotonic() + 30, tutorials_shown, CLIP)
    screen.shot(f"{NAME}_first_page")
    # A drag from right to left across the card turns to the second page.
    screen.xdotool("mousemove", "700", "560", "mousedown", "1", *sum(
        (["sleep", "0.02", "mousemove", str(700 - 30 * i), "560"] for i in range(1, 15)), []), "mouseup", "1",
        "mousemove", "1000", "700")


def end_of(frames):
    """The first of the clip's last frames that show the same picture (the clip rests on its last picture)."""
    end = len(frames) - 1
    while end > 0 and difference(frames[end - 1], frames[-1]) < 0.5:
        end -= 1
    return end


def watch_the_clip(screen, session, frames):
    """Screenshots of the clip while it plays through and starts again: the decoded frame each matches."""
    seen, shots = [], []
    end = end_of(frames)
    deadline = time.monotonic() + 60
    # Until the clip has played to its end and come back to its start.
    while time.monotonic() < deadline:
        taken = time.monotonic()
        rows = screen.shot()
        index, score = best_match(clip_of(rows), frames)
        seen.append((index, score, taken))
        if len(shots) < 6 and score <= TOLERANCE and (not shots or index - shots[-1][0] >= 20):
            shots.append((index, rows))
        if max((i for i, s, _ in seen if s <= TOLERANCE), default=0) >= end and index < 20 and score <= TOLERANCE:
            break
        time.sleep(0.05)
    return seen, shots


def play_the_brush_tutorial(screen, session, frames):
    """The scenario up to the closed tutorials, the program left running on the settings."""
    session.wait_for_launch()
    pass_the_tour(screen, screen.shot, lambda: session.process.poll() is None, NAME)
    wait_for(lambda: is_home(screen.shot()), 60, "no organizer after the tour" + session.ending())
    open_the_brush_tutorial(screen, session)
    seen, shots = watch_the_clip(screen, session, frames)
    for n, (index, rows) in enumerate(shots):
        screen.keep(rows, f"{NAME}_playing_{n}_frame_{index}")
    matched = [(i, s) for i, s, _ in seen if s <= TOLERANCE]
    print(f"{len(seen)} looks, {len(matched)} matched a frame of {len(frames)}; frames seen "
          f"{[i for i, _ in matched][:40]}; worst match {max(s for _, s in matched) if matched else None}")
    check(len(shots) >= 3, f"the clip did not play: frames seen {seen[:20]}")
    check(len({clip_of(rows) for _, rows in shots}) == len(shots), "successive screenshots of the clip are the same")
    indices = [i for i, _ in matched]
    # In the clip's order: between two looks too close in time for the clip to have gone round, it moved on by
    # about the time between them at the clip's rate (room left for a slow screenshot). Looks further apart, as on
    # a loaded machine, may fall in another round of the loop and say nothing of the order. The last frames show one
    # picture, so any of them counts as the first.
    end = end_of(frames)
    timed = [(min(i, end), t) for i, s, t in seen if s <= TOLERANCE]
    steps = [((b - a) % len(frames), tb - ta) for (a, ta), (b, tb) in zip(timed, timed[1:]) if tb - ta < 2.0]
    check(steps, f"no two looks of the clip came within two seconds: {indices}")
    check(all(step <= (gap * CLIP_RATE + 15) * 1.5 for step, gap in steps), f"frames out of order: {indices}")
    check(max(indices) >= end_of(frames), f"the clip did not reach its end (frame {end_of(frames)}): {indices}")
    top = indices.index(max(indices))
    check(any(i < 20 for i in indices[top:]), f"the clip did not start again after its end: {indices}")
    with open(session.log, errors="replace") as f:
        check(any("movie: the clip ended" in line and "tutorial_brush.mp4" in line for line in f),
              "the program's log has no end of the clip")
    # A click beside the card closes the tutorials.
    deadline = time.monotonic() + 30
    while tutorials_shown(screen.shot()):
        check(time.monotonic() < deadline, "a click beside the tutorials left them" + session.ending())
        click(screen, BESIDE_CARD)
        poll(lambda: not tutorials_shown(screen.shot()), 3)
    screen.shot(f"{NAME}_closed")


def scenario(executable, display, png_dir, home):
    frames = decoded_frames(clip_path(executable))
    check(len(frames) > 60, f"the clip has {len(frames)} frames")
    screen = Screen(display, png_dir)
    session = Session(executable, display, home, NAME)
    try:
        play_the_brush_tutorial(screen, session, frames)
        session.terminate()
    finally:
        session.close()


def main():
    return run(scenario, "pelloc-tutorial-clip-")


if __name__ == "__main__":
    sys.exit(main())
