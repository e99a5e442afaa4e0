#!/usr/bin/env python3
"""The real program, headless, on a fresh home, quit with SIGTERM: its state is in the user defaults where
plistlib reads it, and the brush store keeps the default brushes of Brushes.json and purges every other."""
import glob
import json
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

program, resources = sys.argv[1], sys.argv[2]


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def launch_and_quit(env):
    """Runs the program until its launch has finished, then asks it to terminate."""
    process = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True)
    seen = []
    deadline = time.monotonic() + 120
    try:
        for line in process.stderr:
            seen.append(line.rstrip())
            if "Launch finished" in line or time.monotonic() > deadline:
                break
        check(any(line == "[debug] Launch finished" for line in seen), "the launch did not finish: %s" % seen[-20:])
        process.send_signal(signal.SIGTERM)
        process.stderr.read()
        check(process.wait(timeout=60) == 0, "exit code %s" % process.returncode)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


with open(os.path.join(resources, "Info.plist"), "rb") as f:
    info = plistlib.load(f)
with open(os.path.join(resources, "brushes", "Brushes.json")) as f:
    defaults = [os.path.splitext(entry["file"])[0] for entry in json.load(f)["brushes"]]
check(defaults, "Brushes.json names no brush")

with tempfile.TemporaryDirectory(prefix="pelloc-launch-") as home:
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), PELLOC_LOG_LEVEL="debug")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    library = os.path.join(home, "data", "pelloc", "Library")
    store = os.path.join(library, "Private Documents", "Brushes")

    launch_and_quit(env)
    preferences = glob.glob(os.path.join(library, "Preferences", "*.plist"))
    check(len(preferences) == 1, "preferences: %s" % preferences)
    with open(preferences[0], "rb") as f:
        state = plistlib.load(f).get("appState")
    check(isinstance(state, dict), "no appState")
    check(state.get("lastVersionLaunched") == info["CFBundleShortVersionString"],
          "lastVersionLaunched %r" % state.get("lastVersionLaunched"))
    check(sorted(os.listdir(store)) == sorted(defaults), "store after the first launch: %s" % os.listdir(store))
    # The design-library manager started on the user's folder and laid it out.
    roots = glob.glob(os.path.join(library, "Private Documents", "ModelStorage", "*", "*", "DesignLibraries"))
    check(len(roots) == 1, "design-library roots: %s" % roots)
    check(sorted(os.listdir(roots[0])) == ["clear", "libraries", "renditions"],
          "design-library root: %s" % os.listdir(roots[0]))
    check(state["brush"]["brushGuid"] == defaults[0], "signed out, the brush tool is the first default brush: %r"
          % state["brush"]["brushGuid"])

    # A brush a document brought in, not among the defaults, goes at the next launch.
    stray = "0C2D4E6F-8A9B-4C1D-8E2F-3A4B5C6D7E8F"
    shutil.copytree(os.path.join(store, defaults[0]), os.path.join(store, stray))
    preset = os.path.join(store, stray, "brush.json")
    with open(preset) as f:
        text = f.read().replace(defaults[0], stray)
    with open(preset, "w") as f:
        f.write(text)
    launch_and_quit(env)
    check(sorted(os.listdir(store)) == sorted(defaults), "store after the second launch: %s" % os.listdir(store))
    print("launched twice, state kept, brushes", defaults)
