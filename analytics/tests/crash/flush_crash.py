"""The flush, for real: a program queues 500 actions with offline tracking and unknown privacy, then is started
again opted in and SIGKILLed 30 times while it sends them: while this driver's server holds a request, just
after it has written an answer, and at random times. Then it drains. Every hit must arrive, repeats must be
byte for byte the first text, and the queue must end empty and whole. A second run kills the program at 40 random
moments while it queues: every hit it said was queued is committed (read with sqlite3), arrives once, and none is
stored twice. A third queues under strace: the queue is a write-ahead log that is synced before its pages reach the
database."""
import contextlib
import http.server
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

app = sys.argv[1]
COUNT = 500
KILLS = 30
QUEUE_KILLS = 40
random.seed(int(os.environ.get("PELLOC_FLUSH_SEED", "20")))


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def context_n(text):
    """The n of a hit text's context data, read with urllib.parse."""
    query = text.split("?", 1)[1]
    stack, n = [], None
    for key, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        if key.endswith(".") and value == "":
            stack.append(key[:-1])
        elif key.startswith(".") and value == "":
            stack.pop()
        elif stack == ["c"] and key == "n":
            n = int(value)
    return n


class Collector:
    """What the server saw: every answered hit text in order, and the switches the kills use."""

    def __init__(self):
        self.lock = threading.Condition()
        self.answered = []  # hit texts whose answer was written
        self.arrived = 0
        self.hold_next = False
        self.held = False
        self.release = threading.Event()
        self.notify_answer = False
        self.answer_written = threading.Event()


collector = Collector()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path
        if path == "/id":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        marker = "/0/OIP-4.1.2/"
        text = path[path.index(marker) + len(marker):]
        with collector.lock:
            collector.arrived += 1
            hold = collector.hold_next
            collector.hold_next = False
            if hold:
                collector.held = True
                collector.lock.notify_all()
        if hold:
            # The program is killed while this request waits; its answer never goes out.
            collector.release.wait()
            self.close_connection = True
            return
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()
        self.wfile.flush()
        with collector.lock:
            collector.answered.append(text)
            if collector.notify_answer:
                collector.notify_answer = False
                collector.answer_written.set()
            collector.lock.notify_all()


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a killed program resets its connection: that is the point


server = Server(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
port = server.server_address[1]


def make_home(root):
    home = os.path.join(root, "home")
    bundle = os.path.join(root, "bundle")
    os.makedirs(bundle)
    with open(os.path.join(bundle, "Info.plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                "<key>CFBundleIdentifier</key><string>com.example.flush</string>"
                "<key>CFBundleName</key><string>Flush</string><key>CFBundleVersion</key><string>1</string>"
                "</dict></plist>\n")
    with open(os.path.join(bundle, "RVQMobileConfig.json"), "w") as f:
        json.dump({"analytics": {"rsids": "suite", "server": "127.0.0.1:%d" % port, "offlineEnabled": True,
                                 "privacyDefault": "optunknown"}}, f)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), TMPDIR=os.path.join(home, "tmp"))
    os.makedirs(env["TMPDIR"])
    database = os.path.join(home, "cache", "pelloc", "RVQMobileDataCache.sqlite")
    return bundle, env, database


def stored_ns(database):
    with contextlib.closing(sqlite3.connect(database)) as db:
        # A program killed between opening the file and making its table leaves an empty file; its next start
        # makes the table. Until then nothing is stored (a hit said queued is then missing, and that fails).
        if not db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'HITS'").fetchone():
            return []
        return [context_n(url) for (url,) in db.execute("SELECT URL FROM HITS ORDER BY ID")]


def integrity(database):
    with contextlib.closing(sqlite3.connect(database)) as db:
        return db.execute("PRAGMA integrity_check").fetchone()[0]


def queue(bundle, env, first, count, kill_after=None):
    """Runs the queueing program; returns the n's it printed as queued (killed after `kill_after` seconds)."""
    program = subprocess.Popen([app, "queue", bundle, str(first), str(count)], env=env, stdout=subprocess.PIPE,
                               text=True)
    printed = []
    if kill_after is not None:
        timer = threading.Timer(kill_after, lambda: program.send_signal(signal.SIGKILL))
        timer.start()
    for line in program.stdout:
        if line.startswith("QUEUED "):
            printed.append(int(line.split()[1]))
    program.wait(timeout=120)
    if kill_after is not None:
        timer.cancel()
    return printed, program.returncode


def drain(bundle, env):
    return subprocess.Popen([app, "drain", bundle], env=env, stdout=subprocess.PIPE, text=True)


def wait_for(predicate, seconds=30):
    deadline = time.monotonic() + seconds
    with collector.lock:
        while not predicate():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            collector.lock.wait(left)
    return True


def kill(program):
    program.send_signal(signal.SIGKILL)
    program.wait()


# Kills during the flush.
with tempfile.TemporaryDirectory(prefix="pelloc-flush-") as root:
    bundle, env, database = make_home(root)
    printed, status = queue(bundle, env, 0, COUNT)
    check(status == 0 and printed == list(range(COUNT)), "queueing ended with %s after %d" % (status, len(printed)))
    check(stored_ns(database) == list(range(COUNT)), "the queue does not hold the 500 hits in order")

    kinds = ["hold", "answer", "random"] * (KILLS // 3)
    random.shuffle(kinds)
    after_answer = 0
    for kind in kinds:
        if len(set(context_n(t) for t in collector.answered)) >= COUNT - 5:
            break  # keep a few for the last run
        with collector.lock:
            collector.release.clear()
            collector.held = False
            collector.answer_written.clear()
            if kind == "hold":
                collector.hold_next = True
            elif kind == "answer":
                collector.notify_answer = True
            answered_before = len(collector.answered)
        program = drain(bundle, env)
        if kind == "hold":
            check(wait_for(lambda: collector.held), "no request to hold")
            kill(program)
            collector.release.set()
        elif kind == "answer":
            check(collector.answer_written.wait(30), "no answer written")
            kill(program)
            after_answer += 1
        else:
            check(wait_for(lambda: len(collector.answered) > answered_before), "nothing sent")
            time.sleep(random.uniform(0, 0.05))
            kill(program)
            after_answer += 1  # a random kill may fall just after an answer too
    program = drain(bundle, env)
    out, _ = program.communicate(timeout=120)
    check(program.returncode == 0 and "DRAINED" in out, "the last run did not drain: %s" % out)

    seen = {}
    first_order = []
    repeats = 0
    for text in collector.answered:
        n = context_n(text)
        if n in seen:
            check(seen[n] == text, "hit %d came in two different texts" % n)
            repeats += 1
        else:
            seen[n] = text
            first_order.append(n)
    check(sorted(seen) == list(range(COUNT)), "missing hits: %s" % sorted(set(range(COUNT)) - set(seen)))
    check(first_order == sorted(first_order), "first arrivals out of order")
    check(repeats <= after_answer, "%d repeats after %d kills that may follow an answer" % (repeats, after_answer))
    check(stored_ns(database) == [], "hits left in the queue")
    check(integrity(database) == "ok", "integrity: %s" % integrity(database))
    print("flush: %d hits, %d kills, %d repeats" % (COUNT, len(kinds), repeats))

# Kills during queueing: each of the first QUEUE_KILLS runs is asked for more hits than it can queue before its
# kill, so every kill lands mid-queue; a last run queues a few more and ends by itself.
collector.answered.clear()
with tempfile.TemporaryDirectory(prefix="pelloc-flush-") as root:
    bundle, env, database = make_home(root)
    printed_all = []
    first = 0
    kills = 0
    runs = 0
    while kills < QUEUE_KILLS:
        printed, status = queue(bundle, env, first, 1000000, random.uniform(0.05, 0.4))
        printed_all += printed
        stored = stored_ns(database) if os.path.exists(database) else []
        check(len(stored) == len(set(stored)), "a hit is stored twice")
        check(set(printed_all) <= set(stored), "a hit said queued is not stored")
        first = max(stored) + 1 if stored else 0
        check(status != 0, "a run asked for a million hits ended by itself")
        kills += 1
    total = first + 20
    printed, status = queue(bundle, env, first, total - first)
    check(status == 0, "the last queueing run ended with %s" % status)
    printed_all += printed
    check(stored_ns(database) == list(range(total)), "the queue does not hold every hit once, in order")
    program = drain(bundle, env)
    out, _ = program.communicate(timeout=300)
    check(program.returncode == 0 and "DRAINED" in out, "the drain after queueing: %s" % out)
    arrived = [context_n(t) for t in collector.answered]
    check(sorted(set(arrived)) == list(range(total)), "not every queued hit arrived")
    check(set(printed_all) <= set(arrived), "a hit said queued never arrived")
    check(len(arrived) == len(set(arrived)), "a hit arrived twice without kills during the flush")
    check(integrity(database) == "ok", "integrity after queueing kills: %s" % integrity(database))
    print("queueing: %d kills, %d hits committed, %d said queued" % (kills, total, len(printed_all)))

# The syncs, seen from outside: enough hits for the log to be checkpointed into the database at least once.
with tempfile.TemporaryDirectory(prefix="pelloc-flush-") as root:
    bundle, env, database = make_home(root)
    trace = os.path.join(root, "syncs")
    # The address-sanitizer build's leak check cannot run under a tracer: the traced program runs without it.
    traced_env = dict(env)
    traced_env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    program = subprocess.run(["strace", "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync", "-o", trace, app, "queue",
                              bundle, "0", "1000"], env=traced_env, stdout=subprocess.DEVNULL, timeout=300)
    check(program.returncode == 0, "queueing under strace ended with %s" % program.returncode)
    with contextlib.closing(sqlite3.connect(database)) as db:
        mode = db.execute("PRAGMA journal_mode").fetchone()[0]
    check(mode == "wal", "the queue's journal mode is %s" % mode)
    with open(trace) as f:
        synced = [line for line in f if "RVQMobileDataCache.sqlite" in line]
    check(any("sqlite-wal>" in line for line in synced), "the log is never synced")
    check(any("sqlite>" in line for line in synced), "the database is never synced")
    print("syncs: %d of the queue's files" % len(synced))

server.shutdown()
print("1 passed, 0 failed")
