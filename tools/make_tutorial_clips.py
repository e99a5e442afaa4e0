#!/usr/bin/env python3
"""Films the tutorials' clips: the frames tools/tutorial_clips/tutorial_frames.cpp draws with the program's own
engine, encoded by Debian's ffmpeg to H.264 in MP4 (yuv420p, faststart, no sound), and each clip's still picture,
its first frame as the clip decodes it, at 1x and 2x. Every file is written beside its name and renamed over it,
so a stopped build leaves no half clip. Nothing is fetched: the frames come from the program, the encoder is local.

    python3 tools/make_tutorial_clips.py TUTORIAL_FRAMES RESOURCES OUT_DIR brush|export|undoRedo...
"""
import os
import subprocess
import sys

WIDTH, HEIGHT, RATE = 480, 360, 30


def ffmpeg(*args, stdin=None):
    return subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args], stdin=stdin,
                          check=True)


def film(frames_program, resources, out_dir, name):
    clip = os.path.join(out_dir, f"tutorial_{name}.mp4")
    partial = clip + ".part.mp4"
    drawer = subprocess.Popen([frames_program, name, resources], stdout=subprocess.PIPE)
    try:
        # One thread and bit-exact flags: the same frames make the same bytes on every run.
        ffmpeg("-f", "rawvideo", "-pix_fmt", "bgra", "-s", f"{WIDTH}x{HEIGHT}", "-r", str(RATE), "-i", "-",
               "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-threads", "1",
               "-movflags", "+faststart", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-an", partial,
               stdin=drawer.stdout)
    finally:
        drawer.stdout.close()
        status = drawer.wait()
    if status != 0:
        raise SystemExit(f"tutorial_frames {name} failed with {status}")
    os.replace(partial, clip)
    for suffix, scale in (("", 1), ("@2x", 2)):
        still = os.path.join(out_dir, f"tutorial_{name}{suffix}.png")
        ffmpeg("-i", clip, "-frames:v", "1", "-vf", f"scale={WIDTH * scale}:{HEIGHT * scale}:flags=lanczos",
               "-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "image2", "-c:v", "png", still + ".part")
        os.replace(still + ".part", still)


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    frames_program, resources, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    for name in sys.argv[4:]:
        film(frames_program, resources, out_dir, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
