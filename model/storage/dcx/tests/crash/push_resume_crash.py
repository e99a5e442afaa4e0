"""A push resumed after kill -9, for real: a composite of 300 modified components is pushed by a program that this
driver SIGKILLs at a random moment of the push, 200 times, each time with a new composite. After each kill the
journal file, when there is one, must load with python's json, every whole line of its record log too; the next
push must complete, send no component whose upload the journal recorded, and store each other one at most once
more (counted in the loopback server's request log; the one upload a kill caught after the server stored it but
before the journal heard is first refused as already there, then stored again, as the upload's rules say)."""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

app = sys.argv[1]
KILLS = int(os.environ.get("PELLOC_PUSH_KILLS", "200"))
COMPONENTS = 300
random.seed(int(os.environ.get("PELLOC_PUSH_SEED", "92")))


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def make_composite(folder, href):
    ids = ["K%03d" % i for i in range(COMPONENTS)]
    comps = [{"id": c, "path": c.lower() + ".bin", "type": "application/octet-stream", "state": "modified"}
             for c in ids]
    doc = {"manifest-format-version": 5, "id": "C-" + os.path.basename(folder), "name": "Doc",
           "type": "application/vnd.test+dcx", "state": "modified", "components": comps,
           "local": {"copyOnWrite#storageIds": {c: c + "-1" for c in ids}, "compositeHref": href}}
    os.makedirs(os.path.join(folder, "components"))
    with open(os.path.join(folder, "manifest"), "w") as f:
        json.dump(doc, f)
    for c in ids:
        with open(os.path.join(folder, "components", c + "-1"), "wb") as f:
            f.write(os.urandom(2048))
    return ids


def recorded_uploads(journal):
    """Ids the journal holds as uploaded: the file, then the whole lines of its record log."""
    uploaded = set()
    if os.path.exists(journal):
        with open(journal) as f:
            doc = json.load(f)
        check(doc["push-journal-format-version"] == 4, "journal format %r" % doc.get("push-journal-format-version"))
        uploaded = set(doc["uploaded-components"])
    log = journal + ".log"
    if os.path.exists(log):
        with open(log, "rb") as f:
            lines = f.read().split(b"\n")
        whole, torn = lines[:-1], lines[-1]
        check(len(torn) == 0 or len(whole) > 0, "a log without its first line")
        for i, line in enumerate(whole):
            value = json.loads(line)
            if i == 0:
                check(isinstance(value, dict), "the log starts with the journal")
                uploaded = set(value["uploaded-components"])
            elif value[0] == "u":
                uploaded.add(value[1])
            elif value[0] in ("c", "d", "p"):
                uploaded.discard(value[1])
    return uploaded


class Server:
    def __init__(self):
        self.process = subprocess.Popen([app, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().split()
        check(line and line[0] == "URL", "server start: %r" % line)
        self.url = line[1]

    def ask(self, command, expect):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        check(answer.startswith(expect), "server answered %r to %r" % (answer, command))

    def puts(self, folder, prefix):
        path = os.path.join(folder, "requests")
        self.ask("log " + path, "LOGGED")
        stored, refused = {}, {}
        with open(path) as f:
            for line in f:
                method, target, status = line.split()
                if method == "PUT" and target.startswith(prefix):
                    name = target[len(prefix):]
                    into = stored if 200 <= int(status) < 300 else refused
                    into[name] = into.get(name, 0) + 1
        return stored, refused

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def push(folder, url):
    return subprocess.run([app, "push", folder, url], capture_output=True, text=True, timeout=120)


top = tempfile.mkdtemp(prefix="pelloc-push-kills-")
server = Server()
try:
    # One push to completion tells how long a push takes, so the kills land anywhere inside one.
    folder = os.path.join(top, "calibration")
    ids = make_composite(folder, "assets/g/calibration/")
    start = time.monotonic()
    done = push(folder, server.url)
    span = time.monotonic() - start
    check(done.returncode == 0, "calibration push: " + done.stdout + done.stderr)
    counts, _ = server.puts(top, "/assets/g/calibration/")
    check(all(counts.get(c) == 1 for c in ids), "one upload each: %r" % counts)

    finished_before_kill = 0
    resent = 0
    for k in range(KILLS):
        server.ask("clear", "CLEARED")
        name = "r%03d" % k
        folder = os.path.join(top, name)
        prefix = "/assets/g/%s/" % name
        ids = make_composite(folder, prefix[1:])
        child = subprocess.Popen([app, "push", folder, server.url], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, span * 1.1))
        child.send_signal(signal.SIGKILL)
        if child.wait() == 0:
            finished_before_kill += 1
        journal = os.path.join(folder, "push.journal")
        try:
            uploaded = recorded_uploads(journal)
        except (ValueError, KeyError, IndexError, TypeError) as e:
            check(False, "round %d: journal unreadable after the kill: %r" % (k, e))
        before, refused_before = server.puts(top, prefix)

        done = push(folder, server.url)
        check(done.returncode == 0, "round %d: the next push failed: %s%s" % (k, done.stdout, done.stderr))
        after, refused_after = server.puts(top, prefix)
        for c in ids:
            more = after.get(c, 0) - before.get(c, 0)
            check(after.get(c, 0) >= 1, "round %d: %s never sent" % (k, c))
            asked = more + refused_after.get(c, 0) - refused_before.get(c, 0)
            check(more <= 1, "round %d: %s stored %d times more" % (k, c, more))
            check(c not in uploaded or asked == 0, "round %d: %s recorded as uploaded and sent again" % (k, c))
            resent += more if before.get(c, 0) else 0
        with open(journal) as f:
            check(json.load(f).get("push-completed") == 1, "round %d: the journal is complete" % k)
        shutil.rmtree(folder)
        shutil.rmtree(folder + "-roots", ignore_errors=True)
    print("%d kills (%d after the push had finished), %d components stored twice, push %.0f ms"
          % (KILLS, finished_before_kill, resent, span * 1000))
finally:
    server.stop()
    shutil.rmtree(top, ignore_errors=True)
