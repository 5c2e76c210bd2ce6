#!/usr/bin/env python3
"""Drives the built program from outside, as a pupil would.

Each run starts its own Xvfb with a window manager on it (openbox; mutter where every hint of the window must
be honoured), starts the program, clicks where the controls stand and presses keys on the message boxes, and
watches the result through the window manager, the process's exit code and the screen itself (Xvfb's
framebuffer, mapped from its file).

    drive.py PROGRAM SCENARIO [SEED]
"""

import mmap
import os
import random
import re
import signal
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop import Desktop, ends_with_parent  # noqa: E402

TITLE = " Единицы измерения информации. Количество информации. Тест 2"
BOX_TITLE = "Внимание!"
SCREEN_W, SCREEN_H = 1600, 1200


def px(twips):
    """Twips to pixels at 15 twips a pixel, rounded to the nearest."""
    return (2 * twips + 15) // 30


def rect(left, top, width, height):
    return (px(left), px(top), px(width), px(height))


# Places within the client area, in pixels.
CLIENT_W, CLIENT_H = px(11910), px(6420)
CLIENT_X, CLIENT_Y = px(1755), px(2535)
COMMAND1 = rect(5160, 5400, 2055, 495)
COMMAND2 = rect(2040, 5400, 1935, 495)
COMMAND3 = rect(8160, 5400, 1935, 495)
COMMAND4 = rect(4560, 5400, 3015, 495)
PICTURE1 = rect(720, 1200, 10455, 3735)
FRAME1 = rect(960, 2280, 10095, 2655)
LABEL4 = rect(10080, 480, 615, 255)
LABEL6 = rect(10080, 120, 615, 375)
LABEL7 = rect(4920, 5880, 2415, 255)
LABEL11 = rect(5280, 480, 735, 255)
LABEL13 = rect(6240, 480, 735, 255)
LABEL14 = rect(3240, 4920, 5775, 375)
# The four rows the option buttons stand on after the start (which option is on which row is random).
OPTION_TOPS = (360, 900, 1500, 2100)
OPTION_H = px(375)


def option_row(row):
    """The option button on a row: from its left edge (Left 350 or 360 within Frame1), full height."""
    return (FRAME1[0] + px(350), FRAME1[1] + px(OPTION_TOPS[row]), px(9500), OPTION_H)


def centre(r):
    return (r[0] + r[2] // 2, r[1] + r[3] // 2)


def inside(point, r, margin=0):
    x, y = point
    return (r[0] + margin <= x < r[0] + r[2] - margin) and (r[1] + margin <= y < r[1] + r[3] - margin)


BUTTONS = {"Command1": COMMAND1, "Command2": COMMAND2, "Command3": COMMAND3, "Command4": COMMAND4}

# Colours the window paints (RGB).
BACKGROUND = (192, 255, 192)  # of the window and its labels
TITLE_PICTURE_GREEN = (153, 255, 153)  # the title picture's background
COMMAND1_YELLOW = (255, 255, 128)
BUTTON_GREEN = (128, 255, 128)  # Command2 to Command4
STATUS_RED = (192, 0, 0)  # Label7
GRADE_RED = (128, 0, 0)  # Label14
CLOCK_GREEN = (0, 64, 0)  # Label11 and Label13


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what):
    """Polls predicate until it returns a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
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


PLAIN_TITLE = "plain window"


class Session:
    """The programs started on one desktop; stop() ends them all."""

    def __init__(self, program, desktop):
        self.program = os.path.abspath(program)
        self.desktop = desktop
        self.tmp = desktop.tmp
        self.display = desktop.display[1:]
        self.env = dict(desktop.env, LANG="C.UTF-8")
        self.cwd = os.path.join(self.tmp, "cwd")
        os.mkdir(self.cwd, 0o700)
        self.fb = Framebuffer(desktop.framebuffer)
        self.processes = []
        self.apps = []

    def x(self, args, check=True):
        """Runs an X client tool on this display and returns its output."""
        try:
            done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(args)} did not return within 10 s")
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def launch(self, wrapper=()):
        # A window manager lets go of a window some time after its program has gone. A run started before that
        # can be given the same window id, and the old window's leave-taking then moves the new one (seen:
        # mutter put it where the old frame was).
        ended = {app.window for app in self.apps if not app.running()}
        wait_until(lambda: not ended & self.client_list(), 3, "the window manager to let go of ended runs' windows")
        app = App(self, list(wrapper))
        self.apps.append(app)
        return app

    def client_list(self):
        """The windows the window manager manages."""
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST"])
        return {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out.split("#", 1)[1])} if "#" in out else set()

    def windows(self, name, pid=None):
        """Visible windows whose title matches the regular expression name."""
        args = ["xdotool", "search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", str(pid)]
        return [int(w) for w in self.x(args + ["--name", name], check=False).split()]

    def plain_window(self):
        """Opens a window that asks nothing of the window manager (xev's), at the bottom right; returns its
        process and its window once the window manager has taken it on."""
        proc = subprocess.Popen(["xev", "-name", PLAIN_TITLE, "-geometry", "300x200+1100+800"], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=ends_with_parent)
        self.processes.append(proc)
        window = wait_until(lambda: self.windows("^" + PLAIN_TITLE + "$"), 5, "the plain window")[0]

        def taken_on():
            return window_state(self, window)[2] == "Normal" and net_atoms(self, window, "_NET_WM_ALLOWED_ACTIONS")
        wait_until(taken_on, 5, "the window manager to take on the plain window")
        return proc, window

    def click_screen(self, x, y):
        self.x(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1"])

    def screenshot(self, name):
        path = os.path.join(self.tmp, name + ".ppm")
        self.fb.write_ppm(path)
        return path

    def stop(self):
        """Ends every process started on the desktop."""
        for app in self.apps:
            app.kill()
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()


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


class App:
    """One run of the program on a session, with its window."""

    def __init__(self, session, wrapper):
        self.session = session
        self.stderr_path = os.path.join(session.tmp, f"app{len(session.apps)}.stderr")
        self.proc = subprocess.Popen(wrapper + [session.program], env=session.env, cwd=session.cwd,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=open(self.stderr_path, "wb"), preexec_fn=ends_with_parent)
        self.wrapped = bool(wrapper)
        self.window = wait_until(self._find_window, 10, "the program's window")
        self.origin = geometry(session, self.window)[:2]
        # Mapped is not yet painted: the opening state is what the pupil first sees.
        wait_until(lambda: self.title_picture_shown() and self.command1_shown(), 5, "the window's opening state")

    @property
    def pid(self):
        """The program's own process id (a child of the wrapper when it runs under one)."""
        if not self.wrapped:
            return self.proc.pid
        with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    def _find_window(self):
        pid = self.pid
        if pid is None:
            return None
        found = self.session.windows("^" + re.escape(TITLE) + "$", pid)
        return found[0] if len(found) == 1 else None

    def running(self):
        return self.proc.poll() is None

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def to_screen(self, r):
        return (self.origin[0] + r[0], self.origin[1] + r[1], r[2], r[3])

    def click(self, where):
        """Clicks a control by name (its centre), an option row by number, or a point of the client area."""
        if isinstance(where, str):
            x, y = centre(BUTTONS[where])
        elif isinstance(where, int):
            r = option_row(where)
            x, y = r[0] + 6, r[1] + r[3] // 2  # on the circular mark at the left
        else:
            x, y = where
        self.session.click_screen(self.origin[0] + x, self.origin[1] + y)

    # What the screen shows of the window.
    def count(self, r, colour):
        return self.session.fb.count(self.to_screen(r), colour)

    def snapshot(self, r):
        return self.session.fb.snapshot(self.to_screen(r))

    def title_picture_shown(self):
        inner = (PICTURE1[0] + 10, PICTURE1[1] + 10, 40, 40)  # a plain corner of the picture
        return self.count(inner, TITLE_PICTURE_GREEN) == 40 * 40

    def command1_shown(self):
        return self.count(COMMAND1, COMMAND1_YELLOW) > COMMAND1[2] * COMMAND1[3] // 2

    def command4_shown(self):
        return self.count(COMMAND4, BUTTON_GREEN) > COMMAND4[2] * COMMAND4[3] // 2

    def answer_accepted_shown(self):
        return self.count(LABEL7, STATUS_RED) > 20

    def selected_rows(self):
        """The rows whose option button shows the dot of a selected one."""
        rows = []
        for row in range(4):
            r = option_row(row)
            dot = (r[0] + 3, r[1] + r[3] // 2 - 3, 6, 6)  # the middle of the circular mark
            if sum(1 for line in self.session.fb.pixels(self.to_screen(dot)) for c in line if sum(c) < 200) >= 6:
                rows.append(row)
        return rows

    def grade_shown(self):
        return self.count(LABEL14, GRADE_RED) > 20

    def error_count_shown(self):
        return self.count(LABEL4, BACKGROUND) < LABEL4[2] * LABEL4[3]

    def clock_shown(self):
        return self.count(LABEL11, CLOCK_GREEN) > 5 and self.count(LABEL13, CLOCK_GREEN) > 5

    # Message boxes of this run.
    def boxes(self):
        pid = self.pid
        return self.session.windows("^" + re.escape(BOX_TITLE) + "$", pid) if pid else []

    def wait_box(self, timeout=3):
        boxes = wait_until(self.boxes, timeout, "a message box")
        check(len(boxes) == 1, f"{len(boxes)} message boxes open at once")
        return boxes[0]

    def close_box(self, box, key="Return"):
        """Closes a message box from the keyboard, as a pupil would: it has the focus, OK is its button."""
        self.session.x(["xdotool", "windowactivate", "--sync", str(box), "key", "--clearmodifiers", key])
        wait_until(lambda: box not in self.boxes(), 3, "the message box to close")
        check(self.running(), "the program ended when its message box was closed")

    def expect_box(self, action, key="Return"):
        """Does action; a message box must come up; closes it; the program must still run."""
        action()
        box = self.wait_box()
        image = self.box_image(box)
        self.close_box(box, key)
        return image

    def box_image(self, box):
        x, y, w, h = geometry(self.session, box)
        return (w, h, self.session.fb.snapshot((x, y, w, h)))

    def expect_quiet(self, settle=0.3):
        """No message box comes up and the program keeps running."""
        deadline = time.monotonic() + settle
        while time.monotonic() < deadline:
            check(self.running(), f"the program ended unexpectedly (exit {self.proc.returncode})")
            check(not self.boxes(), "an unexpected message box came up")
            time.sleep(0.03)

    def expect_exit(self, timeout=3):
        """The program ends with exit code 0 at once, asking nothing."""
        deadline = time.monotonic() + timeout
        while self.running():
            check(not self.boxes(), "a message box came up instead of the end")
            check(time.monotonic() < deadline, f"the program did not end within {timeout} s")
            time.sleep(0.02)
        check(self.proc.returncode == 0, f"exit code {self.proc.returncode}, expected 0\n{self.stderr()}")

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()

    # Steps of a test.
    def start(self):
        check(self.title_picture_shown() and self.command1_shown(), "the window does not show its opening state")
        check(not self.command4_shown() and not self.answer_accepted_shown() and not self.grade_shown(),
              "the window shows more than its opening state")
        self.click("Command1")
        wait_until(lambda: not self.title_picture_shown(), 3, "the title picture to go")
        wait_until(self.command4_shown, 3, "Command4 in place of Command1")
        check(not self.command1_shown(), "Command1 still shown after the start")
        self.expect_quiet(0.1)

    def answer(self, row):
        """Selects the option on a row and has it checked: the status line must say it was accepted."""
        self.click(row)
        wait_until(lambda: self.selected_rows() == [row], 3, f"the option on row {row} to be selected alone")
        self.click("Command2")
        wait_until(lambda: self.answer_accepted_shown() or self.boxes(), 3, "the answer to be accepted")
        check(not self.boxes(), f"a message box came up on checking the option of row {row}")

    def next_question(self):
        """Moves on: the status line clears and the question number changes."""
        number = self.snapshot(LABEL6)
        self.click("Command4")
        wait_until(lambda: not self.answer_accepted_shown() and self.snapshot(LABEL6) != number, 3,
                   "the next question")
        check(not self.boxes(), "a message box came up on moving on")
        check(not self.selected_rows(), "an option is still selected on the next question")


# Scenarios. Each gets a fresh session and fails by raising Failure.

def scenario_before_start(s, rng):
    """Exit before the start ends the program at once."""
    app = s.launch()
    app.expect_quiet(0.2)
    app.click("Command3")
    app.expect_exit()


def answer_questions(app, rng, count):
    """Answers and checks the first count questions, moving on between them; ends on question count."""
    for n in range(1, count + 1):
        app.answer(rng.randrange(4))
        if n < count:
            app.next_question()


def scenario_below_five(s, rng):
    """With fewer than five questions reached, Exit ends at once; from five on it grades first."""
    for reached in (1, 4, 5):
        app = s.launch()
        app.start()
        answer_questions(app, rng, reached - 1)
        if reached > 1:
            app.next_question()
            app.expect_box(lambda: app.click("Command3"))  # question on display not yet checked
        app.answer(rng.randrange(4))
        app.click("Command3")
        if reached < 5:
            app.expect_exit()
        else:
            box = app.wait_box()
            check(app.grade_shown(), "no grade shown with the closing message")
            app.close_box(box)
            app.click("Command3")
            app.expect_exit()
        print(f"  {reached} question(s) reached: {'grade, then ' if reached >= 5 else ''}exit 0")


def scenario_whole_test(s, rng):
    """A whole test of 22 questions to the grade and the end, with every refusal on the way."""
    whole_test(s.launch(), rng)


def whole_test(app, rng):
    app.click("Command2")  # before the start: nothing happens
    app.expect_quiet()
    app.start()
    boxes = {}
    boxes["next unchecked"] = app.expect_box(lambda: app.click("Command4"))
    boxes["check nothing selected"] = app.expect_box(lambda: app.click("Command2"), key="space")
    boxes["next after empty check"] = app.expect_box(lambda: app.click("Command4"))
    boxes["exit after empty check"] = app.expect_box(lambda: app.click("Command3"))
    check(not app.error_count_shown(), "an error count before the first check")
    app.answer(rng.randrange(4))
    check(app.error_count_shown(), "no error count after the first check")
    # A second check of the same question, with another option, is ignored without a word.
    app.click(rng.randrange(4))
    app.click("Command2")
    app.expect_quiet()
    check(app.answer_accepted_shown(), "the status line changed on a second check")
    for n in range(2, 23):
        app.next_question()
        if n == 2:
            boxes["exit unchecked"] = app.expect_box(lambda: app.click("Command3"), key="space")
        check(app.command4_shown() == (n < 22), f"Command4 {'not ' if n < 22 else ''}in reach at question {n}")
        app.answer(rng.randrange(4))
    check(not app.grade_shown(), "a grade is shown before Exit")
    check(app.clock_shown(), "the clock shows no time during the test")
    app.click("Command3")
    box = app.wait_box()
    check(app.grade_shown(), "no grade shown with the closing message")
    boxes["grade"] = app.box_image(box)
    app.close_box(box)
    check(app.grade_shown() and not app.answer_accepted_shown(), "the grade or status line wrong after the message")
    check(app.clock_shown(), "the clock shows no time after the grade")
    clock = app.snapshot(LABEL11) + app.snapshot(LABEL13)
    app.click(1)
    app.click("Command2")  # after the grade: ignored
    app.expect_quiet(1.2)
    check(app.snapshot(LABEL11) + app.snapshot(LABEL13) == clock, "the clock runs on after the grade")
    app.click("Command3")
    app.expect_exit()

    # The same refusal brings the same message box; different refusals bring different ones.
    same = [("next unchecked", "next after empty check"), ("exit after empty check", "exit unchecked")]
    for a, b in same:
        check(boxes[a] == boxes[b], f"message boxes differ: {a} / {b}")
    distinct = ["next unchecked", "check nothing selected", "exit unchecked", "grade"]
    for i, a in enumerate(distinct):
        for b in distinct[i + 1:]:
            check(boxes[a] != boxes[b], f"the same message box for {a} and {b}")
    print("  boxes (w x h): " + ", ".join(f"{k} {v[0]}x{v[1]}" for k, v in boxes.items()))


def title_button(s, app, place):
    """Clicks a button of openbox's title bar (default theme): place 0 is the close box at the right end, 1 the
    maximise and 2 the minimise button to its left."""
    top = frame_extents(s, app.window)[2]
    x, y, w, _ = geometry(s, app.window)
    s.click_screen(x + w - 10 - 16 * place, y - top // 2)


def scenario_close_box(s, rng):
    """Closing the window ends the program at once in every phase, asking nothing."""
    def before_start(app):
        pass

    def during_test(app):
        app.start()
        app.answer(rng.randrange(4))
        app.next_question()

    def after_grade(app):
        app.start()
        answer_questions(app, rng, 5)
        app.click("Command3")
        box = app.wait_box()
        # While the message box is open the window does not close.
        s.x(["wmctrl", "-i", "-c", hex(app.window)])
        time.sleep(0.5)
        check(app.running() and app.boxes() == [box], "the window closed behind its open message box")
        app.close_box(box)
        check(app.grade_shown(), "no grade shown")

    for phase in (before_start, during_test, after_grade):
        for how in ("wmctrl", "click"):
            app = s.launch()
            phase(app)
            if how == "wmctrl":
                s.x(["wmctrl", "-i", "-c", hex(app.window)])
            else:
                title_button(s, app, 0)
            app.expect_exit()
            print(f"  {phase.__name__}: closed by {how}, exit 0")


MWM_FUNCTIONS, MWM_DECORATIONS = 0x1, 0x2  # which of the two fields below the window sets
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x1, 0x20, 0x40


def scenario_window_manager(s, rng):
    """Through the window manager: the window opens in place and cannot be resized, maximised or minimised."""
    app = s.launch()
    expected = (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H)
    check(geometry(s, app.window) == expected, f"client area at {geometry(s, app.window)}, expected {expected}")

    # What the window asks of the window manager: a fixed size, a close box and no minimise or maximise box.
    hints = s.x(["xprop", "-id", str(app.window), "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS"])
    for bound in ("minimum", "maximum"):
        check(f"program specified {bound} size: {CLIENT_W} by {CLIENT_H}" in hints, f"no fixed {bound} size: {hints}")
    motif = [int(v, 16) for v in re.search(r"_MOTIF_WM_HINTS\S* = (.*)", hints).group(1).split(", ")]
    flags, functions, decorations = motif[:3]
    print(f"  Motif hints: functions {functions:#x}, decorations {decorations:#x}")
    check(flags & MWM_FUNCTIONS and not functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
          f"the window allows minimising or maximising: functions {functions:#x}")
    check(flags & MWM_DECORATIONS and not decorations & (MWM_DECOR_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
          f"the window asks for a minimise or maximise box: decorations {decorations:#x}")

    allowed = net_atoms(s, app.window, "_NET_WM_ALLOWED_ACTIONS")
    print("  allowed actions: " + " ".join(sorted(a.replace("_NET_WM_ACTION_", "") for a in allowed)))
    check("_NET_WM_ACTION_CLOSE" in allowed, "the window manager offers no close")
    for action in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
        check("_NET_WM_ACTION_" + action not in allowed, f"the window manager offers {action}")

    def state(app):
        atoms = net_atoms(s, app.window, "_NET_WM_STATE")
        viewable = "IsViewable" in s.x(["xwininfo", "-id", str(app.window)])
        return geometry(s, app.window), viewable, atoms

    def drag(button, *keys):
        return lambda app: drag_window(s, app.window, button, keys, beyond_corner=-1)

    refused = [
        ("maximise button", lambda app: title_button(s, app, 1)),
        ("maximise by the WM", lambda app: s.x(["wmctrl", "-i", "-r", hex(app.window), "-b",
                                                "add,maximized_vert,maximized_horz"])),
        ("resize by the client", lambda app: s.x(["xdotool", "windowsize", str(app.window), "1000", "600"])),
        ("resize by the WM", lambda app: s.x(["wmctrl", "-i", "-r", hex(app.window), "-e", "0,-1,-1,1000,600"])),
        ("drag of the frame's corner", drag("1")),
        ("Alt + right drag", drag("3", "alt")),
    ]
    for what, attempt in refused:  # each on a fresh run, so that one that takes effect spoils no other
        s.x(["wmctrl", "-i", "-c", hex(app.window)])
        app.expect_exit()
        app = s.launch()
        attempt(app)
        time.sleep(0.3)
        where, viewable, atoms = state(app)
        check(where == expected and viewable and not atoms & {"_NET_WM_STATE_MAXIMIZED_VERT",
                                                              "_NET_WM_STATE_MAXIMIZED_HORZ"},
              f"{what} took effect: {where}, {'viewable' if viewable else 'not viewable'}, {atoms}")
        check(app.running() and not app.boxes(), f"the program ended or asked something on {what}")
        print(f"  {what}: refused")

    # openbox keeps its minimise button and function whatever the window asks (it ignores the Motif hints for
    # them): what it does is its own choice, but the window must come back as it was.
    for what, attempt in (("minimise button", lambda: title_button(s, app, 2)),
                          ("minimise by the WM", lambda: s.x(["xdotool", "windowminimize", str(app.window)]))):
        attempt()
        time.sleep(0.3)
        _, viewable, _ = state(app)
        print(f"  {what}: {'minimised by openbox' if not viewable else 'refused'}")
        s.x(["xdotool", "windowactivate", "--sync", str(app.window)])
        wait_until(lambda: state(app)[:2] == (expected, True), 3, "the window back in place")
        check(app.running() and app.title_picture_shown(), "the window did not come back as it was")
    app.start()
    app.answer(rng.randrange(4))
    s.x(["wmctrl", "-i", "-c", hex(app.window)])
    app.expect_exit()


def scenario_window_manager_hints(s, rng):
    """Under mutter, which honours every hint: the window cannot be minimised, maximised, made full screen or
    resized, by any way that does it to a plain window on the same screen."""
    app = s.launch()
    opening = ((CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), True, "Normal", set())
    check(window_state(s, app.window) == opening, f"the window opened as {window_state(s, app.window)}")
    allowed = net_atoms(s, app.window, "_NET_WM_ALLOWED_ACTIONS")
    print("  allowed actions: " + " ".join(sorted(a.replace("_NET_WM_ACTION_", "") for a in allowed)))
    check("_NET_WM_ACTION_CLOSE" in allowed, "the window manager offers no close")
    for action in ("MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN", "RESIZE"):
        check("_NET_WM_ACTION_" + action not in allowed, f"the window manager offers {action}")

    def keys(*names):
        return lambda window: s.x(["xdotool", "windowactivate", "--sync", str(window),
                                   "key", "--clearmodifiers", *names])

    def wm_state(change):
        return lambda window: s.x(["wmctrl", "-i", "-r", hex(window), "-b", change])

    def title_double_click(window):
        x, y, w, _ = geometry(s, window)
        top = frame_extents(s, window)[2]
        s.x(["xdotool", "mousemove", str(x + w // 3), str(y - top // 2), "click", "--repeat", "2",
             "--delay", "80", "1"])

    def drag(button, *keys):
        # mutter's resize border lies just outside what it draws of the frame.
        return lambda window: drag_window(s, window, button, keys, beyond_corner=3)

    attempts = [
        ("minimise by the client (WM_CHANGE_STATE)", lambda window: s.x(["xdotool", "windowminimize", str(window)])),
        ("minimise key Super+H", keys("super+h")),
        ("maximise by the WM", wm_state("add,maximized_vert,maximized_horz")),
        ("maximise key Super+Up", keys("super+Up")),
        ("maximise key Alt+F10", keys("alt+F10")),
        ("double click on the title bar", title_double_click),
        ("full screen by the WM", wm_state("add,fullscreen")),
        ("resize by the client", lambda window: s.x(["xdotool", "windowsize", str(window), "1000", "600"])),
        ("resize by the WM", lambda window: s.x(["wmctrl", "-i", "-r", hex(window), "-e", "0,-1,-1,1000,600"])),
        ("keyboard resize Alt+F8", keys("alt+F8", "Right", "Right", "Down", "Return")),
        ("drag of the frame's corner", drag("1")),
        ("Super + middle drag", drag("2", "super")),
    ]
    for what, attempt in attempts:  # each on a fresh run, so that one that takes effect spoils no other
        s.x(["wmctrl", "-i", "-c", hex(app.window)])
        app.expect_exit()
        app = s.launch()
        plain, window = s.plain_window()
        before = window_state(s, window)
        # The window manager takes requests in turn: once the plain window has changed, it has dealt with the
        # program's.
        attempt(app.window)
        attempt(window)
        wait_until(lambda: window_state(s, window) != before, 3, f"{what} to change the plain window")
        time.sleep(0.1)
        plain.terminate()
        plain.wait()
        where = window_state(s, app.window)
        check(where == opening, f"{what} took effect: {where}")
        check(app.running() and not app.boxes(), f"the program ended or asked something on {what}")
        wait_until(lambda: app.title_picture_shown() and app.command1_shown(), 2, f"the opening state after {what}")
        print(f"  {what}: refused")
    s.x(["wmctrl", "-i", "-c", hex(app.window)])
    app.expect_exit()


def scenario_two_copies(s, rng):
    """Two runs at once have independent windows and tests."""
    first = s.launch()
    second = s.launch()
    check(first.window != second.window, "both runs share one window")
    for app in (first, second):
        check(geometry(s, app.window) == (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), "a window opened elsewhere")
    # Put the second one below the first so that both can be seen and clicked.
    s.x(["xdotool", "windowmove", "--sync", str(second.window), str(CLIENT_X), str(CLIENT_Y + CLIENT_H + 60)])
    wait_until(lambda: geometry(s, second.window)[1] >= CLIENT_Y + CLIENT_H + 40, 3, "the second window to move")
    second.origin = geometry(s, second.window)[:2]
    check(geometry(s, first.window)[:2] == first.origin, "the first window moved with the second")

    second.start()
    check(first.title_picture_shown() and first.command1_shown(), "starting the second run started the first")
    answer_questions(second, rng, 2)
    first.click("Command3")  # the first has not started: it ends at once
    first.expect_exit()
    check(second.running() and second.answer_accepted_shown(), "the second run was touched by the first's end")
    second.next_question()
    second.answer(rng.randrange(4))
    second.click("Command3")
    second.expect_exit()


# Where random clicks go: half anywhere in the client area (where Exit is mostly drawn again), half on a control,
# weighted so that tests move on now and then and Exit is rare: most clicks stay within one run.
# An option button answers clicks on its mark and its text only: the row targets are the mark and what follows.
TARGETS = [("Command1", COMMAND1, 4), ("Command2", COMMAND2, 20), ("Command4", COMMAND4, 20),
           ("Command3", COMMAND3, 2)] + [(f"row{r}", option_row(r)[:2] + (30, OPTION_H), 12) for r in range(4)]
MAY_BOX = ("Command2", "Command3", "Command4")


def targets_of(point):
    """The controls whose places hold a click (Command4 covers Command1), or None within 3 px of a border."""
    names = set()
    for name, r, _ in TARGETS:
        if inside(point, r, 3):
            names.add(name)
        elif inside(point, (r[0] - 3, r[1] - 3, r[2] + 6, r[3] + 6)):
            return None
    return names


def random_click(rng):
    while True:
        anywhere = rng.random() < 0.5
        if anywhere:
            point = (rng.randrange(CLIENT_W), rng.randrange(CLIENT_H))
        else:
            _, r, _ = rng.choices(TARGETS, weights=[w for _, _, w in TARGETS])[0]
            point = (rng.randrange(r[0] + 3, r[0] + r[2] - 3), rng.randrange(r[1] + 3, r[1] + r[3] - 3))
        names = targets_of(point)
        if names is None or (anywhere and "Command3" in names and rng.random() < 0.8):
            continue
        return point, names


def scenario_random_clicks(s, rng):
    """Random clicks anywhere in the client area leave the program running and its window consistent."""
    clicks = 400
    app = s.launch()
    runs, starts, grades, boxes = 1, 0, 0, 0
    recent = set()  # the controls the last three clicks of this run landed on
    last = []
    started = graded = False
    for i in range(clicks):
        point, names = random_click(rng)
        app.click(point)
        last = (last + [names])[-3:]
        recent = set().union(*last)
        where = f"click {i} at {point} ({' '.join(sorted(names)) or 'no control'})"
        time.sleep(0.02)
        if not app.running():
            check(app.proc.returncode == 0, f"{where}: exit code {app.proc.returncode}")
            check("Command3" in recent, f"{where} ended the program, after clicks on {recent}")
            app = s.launch()
            runs += 1
            last, started, graded = [], False, False
            continue
        open_boxes = app.boxes()
        if open_boxes:
            check(recent & set(MAY_BOX), f"{where} brought a message box")
            app.close_box(open_boxes[0], rng.choice(("Return", "space")))
            boxes += 1
        # A window carries out one test: it starts on Command1, grades on Command3, and neither goes back.
        if not started and not app.title_picture_shown():
            started, starts = True, starts + 1
            check("Command1" in recent, f"{where}: the test started after clicks on {recent}")
        elif started:
            check(not app.title_picture_shown() and not app.command1_shown(), f"{where}: the opening state is back")
        if not graded and app.grade_shown():
            graded, grades = True, grades + 1
            check("Command3" in recent, f"{where}: a grade came up after clicks on {recent}")
        elif graded:
            check(app.grade_shown(), f"{where}: the grade went")
        check(len(app.selected_rows()) <= 1, f"{where}: options selected on rows {app.selected_rows()}")
        if i % 50 == 49:
            check(geometry(s, app.window) == (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), f"{where}: window moved")
    print(f"  {clicks} clicks in {runs} run(s) ({runs - 1} ended by Exit): {starts} start(s), {grades} grade(s), "
          f"{boxes} message box(es) closed")
    s.x(["wmctrl", "-i", "-c", hex(app.window)])
    app.expect_exit()


STRACE_CALLS = ("open,openat,openat2,creat,truncate,mkdir,mkdirat,unlink,unlinkat,rename,renameat,renameat2,"
                "link,linkat,symlink,symlinkat,socket,connect,bind,listen,execve,memfd_create,shmget,"
                "clone,clone3,fork,vfork")
OPEN_CALLS = ("open", "openat", "openat2", "creat")
CLONE_CALLS = ("clone", "clone3", "fork", "vfork")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")


def read_strace(path):
    """(pid, call, arguments, result) for every call in an strace -f log, unfinished calls joined."""
    pending, calls = {}, []
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r"(\d+)\s+(.*)$", line.rstrip("\n"))
            if not m:
                continue
            pid, text = m.groups()
            if text.endswith("<unfinished ...>"):
                pending[pid] = text[:-len("<unfinished ...>")].rstrip()
                continue
            resumed = re.match(r"<\.\.\. \w+ resumed>(.*)$", text)
            if resumed:
                text = pending.pop(pid, "") + resumed.group(1)
            call = re.match(r"(\w+)\((.*)\)\s+=\s+(.*)$", text)
            if call:
                calls.append((int(pid), call.group(1), call.group(2), call.group(3)))
    return calls


def scenario_strace(s, rng):
    """Over a whole test, the program opens no file for writing and no socket but its display connection."""
    log = os.path.join(s.tmp, "strace.log")
    app = s.launch(["strace", "-f", "-qq", "-yy", "-s", "512", "--seccomp-bpf", "-e", "trace=" + STRACE_CALLS,
                    "-o", log])
    whole_test(app, rng)
    calls = read_strace(log)
    check(calls and calls[0][1] == "execve" and calls[0][2].startswith(f'"{s.program}"'), "strace recorded no run")
    program_pid = calls[0][0]
    print(f"  {len(calls)} calls traced")

    # Without a session bus address, libdbus (under Qt) looks for one by running dbus-launch. Where that is
    # installed, what it and its children do is not the program's: find them in the tree of processes.
    launched, parent = {}, {}
    for i, (pid, name, args, result) in enumerate(calls):
        if name == "execve" and result == "0" and i > 0:
            launched[pid] = i
        elif name in CLONE_CALLS and result.isdigit():
            parent[int(result)] = (pid, i)

    def foreign(pid, i):
        if pid in launched and i > launched[pid]:
            return True
        return pid in parent and foreign(*parent[pid])

    x_socket = f'sun_path=@"/tmp/.X11-unix/X{s.display}"'
    seen = []

    def report(line):
        if line not in seen:
            seen.append(line)

    skipped = 0
    for i, (pid, name, args, result) in enumerate(calls):
        if i == 0 or name in CLONE_CALLS:
            continue
        if foreign(pid, i):
            skipped += 1
            continue
        failed = result.startswith("-1")
        who = "" if pid == program_pid else f" [thread or child {pid}]"
        if name in OPEN_CALLS:
            path = re.search(r'"((?:[^"\\]|\\.)*)"', args).group(1)
            flags = "creat" if name == "creat" else args.split(", ")[2]
            if name == "creat" or any(flag in flags for flag in WRITE_FLAGS):
                report(f"open {path} {flags} = {result}{who}")
                check(failed or path.startswith("/dev/"), f"the program opened {path} for writing")
        elif name == "socket":
            family = args.split(",")[0]
            report(f"socket {family} = {'a socket' if not failed else result}{who}")
            check(family in ("AF_UNIX", "AF_LOCAL"), f"the program opened a socket of family {family}")
        elif name == "connect":
            report(f"connect {re.sub(r'^[^,]*, ', '', args)} = {result}{who}")
        elif name in ("bind", "listen"):
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program offers a socket: {name}({args})")
        elif name == "execve":
            check(pid != program_pid and '"dbus-launch", "--autolaunch"' in args,
                  f"the program runs another program: {args}")
            report(f"execve dbus-launch --autolaunch ... (tried along PATH) = {result}{who}")
        elif name in ("memfd_create", "shmget"):
            report(f"{name}({args}) = {result}{who}")
        else:
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program changed the file system: {name}({args}) = {result}")
    for line in seen:
        print("  " + line)
    if skipped:
        print(f"  {skipped} calls of dbus-launch and the processes it started, not checked")
    check(any(name == "connect" and x_socket in args and result == "0" for _, name, args, result in calls),
          f"no connection to the display ({x_socket})")


SCENARIOS = {
    "before_start": scenario_before_start,
    "below_five": scenario_below_five,
    "whole_test": scenario_whole_test,
    "close_box": scenario_close_box,
    "window_manager": scenario_window_manager,
    "window_manager_hints": scenario_window_manager_hints,
    "two_copies": scenario_two_copies,
    "random_clicks": scenario_random_clicks,
    "strace": scenario_strace,
}
# The window manager of a scenario's session, where it is not openbox.
WINDOW_MANAGER_OF = {"window_manager_hints": "mutter"}


def main():
    program, name = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time() * 1000) % 1000000
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    scenario = SCENARIOS[name]
    print(f"{name}: seed {seed}")
    started = time.monotonic()
    passed = False
    with Desktop(screen=f"{SCREEN_W}x{SCREEN_H}x24", wm=WINDOW_MANAGER_OF.get(name, "openbox"),
                 framebuffer=True) as desktop:
        s = Session(program, desktop)
        try:
            scenario(s, random.Random(seed))
            passed = True
        except Failure as failure:
            print(f"FAILED: {failure}")
        finally:
            if not passed:
                desktop.keep()
                print(f"screen at the end: {s.screenshot('failure')}")
                for app in s.apps:
                    if app.stderr():
                        print(f"program's stderr:\n{app.stderr()}")
            s.stop()
    if passed:
        print(f"{name}: passed in {time.monotonic() - started:.1f} s")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
