"""The program under a Wayland compositor, as a pupil's GNOME session runs it: mutter headless, seen through
its screen cast (pipewire, gst-launch-1.0 pipewiresrc) and driven through its remote-desktop D-Bus API and
AT-SPI. Needs Debian's python3 with python3-gi and the Atspi typelib."""

import os
import subprocess
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from app import App  # noqa: E402
from places import BACKGROUND, CLIENT_H, CLIENT_W, LABEL11, LABEL13  # noqa: E402
from xsession import REACTION, Failure, check, wait_until  # noqa: E402

BTN_LEFT = 0x110  # linux/input-event-codes.h
KEYSYMS = {"Return": 0xFF0D, "space": 0x20}
RD, SC = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"


def clock_masked(pixels, width):
    """A client area's pixels (4 bytes each, the unused byte cleared) with the clock's digits blanked."""
    out = bytearray(pixels)
    out[3::4] = bytes(len(out) // 4)
    for left, top, w, h in (LABEL11, LABEL13):
        for row in range(top, top + h):
            out[4 * (row * width + left):4 * (row * width + left + w)] = bytes(4 * w)
    return bytes(out)


class Screen:
    """mutter's one monitor, through a remote-desktop session and the screen cast linked to it: the latest
    frame (4 bytes a pixel, blue, green, red, unused) and the pointer and keyboard of the session."""

    def __init__(self, env, width, height):
        self.width, self.height = width, height
        self.bus = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        wait_until(lambda: self._owned(RD) and self._owned(SC), REACTION, "mutter's remote-desktop API")
        self.session = self._call(RD, "/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession", None, "(o)")[0]
        session_id = self._call(RD, self.session, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", (RD + ".Session", "SessionId")), "(v)")[0]
        cast = self._call(SC, "/org/gnome/Mutter/ScreenCast", SC, "CreateSession",
                          GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                          "(o)")[0]
        # The pointer is left out of the picture (cursor-mode 0): it is no part of the window.
        self.stream = self._call(SC, cast, SC + ".Session", "RecordMonitor",
                                 GLib.Variant("(sa{sv})", ("Meta-0", {"cursor-mode": GLib.Variant("u", 0)})),
                                 "(o)")[0]
        nodes = []
        self.bus.signal_subscribe(None, SC + ".Stream", "PipeWireStreamAdded", self.stream, None, 0,
                                  lambda *args: nodes.append(args[5][0]))
        self._call(RD, self.session, RD + ".Session", "Start")
        context = GLib.MainContext.default()
        deadline = time.monotonic() + REACTION
        while not nodes:
            check(time.monotonic() < deadline, "mutter's screen cast gave no pipewire stream")
            context.iteration(False) or time.sleep(0.01)
        self.cast = subprocess.Popen(
            ["gst-launch-1.0", "-q", "pipewiresrc", f"path={nodes[0]}", "always-copy=true", "!", "videoconvert", "!",
             f"video/x-raw,format=BGRx,width={width},height={height}", "!", "fdsink", "fd=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.frame, self.frames = None, 0
        self.lock = threading.Lock()
        threading.Thread(target=self._read_frames, daemon=True).start()
        wait_until(lambda: self.frames, REACTION, "a first frame of the screen cast")

    def _owned(self, name):
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          GLib.Variant("(s)", (name,)), "(b)")[0]

    def _call(self, name, path, interface, method, args=None, reply=None):
        return self.bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, REACTION * 1000, None)

    def _read_frames(self):
        size = self.width * self.height * 4
        while True:
            frame = self.cast.stdout.read(size)
            if len(frame) < size:
                return
            with self.lock:
                self.frame, self.frames = frame, self.frames + 1

    def latest(self):
        with self.lock:
            return self.frame

    def snapshot(self, r, frame=None):
        """A rectangle of the latest frame, row by row."""
        x, y, w, h = r
        frame = frame or self.latest()
        stride = 4 * self.width
        return b"".join(frame[row * stride + 4 * x:row * stride + 4 * (x + w)] for row in range(y, y + h))

    def find(self, pixels, width, height, row):
        """Where a picture (its pixels, unused byte cleared) stands in the latest frame, or None: found by one
        row of it, then the whole compared but for the clock."""
        frame = bytearray(self.latest())
        frame[3::4] = bytes(len(frame) // 4)
        frame = bytes(frame)
        line = pixels[4 * width * row:4 * width * (row + 1)]
        start = frame.find(line)
        while start >= 0:
            x, y = start % (4 * self.width) // 4, start // (4 * self.width) - row
            if start % 4 == 0 and x + width <= self.width and 0 <= y <= self.height - height:
                if clock_masked(self.snapshot((x, y, width, height), frame), width) == clock_masked(pixels, width):
                    return x, y
            start = frame.find(line, start + 1)
        return None

    def move(self, x, y):
        self._call(RD, self.session, RD + ".Session", "NotifyPointerMotionAbsolute",
                   GLib.Variant("(sdd)", (self.stream, float(x), float(y))))

    def click(self, x, y):
        self.move(x, y)
        for pressed in (True, False):
            self._call(RD, self.session, RD + ".Session", "NotifyPointerButton",
                       GLib.Variant("(ib)", (BTN_LEFT, pressed)))

    def key(self, name):
        for pressed in (True, False):
            self._call(RD, self.session, RD + ".Session", "NotifyKeyboardKeysym",
                       GLib.Variant("(ub)", (KEYSYMS[name], pressed)))

    def close(self):
        self.cast.kill()
        self.cast.wait()
        try:
            self._call(RD, self.session, RD + ".Session", "Stop")
        except GLib.Error:
            pass
