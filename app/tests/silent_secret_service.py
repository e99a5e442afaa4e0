#!/usr/bin/env python3
"""A Secret Service that never answers: it owns org.freedesktop.secrets on the session bus and takes every
call without replying, as a keyring daemon that hangs does. Spoken in the bus's own wire protocol, so it needs
no D-Bus library. Usage: silent_secret_service.py READY_FILE (written once the name is owned; each call the
service receives appends a line to it)."""
import os
import socket
import struct
import sys

NAME = "org.freedesktop.secrets"


def connect(address):
    for part in address.split(";"):
        kind, _, rest = part.partition(":")
        if kind != "unix":
            continue
        keys = dict(kv.split("=", 1) for kv in rest.split(",") if "=" in kv)
        path = keys.get("path") or ("\0" + keys["abstract"] if "abstract" in keys else None)
        if path:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            return sock
    raise SystemExit("no unix address in " + address)


def pad(data, to):
    return data + b"\0" * (-len(data) % to)


def method_call(serial, path, interface, member, destination, signature="", body=b""):
    def field(code, sig, value):
        if sig in "so":
            raw = value.encode()
            encoded = struct.pack("<I", len(raw)) + raw + b"\0"
        else:  # g
            encoded = bytes([len(value)]) + value.encode() + b"\0"
        return pad(bytes([code, 1]) + sig.encode() + b"\0" + encoded, 1)

    fields = [(1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination)]
    if signature:
        fields.append((8, "g", signature))
    array = b""
    for code, sig, value in fields:
        array = pad(array, 8) + field(code, sig, value)
    header = b"l" + bytes([1, 0, 1]) + struct.pack("<III", len(body), serial, len(array)) + array
    return pad(header, 8) + body


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_message(sock):
    """The message's type, its reply serial (for replies) and its whole bytes."""
    fixed = read_exactly(sock, 16)
    body_length, _, fields_length = struct.unpack("<III", fixed[4:16])
    rest = read_exactly(sock, fields_length + (-(16 + fields_length) % 8) + body_length)
    reply_to = None
    fields, i = rest[:fields_length], 0
    while i < len(fields):
        i += -i % 8
        code, sig_length = fields[i], fields[i + 1]
        sig = fields[i + 2:i + 2 + sig_length].decode()
        i += 3 + sig_length
        if sig in "so":
            i += -i % 4
            (length,) = struct.unpack("<I", fields[i:i + 4])
            i += 4 + length + 1
        elif sig == "g":
            i += 1 + fields[i] + 1
        elif sig == "u":
            i += -i % 4
            if code == 5:
                (reply_to,) = struct.unpack("<I", fields[i:i + 4])
            i += 4
        else:
            break
    return fixed[1], reply_to


def main():
    ready = sys.argv[1]
    sock = connect(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
    line = b""
    while not line.endswith(b"\r\n"):
        line += sock.recv(1)
    if not line.startswith(b"OK"):
        raise SystemExit("the bus refused: " + line.decode())
    sock.sendall(b"BEGIN\r\n")
    bus = ("/org/freedesktop/DBus", "org.freedesktop.DBus")
    sock.sendall(method_call(1, *bus, "Hello", "org.freedesktop.DBus"))
    name = NAME.encode()
    body = pad(struct.pack("<I", len(name)) + name + b"\0", 4) + struct.pack("<I", 4)  # do not queue
    sock.sendall(method_call(2, *bus, "RequestName", "org.freedesktop.DBus", "su", body))
    owned = False
    while True:
        kind, reply_to = read_message(sock)
        if kind == 2 and reply_to == 2 and not owned:
            owned = True
            with open(ready, "a") as f:
                f.write("owned\n")
        elif kind == 1 and owned:
            # A call for the service: held, never answered.
            with open(ready, "a") as f:
                f.write("call\n")


if __name__ == "__main__":
    try:
        main()
    except EOFError:
        pass
