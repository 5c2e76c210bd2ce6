"""What a window shows, read from Xvfb's framebuffer file: read once it has settled, compared pixel by pixel outside the clock's digits, and written as PNG for a person to look
at. Used by floor_check.py and bench/run."""

import os
import re
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from places import LABEL11, LABEL13  # noqa: E402

# The clock's two labels within the client area: the digits tick from the first second on.
CLOCK = (LABEL11, LABEL13)
# How long a window's image must stay the same to count as settled; the first tick of the clock,
# a second after the window opens, changes only the digits.
SETTLED_SECONDS = 0.5
POLL_SECONDS = 0.02


class ScreenError(Exception):
    pass


def x_tool(env, args):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise ScreenError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def client_list(env):
    """The windows the window manager has taken on."""
    listed = x_tool(env, ["xprop", "-root", "_NET_CLIENT_LIST"])
    return re.findall(r"0x[0-9a-f]+", listed.partition("#")[2])


def managed_window(env, timeout):
    """The one window the window manager has taken on, once there is one and it is viewable."""
    deadline = time.monotonic() + timeout
    while True:
        for window in client_list(env):
            # A window of an ended program may be listed a moment longer, and xwininfo fail on it.
            info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True,
                                  text=True, timeout=30)
            if "IsViewable" in info.stdout:
                return int(window, 16)
        if time.monotonic() > deadline:
            raise ScreenError(f"no window was shown within {timeout} s")
        time.sleep(POLL_SECONDS)


def wait_unmanaged(env, timeout):
    """Until the window manager has let go of every window."""
    deadline = time.monotonic() + timeout
    while client_list(env):
        if time.monotonic() > deadline:
            raise ScreenError(f"a window stayed with the window manager for {timeout} s")
        time.sleep(POLL_SECONDS)


def geometry(env, window):
    """The window's place on the screen: x, y, width, height."""
    info = x_tool(env, ["xwininfo", "-id", str(window)])
    fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info, re.M))
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def properties(env, window, names):
    """The window's properties as xprop prints them; an icon as its numbers."""
    return x_tool(env, ["xprop", "-id", str(window), "-f", "_NET_WM_ICON", "32c", *names])


class Image:
    """A rectangle of the screen as Xvfb keeps it: 4 bytes a pixel (B, G, R, unused)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def read(fb, rect):
        return Image(rect[2], rect[3], fb.snapshot(rect))

    def masked(self, rects):
        """The same with every pixel of the rectangles (x, y, w, h, within the image) set to 0."""
        data = bytearray(self.data)
        for x, y, w, h in rects:
            x0, x1 = max(0, x), min(self.width, x + w)
            for row in range(max(0, y), min(self.height, y + h)):
                start = 4 * (row * self.width + x0)
                data[start:4 * (row * self.width + x1)] = bytes(4 * (x1 - x0))
        return Image(self.width, self.height, bytes(data))

    def changed_box(self, other):
        """The bounding box (x, y, w, h) of the pixels that differ from other's, the unused byte
        ignored; None when none does."""
        colours = int.from_bytes(b"\xff\xff\xff\x00" * self.width, "little")
        rows, left, right = [], self.width, -1
        for row in range(self.height):
            start, end = 4 * row * self.width, 4 * (row + 1) * self.width
            if self.data[start:end] == other.data[start:end]:
                continue
            changed = (int.from_bytes(self.data[start:end], "little")
                       ^ int.from_bytes(other.data[start:end], "little")) & colours
            if changed:
                rows.append(row)
                left = min(left, ((changed & -changed).bit_length() - 1) // 32)
                right = max(right, (changed.bit_length() - 1) // 32)
        if not rows:
            return None
        return (left, rows[0], right - left + 1, rows[-1] - rows[0] + 1)

    def differences(self, other):
        """Pixels that differ (the unused byte ignored): how many, and their bounding box."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height, (0, 0, self.width, self.height)
        count, box = 0, None
        for row in range(self.height):
            start, end = 4 * row * self.width, 4 * (row + 1) * self.width
            if self.data[start:end] == other.data[start:end]:
                continue
            for x in range(self.width):
                i = start + 4 * x
                if self.data[i:i + 3] != other.data[i:i + 3]:
                    count += 1
                    box = (x, row, x, row) if box is None else (
                        min(box[0], x), min(box[1], row), max(box[2], x), max(box[3], row))
        if box is not None:
            box = (box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)
        return count, box

    def write_png(self, path):
        rows = b"".join(
            b"\0" + bytes(c for i in range(0, 4 * self.width, 4)
                          for c in (line[i + 2], line[i + 1], line[i]))
            for line in (self.data[4 * r * self.width:4 * (r + 1) * self.width]
                         for r in range(self.height)))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def clock_in(client):
    """The clock's digits within an image whose client area starts at client (x, y)."""
    return [(x + client[0], y + client[1], w, h) for x, y, w, h in CLOCK]


def settled(fb, rect, mask, timeout, alive=lambda: True):
    """The rectangle's image once it has stayed the same outside the mask for SETTLED_SECONDS."""
    deadline = time.monotonic() + timeout
    last = Image.read(fb, rect).masked(mask)
    since = time.monotonic()
    while True:
        time.sleep(POLL_SECONDS)
        now = Image.read(fb, rect).masked(mask)
        if now.data != last.data:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= SETTLED_SECONDS:
            return Image.read(fb, rect)
        if not alive():
            raise ScreenError("the program ended before its window settled")
        if time.monotonic() > deadline:
            raise ScreenError(f"the window did not settle within {timeout} s")

