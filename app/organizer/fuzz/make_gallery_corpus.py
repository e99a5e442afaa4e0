#!/usr/bin/env python3
"""Writes the gallery page fuzzer's seeds into corpus/: search replies as the loopback portfolio server writes
them, python's own json writing of the same pages, and truncated and retyped variants of each."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def record(i, base="http://127.0.0.1:8080"):
    return {"id": i, "name": "Project %d" % i,
            "covers": {"202": "%s/covers/%d_202.png" % (base, i), "404": "%s/covers/%d_404.png" % (base, i)},
            "fields": ["Illustration"], "stats": {"appreciations": 10 * i, "comments": 1, "views": 100 * i},
            "owners": [{"username": "owner%d" % i}]}


def retyped(r):
    """The same record with each field of another JSON type."""
    out = dict(r)
    out["id"] = str(r["id"])
    out["name"] = 17
    out["covers"] = {"115": 3, "x": None, "808": "https://c/808", "-5": "ftp://c", "99999999999999999999": "http://c"}
    out["fields"] = "Drawing"
    out["stats"] = {"appreciations": "12", "comments": [], "views": 1.5e300}
    out["owners"] = [{"username": 4}, "bob", {"username": "../x"}, None]
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    pages = {
        "three": {"projects": [record(i) for i in range(1, 4)]},
        "empty": {"projects": []},
        "none": {"valid": True},
        "retyped": {"projects": [retyped(record(i)) for i in range(1, 3)]},
        "projects_dict": {"projects": {"a": record(1)}},
        "code": {"valid": False, "code": 2, "messages": ["busy"]},
        "nested": {"projects": [{"covers": {"1": {"2": [[[]]]}}, "owners": [[{"username": "a"}]]}]},
    }
    count = 0
    for name, page in pages.items():
        compact = json.dumps(page, separators=(",", ":"))
        pretty = json.dumps(page, indent=2, ensure_ascii=True)
        for label, text in (("server", compact), ("python", pretty)):
            with open(os.path.join(OUT, "%s_%s.json" % (name, label)), "w") as f:
                f.write(text)
            count += 1
        for cut in (len(compact) // 3, len(compact) * 2 // 3):
            with open(os.path.join(OUT, "%s_cut%d.json" % (name, cut)), "w") as f:
                f.write(compact[:cut])
            count += 1
    print("wrote %d seeds into %s" % (count, OUT))


if __name__ == "__main__":
    main()
