"""The X side of a run: waiting with a bound, Xvfb's screen read from its framebuffer file or a window's pixels
from the window itself, and what the window manager says of a window."""

import ctypes
import mmap
import re
import struct
import sys
import time


# How long the program, the window manager or an X tool may take to answer an action: it takes milliseconds
# on a quiet machine and seconds on a slow one (a sanitizer build on two busy cores, beside other builds),
# where a first paint was seen to take more than 10 s. Waits end as soon as the answer is there.
REACTION = 60


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what, seen=None):
    """Polls predicate until it returns a true value; fails after timeout seconds, saying what seen() tells
    of the state instead."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}" + (f"; seen: {seen()}" if seen else ""))
        time.sleep(0.02)


class Framebuffer:
    """Xvfb's screen as it writes it to its -fbdir file (an XWD image, updated in place)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, bits_per_pixel, bytes_per_line, ncolors = header[0], header[11], header[12], header[19]
        self.width, self.height, byte_order = header[4], header[5], header[7]
        if bits_per_pixel != 32 or byte_order != 0 or sys.byteorder != "little":
            raise Failure(f"framebuffer of {bits_per_pixel} bpp, byte order {byte_order}: expected 32, LSB first")
        self.offset = header_size + 12 * ncolors
        self.stride = bytes_per_line

    def pixels(self, r):
        """The pixels of a screen rectangle (x, y, w, h), row by row, as (R, G, B)."""
        x, y, w, h = r
        out = []
        for row in range(y, y + h):
            start = self.offset + row * self.stride + 4 * x
            line = self.map[start:start + 4 * w]
            out.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4)])
        return out

    def snapshot(self, r):
        x, y, w, h = r
        return b"".join(
            self.map[self.offset + row * self.stride + 4 * x:self.offset + row * self.stride + 4 * (x + w)]
            for row in range(y, y + h))

    def count(self, r, colour):
        """How many pixels of a screen rectangle have exactly this colour."""
        return count_colour(self.snapshot(r), colour)

    def write_ppm(self, path):
        """The whole screen as a PPM image, for a person to look at."""
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            for line in self.pixels((0, 0, self.width, self.height)):
                f.write(bytes(v for c in line for v in c))


def count_colour(snapshot, colour):
    """How many pixels of a snapshot (4 bytes each: blue, green, red, unused) have exactly this colour."""
    values = memoryview(snapshot).cast("I").tolist()
    rgb = colour[0] << 16 | colour[1] << 8 | colour[2]
    return values.count(rgb) + values.count(rgb | 0xFF000000)  # the unused top byte is 0 or 0xFF


class XImage(ctypes.Structure):
    """The start of Xlib's XImage, as far as the pixels."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class WindowPixels:
    """What a window has drawn, read from the window itself (XGetImage). A compositing window manager puts its
    own copy of each window on the screen, which can stay behind what the window drew."""

    def __init__(self, display):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window that has gone cannot be read: Xlib's own handler would end this process.
        self.failed = False
        self.handler = X_ERROR_HANDLER(self._error)
        x11.XSetErrorHandler(self.handler)
        self.connection = x11.XOpenDisplay(display.encode())
        check(self.connection, f"cannot open display {display}")

    def _error(self, _connection, _event):
        self.failed = True
        return 0

    def snapshot(self, window, r):
        """The pixels of a rectangle (x, y, w, h) of the window's client area, row by row, 4 bytes each as
        the framebuffer has them; zeros where the window cannot be read (unmapped or gone)."""
        x, y, w, h = r
        self.failed = False
        image = self.x11.XGetImage(self.connection, window, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        self.x11.XSync(self.connection, 0)
        if not image or self.failed:
            return bytes(4 * w * h)
        try:
            got = image.contents
            check(got.bits_per_pixel == 32 and got.byte_order == 0, f"window image of {got.bits_per_pixel} bpp")
            return b"".join(ctypes.string_at(got.data + row * got.bytes_per_line, 4 * w) for row in range(h))
        finally:
            self.x11.XDestroyImage(image)

    def close(self):
        self.x11.XCloseDisplay(self.connection)


def geometry(session, window):
    """The window's client area on the screen: x, y, width, height."""
    info = session.x(["xwininfo", "-id", str(window)])
    fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info, re.M))
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def drag_window(session, window, button, keys, beyond_corner):
    """Drags by 150, 100 with a mouse button: from beyond_corner pixels past the frame's bottom-right corner,
    or, with keys held, from within the window."""
    x, y, w, h = geometry(session, window)
    _, right, _, bottom = frame_extents(session, window)
    if keys:
        start = (x + w - 20, y + h - 20)
    else:
        start = (x + w + right + beyond_corner, y + h + bottom + beyond_corner)
    down = [a for k in keys for a in ("keydown", k)]
    up = [a for k in keys for a in ("keyup", k)]
    session.x(["xdotool", "mousemove", *map(str, start), *down, "mousedown", button, "sleep", "0.1",
               "mousemove", str(start[0] + 50), str(start[1] + 30), "mousemove", str(start[0] + 150),
               str(start[1] + 100), "sleep", "0.1", "mouseup", button, *up])


def frame_extents(session, window):
    """The window manager's frame around the window's client area: left, right, top, bottom."""
    return tuple(int(v) for v in session.x(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
                 .split("=")[1].split(","))


def net_atoms(session, window, prop):
    out = session.x(["xprop", "-id", str(window), prop])
    return set(re.findall(r"_NET_WM_[A-Z_]+", out.split("=", 1)[1])) if "=" in out else set()


def window_state(session, window):
    """The client area, whether it is viewable, the ICCCM state (Normal, Iconic) and the EWMH states but focus."""
    viewable = "IsViewable" in session.x(["xwininfo", "-id", str(window)])
    icccm = re.search(r"window state: (\w+)", session.x(["xprop", "-id", str(window), "WM_STATE"]))
    return (geometry(session, window), viewable, icccm.group(1) if icccm else None,
            net_atoms(session, window, "_NET_WM_STATE") - {"_NET_WM_STATE_FOCUSED"})
