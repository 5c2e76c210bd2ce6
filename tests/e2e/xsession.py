"""The X side of a run: waiting with a bound, Xvfb's screen read from its framebuffer file, and what the
window manager says of a window."""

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
        values = memoryview(self.snapshot(r)).cast("I").tolist()
        rgb = colour[0] << 16 | colour[1] << 8 | colour[2]
        return values.count(rgb) + values.count(rgb | 0xFF000000)  # the unused top byte is 0 or 0xFF

    def write_ppm(self, path):
        """The whole screen as a PPM image, for a person to look at."""
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            for line in self.pixels((0, 0, self.width, self.height)):
                f.write(bytes(v for c in line for v in c))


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
