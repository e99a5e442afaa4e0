#!/usr/bin/env python3
"""A keyring that cannot answer never holds the program: under Xvfb, on a private session bus whose Secret
Service has its login collection locked (and nothing to prompt with), on one whose Secret Service never
answers, and with no Secret Service at all, the window appears and the first screen shows without waiting for
the keychain (with the silent service, before the keychain gives up), the log has one line about the keychain,
and SIGTERM ends the program with status 0; SIGTERM while a call to the silent service is waiting ends it too.
How soon the window shows and the program ends is measured by bench/app/desktop/desktop_timings.py."""
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_account as account  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_window  # noqa: E402

# Liveness bounds, ten times the expected: the window shows and SIGTERM ends the program within about 2 s whatever
# the keyring does. What shows that nothing waits for the keychain is the order of the tour and the keychain's line.
WINDOW_WITHIN = 20 * desktop_window.TIME_SCALE
ENDED_WITHIN = 20 * desktop_window.TIME_SCALE


def environment(home, display, bus):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def keychain_lines(log):
    log.seek(0)
    return [line for line in log.read().splitlines() if "keychain" in line.lower()]


def terminated(process, name, lines):
    """SIGTERM, then status 0 within ENDED_WITHIN seconds."""
    asked = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(timeout=ENDED_WITHIN)
    except subprocess.TimeoutExpired:
        return f"{name}: still running {ENDED_WITHIN:g} s after SIGTERM"
    print(f"{name}: ended {time.monotonic() - asked:.2f} s after SIGTERM")
    return None if code == 0 else f"{name}: exit code {code}: {lines()[-20:]}"


def launch_and_terminate(executable, display, home, bus, name, silent=False):
    log_path = os.path.join(home, name + ".log")
    with open(log_path, "w+") as log:
        started = time.monotonic()
        process = subprocess.Popen([executable], env=environment(home, display, bus), stderr=log)
        try:
            windows = desktop_window.find_windows(display, started + WINDOW_WITHIN, lambda: process.poll() is not None)
            if len(windows) != 1:
                return (f"{name}: {len(windows)} windows within {WINDOW_WITHIN} s; " +
                        desktop_window.why_no_window(process, display))
            shown = time.monotonic() - started
            # The first screen does not wait for the keychain: with a silent service the tour shows before the
            # keychain's 5 s bound has passed and its line is written.
            screen = drawing.Screen(display, None)
            if not drawing.poll(lambda: drawing.tour_shown(screen.shot()), 30):
                return f"{name}: the tour did not show"
            toured = time.monotonic() - started
            if silent and keychain_lines(log):
                return f"{name}: the tour showed after {toured:.1f} s, only once the keychain had given up"
            if not drawing.poll(lambda: keychain_lines(log), 10):
                return f"{name}: no line about the keychain within 10 s of the tour"
            failure = terminated(process, name, lambda: keychain_lines(log))
            keychain = keychain_lines(log)
            print(f"{name}: window after {shown:.1f} s, tour after {toured:.1f} s; {keychain}")
            if failure:
                return failure
            if len(keychain) != 1:
                return f"{name}: {len(keychain)} keychain lines: {keychain}"
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def terminate_during_call(executable, display, home, bus, calls):
    """SIGTERM once the silent service holds one of the program's calls."""
    name = "silent, mid-call"
    with open(os.path.join(home, "mid-call.log"), "w+") as log:
        process = subprocess.Popen([executable], env=environment(home, display, bus), stderr=log)
        try:
            if not drawing.poll(lambda: "call" in open(calls).read() or process.poll() is not None, 30):
                return f"{name}: the program never called the Secret Service"
            if process.poll() is not None:
                return f"{name}: the program ended by itself with {process.returncode}"
            return terminated(process, name, lambda: keychain_lines(log))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def inner_locked(executable, display, home):
    """On the private bus of dbus-run-session: a keyring daemon whose login collection is then locked."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home)
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"], input=b"test\n",
                   env=env, check=True, capture_output=True)
    # Its name on the bus first: asked before, the bus would start the machine's own keyring (a liveness bound).
    if not drawing.poll(lambda: account.keyring_ready(env), 60):
        return "the keyring took no name on the session bus"
    locked = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                             "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                             "['/org/freedesktop/secrets/collection/login']"], env=env, capture_output=True,
                            text=True)
    if locked.returncode != 0:
        return "could not lock the login collection: " + locked.stderr
    return launch_and_terminate(executable, display, home, os.environ["DBUS_SESSION_BUS_ADDRESS"], "locked")


def inner_silent(executable, display, home):
    """On the private bus of dbus-run-session: a Secret Service that takes every call and answers none."""
    calls = os.path.join(home, "calls")
    open(calls, "w").close()
    service = subprocess.Popen([sys.executable, os.path.join(HERE, "silent_secret_service.py"), calls])
    try:
        if not drawing.poll(lambda: "owned" in open(calls).read(), 10):
            return "the silent service did not get its name on the bus"
        bus = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        return (terminate_during_call(executable, display, home, bus, calls) or
                launch_and_terminate(executable, display, home, bus, "silent", silent=True))
    finally:
        service.terminate()
        service.wait()


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--inner":
        with tempfile.TemporaryDirectory() as home:
            failure = (inner_locked if sys.argv[2] == "locked" else inner_silent)(sys.argv[3], sys.argv[4], home)
        if failure:
            print(failure)
        return 1 if failure else 0
    executable = sys.argv[1]
    server, display = desktop_window.start_xvfb()
    failures = []
    try:
        for kind in ("locked", "silent"):
            result = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                                     kind, executable, display], capture_output=True, text=True, timeout=120)
            print(result.stdout, end="")
            if result.returncode != 0:
                failures.append(f"{kind} keyring: " + result.stdout[-2000:] + result.stderr[-2000:])
        with tempfile.TemporaryDirectory() as home:
            failure = launch_and_terminate(executable, display, home, "unix:path=" + home + "/no-bus", "no bus")
            if failure:
                failures.append(failure)
    finally:
        server.terminate()
        server.wait()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
