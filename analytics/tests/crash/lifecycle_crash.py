"""A crash, for real: the program launches (a "Lifecycle" hit), starts a timed action and is SIGKILLed in the
foreground. Its next launch must report the crash: inside its "Lifecycle" hit, or, with offline tracking and a
last known timestamp, as a separate "Crash" hit dated one second after the killed run's last hit. The timed
action started before the kill reports its total time only."""
import http.server
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.parse

app = sys.argv[1]


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def decode(text):
    """A hit's variables and its context data flattened to dotted keys, read with urllib.parse."""
    query = text.split("?", 1)[1]
    stack, out = [], {}
    for key, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        if key.endswith(".") and value == "":
            stack.append(key[:-1])
        elif key.startswith(".") and value == "":
            stack.pop()
        else:
            out[".".join(stack + [key])] = value
    return out


hits = []
seen = set()  # a hit answered just before the kill may come again from the next run, byte for byte
lock = threading.Condition()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if "/b/ss/" in self.path:
            with lock:
                if self.path not in seen:
                    seen.add(self.path)
                    hits.append(decode(self.path))
                lock.notify_all()
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
port = server.server_address[1]


def home(root, offline):
    bundle = os.path.join(root, "bundle")
    os.makedirs(bundle)
    with open(os.path.join(bundle, "Info.plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                "<key>CFBundleIdentifier</key><string>com.example.crash</string>"
                "<key>CFBundleName</key><string>Crash</string><key>CFBundleVersion</key><string>1</string>"
                "</dict></plist>\n")
    with open(os.path.join(bundle, "RVQMobileConfig.json"), "w") as f:
        json.dump({"analytics": {"rsids": "suite", "server": "127.0.0.1:%d" % port, "offlineEnabled": offline}}, f)
    h = os.path.join(root, "home")
    env = dict(os.environ, HOME=h, XDG_DATA_HOME=os.path.join(h, "data"), XDG_CACHE_HOME=os.path.join(h, "cache"),
               XDG_CONFIG_HOME=os.path.join(h, "config"), TMPDIR=os.path.join(h, "tmp"))
    os.makedirs(env["TMPDIR"])
    return bundle, env


def wait_for_hits(count, seconds=30):
    with lock:
        return lock.wait_for(lambda: len(hits) >= count, seconds)


for offline in (False, True):
    with tempfile.TemporaryDirectory(prefix="pelloc-lifecycle-crash-") as root:
        with lock:
            hits.clear()
            seen.clear()
        bundle, env = home(root, offline)
        first = subprocess.Popen([app, "session", bundle, "first"], env=env, stdout=subprocess.PIPE, text=True)
        check(first.stdout.readline().strip() == "READY", "the first run did not get ready")
        check(wait_for_hits(1), "the first run's Lifecycle hit did not arrive")
        first.send_signal(signal.SIGKILL)
        first.wait()
        with lock:
            launch = hits[0]
        check(launch.get("pev2") == "RVQINTERNAL:Lifecycle" and launch.get("c.a.Launches") == "1",
              "the first hit is not the install's Lifecycle hit: %s" % launch)

        second = subprocess.run([app, "session", bundle, "next"], env=env, stdout=subprocess.PIPE, text=True,
                                timeout=120)
        check(second.returncode == 0 and "SENT" in second.stdout, "the next run did not send its hits")
        expected = 4 if offline else 3
        check(wait_for_hits(expected), "the next run's hits did not all arrive")
        with lock:
            later = list(hits[1:])
        check(len(later) == expected - 1, "unexpected hits: %s" % later)
        lifecycle = [h for h in later if h.get("pev2") == "RVQINTERNAL:Lifecycle"]
        check(len(lifecycle) == 1, "not one Lifecycle hit in the next run")
        check(lifecycle[0].get("c.a.Launches") == "2", "the next run is not the second launch")
        check("c.a.PrevSessionLength" not in lifecycle[0], "a crashed session reported its length")
        if offline:
            crash = later[0]
            check(crash.get("pev2") == "RVQINTERNAL:Crash" and crash.get("c.a.CrashEvent") == "CrashEvent",
                  "no separate Crash hit first: %s" % crash)
            check(int(crash["ts"]) == int(launch["ts"]) + 1,
                  "the Crash hit is not dated a second after the killed run's last hit")
            check("c.a.CrashEvent" not in lifecycle[0], "the crash was reported twice")
        else:
            check(lifecycle[0].get("c.a.CrashEvent") == "CrashEvent", "the Lifecycle hit does not report the crash")
        edit = [h for h in later if h.get("c.a.action") == "Edit"]
        check(len(edit) == 1, "the timed action's end was not sent once")
        check("c.a.action.time.total" in edit[0] and "c.a.action.time.inapp" not in edit[0],
              "the timed action started before the crash reports in-app time: %s" % edit[0])
        print("crash (%s): %d hits after the kill" % ("offline" if offline else "online", len(later)))
print("lifecycle crash: ok")
