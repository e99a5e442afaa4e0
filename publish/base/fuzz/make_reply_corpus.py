#!/usr/bin/env python3
"""Writes the portfolio reply fuzzer's seeds into corpus/: the loopback portfolio server's answers (a search page,
a person, its error and scripted answers) with their statuses and headers, and python's json rewrites of them.
With the path of the built portfolio_loopback_server program as its argument it also writes the server's content
fixtures (a search page, a full project, a work in progress, comments, collections), its people fixtures (a
person, followers, a team, a work history, statistics, places) and its activity, invitation, beacon and partner
fixtures."""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def project(i, base="http://127.0.0.1:8080"):
    return {"id": i, "name": "Project %d" % i,
            "covers": {"202": "%s/covers/%d_202.png" % (base, i), "404": "%s/covers/%d_404.png" % (base, i)},
            "fields": ["Illustration"], "stats": {"appreciations": 10 * i, "comments": 1, "views": 100 * i},
            "owners": [{"username": "owner%d" % i}]}


DATE = "Date: Sun, 06 Nov 1994 08:49:37 GMT"
JSON = "Content-Type: application/json"
SEEDS = {
    "search_page": (200, [JSON, DATE], json.dumps({"projects": [project(i) for i in range(1, 4)]})),
    "search_empty": (200, [JSON], '{"projects":[]}'),
    "user": (200, [JSON, DATE], '{"user":{"id":1,"username":"ann","display_name":"Ann Example"}}'),
    "unknown_path": (404, [JSON], '{"valid":false,"code":0}'),
    "invalid_code": (200, [JSON], '{"valid":false,"code":12,"messages":[{"message":"x"}]}'),
    "invalid_texts": (200, [JSON], '{"valid":"0","code":"7"}'),
    "unavailable": (503, [JSON, "Date: yesterday"], '{"valid":false,"code":0}'),
    "errors": (400, [JSON], '{"errors":{"field":"y","other":["z"]}}'),
    "flag": (200, [JSON], '{"valid":1}'),
    "malformed": (200, [JSON], '{"valid":true,"user":'),
    # The viewer's edges: a project without a publication date, and one whose owners carry display names.
    "project_unpublished": (200, [JSON], '{"project":{"id":7,"name":"Draft","owners":[]}}'),
    "project_owners": (200, [JSON], '{"project":{"id":7,"name":"Harbour","url":"https://net.example/gallery/7",'
                                    '"published_on":1700000000,"owners":[{"id":1,"display_name":"Ana Lima"},'
                                    '{"id":2,"display_name":"Rui"}]}}'),
    "html": (200, ["Content-Type: text/html"], "<html><body>Maintenance</body></html>"),
    "nested": (200, [JSON], '{"stats":{"items":{"count":3}},"a":{"b":[{"c":1}]}}'),
    "fields": (200, [JSON], '{"fields":[{"id":3,"name":"Web","n":"web"},{"id":1,"name":"Art","n":"art"},{"id":2}],"popular":[{"id":2,"name":"Drawing"}]}'),
    "tags": (200, [JSON], '{"tags":[{"id":1,"name":"ink","title":"Ink","count":"12","category":"awards","category_id":1}]}'),
    "stats": (200, [JSON], '{"project_appreciations":"12","followers":3,"following":null}'),
    # A thousand places, every other one without a name: the sort the location lookups use, under ASan.
    "locations_many": (200, [JSON], json.dumps([{"id": i} if i % 2 else {"n": str(i * 7919 % 1000), "id": i}
                                                for i in range(1000)])),
}


def activity_page():
    user = lambda i: {"id": i, "username": "user%d" % i}
    items = [{"id": "a%d" % i, "project": {"id": i % 3 + 1}, "wip_revision": {"id": i},
              "actions": [{"type": t, "created_on": 1400000000 + i, "user": user(i), "comment": {"id": i},
                           "collection": {"id": 90, "latest_projects": [{"id": 1}, "x"]}, "team": {"id": 3},
                           "site": {"id": 8, "name": "Illustration", "type": "Curator"}}]}
             for i, t in enumerate(["project_appreciation", "project_publish", "project_edit", "project_comment",
                                    "project_collection_update", "project_feature", "project_team_update",
                                    "wip_revision_publish", "wip_revision_comment", "other"] * 5)]
    items.append({"id": 9, "project": {"name": "no id"}, "wip": {"title": "Sketch"},
                  "actions": [{"type": "project_appreciation"}]})
    return {"activity": {"has_more": "1", "earliest_ts": "1400000000.5", "data": items}}


INVITATIONS = {"invitations": [
    {"id": i, "type": t, "created_on": 1400000000, "other_user_id": 9, "other_user": {"id": 9},
     "project": {"id": 5, "name": "Πορτρέτο %@"}, "collection": {"id": 6, "title": "コレクション"},
     "team": {"id": 3, "display_name": "فريق"}}
    for i, t in enumerate(["project_owner", "collection_owner", "member_to_team", "team_to_member",
                           "project_to_team", "unknown", 3])]}
BEACONS = {"beacons": [{"id": 4, "uuid": "B9407F30", "major": 1, "minor": 2, "project": {"name": "Mural"},
                        "latitude": 52.5, "longitude": 13.4, "project_id": 77, "created_on": 1400000000},
                       {"uuid": 12345, "name": "Top", "latitude": "x"}]}
PARTNERS = {"galleries": [{"id": 3, "name": "illustration", "key": "ill", "url": "https://net.example/g/ill",
                           "icon": "https://net.example/i.png", "is_following": "1", "type": "Network"},
                          {"id": "5", "name": "Motion %@ %n"}, "x"],
            "networks": [{"id": 3, "network_id": 7, "name": "Ζωγραφική", "is_following": 1}, {"network_id": [1]}]}
STYLES = {"styles": {"text": {
    "title": {"color": "#1A1A1A", "font_family": "Georgia,serif", "font_size": "28px", "font_weight": "bold"},
    "subtitle": {"color": "#f80", "font_family": " helvetica", "font_size": "20pt", "font_style": "italic"},
    "caption": {"color": "#8D9597", "font_size": "1.2em", "text_align": "CENTER", "display": "block"},
    "paragraph": {"color": "nope", "font_family": "trebuchet,verdana", "font_size": "15px",
                  "text": {"paragraph": {"font_size": "21px"}}, "text_decoration": "line-through"},
    "link": {"color": "#0066CC", "font_family": "arial", "text_decoration": "UNDERLINE", "font_size": "-3px"}}},
    "color": "#ff8800", "font_family": "timesnewroman", "font_style": "oblique", "font_size": "1e39px"}
SEEDS["partners"] = (200, [JSON], json.dumps(PARTNERS, ensure_ascii=False))
SEEDS["styles"] = (200, [JSON], json.dumps(STYLES))
SEEDS["launch"] = (200, [JSON], '{"upgrade_required":"1"}')
SEEDS["launch_missing"] = (200, [JSON], '{"valid":1}')
SEEDS["launch_token_removed"] = (200, [JSON], '{"valid":0}')
SEEDS["activity"] = (200, [JSON], json.dumps(activity_page(), ensure_ascii=False))
SEEDS["invitations"] = (200, [JSON], json.dumps(INVITATIONS, ensure_ascii=False))
SEEDS["beacons"] = (200, [JSON], json.dumps(BEACONS))
NOTIFICATIONS = {"notifications": [
    {"id": i, "action_key": k, "created_on": 1400000000 + i, "read_on": "x",
     "data": {"actor": {"id": i, "display_name": "%@ %d", "images": {"0": "a", "50": 7, "x": "b", "138": "http://a/b"}},
              "project": {"id": i, "name": None, "covers": {"230": "file:///etc/passwd", "115": "http://c/115"}},
              "wip": {"title": "W", "revisions": {"1": {"images": {"thumbnail": {"url": "http://c/t", "width": 1e40,
                                                                                   "height": "-3"}}}}},
              "revision": {"id": "7/../x", "number": 2 ** 40}, "comment": {"comment": 5},
              "thread": {"id": "t"}, "message": {"sender": "x"}, "recommendations": {"a": {"id": 1}, "b": 2},
              "user": {"username": ["u"]}, "note": {"note_text": None}, "job": [], "collection": {"title": 3}}}
    for i, k in enumerate(["projectpublish", "wipcomment", "inboxthreadmessage", "jobapplicationcreated",
                           "jobrecommendationsreceived", None, 4])]}
SEEDS["notifications"] = (200, [JSON], json.dumps(NOTIFICATIONS, ensure_ascii=False))
SEEDS["settings"] = (200, [JSON], json.dumps({"settings": {"following": "True", "safe": "no", "project_comment": [1],
                                                            "wip_publish": None, "project_publish": "0x1"}}))
SEEDS["count"] = (200, [JSON], '{"count":{"n":3}}')


def panel_thread(first, count):
    """A whole revision thread as the comment panel asks for it (one page of up to a million): long, Japanese and
    Arabic texts, one author every fifth, one comment without a user and one with its fields as text."""
    texts = ["A long note on the washes " * 12, "\u7d20\u6674\u3089\u3057\u3044\u4f5c\u54c1",
             "\u0639\u0645\u0644 \u0631\u0627\u0626\u0639", "see https://net.example/g/1"]
    comments = [{"id": first + i, "comment": texts[i % 4], "created_on": 1700000000 - i * 4000,
                 "user": {"id": 7 if i % 5 == 0 else 20 + i % 4, "username": "reader%d" % i,
                          "display_name": "Reader %d" % i}} for i in range(count)]
    comments.append({"id": str(first + count), "comment": 12, "created_on": "soon"})
    return {"comments": comments}


SEEDS["panel_revision_thread"] = (200, [JSON], json.dumps(panel_thread(122000, 60), ensure_ascii=False))
SEEDS["panel_unread_count"] = (200, [JSON], '{"count":"4"}')
SEEDS["panel_comment_posted"] = (200, [JSON], '{"valid":1,"comment_id":99}')
SEEDS["panel_comment_refused"] = (500, [JSON], '{"valid":0}')

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, (status, headers, body) in SEEDS.items():
    bodies = {name: body}
    try:
        bodies[name + "_rewritten"] = json.dumps(json.loads(body), indent=1, ensure_ascii=False)
    except ValueError:
        pass
    for seed, text in bodies.items():
        with open(os.path.join(HERE, "corpus", seed), "w", encoding="utf-8") as f:
            f.write("%d\n%s\n\n%s" % (status, "\n".join(headers), text))

if len(sys.argv) > 1:
    subprocess.run([sys.argv[1], "--write-fixtures", os.path.join(HERE, "corpus")], check=True)
