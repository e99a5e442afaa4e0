#!/usr/bin/env python3
"""The storage loopback program as a window script runs it: seeded from a folder tree, listed in pages, answers
taken from a file the script rewrites, every request a JSON line in the log; behind its switches the notification
route and the image service on the same port."""
import gzip
import http.client
import json
import os
import subprocess
import sys
import tempfile
import urllib.parse

PROGRAM = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def get(port, path, query=""):
    """(status, headers, body) of a GET; status None when the connection broke mid-answer."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    target = urllib.parse.quote(path) + ("?" + query if query else "")
    try:
        connection.request("GET", target)
        answer = connection.getresponse()
        return answer.status, dict((k.lower(), v) for k, v in answer.getheaders()), answer.read()
    except (http.client.IncompleteRead, ConnectionError):
        return None, {}, b""
    finally:
        connection.close()


def rewrite(path, text):
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def names(body):
    return [child["name"] for child in json.loads(body)["children"]]


with tempfile.TemporaryDirectory() as home:
    tree = os.path.join(home, "tree")
    files = os.path.join(tree, "storage", "files")
    for folder in ("Φάκελος", "Shared", "Empty"):
        os.makedirs(os.path.join(files, folder))
    for name in ("a.png", "b.psd", "日本 1.mov"):
        with open(os.path.join(files, name), "wb") as f:
            f.write(b"x" * 3)
    with open(os.path.join(files, "Φάκελος", "inside.txt"), "w") as f:
        f.write("inside")
    answers, log = os.path.join(home, "answers"), os.path.join(home, "log.jsonl")
    server = subprocess.Popen([PROGRAM, tree, "2", "--answers", answers, "--log", log, "--shared",
                               "storage/files/Shared", "incoming"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    try:
        port = int(server.stdout.readline().split()[1])

        # Pages of two by name, the next start in the header; the folders and files with their types.
        listed, start = [], None
        for _ in range(5):
            status, headers, body = get(port, "/storage/files", f"orderby=name&start={start}" if start else "")
            check(status == 200, f"listing status {status}")
            listed += json.loads(body)["children"]
            start = headers.get("x-children-next-start")
            if not start:
                break
        check([c["name"] for c in listed] == ["Empty", "Shared", "a.png", "b.psd", "Φάκελος", "日本 1.mov"],
              f"listed {[c['name'] for c in listed]}")
        types = {c["name"]: c["type"] for c in listed}
        check(types["b.psd"] == "image/vnd.voruza.tamsor" and types["日本 1.mov"] == "video/quicktime",
              f"types {types}")
        check(types["Empty"] == "application/vnd.voruza.directory+json", "a folder's type")
        shared = [c.get("collaboration") for c in listed if c["name"] in ("Shared", "Empty")]
        check(shared == [None, "incoming"], f"collaboration {shared}")
        # A client's limit wins over the page size.
        status, headers, body = get(port, "/storage/files", "limit=10")
        check(len(names(body)) == 6 and "x-children-next-start" not in headers, "the limit")
        # A non-Latin folder under its encoded path; a file's body.
        status, _, body = get(port, "/storage/files/Φάκελος")
        check(status == 200 and names(body) == ["inside.txt"], f"the non-Latin folder {status}")
        status, _, body = get(port, "/storage/files/Φάκελος/inside.txt")
        check((status, body) == (200, b"inside"), "a stored file's body")

        # Answers from the file, first match wins, a prefix rule; rewritten while serving.
        rewrite(answers, "# the root fails\nGET /storage/files/ 503\n* /storage/files/Φάκελος* drop\n* * 404\n")
        check(get(port, "/storage/files")[0] == 503, "the scripted 503")
        check(get(port, "/storage/files/Φάκελος/inside.txt")[0] is None, "the dropped connection")
        check(get(port, "/storage/other")[0] == 404, "the catch-all rule")
        rewrite(answers, "PUT /storage/files 500\n")
        check(get(port, "/storage/files")[0] == 200, "a rule of another method answers nothing")
        os.remove(answers)
        check(get(port, "/storage/files/a.png")[0] == 200, "no answers file")
    finally:
        server.stdin.close()
        check(server.wait(timeout=30) == 0, "the program's exit")

    with open(log) as f:
        lines = [json.loads(line) for line in f]
    check(len(lines) == 11, f"{len(lines)} log lines")
    scripted = [(entry["status"], entry["dropped"]) for entry in lines[6:9]]
    check(scripted == [(503, False), (200, True), (404, False)], f"logged {scripted}")
    check(lines[6]["method"] == "GET" and lines[6]["path"] == "/storage/files" and lines[0]["query"] == "",
          f"logged {lines[6]}")
    check(lines[1]["query"] == "orderby=name&start=2" and "host" in lines[1]["headers"], f"logged {lines[1]}")

    # The switches: the notification route and the image service on the same port, over the same store.
    tree = os.path.join(home, "second")
    os.makedirs(os.path.join(tree, "files"))
    # A PSD of two layers over white, 100 x 80, as ImageMagick writes one (all but white, or it writes grey).
    subprocess.run(["convert-im6.q16", "-size", "100x80", "xc:rgb(255,255,254)", "(", "-size", "30x20", "xc:red", "-repage",
                    "+10+10", ")", "(", "-size", "30x20", "xc:blue", "-repage", "+50+40", ")",
                    os.path.join(tree, "files", "two.psd")], check=True)
    log = os.path.join(home, "second.jsonl")
    server = subprocess.Popen([PROGRAM, tree, "0", "--answers", answers, "--log", log, "--image-service",
                               "--notifications"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        notice = json.dumps({"notifications": {"notification": [{"type": "t"}]}})
        connection.request("POST", "/vqn/v1/notifications", body=notice,
                           headers={"Content-Type": "application/json", "Authorization": "Bearer t"})
        check(connection.getresponse().status == 201, "the notice's answer")
        connection.close()
        # The image service answers under /api: no PSD at that path.
        status, headers, body = get(port, "/api/psd/files/none.psd/manifest", "dcx=%2Fassets%2Fpsd%2F1")
        check(status == 404 and b"no PSD" in body, f"the image service's answer {status} {body[:80]}")
        # A client that accepts compressed answers gets the manifest it can read: the relay decodes what the service
        # compressed, so the answer claims no encoding its body does not have.
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        connection.request("GET", "/api/psd/files/two.psd/manifest?dcx=%2Fassets%2Fpsd",
                           headers={"Accept-Encoding": "gzip, deflate"})
        answer = connection.getresponse()
        manifest, encodings = answer.read(), answer.msg.get_all("Content-Encoding") or []
        connection.close()
        try:
            text = gzip.decompress(manifest) if encodings == ["gzip"] else manifest
            layers = json.loads(text)["children"][0]["id"]
        except (OSError, ValueError, KeyError, IndexError):
            layers = None
        check(answer.status == 200 and answer.getheader("ETag") and layers == "layers",
              f"the relayed manifest {answer.status} {encodings} {manifest[:60]}")
        # The PSD's rendition is the document's picture: white, with the red layer where the file puts it.
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        connection.request("GET", "/files/two.psd/:rendition;size=100", headers={"Accept": "image/png"})
        answer = connection.getresponse()
        status, body = answer.status, answer.read()
        connection.close()
        picture = os.path.join(home, "two.png")
        with open(picture, "wb") as f:
            f.write(body)
        described = subprocess.run(["convert-im6.q16", picture, "-format", "%w %h %[pixel:p{5,5}] %[pixel:p{20,15}]",
                                    "info:"], capture_output=True, text=True)
        check(status == 200 and described.stdout.split() == ["100", "80", "srgba(255,255,254,1)", "srgba(255,0,0,1)"],
              f"the PSD's rendition {status} {described.stdout} {described.stderr[:80]}")
        rewrite(answers, "POST /vqn/v1/notifications 500\n")
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        connection.request("POST", "/vqn/v1/notifications", body=notice, headers={"Content-Type": "application/json"})
        check(connection.getresponse().status == 500, "a scripted notice answer")
        connection.close()
    finally:
        server.stdin.close()
        check(server.wait(timeout=30) == 0, "the second program's exit")
    with open(log) as f:
        lines = [json.loads(line) for line in f]
    posted = [entry for entry in lines if entry["method"] == "POST"]
    check([entry["status"] for entry in posted] == [201, 500], f"the logged notices {posted}")
    check(posted and json.loads(posted[0]["body"]) == json.loads(notice) and
          posted[0]["headers"].get("authorization") == "Bearer t", f"the logged notice {posted[:1]}")
    check(any(entry["path"].startswith("/api/psd/") and entry["status"] == 404 for entry in lines),
          "the image service's request in the log")

    # A tree that is not there: the program says so and ends.
    missing = subprocess.run([PROGRAM, os.path.join(home, "none"), "30"], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=30)
    check(missing.returncode == 1 and "cannot read" in missing.stderr, f"missing tree: {missing.returncode}")

sys.exit(1 if failures else 0)
