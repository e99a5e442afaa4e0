"""Metadata updates killed for real: a child process updates a movie's label and is sent SIGKILL at seeded
moments. The movie then holds the old or the new label, ffprobe reads it, and no copy of it is left beside it
after the next open; planted stale copies don't stop later updates; and an in-place update whose packet box ends
the file keeps the old or the new label through kills and a full disk (a small tmpfs, where we may mount one)."""
import glob
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

app = sys.argv[1]
rng = random.Random(152)
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(*args):
    return subprocess.run([app, *args], capture_output=True, text=True, timeout=600)


def label(path):
    result = run("get", path)
    check(result.returncode == 0, "%s does not open: %s" % (path, result.stderr))
    return result.stdout.rstrip("\n")


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path],
                            capture_output=True, text=True, timeout=120)
    return result.returncode == 0 and "video" in result.stdout and result.stderr.strip() == ""


def copies(path):
    return sorted(glob.glob(glob.escape(path) + "._[0-9][0-9]_"))


def ffmpeg(path, *options):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *options, path], check=True, timeout=300)


def timed_put(path, text, mode):
    started = time.monotonic()
    result = run("put", path, text, mode)
    check(result.returncode == 0, "an unkilled update failed: %s" % result.stderr)
    return time.monotonic() - started


def killed_rounds(path, mode, rounds, grow):
    """Each round starts an update and kills it after a seeded delay within the time an update takes."""
    duration = timed_put(path, "round-0", mode)
    killed = 0
    for n in range(1, rounds + 1):
        old = label(path)
        # Growing by more than a packet's padding, so the box grows every round: a label that fits the padding is
        # written over the old packet in place, which no kill can be kept from tearing.
        new = ("round-%d " % n) + ("x" * (n * 2500 if grow else 0))
        child = subprocess.Popen([app, "put", path, new, mode], stderr=subprocess.DEVNULL)
        # The moment is the test's input, drawn from a seeded generator; the wait itself is no assertion.
        time.sleep(rng.uniform(0, duration * 1.2))
        if child.poll() is None:
            child.send_signal(signal.SIGKILL)
            killed += 1
        child.wait()
        now = label(path)
        check(now in (old, new), "%s round %d: label %r is neither old nor new" % (mode, n, now[:20]))
        check(probe(path), "%s round %d: ffprobe cannot read the movie" % (mode, n))
        check(len(copies(path)) <= 1, "%s round %d: %d copies beside the movie" % (mode, n, len(copies(path))))
    return killed


with tempfile.TemporaryDirectory(prefix="pelloc-xmp-crash-") as home:
    # A movie of about 100 MB, whose copy and sync take long enough to be killed in.
    big = os.path.join(home, "big.mp4")
    ffmpeg(big, "-f", "lavfi", "-i", "nullsrc=s=1280x720:r=25,geq=random(1)*255:128:128", "-t", "4", "-c:v",
           "mpeg4", "-q:v", "1", "-g", "1")
    check(os.path.getsize(big) > 90 * 1024 * 1024, "the movie is %d bytes" % os.path.getsize(big))
    killed = killed_rounds(big, "safe", 40, grow=False)
    print("safe update: %d of 40 updates killed" % killed)
    # Most delays end inside the update; a loaded machine only stretches it. Far fewer kills would show nothing.
    check(killed >= 10, "only %d of 40 safe updates were killed" % killed)
    result = run("open", big)
    check(result.returncode == 0, "the next open failed: %s" % result.stderr)
    check(copies(big) == [], "after the next open: %d copies" % len(copies(big)))

    # Copies in every name the update may take, as a hundred killed updates would leave them.
    small = os.path.join(home, "small.mp4")
    ffmpeg(small, "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4")
    for n in range(100):
        with open(small + "._%02d_" % n, "wb") as stale:
            stale.write(b"stale copy %d" % n)
    for n in range(150):
        result = run("put", small, "update %d" % n, "safe")
        check(result.returncode == 0, "update %d after planted copies: %s" % (n, result.stderr.strip()))
        if result.returncode != 0:
            break
    check(label(small) == "update 149", "label after 150 updates: %r" % label(small))
    check(copies(small) == [], "after 150 updates: %d copies" % len(copies(small)))

    # In place, with the packet's box last in the file: ffmpeg's movie box ends it, so the box goes after it.
    last = os.path.join(home, "last.mp4")
    ffmpeg(last, "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-c:v", "mpeg4")
    run("put", last, "first", "inplace")
    with open(last, "rb") as f:
        data = f.read()
    check(data.rfind(b"uuid") > data.rfind(b"moov"), "the packet's box is not the last box")
    killed = killed_rounds(last, "inplace", 40, grow=True)
    print("in-place update: %d of 40 updates killed" % killed)

    # A full disk: the same update on a small tmpfs with less room left than the grown box needs.
    mount = os.path.join(home, "full")
    os.makedirs(mount)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", mount], capture_output=True)
    if mounted.returncode != 0:
        print("full disk: not shown here, tmpfs cannot be mounted:", mounted.stderr.decode().strip())
    else:
        try:
            movie = os.path.join(mount, "movie.mp4")
            with open(last, "rb") as src, open(movie, "wb") as dst:
                dst.write(src.read())
            run("put", movie, "before", "inplace")
            # Every room from none to a little more than the new box: the write fails at each point on the way.
            rooms = list(range(0, 12 * 1024, 1024)) + [20 * 1024]
            for room in rooms:
                filler = os.path.join(mount, "filler")
                subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=4096", "status=none"],
                               capture_output=True)
                os.truncate(filler, max(0, os.path.getsize(filler) - room))
                old = label(movie)
                new = "full disk " + "y" * 16 * 1024
                result = run("put", movie, new, "inplace")
                now = label(movie)
                if result.returncode != 0:
                    check(now == old, "room %d: a failed update left %r" % (room, now[:20]))
                else:
                    check(now == new, "room %d: a reported update left %r" % (room, now[:20]))
                check(probe(movie), "room %d: ffprobe cannot read the movie" % room)
                check(copies(movie) == [], "room %d: %d copies left" % (room, len(copies(movie))))
                os.remove(filler)
                # Back to a short label for the next room.
                run("put", movie, "before", "inplace")
            print("full disk: %d rooms tried" % len(rooms))
        finally:
            subprocess.run(["umount", mount], check=False)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
