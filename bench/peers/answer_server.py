#!/usr/bin/env python3
"""The memory bench's loopback server: large market listings and photo catalog listings, written to files first and
served from them in chunks, in a process of its own, so what the bench's process holds is the client's alone.

Usage: answer_server.py FOLDER PORT_FILE. Writes the port it listens on (127.0.0.1) to PORT_FILE, then serves:
  /api/v1/market/assets?...  the market listing the last /choose named (market-55, market-15, market-200)
  /v1.0/catalogs?...         the photo catalogs the last /choose named (catalogs: 220,000; catalogs-60: 60,000)
  /choose?answer=NAME&chunked=0|1  the listing the next request of its kind gets, with or without a declared length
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
    chosen = {"answer": "market-55", "chunked": False, "catalogs": "catalogs"}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send_file(self, path, chunked):
            size = os.path.getsize(path)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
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
