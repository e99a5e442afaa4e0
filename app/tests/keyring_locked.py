#!/usr/bin/env python3
"""A keyring that cannot answer never holds the program: under Xvfb, on a private session bus whose Secret
Service has its login collection locked (and nothing to prompt with), and again with no Secret Service at
all, the window appears within 10 s, the log has one line about the keychain, and SIGTERM ends the program
with status 0 within 2 s."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_window  # noqa: E402


def launch_and_terminate(executable, display, home, bus, name):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus)
    env.pop("WAYLAND_DISPLAY", None)
    log_path = os.path.join(home, name + ".log")
    with open(log_path, "w+") as log:
        started = time.monotonic()
        process = subprocess.Popen([executable], env=env, stderr=log)
        try:
            windows = desktop_window.find_windows(display, started + 10, lambda: process.poll() is not None)
            if len(windows) != 1:
                return f"{name}: {len(windows)} windows within 10 s; " + desktop_window.why_no_window(process, display)
            # A moment in the state the keychain left it in, then the request.
            time.sleep(1)
            asked = time.monotonic()
            process.send_signal(signal.SIGTERM)
            try:
                code = process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                return f"{name}: still running 2 s after SIGTERM"
            took = time.monotonic() - asked
            log.seek(0)
            lines = log.read().splitlines()
            keychain = [line for line in lines if "keychain" in line.lower()]
            print(f"{name}: window after {asked - 1 - started:.1f} s, ended {took:.2f} s after SIGTERM; {keychain}")
            if code != 0:
                return f"{name}: exit code {code}: {lines[-20:]}"
            if len(keychain) != 1:
                return f"{name}: {len(keychain)} keychain lines: {keychain}"
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def inner(executable, display):
    """On the private bus of dbus-run-session: a keyring daemon whose login collection is then locked."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home)
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"], input=b"test\n",
                       env=env, check=True, capture_output=True)
        locked = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                                 "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                                 "['/org/freedesktop/secrets/collection/login']"], env=env, capture_output=True,
                                text=True)
        if locked.returncode != 0:
            print("could not lock the login collection: " + locked.stderr)
            return 1
        failure = launch_and_terminate(executable, display, home, os.environ["DBUS_SESSION_BUS_ADDRESS"], "locked")
        if failure:
            print(failure)
            return 1
        return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inner":
        return inner(sys.argv[2], sys.argv[3])
    executable = sys.argv[1]
    server, display = desktop_window.start_xvfb()
    failures = []
    try:
        locked = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                                 executable, display], capture_output=True, text=True, timeout=120)
        print(locked.stdout, end="")
        if locked.returncode != 0:
            failures.append("locked keyring: " + locked.stdout[-2000:] + locked.stderr[-2000:])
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
