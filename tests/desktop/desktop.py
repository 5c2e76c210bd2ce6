"""A private headless desktop: an Xvfb on a free display, optionally a window manager, and by default a
private D-Bus session bus, in which the accessibility bus starts on demand. The one way the project's
scripts, tests and benchmarks start a display.

    with Desktop(wm="openbox") as desktop:
        subprocess.run(["xdpyinfo"], env=desktop.env)

Nothing of the machine's session leaks in: the environment gets a fresh HOME and XDG directories in a
temporary folder, no display, bus or session variable but its own, none of the caller's Qt, GTK, Wayland or
accessibility settings, and Qt's platform set to this X screen (xcb). Everything started here, and
whatever that started in turn (the bus's activated services), ends with the with-block, also when the
process is killed.
"""

import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

WINDOW_MANAGERS = {
    "none": None,
    "openbox": ["openbox", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--sm-disable"],
}
DEFAULT_SCREEN = "1280x1024x24"
START_TIMEOUT = 60  # seconds for each of Xvfb, the bus and the window manager, on a busy machine
START_ATTEMPTS = 3

PR_SET_PDEATHSIG, PR_SET_CHILD_SUBREAPER = 1, 36
# What would tie a program to the machine's own session.
SESSION_VARIABLES = ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "DESKTOP_SESSION",
                     "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "NO_AT_BRIDGE", "ACCESSIBILITY_ENABLED",
                     "GNOME_ACCESSIBILITY", "XMODIFIERS")
# What the caller's desktop tells toolkits (platform, scale, style, input method, screen reader): a program on
# this desktop runs as on a bare X session whatever the caller's is.
SESSION_PREFIXES = ("XDG_", "QT_", "GTK_", "GDK_", "WAYLAND_", "AT_SPI_")


class DesktopError(Exception):
    pass


def _prctl(option, value):
    ctypes.CDLL(None, use_errno=True).prctl(option, value, 0, 0, 0)


def ends_with_parent():
    """For preexec_fn: the child gets SIGTERM when its parent dies, even by SIGKILL (a CTest timeout)."""
    _prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def descendants():
    """The process ids below this process, found through /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class Desktop:
    """The desktop for the length of a with-block. After entry: display (":N"), env (for programs on it),
    tmp (its folder: home/, runtime/ and the logs), and framebuffer (the path of the screen as an XWD file,
    when asked for)."""

    def __init__(self, screen=DEFAULT_SCREEN, wm="none", bus=True, framebuffer=False):
        if not re.fullmatch(r"\d+x\d+x\d+", screen):
            raise DesktopError(f"screen {screen!r} is not WIDTHxHEIGHTxDEPTH")
        if wm not in WINDOW_MANAGERS:
            raise DesktopError(f"window manager {wm!r} is not one of {', '.join(WINDOW_MANAGERS)}")
        self.screen, self.wm, self.bus, self.want_framebuffer = screen, wm, bus, framebuffer
        self.processes = []
        self.keep_files = False

    def __enter__(self):
        # Services that the bus starts, and what they start, stay below this process when their parent
        # goes, so that they are found and ended at the exit.
        _prctl(PR_SET_CHILD_SUBREAPER, 1)
        self.tmp = tempfile.mkdtemp(prefix="desktop-")
        self.home = os.path.join(self.tmp, "home")
        self.runtime = os.path.join(self.tmp, "runtime")
        for d in (self.home, self.runtime):
            os.mkdir(d, 0o700)
        # Another X server started at the same moment, by hand or by xvfb-run, may take the display that Xvfb
        # reported, or remove its socket: then a fresh Xvfb picks another.
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                self._start()
                return self
            except DesktopError:
                if attempt == START_ATTEMPTS:
                    self.keep_files = True
                    self.__exit__(None, None, None)
                    raise
                self._end_processes()
            except BaseException:
                self.__exit__(None, None, None)
                raise

    def _start(self):
        self.framebuffer = os.path.join(self.tmp, "Xvfb_screen0") if self.want_framebuffer else None
        self.display = ":" + self._start_xvfb()
        env = {k: v for k, v in os.environ.items()
               if k not in SESSION_VARIABLES and not k.startswith(SESSION_PREFIXES)}
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_STATE_HOME=os.path.join(self.home, ".local", "state"))
        self.env = env
        if self.bus:
            self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self._start_bus())
        if WINDOW_MANAGERS[self.wm]:
            self._start_window_manager()

    def _log_path(self, args):
        return os.path.join(self.tmp, os.path.basename(args[0]) + ".log")

    def _spawn(self, args, env=None, **kwargs):
        try:
            with open(self._log_path(args), "wb") as log:
                process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                           preexec_fn=ends_with_parent, **kwargs)
        except FileNotFoundError:
            raise DesktopError(f"{args[0]} is not installed (scripts/setup --tests installs it)")
        self.processes.append(process)
        return process

    def _read_line(self, process, read_end, what):
        """The first line a child writes to a pipe, within the start timeout."""
        deadline = time.monotonic() + START_TIMEOUT
        line = b""
        os.set_blocking(read_end, False)
        try:
            while not line.endswith(b"\n"):
                if process.poll() is not None or time.monotonic() > deadline:
                    raise DesktopError(f"{what} did not start{self._log_tail(process)}")
                try:
                    chunk = os.read(read_end, 256)
                except BlockingIOError:
                    time.sleep(0.01)
                    continue
                if not chunk:
                    raise DesktopError(f"{what} did not start{self._log_tail(process)}")
                line += chunk
        finally:
            os.close(read_end)
        return line.decode().strip()

    def _log_tail(self, process):
        try:
            with open(self._log_path(process.args), errors="replace") as f:
                text = f.read()[-2000:]
        except OSError:
            return ""
        return ":\n" + text if text else ""

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        # -noreset: the server stays as it is when its last client goes (a probe, a test's tool), so that a
        # client connecting at that moment does not lose its connection to a reset. -nocursor: no pointer
        # drawn over what a test reads of the screen.
        args = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset",
                "-nocursor"]
        if self.framebuffer:
            args += ["-fbdir", self.tmp]
        try:
            xvfb = self._spawn(args, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        number = self._read_line(xvfb, read_end, "Xvfb")
        with socket.socket(socket.AF_UNIX) as connection:
            try:
                connection.connect(f"\0/tmp/.X11-unix/X{number}")
            except OSError as error:
                raise DesktopError(f"Xvfb reported display :{number}, which does not answer: {error}")
        return number

    def _start_bus(self):
        read_end, write_end = os.pipe()
        try:
            bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                               f"--address=unix:dir={self.runtime}", f"--print-address={write_end}"],
                              env=self.env, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        return self._read_line(bus, read_end, "the session bus")

    def _start_window_manager(self):
        # The window manager needs no bus: an address that leads nowhere keeps it from looking for one.
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.tmp, "no-bus"))
        wm = self._spawn(WINDOW_MANAGERS[self.wm], env=env)
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True)
            if "window id #" in check.stdout:
                return
            if wm.poll() is not None or time.monotonic() > deadline:
                raise DesktopError(f"{self.wm} did not take on the screen{self._log_tail(wm)}")
            time.sleep(0.02)

    def _wait_until(self, process, found):
        """Waits, while a server runs, for what found() returns (its socket, its display)."""
        deadline = time.monotonic() + START_TIMEOUT
        while not (value := found()):
            if process.poll() is not None or time.monotonic() > deadline:
                raise DesktopError(f"{os.path.basename(process.args[0])} did not start{self._log_tail(process)}")
            time.sleep(0.02)
        return value

    def keep(self):
        """Leaves the folder (logs, screenshots) in place at the exit, for a look after a failure."""
        self.keep_files = True

    def __exit__(self, *exc):
        self._end_processes()
        if self.keep_files:
            print(f"desktop: logs in {self.tmp}", file=sys.stderr)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _end_processes(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        self._end_the_rest()

    def _end_the_rest(self):
        """Ends what the started processes left behind (the bus's services), and reaps it."""
        for sig, grace in ((signal.SIGTERM, 2), (signal.SIGKILL, 2)):
            left = descendants()
            for pid in left:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + grace
            while left and time.monotonic() < deadline:
                left = [pid for pid in left if not self._reaped(pid)]
                time.sleep(0.01)

    @staticmethod
    def _reaped(pid):
        try:
            return os.waitpid(pid, os.WNOHANG)[0] == pid
        except ChildProcessError:  # not our child: gone once /proc no longer has it
            return not os.path.exists(f"/proc/{pid}")


class WaylandDesktop(Desktop):
    """A headless Wayland compositor on one virtual monitor, as a GNOME or KDE session runs it: mutter
    (compositor "mutter", with pipewire and wireplumber for its screen cast) or KWin ("kwin"), on a session
    bus of their own, where their remote-desktop, screen-cast and screenshot APIs live, and with Xwayland
    unless xwayland is False. env carries the variables such a session sets (WAYLAND_DISPLAY, DISPLAY and
    XAUTHORITY for Xwayland, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, ...; under KWin QT_QPA_PLATFORM=wayland,
    as many KDE setups set it): programs choose their platform as on such a desktop."""

    SOCKET = "wayland-test"
    SESSIONS = {
        "mutter": {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_DESKTOP": "gnome", "DESKTOP_SESSION": "gnome",
                   "GDMSESSION": "gnome"},
        # Many KDE setups ask Qt for Wayland outright.
        "kwin": {"XDG_CURRENT_DESKTOP": "KDE", "XDG_SESSION_DESKTOP": "KDE", "DESKTOP_SESSION": "plasmawayland",
                 "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5", "QT_QPA_PLATFORM": "wayland"},
    }

    def __init__(self, screen=DEFAULT_SCREEN, compositor="mutter", xwayland=True):
        super().__init__(screen=screen)
        self.compositor, self.xwayland = compositor, xwayland
        self.width, self.height = (int(v) for v in screen.split("x")[:2])

    def _start(self):
        self.framebuffer = None
        env = {k: v for k, v in os.environ.items()
               if k not in SESSION_VARIABLES and not k.startswith(SESSION_PREFIXES)}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_STATE_HOME=os.path.join(self.home, ".local", "state"))
        self.env = env
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self._start_bus())
        display = self._start_mutter() if self.compositor == "mutter" else self._start_kwin()
        self.env.update(self.SESSIONS[self.compositor], WAYLAND_DISPLAY=self.SOCKET, XDG_SESSION_TYPE="wayland",
                        XDG_SESSION_CLASS="user")
        if display:
            self.display = display
            self.env.update(DISPLAY=display)

    def _start_mutter(self):
        """Starts mutter; returns its Xwayland's display, or None without."""
        pipewire = self._spawn(["pipewire"], env=self.env)
        self._wait_until(pipewire, lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")))
        self._spawn(["wireplumber"], env=self.env)
        args = ["mutter", "--wayland", "--headless", "--sm-disable", "--wayland-display", self.SOCKET,
                "--virtual-monitor", f"{self.width}x{self.height}"]
        mutter = self._spawn(args + ([] if self.xwayland else ["--no-x11"]), env=self.env)
        self._wait_until(mutter, lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET)))
        if not self.xwayland:
            return None

        def xwayland_display():
            with open(self._log_path(args), errors="replace") as f:
                return re.search(r"Using public X11 display (:\d+)", f.read())
        display = self._wait_until(mutter, xwayland_display).group(1)
        auth = [f for f in os.listdir(self.runtime) if f.startswith(".mutter-Xwaylandauth.")]
        self.env.update(XAUTHORITY=os.path.join(self.runtime, auth[0]))
        return display

    def _start_kwin(self):
        """Starts KWin; returns its Xwayland's display, or None without. KWin is run from a copy: the file
        capability Debian gives it (cap_sys_resource) makes exec fail where a container lacks it."""
        copy = os.path.join(self.tmp, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", copy)
        args = [copy, "--virtual", "--socket", self.SOCKET, "--width", str(self.width), "--height",
                str(self.height)]
        kwin = self._spawn(args + (["--xwayland"] if self.xwayland else []),
                           env=dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1"))
        self._wait_until(kwin, lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET)))
        if not self.xwayland:
            return None

        def xwayland_display():
            for pid in descendants():
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        command = f.read().split(b"\0")
                except OSError:
                    continue
                if os.path.basename(command[0]) == b"Xwayland" and os.path.exists(
                        f"/tmp/.X11-unix/X{command[1].decode()[1:]}"):
                    return command[1].decode()
        return self._wait_until(kwin, xwayland_display)
