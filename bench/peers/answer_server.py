#!/usr/bin/env python3
"""The memory bench's loopback server: large market listings and photo catalog listings, written to files first and
served from them in chunks, in a process of its own, so what the bench's process holds is the client's alone.

Usage: answer_server.py FOLDER PORT_FILE. Writes the port it listens on (127.0.0.1) to PORT_FILE, then serves:
  /api/v1/market/assets?...  the market listing the last /choose named (market-55, market-15, market-200)
  /v1.0/catalogs?...         the photo catalogs the last /choose named (catalogs: 220,000; catalogs-60: 60,000)
  /assets/bench/             a storage folder listing of 14 MB (60,000 children), whatever its limit asks
  /v2/users/7/collections    a portfolio page of 14 MB (65,000 collections), whatever its "per_page" asks
  /resources/appLibrary.json an app catalogue of 15 MB (80,000 entries), and /lookup 13 MB of results (70,000) for it
  /photo/rendition-30, /photo/rendition-40  30 and 40 MB of data, a photo's rendition or master
  /choose?answer=NAME&chunked=0|1  the listing the next request of its kind gets, with or without a declared length
  /size?answer=NAME          the bytes of one of the fixed answers above (storage, portfolio, catalogue, lookup,
                             rendition-30, rendition-40)
It stops when its standard input closes.
"""
import http.server
import json
import os
import sys
import threading
import urllib.parse


def market_asset(i):
    base = "https://market.invalid/api/v1/market/assets/asset-%07d" % i
    return {
        "id": "asset-%07d" % i,
        "title": "Asset %d" % i,
        "label": "Market asset",
        "type": "image/png",
        "tags": ["market", "brushes"],
        "size": 1000 + i,
        "created": "2015-03-02T10:11:12.000+0000",
        "width": 640,
        "height": 480,
        "_links": {"self": {"href": base},
                   "renditions": [{"name": "thumb", "href": base + "/thumb?size={size}"}]},
    }


def catalog(i):
    guid = "%032x" % (0x5EED0000 + i)
    return {"id": "c%07d" % i, "_id": guid, "name": "Catalog %d" % i, "subtype": "lumaro",
            "created": "2015-03-02T10:11:12Z", "updated": "2015-03-03T10:11:12Z",
            "links": {"self": {"href": "/v1.0/catalogs/" + guid}}}


def write_listing(path, head, records, tail):
    with open(path, "w") as out:
        out.write(head)
        for n, record in enumerate(records):
            if n:
                out.write(",")
            out.write(json.dumps(record, separators=(",", ":")))
        out.write(tail)
    return os.path.getsize(path)


def storage_child(i):
    return {"name": "asset-%07d.png" % i, "type": "image/png", "etag": "e-%07d" % i, "size": 1000 + i,
            "md5": "%032x" % i, "id": "id-%07d" % i, "created": "2015-03-02T10:11:12Z",
            "modified": "2015-03-03T10:11:12Z", "width": 640, "height": 480}


def portfolio_collection(i):
    return {"id": i, "title": "Collection %d" % i, "owners": [{"id": 7, "username": "owner7"}],
            "stats": {"items": i % 50, "followers": i % 7}, "created_on": 1425290000 + i,
            "modified_on": 1425390000 + i, "url": "https://portfolio.invalid/collection/%d" % i}


def catalogue_entry(i):
    return {"appId": str(1000000 + i), "category": "IDS_APPLIBRARY_CATEGORY_DRAWING",
            "categoryId": "IDS_APPLIBRARY_CATEGORY_DRAWING", "urlScheme": "app%d" % i, "note": "x" * 40}


def lookup_result(i):
    return {"artistId": 5000 + i, "artistName": "Voruza", "bundleId": "com.voruza.app%d" % i,
            "trackName": "App %d" % i, "artworkUrl512": "https://icons.invalid/%d.png" % i,
            "supportedDevices": ["iPad2Wifi", "iPhone5s"]}


def market_listing(path, megabytes):
    # About 400 bytes a record; as many as fill the size asked (140,000 in 55 MB).
    count = megabytes * 1000 * 1000 // 400
    return write_listing(path, '{"_embedded":{"assets":[', (market_asset(i) for i in range(count)),
                         ']},"total":%d,"_links":{"next":{"href":"/api/v1/market/assets?page=2&size=20"}}}' % count)


def main():
    folder, port_file = sys.argv[1], sys.argv[2]
    files = {}
    for name, megabytes in (("market-55", 55), ("market-15", 15), ("market-200", 200)):
        files[name] = os.path.join(folder, name + ".json")
        market_listing(files[name], megabytes)
    for name, count in (("catalogs", 220000), ("catalogs-60", 60000)):
        files[name] = os.path.join(folder, name + ".json")
        write_listing(files[name], '{"catalogs":[', (catalog(i) for i in range(count)), "]}")
    fixed = {}
    for name, head, records, tail in (
            ("storage", '{"name":"bench","etag":"e","modified":"m","children":[',
             (storage_child(i) for i in range(60000)), "]}"),
            ("portfolio", '{"collections":[', (portfolio_collection(i) for i in range(65000)), '],"http_code":200}'),
            ("catalogue", '{"description":"bench","results":[', (catalogue_entry(i) for i in range(80000)), "]}"),
            ("lookup", '{"resultCount":70000,"results":[', (lookup_result(i) for i in range(70000)), "]}")):
        fixed[name] = os.path.join(folder, name + ".json")
        write_listing(fixed[name], head, records, tail)
    for megabytes in (30, 40):
        name = "rendition-%d" % megabytes
        fixed[name] = os.path.join(folder, name + ".bin")
        with open(fixed[name], "wb") as out:
            out.write(os.urandom(megabytes * 1000 * 1000))
    routes = {"/assets/bench/": "storage", "/v2/users/7/collections": "portfolio",
              "/resources/appLibrary.json": "catalogue", "/lookup": "lookup",
              "/photo/rendition-30": "rendition-30", "/photo/rendition-40": "rendition-40"}
    chosen = {"answer": "market-55", "chunked": False, "catalogs": "catalogs"}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send_file(self, path, chunked, content_type="application/json"):
            size = os.path.getsize(path)
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            try:
                with open(path, "rb") as source:
                    while True:
                        block = source.read(1 << 16)
                        if not block:
                            break
                        if chunked:
                            self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block))
                        else:
                            self.wfile.write(block)
                    if chunked:
                        self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True  # the client refused the rest

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            if url.path == "/choose":
                answer = query.get("answer", ["market-55"])[0]
                chosen["catalogs" if answer.startswith("catalogs") else "answer"] = answer
                chosen["chunked"] = query.get("chunked", ["0"])[0] == "1"
                body = json.dumps({"bytes": os.path.getsize(files[answer])}).encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif url.path == "/size":
                body = json.dumps({"bytes": os.path.getsize(fixed[query["answer"][0]])}).encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif url.path in routes:
                name = routes[url.path]
                self.send_file(fixed[name], False,
                               "application/octet-stream" if name.startswith("rendition") else "application/json")
            elif url.path == "/api/v1/market/assets":
                self.send_file(files[chosen["answer"]], chosen["chunked"])
            elif url.path == "/v1.0/catalogs":
                self.send_file(files[chosen["catalogs"]], chosen["chunked"])
            else:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(port_file + ".part", "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
