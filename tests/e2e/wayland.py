"""The program under a Wayland compositor, as a pupil's GNOME or KDE session runs it: mutter headless, seen
through its screen cast (pipewire, gst-launch-1.0 pipewiresrc) and driven through its remote-desktop D-Bus API,
or KWin, seen through its ScreenShot2 API and driven through Xwayland; the message boxes through AT-SPI. Needs
Debian's python3 with python3-gi and the Atspi typelib."""

import os
import re
import struct
import subprocess
import threading
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from app import App, Session, run_scenario  # noqa: E402
from desktop import WaylandDesktop, ends_with_parent  # noqa: E402
from places import (BOX_GREY, BOX_TITLE, CLIENT_H, CLIENT_W, CLIENT_X, CLIENT_Y, LABEL11, LABEL13,  # noqa: E402
                    PICTURE1)
from scenarios_entry import focus_frame_shown  # noqa: E402
from scenarios_test import whole_test  # noqa: E402
from xsession import REACTION, check, count_colour, wait_until  # noqa: E402

BTN_LEFT = 0x110  # linux/input-event-codes.h
KEYSYMS = {"Return": 0xFF0D, "space": 0x20, "Shift_L": 0xFFE1}
RD, SC = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"
# The Wayland desktops' monitor: as small as the window and its boxes allow, for each picture of it is
# copied whole.
WAYLAND_SCREEN = "1024x768x24"
OPENING_ROW = PICTURE1[1] + 30  # a row of the opening picture through the title's letters, found first


def cleared(pixels):
    """Pixels (4 bytes each) with the unused byte cleared, which screens fill with 0 or 0xFF."""
    out = bytearray(pixels)
    out[3::4] = bytes(len(out) // 4)
    return out


def clock_masked(pixels, width):
    """A client area's pixels, the unused byte cleared and the clock's digits blanked."""
    out = cleared(pixels)
    for left, top, w, h in (LABEL11, LABEL13):
        for row in range(top, top + h):
            out[4 * (row * width + left):4 * (row * width + left + w)] = bytes(4 * w)
    return bytes(out)


class Screen:
    """The compositor's one monitor: what it shows (latest(): 4 bytes a pixel, blue, green, red, unused) and a
    pointer and keyboard on it."""

    def snapshot(self, r, frame=None):
        """A rectangle of the latest frame, row by row."""
        x, y, w, h = r
        frame = frame or self.latest()
        stride = 4 * self.width
        return b"".join(frame[row * stride + 4 * x:row * stride + 4 * (x + w)] for row in range(y, y + h))

    def find(self, pixels, width, height, row, blank=lambda pixels, width: pixels):
        """Where a picture (its pixels, unused byte cleared) stands in the latest frame, or None: found by one
        row of it, then the whole compared, blank() masking what may differ."""
        frame = bytes(cleared(self.latest()))
        line = pixels[4 * width * row:4 * width * (row + 1)]
        start = frame.find(line)
        while start >= 0:
            x, y = start % (4 * self.width) // 4, start // (4 * self.width) - row
            if start % 4 == 0 and x + width <= self.width and 0 <= y <= self.height - height:
                if blank(self.snapshot((x, y, width, height), frame), width) == blank(pixels, width):
                    return x, y
            start = frame.find(line, start + 1)
        return None


class MutterScreen(Screen):
    """mutter's monitor through a remote-desktop session and the screen cast linked to it, whose pointer and
    keyboard it uses."""

    def __init__(self, env, width, height, log_path):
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
        with open(log_path, "wb") as log:
            self.cast = subprocess.Popen(
                ["gst-launch-1.0", "-q", "pipewiresrc", f"path={nodes[0]}", "always-copy=true", "!", "videoconvert",
                 "!", f"video/x-raw,format=BGRx,width={width},height={height}", "!", "fdsink", "fd=1"],
                env=env, stdout=subprocess.PIPE, stderr=log, preexec_fn=ends_with_parent)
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

    def settle(self, quiet=0.1):
        """Waits until no frame has come for a while: Xwayland holds each window's next picture until the
        compositor has shown its last one, so a box may reach the screen a frame before what its window drew
        at the same moment."""
        def settled():
            count, since = self.frames, time.monotonic()
            while time.monotonic() - since < quiet:
                if self.frames != count:
                    return False
                time.sleep(0.01)
            return True
        wait_until(settled, REACTION, "the screen to settle")

    def latest(self):
        with self.lock:
            return self.frame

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


class KWinScreen(Screen):
    """KWin's monitor through its ScreenShot2 API, one picture asked for each time; the pointer and keyboard
    are X's (xdotool), as KWin offers no remote desktop of its own: for windows on Xwayland only."""

    def __init__(self, env, width, height):
        self.width, self.height, self.env = width, height, env
        self.bus = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def _capture(self, method, signature, args):
        """A picture from ScreenShot2 (CaptureScreen or CaptureArea), 4 bytes a pixel, row by row."""
        read_end, write_end = os.pipe()
        fds = Gio.UnixFDList.new()
        fds.append(write_end)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as picture:
            reply = self.bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", method,
                GLib.Variant(signature, (*args, {}, 0)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE,
                REACTION * 1000, fds, None)
            del fds  # KWin holds the pipe's write end now, and closes it once it has written the picture
            info = reply[0].unpack()[0]
            stride, width, height = info["stride"], info["width"], info["height"]
            data = picture.read(stride * height)
        return b"".join(data[row * stride:row * stride + 4 * width] for row in range(height))

    def latest(self):
        return self._capture("CaptureScreen", "(sa{sv}h)", ("Virtual-0",))

    def snapshot(self, r, frame=None):
        """A rectangle of the screen: of a picture taken, or else asked for alone, which is quicker."""
        if frame is not None:
            return super().snapshot(r, frame)
        return self._capture("CaptureArea", "(iiuua{sv}h)", r)

    def settle(self):
        """Waits until two pictures in a row are the same."""
        last = [self.latest()]

        def same():
            now = self.latest()
            unchanged, last[0] = now == last[0], now
            return unchanged
        wait_until(same, REACTION, "the screen to settle")

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=self.env, check=True,
                       timeout=REACTION)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True, timeout=REACTION)

    def close(self):
        pass


def seat_ready(env):
    """Whether the compositor's seat has the remote-desktop session's pointer and keyboard: a headless mutter
    has no input device before it, and what is sent before clients have bound them is lost."""
    info = subprocess.run(["wayland-info"], env=env, capture_output=True, text=True, timeout=REACTION).stdout
    return re.search(r"capabilities:.*pointer.*keyboard", info)


class WaylandSession:
    """The programs started on a Wayland desktop, seen and driven through one Screen; stop() ends them."""

    def __init__(self, program, desktop, opening):
        self.program = os.path.abspath(program)
        self.desktop = desktop
        self.tmp = desktop.tmp
        self.env = dict(desktop.env, LANG="C.UTF-8")
        self.cwd = os.path.join(self.tmp, "cwd")
        os.mkdir(self.cwd, 0o700)
        self.opening = opening  # the X11 window's client area as it opens, clock blanked
        self.apps = []
        if desktop.compositor == "kwin":
            self.screen = KWinScreen(self.env, desktop.width, desktop.height)
        else:
            self.screen = MutterScreen(self.env, desktop.width, desktop.height,
                                       os.path.join(self.tmp, "gst-launch.log"))
            # mutter makes the session's devices on their first event, which is lost.
            self.screen.move(0, 0)
            self.screen.key("Shift_L")
            wait_until(lambda: seat_ready(self.env), REACTION, "the remote desktop's pointer and keyboard")
        # Qt speaks to screen readers once the accessibility bus says one is listening, as Orca has it say.
        bus = self.screen.bus
        address = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, REACTION * 1000, None)[0]
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))), None,
                      Gio.DBusCallFlags.NONE, REACTION * 1000, None)
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        Atspi.init()

    def launch(self):
        app = WaylandApp(self)
        self.apps.append(app)
        app.open()
        return app

    def click_screen(self, x, y):
        self.screen.click(x, y)

    def screenshot(self, name):
        path = os.path.join(self.tmp, name + ".png")
        frame = self.screen.latest()
        if frame:
            write_png(path, frame, self.screen.width, self.screen.height)
        return path

    def stop(self):
        for app in self.apps:
            app.kill()
        self.screen.close()


def write_png(path, frame, width, height):
    """A frame (4 bytes a pixel, blue first) as a PNG file, for a person to look at."""
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = frame[2::4], frame[1::4], frame[0::4]
    rows = b"".join(b"\0" + bytes(rgb[3 * width * y:3 * width * (y + 1)]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


class WaylandApp(App):
    """One run on the Wayland desktop: its window found on the screen by its picture, its message boxes
    through AT-SPI, the pupil's clicks and keys through the remote desktop."""

    def __init__(self, session):
        super().__init__(session, [], [])
        self.screen = session.screen
        self.accessible = None

    def open(self):
        # Found where it shows exactly the X11 window's picture as that opens, focus frame on Command1.
        found = self.wait(lambda: self.screen.find(self.session.opening, CLIENT_W, CLIENT_H, OPENING_ROW,
                                                   clock_masked),
                          "the window showing the X11 window's opening picture")
        self.window = self.origin = found

    def seen(self):
        if not self.running():
            return f"the program ended with exit code {self.proc.returncode}"
        if self.window is None:
            return f"no window showing the opening picture; the screen: {self.session.screenshot('seen')}"
        return super().seen()

    def closing(self):
        return not self.running()

    def snapshot(self, r):
        return self.screen.snapshot(self.to_screen(r))

    def application(self):
        if self.accessible is None:
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                child = desktop.get_child_at_index(i)
                if child is not None and child.get_process_id() == self.proc.pid:
                    self.accessible = child
        return self.accessible

    def boxes(self):
        """The open message boxes, as AT-SPI lists the program's alerts."""
        app = self.application()
        if app is None or not self.running():
            return []
        app.clear_cache()
        found = []
        try:
            count = app.get_child_count()
        except GLib.Error:  # the program is ending: its side of AT-SPI goes before the process
            return []
        for i in range(count):
            try:
                child = app.get_child_at_index(i)
                if child is not None and child.get_role() == Atspi.Role.ALERT and child.get_name() == BOX_TITLE:
                    found.append(child)
            except GLib.Error:  # a box that has just closed
                continue
        return found

    def box_place(self, box):
        extents = box.get_extents(Atspi.CoordType.SCREEN)
        return extents.x, extents.y, extents.width, extents.height

    def wait_box(self, timeout=REACTION):
        """A box AT-SPI lists, once the screen shows it (its four corners in its grey) where AT-SPI places it.
        On Wayland itself AT-SPI places it within its own window: there it is found by an X11 box's picture."""
        box = super().wait_box(timeout)
        if not self.session.desktop.xwayland:
            pictures = self.session.reference["boxes"].values()
            self.native_box = self.wait(lambda: next(
                ((*place, w, h) for w, h, pixels in pictures if (place := self.screen.find(pixels, w, h, h // 2))),
                None), "the message box on the screen, showing an X11 box's picture")
            return box
        x, y, w, h = self.box_place(box)
        corners = [(x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)]
        self.wait(lambda: all(count_colour(self.screen.snapshot((cx, cy, 1, 1)), BOX_GREY) for cx, cy in corners),
                  f"the message box drawn on the screen at {x}, {y}, {w} x {h}")
        self.screen.settle()
        return box

    def box_image(self, box):
        """The box's picture where AT-SPI places it; the box must stand over the window."""
        x, y, w, h = self.box_place(box)
        wx, wy = self.origin
        check(wx <= x and x + w <= wx + CLIENT_W and wy <= y and y + h <= wy + CLIENT_H,
              f"the message box at {x}, {y}, {w} x {h} is not over the window at {wx}, {wy}")
        return (w, h, bytes(cleared(self.screen.snapshot((x, y, w, h)))))

    def close_box(self, box, key="Return"):
        """Clicks the window behind the box first, as a pupil may: the key must still go to the box."""
        place = self.box_place(box)
        shown = self.screen.snapshot(place)
        self.click("Command3")
        self.screen.key(key)
        self.wait(lambda: not self.boxes(), f"the message box to close on {key} after a click on the window")
        # Gone from AT-SPI, it may still be on the screen for a frame: what is read next is the window.
        self.wait(lambda: self.screen.snapshot(place) != shown, "the message box to leave the screen")
        self.screen.settle()
        check(self.running(), "the program ended when its message box was closed")


def x11_reference(program, seed, whole):
    """The X11 window as every other scenario sees it (Xvfb, openbox): its opening picture with the keyboard's
    focus frame, clock blanked, and the message boxes of a whole test (or with whole False the first one);
    None on a failure."""
    seen = {}

    def scenario(s, rng):
        app = s.launch()
        app.wait(lambda: focus_frame_shown(app), "the keyboard's focus frame on Command1")
        seen["opening"] = clock_masked(app.snapshot((0, 0, CLIENT_W, CLIENT_H)), CLIENT_W)
        if whole:
            boxes = whole_test(app, rng)
        else:
            app.start()
            boxes = {"next unchecked": app.expect_box(lambda: app.click("Command4"))}
            app.answer(rng.randrange(4))
            app.click("Command3")
            app.expect_exit()
        seen["boxes"] = {name: (w, h, bytes(cleared(pixels))) for name, (w, h, pixels) in boxes.items()}
    return seen if run_scenario("the X11 window", scenario, seed, lambda d: Session(program, d)) else None


def scenario_gnome(s, rng):
    """A GNOME Wayland session with Xwayland: the window opens on the X server, where X11 puts it, shows
    every pixel the X11 window shows, and a whole test goes as there, each box over the window, modal, and
    the same box as on X11."""
    app = s.launch()
    check(app.origin == (CLIENT_X, CLIENT_Y), f"the window opened at {app.origin}, not at {CLIENT_X}, {CLIENT_Y}")
    boxes = whole_test(app, rng)
    for name, box in s.reference["boxes"].items():
        if name != "grade":
            check(boxes[name] == box, f"the message box '{name}' differs from the X11 window's: {boxes[name][:2]}"
                  f" against {box[:2]}")


def scenario_wayland_only(s, rng):
    """A Wayland session without Xwayland: the window opens on Wayland, drawn as on X11, and works: it starts
    a test, takes an answer, shows a box that the keyboard closes, and ends on Exit; and so with a DISPLAY
    that names no X server."""
    app = s.launch()
    app.start()
    app.click("Command4")
    box = app.wait_box()
    # mutter opens it at a corner of the screen, not over the window: told, not judged.
    print(f"  the message box at {app.native_box}, the window at {app.origin}")
    s.screen.key("Return")
    app.wait(lambda: box not in app.boxes() and not app.boxes(), "the message box to close on Return")
    app.answer(rng.randrange(4))
    app.click("Command3")
    app.expect_exit()
    # A DISPLAY left over from another session, which leads nowhere, leaves the window on Wayland.
    s.env["DISPLAY"] = ":" + str(next(n for n in range(1000, 2000) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                                      and not os.path.exists(f"/tmp/.X{n}-lock")))
    app = s.launch()
    app.click("Command3")
    app.expect_exit()


def run(program, name, seed):
    """Runs a scenario of this module: the X11 window first, then the same program on the Wayland desktop."""
    xwayland = name != "wayland_only"
    reference = x11_reference(program, seed, whole=xwayland)
    if reference is None:
        return False

    def make_session(desktop):
        s = WaylandSession(program, desktop, reference["opening"])
        s.reference = reference
        return s
    scenario = scenario_gnome if xwayland else scenario_wayland_only
    compositor = "kwin" if name == "wayland_kde" else "mutter"
    return run_scenario(name, scenario, seed, make_session,
                        desktop=WaylandDesktop(screen=WAYLAND_SCREEN, compositor=compositor,
                                               xwayland=xwayland))
