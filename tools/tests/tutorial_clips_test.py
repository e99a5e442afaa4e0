#!/usr/bin/env python3
"""The tutorials' clips as the build films them (tools/make_tutorial_clips.py into built-resources/), read by ffprobe
and ffmpeg: H.264 in MP4, 480 x 360 in yuv420p at 30 frames a second, no sound, 5 to 6 seconds long, the MP4's index
at its start; each still picture is the clip's first frame (1x and 2x). A fresh clone of the repository holds no
clip or still, and films the same clip, byte for byte, in a network namespace with no network: nothing is fetched.

    tutorial_clips_test.py SOURCE BUILT_RESOURCES TUTORIAL_FRAMES"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILT, FRAMES = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)
NAMES = ("brush", "export", "undoRedo")
DURATIONS = {"brush": 6.0, "export": 5.0, "undoRedo": 6.0}


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format", path],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def rgb(path, width, height, frame_filter="null"):
    """The first picture of a file (a clip or a PNG) as RGB bytes."""
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-vf", frame_filter, "-f", "rawvideo",
                           "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-"], capture_output=True,
                          check=True).stdout


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / max(1, len(a))


class TutorialClipsTest(unittest.TestCase):
    def test_each_clip_is_h264_in_mp4_of_its_size_rate_and_length(self):
        for name in NAMES:
            with self.subTest(name):
                path = os.path.join(BUILT, f"tutorial_{name}.mp4")
                found = probe(path)
                streams = found["streams"]
                self.assertEqual([s["codec_type"] for s in streams], ["video"], "one video stream, no sound")
                video = streams[0]
                self.assertEqual(video["codec_name"], "h264")
                self.assertEqual((video["width"], video["height"]), (480, 360))
                self.assertEqual(video["pix_fmt"], "yuv420p")
                self.assertEqual(video["r_frame_rate"], "30/1")
                self.assertIn("mp4", found["format"]["format_name"])
                self.assertAlmostEqual(float(found["format"]["duration"]), DURATIONS[name], delta=0.05)
                self.assertEqual(int(video["nb_frames"]), int(DURATIONS[name] * 30))
                # The index first: a player starts the clip before it has read it all.
                with open(path, "rb") as f:
                    head = f.read(4096)
                self.assertLess(head.find(b"moov"), head.find(b"mdat") if b"mdat" in head else len(head))
                self.assertGreater(os.path.getsize(path), 5000)
                self.assertLess(os.path.getsize(path), 400_000)

    def test_each_still_is_its_clips_first_frame(self):
        for name in NAMES:
            with self.subTest(name):
                clip = os.path.join(BUILT, f"tutorial_{name}.mp4")
                for suffix, scale in (("", 1), ("@2x", 2)):
                    still = os.path.join(BUILT, f"tutorial_{name}{suffix}.png")
                    width, height = 480 * scale, 360 * scale
                    first = rgb(clip, width, height, f"scale={width}:{height}:flags=lanczos")
                    # The still went through ffmpeg's scaler once more, at its own size: within a level or two.
                    self.assertLess(mean_difference(rgb(still, width, height), first), 2.0, still)
                    # And not some other frame: the clip moves away from its first picture.
                    later = rgb(clip, width, height, f"select=eq(n\\,90),scale={width}:{height}:flags=lanczos")
                    self.assertGreater(mean_difference(later, first), 0.3, f"{name}: frame 90 is the first one")

    def test_a_fresh_clone_films_the_same_clip_with_no_network(self):
        if shutil.which("unshare") is None or os.geteuid() != 0:
            self.skipTest("no network namespace to film in")
        with tempfile.TemporaryDirectory(prefix="pelloc-clips-clone-") as folder:
            clone = os.path.join(folder, "clone")
            subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", SOURCE, clone], check=True)
            listed = subprocess.run(["git", "-C", clone, "ls-files"], capture_output=True, text=True,
                                    check=True).stdout.split()
            self.assertFalse([f for f in listed if f.startswith("resources/") and f.endswith(".mp4")
                              or os.path.basename(f).startswith("tutorial_") and f.endswith(".png")],
                             "a clip or still in the repository")
            out = os.path.join(folder, "out")
            subprocess.run(["unshare", "-n", "python3", os.path.join(clone, "tools", "make_tutorial_clips.py"), FRAMES,
                            os.path.join(clone, "resources"), out, "undoRedo"], check=True)
            with open(os.path.join(out, "tutorial_undoRedo.mp4"), "rb") as a, \
                    open(os.path.join(BUILT, "tutorial_undoRedo.mp4"), "rb") as b:
                self.assertEqual(a.read(), b.read(), "the clone's clip differs from the build's")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
