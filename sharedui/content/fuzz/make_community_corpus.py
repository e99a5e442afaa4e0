#!/usr/bin/env python3
"""Writes the community page fuzzer's seeds into corpus/: search replies and user answers as the loopback
portfolio server program answers them (its path is the one argument), python's own json writing of the same
replies, and truncated and retyped variants of each. A seed is a reply, a line "--user--" and a user answer."""
import json
import os
import subprocess
import sys
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")
SEPARATOR = "\n--user--\n"


def fetch(port, path):
    with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=30) as answer:
        return answer.read().decode("utf-8")


def served(server_program):
    """The server's first search page and two user answers, one of them for an unknown name."""
    server = subprocess.Popen([server_program, "2", "6"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        page = fetch(port, "/v2/projects?vetrin=7&page=1")
        user = fetch(port, "/v2/users/owner1")
        try:
            unknown = fetch(port, "/v2/users/nobody")
        except urllib.error.HTTPError as error:
            unknown = error.read().decode("utf-8")
    finally:
        server.stdin.close()
        server.wait(timeout=30)
    return page, user, unknown


def retyped(record):
    """The same record with each field of another JSON type."""
    out = dict(record)
    out["id"] = str(record.get("id"))
    out["name"] = 17
    out["covers"] = {"115": 3, "x": None, "808": "https://c/808", "-5": "ftp://c", "99999999999999999999": "http://c"}
    out["fields"] = "Drawing"
    out["stats"] = {"appreciations": "12", "comments": [], "views": 1.5e300}
    out["owners"] = [{"username": 4}, "bob", {"username": "../x"}, None]
    return out


def main():
    page, user, unknown = served(sys.argv[1])
    records = json.loads(page)["projects"]
    replies = {
        "server": json.loads(page),
        "empty": {"projects": []},
        "none": {"valid": True},
        "retyped": {"projects": [retyped(r) for r in records[:2]]},
        "projects_dict": {"projects": {"a": records[0]}},
        "code": {"valid": False, "code": 2, "messages": ["busy"]},
        "nested": {"projects": [{"covers": {"1": {"2": [[[]]]}}, "owners": [[{"username": "a"}]]}]},
    }
    users = {"user": user, "unknown": unknown, "retyped_user": json.dumps({"user": {"id": "x", "display_name": 5}})}
    os.makedirs(OUT, exist_ok=True)
    count = 0

    def write(name, text):
        nonlocal count
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)
        count += 1

    write("page_as_served", page)
    for name, reply in replies.items():
        compact = json.dumps(reply, separators=(",", ":"), ensure_ascii=False)
        pretty = json.dumps(reply, indent=2, ensure_ascii=True)
        write("%s_python.json" % name, pretty)
        for user_name, answer in users.items():
            write("%s_%s" % (name, user_name), compact + SEPARATOR + answer)
        for cut in (len(compact) // 3, len(compact) * 2 // 3):
            write("%s_cut%d.json" % (name, cut), compact[:cut])
    print("wrote %d seeds into %s" % (count, OUT))


if __name__ == "__main__":
    main()
