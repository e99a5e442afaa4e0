"""The crash, for real: a program draws on a page, is killed once its autosave backup is on disk, and a second
start recovers the page into its project. The files are checked with python's own readers and xmllint."""
import glob
import json
import os
import plistlib
import signal
import struct
import subprocess
import sys
import tempfile
import time

app, resources = sys.argv[1], sys.argv[2]
# With the real program given, it is the one that starts again and recovers.
program = sys.argv[3] if len(sys.argv) > 3 else None


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


with tempfile.TemporaryDirectory(prefix="pelloc-crash-") as home:
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), TMPDIR=os.path.join(home, "tmp"))
    os.makedirs(env["TMPDIR"])
    drawing = subprocess.Popen([app, "draw", resources, "1"], env=env, stdout=subprocess.PIPE, text=True)
    lines = {}
    for _ in range(3):
        key, _, value = drawing.stdout.readline().strip().partition(" ")
        lines[key] = value
    check("backups" in lines, "the program did not open the page: %s" % lines)
    plist = os.path.join(lines["backups"], "autosaved.plist")
    deadline = time.monotonic() + 60
    while not os.path.exists(plist) and time.monotonic() < deadline and drawing.poll() is None:
        time.sleep(0.05)
    check(os.path.exists(plist), "no backup within a minute")
    drawing.send_signal(signal.SIGKILL)
    drawing.wait()

    with open(plist, "rb") as f:
        backup = plistlib.load(f)
    check(sorted(backup) == ["components", "page", "project", "svg"], "backup keys %s" % sorted(backup))
    check(backup["page"] == lines["page"] and backup["project"] == lines["project"], "backup of another page")
    svg = os.path.join(lines["backups"], backup["svg"])
    check(subprocess.run(["xmllint", "--noout", svg]).returncode == 0, "xmllint rejects the backup")

    if program:
        headless = dict(env, PELLOC_LOG_LEVEL="debug")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            headless.pop(name, None)
        relaunch = subprocess.Popen([program], env=headless, stderr=subprocess.PIPE, text=True)
        said = []
        for line in relaunch.stderr:
            said.append(line.rstrip())
            if "Launch finished" in line:
                break
        relaunch.send_signal(signal.SIGTERM)
        relaunch.stderr.read()
        check(relaunch.wait(timeout=60) == 0, "the program ended with %s" % relaunch.returncode)
        check("[debug] Launch finished" in said, "the program's launch did not finish: %s" % said[-20:])
    else:
        recovery = subprocess.run([app, "recover", resources], env=env, capture_output=True, text=True, timeout=120)
        out = dict(line.partition(" ")[::2] for line in recovery.stdout.splitlines())
        check(recovery.returncode == 0 and "result" in out, "recovery: %s %s" % (recovery.stdout, recovery.stderr))
        check(out.get("started") == "0", "the recovery started the manager")
        check(out.get("analytics") == "0", "the recovery sent analytics")
    check(not os.path.exists(lines["backups"]), "the backups folder is still there")

    manifests = glob.glob(os.path.join(home, "data", "**", "projects", lines["project"], "manifest"), recursive=True)
    check(len(manifests) == 1, "manifest: %s" % manifests)
    folder = os.path.dirname(manifests[0])
    with open(manifests[0]) as f:
        manifest = json.load(f)
    storage = manifest.get("local", {}).get("copyOnWrite#storageIds", {})
    page = [c for c in manifest["children"] if c["id"] == lines["page"]][0]
    components = {c["name"].split("+", 1)[-1]: c for c in page.get("components", [])}
    check(not [n for n in components if n.startswith("state_")], "layer states: %s" % sorted(components))

    def file_of(name):
        c = components[name]
        return os.path.join(folder, "components", storage.get(c["id"], c["path"]))

    check("artwork.svg" in components, "no artwork.svg: %s" % sorted(components))
    artwork = file_of("artwork.svg")
    check(subprocess.run(["xmllint", "--noout", artwork]).returncode == 0, "xmllint rejects artwork.svg")
    with open(artwork) as f:
        check(f.read().count("<path") == 3, "artwork.svg does not hold the three strokes")
    check("thumbnail" in components, "no thumbnail")
    with open(file_of("thumbnail"), "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (1024, 768), "thumbnail size")
    check(page["metadata"].get("everSaved") is True, "the page was not saved")
    print("recovered", lines["page"])
