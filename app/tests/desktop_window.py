#!/usr/bin/env python3
"""Under Xvfb the program opens one 1024x768 window, and both the window's close and SIGTERM end it with 0."""
import ctypes
import functools
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# The sanitizer build's program runs a few times slower and checks for leaks as it ends; its tests set this
# factor, and the scripts' bounds on the program's own times stretch by it.
TIME_SCALE = float(os.environ.get("PELLOC_TIME_SCALE", "1"))


def start_xvfb(size="1024x768"):
    # -noreset: by default the server resets each time its last client leaves, and every xdotool the tests run and
    # every screenshot they read is such a client; a program connecting during a reset is dropped before its setup
    # completes, so it finds no display and runs headless.
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp",
                               "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def xdotool(display, *arguments):
    # xdotool reads its text in the locale's encoding: under C it refuses any letter outside ASCII.
    result = subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8"),
                            capture_output=True, text=True)
    return result.returncode, result.stdout


def bind_keys(display, text):
    """Gives the server's keyboard map a key for each letter of `text` it lacks, on keycodes without symbols, kept
    while the server runs: a person's keyboard has the letters they type. For a letter outside the map xdotool
    binds a spare key, presses it and unbinds it at once; a window that looks the key up after the unbinding
    gets no letter, so which letters arrive would hang on how soon the program read its events."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("no connection to " + display)
    try:
        low, high, per_key = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(connection, low, high)
        count = high.value - low.value + 1
        symbols = x11.XGetKeyboardMapping(connection, low.value, count, per_key)
        rows = [[symbols[k * per_key.value + i] for i in range(per_key.value)] for k in range(count)]
        x11.XFree(symbols)
        present = {symbol for row in rows for symbol in row}
        spare = [low.value + k for k, row in enumerate(rows) if not any(row)]

        def keysym(letter):
            # Latin-1 letters are their own keysyms; the rest are Unicode keysyms, as xdotool names them.
            code = ord(letter)
            return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 + code

        for symbol in dict.fromkeys(keysym(c) for c in text if not c.isspace()):
            if symbol in present:
                continue
            if not spare:
                raise RuntimeError(f"no spare key left for {text!r}")
            x11.XChangeKeyboardMapping(connection, spare.pop(), 1, (ctypes.c_ulong * 1)(symbol), 1)
            present.add(symbol)
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def poll(condition, seconds, every=0.1):
    """Whether `condition` came true within `seconds`, asked every tenth of a second (or `every` seconds): the
    program under test runs in its own process on the real clock, so this is the one wait of the window
    scripts."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(every)
    return False


def find_windows(display, deadline, gave_up=lambda: False):
    found = []

    def look():
        # By class: with a UTF-8 character type the window's name is a UTF-8 property, which xdotool's name search
        # does not read.
        code, out = xdotool(display, "search", "--classname", "^pelloc$")
        if code == 0 and out.split():
            found.extend(out.split())
            return True
        return gave_up()

    poll(look, deadline - time.monotonic())
    return found


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


@functools.lru_cache(maxsize=None)
def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def screenshot(display):
    """The root window, read from the X server in one request: width, height and its pixels as RGB rows. In
    process, so that a look costs no program's start and no encoding of the picture."""
    x11 = _xlib()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("no connection to " + display)
    try:
        width, height = x11.XDisplayWidth(connection, 0), x11.XDisplayHeight(connection, 0)
        all_planes, z_pixmap = ctypes.c_ulong(-1).value, 2
        image = x11.XGetImage(connection, x11.XDefaultRootWindow(connection), 0, 0, width, height, all_planes,
                              z_pixmap)
        if not image:
            raise RuntimeError("no picture of the root window of " + display)
        try:
            rows = _rgb_rows(image.contents, width, height)
        finally:
            x11.XDestroyImage(image)
    finally:
        x11.XCloseDisplay(connection)
    return width, height, rows


def _rgb_rows(header, width, height):
    """An XImage's pixels as RGB rows."""
    step, stride = header.bits_per_pixel // 8, header.bytes_per_line
    # The server's 24-bit colour: blue, green, red in the low bytes of each pixel, least significant first.
    assert step in (3, 4) and header.byte_order == 0 and header.red_mask == 0xFF0000, \
        (header.bits_per_pixel, header.byte_order, header.red_mask)
    data = ctypes.string_at(header.data, stride * height)
    if stride != width * step:
        data = b"".join(data[y * stride: y * stride + width * step] for y in range(height))
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = data[2::step], data[1::step], data[0::step]
    line = width * 3
    return [bytes(rgb[y * line:(y + 1) * line]) for y in range(height)]


class PixelProbe:
    """Single pixels of the root window read straight from the X server, one XGetImage each: far quicker than a
    whole screenshot, so looks at a few pixels catch a change that lasts a single frame. One connection of its
    own, used by one thread."""

    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("no connection to " + display)
        self.root = x11.XDefaultRootWindow(self.connection)

    def pixel(self, x, y):
        """The RGB of the root window's pixel at (x, y), as screenshot() gives it."""
        all_planes, z_pixmap = ctypes.c_ulong(-1).value, 2
        image = self.x11.XGetImage(self.connection, self.root, x, y, 1, 1, all_planes, z_pixmap)
        if not image:
            raise RuntimeError(f"no picture of the pixel at {x},{y}")
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return (value >> 16) & 255, (value >> 8) & 255, value & 255

    def region(self, x, y, width, height):
        """The RGB rows of the root window's box at (x, y), `width` by `height`, in one XGetImage: a small box
        reads in about the time of a pixel."""
        all_planes, z_pixmap = ctypes.c_ulong(-1).value, 2
        image = self.x11.XGetImage(self.connection, self.root, x, y, width, height, all_planes, z_pixmap)
        if not image:
            raise RuntimeError(f"no picture of the box at {x},{y}")
        try:
            return _rgb_rows(ctypes.cast(image, ctypes.POINTER(_XImage)).contents, width, height)
        finally:
            self.x11.XDestroyImage(image)

    def close(self):
        self.x11.XCloseDisplay(self.connection)


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + row for row in rows), 6)) + chunk(b"IEND", b""))


def screenshot_png(display, path):
    """The root window, written as a PNG with zlib, for a person to look at."""
    write_png(path, *screenshot(display))


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_window(display, window):
    """What a window manager's close button does: WM_DELETE_WINDOW to the window."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        return False
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.send_event = 1
    event.window = int(window)
    event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    sent = x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)
    return sent != 0


def display_answers(display):
    return xdotool(display, "getmouselocation")[0] == 0


def why_no_window(process, display):
    """What the program and the display say when the window did not come: whether the server still answers,
    and the program's own lines (a program that found no display runs headless until it is asked to stop)."""
    probe = subprocess.run(["xdotool", "getmouselocation"], env=dict(os.environ, DISPLAY=display),
                           capture_output=True, text=True)
    server = "the display answers" if probe.returncode == 0 else "the display does not answer: " + probe.stderr.strip()
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        state = f"it was still running (SIGTERM gave {process.returncode})"
    else:
        state = f"it ended with {process.returncode}"
    return f"{server}; {state}: " + (process.stderr.read()[-2000:] if process.stderr else "")


def run(executable, display, close, png_dir):
    with tempfile.TemporaryDirectory() as home:
        # No session bus: nothing may ask the user for a keyring password on the test's display.
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   DISPLAY=display, DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus")
        env.pop("WAYLAND_DISPLAY", None)
        process = subprocess.Popen([executable], env=env, stderr=subprocess.PIPE, text=True)
        try:
            windows = find_windows(display, time.monotonic() + 60)
            if len(windows) != 1:
                return f"{len(windows)} windows named Pelloc; " + why_no_window(process, display)
            code, out = xdotool(display, "getwindowgeometry", windows[0])
            if "Geometry: 1024x768" not in out:
                return "window geometry: " + out.strip()
            if png_dir:
                # Once the window shows the launched screen: something other than black.
                poll(lambda: any(any(row) for row in screenshot(display)[2]), 30)
                screenshot_png(display, os.path.join(png_dir, f"desktop_window_{close}.png"))
            if close == "sigterm":
                process.send_signal(signal.SIGTERM)
            elif not close_window(display, windows[0]):
                return "could not send the close request"
            code = process.wait(timeout=60)
            errors = process.stderr.read()
            if "headless" in errors:
                return "ran headless on a display: " + errors
            return None if code == 0 else f"{close}: exit code {code}"
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def main():
    executable = sys.argv[1]
    png_dir = os.environ.get("PELLOC_TEST_PNG_DIR")
    server, display = start_xvfb()
    try:
        failures = [f for f in (run(executable, display, close, png_dir) for close in ("sigterm", "window")) if f]
    finally:
        server.terminate()
        server.wait()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
