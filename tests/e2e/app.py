"""The programs started on a desktop (tests/desktop), and one run of the program among them: its window, what
the screen shows of it, its message boxes, and the steps of a test as a pupil takes them."""

import os
import random
import re
import subprocess
import time

from places import (SCREEN_H, SCREEN_W, BACKGROUND, BOX_TITLE, BUTTON_GREEN, BUTTONS, CLIENT_H, CLIENT_X, CLIENT_Y, CLOCK_GREEN,
                    COMMAND1, COMMAND1_YELLOW, COMMAND4, GRADE_RED, LABEL1, LABEL4, LABEL6, LABEL7, LABEL11, LABEL13,
                    LABEL14, PICTURE1, STATUS_RED, TITLE, TITLE_PICTURE_GREEN, centre, option_row)
from desktop import Desktop, ends_with_parent
from xsession import (REACTION, Failure, Framebuffer, WindowPixels, check, count_colour, geometry, net_atoms,
                      wait_until, window_state)


PLAIN_TITLE = "plain window"


def run_scenario(name, scenario, seed, make_session, wm="openbox", bus=True, desktop=None):
    """Runs a scenario on a desktop of its own (an X one with the window manager wm, unless another is
    given), with a session that make_session makes of it; on a failure keeps the screen and the logs and says
    where. Returns whether it passed."""
    print(f"{name}: seed {seed}")
    started = time.monotonic()
    passed = False
    with desktop or Desktop(screen=f"{SCREEN_W}x{SCREEN_H}x24", wm=wm, bus=bus, framebuffer=True) as desktop:
        s = None
        try:
            s = make_session(desktop)
            scenario(s, random.Random(seed))
            passed = True
        except Failure as failure:
            print(f"FAILED: {failure}")
        finally:
            if not passed:
                desktop.keep()
            if not passed and s:
                print(f"screen at the end: {s.screenshot('failure')}")
                for app in s.apps:
                    if app.stderr():
                        print(f"program's stderr:\n{app.stderr()}")
            if s:
                s.stop()
    if passed:
        print(f"{name}: passed in {time.monotonic() - started:.1f} s")
    return passed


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
        # mutter composites: its copy of a window that has just opened was seen to stay black on a busy
        # machine (all but the clock, which draws anew every second) while the window had drawn itself
        # whole. What a window shows is read from the window there.
        self.window_pixels = WindowPixels(desktop.display) if desktop.wm == "mutter" else None
        self.processes = []
        self.apps = []

    def x(self, args, check=True):
        """Runs an X client tool on this display and returns its output."""
        try:
            done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=REACTION)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(args)} did not return within {REACTION} s")
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def launch(self, wrapper=(), args=()):
        # A window manager lets go of a window some time after its program has gone. A run started before that
        # can be given the same window id, and the old window's leave-taking then moves the new one (seen:
        # mutter put it where the old frame was).
        ended = {app.window for app in self.apps if not app.running()}
        wait_until(lambda: not ended & self.client_list(), REACTION,
                   "the window manager to let go of ended runs' windows",
                   lambda: f"it manages {sorted(map(hex, ended & self.client_list()))} still")
        app = App(self, list(wrapper), list(args))
        # Listed before its window is waited for: a run whose window does not come is ended and its stderr
        # shown with the others', instead of living on until the desktop ends under it (it then says only
        # that its X connection broke).
        self.apps.append(app)
        app.open()
        return app

    def launch_again(self, app):
        """Closes a run and starts a fresh one."""
        app.close()
        return self.launch()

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
        window = wait_until(lambda: self.windows("^" + PLAIN_TITLE + "$"), REACTION, "the plain window")[0]

        def taken_on():
            return window_state(self, window)[2] == "Normal" and net_atoms(self, window, "_NET_WM_ALLOWED_ACTIONS")
        wait_until(taken_on, REACTION, "the window manager to take on the plain window",
                   lambda: f"the plain window as {window_state(self, window)}")
        return proc, window

    def click_screen(self, x, y):
        self.x(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1"])

    def screenshot(self, name):
        path = os.path.join(self.tmp, name + ".ppm")
        self.fb.write_ppm(path)
        return path

    def stop(self):
        """Ends every process started on the desktop."""
        if self.window_pixels:
            self.window_pixels.close()
        for app in self.apps:
            app.kill()
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()


class App:
    """One run of the program on a session, with its window."""

    def __init__(self, session, wrapper, args):
        self.session = session
        self.stderr_path = os.path.join(session.tmp, f"app{len(session.apps)}.stderr")
        with open(self.stderr_path, "wb") as stderr:  # the program keeps its own copy
            self.proc = subprocess.Popen(wrapper + [session.program] + args, env=session.env, cwd=session.cwd,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                         preexec_fn=ends_with_parent)
        self.wrapped = bool(wrapper)
        self.window = None

    def open(self):
        """Waits for the window and its opening state."""
        self.window = self.wait(self._find_window, "the program's window")
        self.origin = geometry(self.session, self.window)[:2]
        # Mapped is not yet painted: the opening state is what the pupil first sees.
        self.wait(lambda: self.title_picture_shown() and self.command1_shown(), "the window's opening state")

    def wait(self, predicate, what, timeout=REACTION):
        """Waits for what the program is to do; a failure says what it does instead."""
        return wait_until(predicate, timeout, what, self.seen)

    def seen(self):
        """What the program is doing, for a failure to tell."""
        if not self.running():
            return f"the program ended with exit code {self.proc.returncode}"
        pid = self.pid
        if self.window is None:
            found = self.session.windows("", pid) if pid else []
            return (f"the program running with {len(found)} visible window(s) of any title; its threads (name, "
                    f"state, where in the kernel): {self.threads(pid) if pid else 'none yet'}")
        if self.closing():
            return "the window going, the program still running"
        shown = [name for name, on in (("the title picture", self.title_picture_shown()),
                                       ("Command1 in its yellow", self.command1_shown()),
                                       ("Command4", self.command4_shown()),
                                       ("the answer accepted", self.answer_accepted_shown()),
                                       ("a grade", self.grade_shown())) if on]
        return (f"the window showing {', '.join(shown) or 'none of its picture, Command1, Command4, status or grade'}"
                f", options selected on rows {self.selected_rows()}, {len(self.boxes())} message box(es)")

    @property
    def pid(self):
        """The program's own process id (a child of the wrapper when it runs under one)."""
        if not self.wrapped:
            return self.proc.pid
        with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    @staticmethod
    def threads(pid):
        """What each thread of a process is doing, for a program that hangs."""
        try:
            tids = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
        except OSError:
            return "none, the process has just ended"
        told = []
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as f:
                    name, rest = f.read().rsplit(")", 1)
                with open(f"/proc/{pid}/task/{tid}/wchan") as f:
                    where = f.read()
            except OSError:  # the thread has ended meanwhile
                continue
            told.append(f"{name.split('(', 1)[1]} {rest.split()[0]} {where if where not in ('', '0') else '-'}")
        return ", ".join(told)

    def _find_window(self):
        pid = self.pid
        if pid is None:
            return None
        found = self.session.windows("^" + re.escape(TITLE) + "$", pid)
        return found[0] if len(found) == 1 else None

    def running(self):
        return self.proc.poll() is None

    def closing(self):
        """Whether the program is ending: its window is gone or going, whether or not the process still runs
        (a slow machine takes its time over the exit). What the screen shows then is not the window's."""
        if not self.running():
            return True
        info = self.session.x(["xwininfo", "-id", str(self.window)], check=False)
        return "IsViewable" not in info

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def move_below(self):
        """Moves the window below where it opens, so that it and another run's can both be seen and clicked."""
        x, y = CLIENT_X, CLIENT_Y + CLIENT_H + 60
        self.session.x(["xdotool", "windowmove", "--sync", str(self.window), str(x), str(y)])
        self.wait(lambda: geometry(self.session, self.window)[1] >= y - 20, "the window to move")
        self.origin = geometry(self.session, self.window)[:2]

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
        return count_colour(self.snapshot(r), colour)

    def snapshot(self, r):
        if self.session.window_pixels:
            return self.session.window_pixels.snapshot(self.window, r)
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
            dot = self.snapshot((r[0] + 3, r[1] + r[3] // 2 - 3, 6, 6))  # the middle of the circular mark
            if sum(1 for i in range(0, len(dot), 4) if sum(dot[i:i + 3]) < 200) >= 6:
                rows.append(row)
        return rows

    def question_shown(self):
        """What the question label shows, as pixels."""
        return self.snapshot(LABEL1)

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

    def wait_box(self, timeout=REACTION):
        boxes = self.wait(self.boxes, "a message box", timeout)
        check(len(boxes) == 1, f"{len(boxes)} message boxes open at once")
        return boxes[0]

    def close_box(self, box, key="Return"):
        """Closes a message box from the keyboard, as a pupil would: it has the focus, OK is its button."""
        self.session.x(["xdotool", "windowactivate", "--sync", str(box), "key", "--clearmodifiers", key])
        self.wait(lambda: box not in self.boxes(), "the message box to close")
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

    def expect_exit(self, timeout=REACTION):
        """The program ends with exit code 0, asking nothing (at once, but a slow machine may take seconds)."""
        deadline = time.monotonic() + timeout
        while self.running():
            check(not self.boxes(), "a message box came up instead of the end")
            if time.monotonic() > deadline:
                raise Failure(f"the program did not end within {timeout} s; seen: {self.seen()}")
            time.sleep(0.02)
        check(self.proc.returncode == 0, f"exit code {self.proc.returncode}, expected 0\n{self.stderr()}")

    def close(self):
        """Closes the window through the window manager, as its close box does; the program must end."""
        self.session.x(["wmctrl", "-i", "-c", hex(self.window)])
        self.expect_exit()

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
        self.start_seen()

    def start_seen(self):
        """The window shows a started test."""
        self.wait(lambda: not self.title_picture_shown(), "the title picture to go")
        self.wait(self.command4_shown, "Command4 in place of Command1")
        check(not self.command1_shown(), "Command1 still shown after the start")
        self.expect_quiet(0.1)

    def answer(self, row):
        """Selects the option on a row and has it checked: the status line must say it was accepted."""
        self.click(row)
        self.wait(lambda: self.selected_rows() == [row], f"the option on row {row} to be selected alone")
        self.click("Command2")
        self.wait(lambda: self.answer_accepted_shown() or self.boxes(), "the answer to be accepted")
        check(not self.boxes(), f"a message box came up on checking the option of row {row}")

    def next_question(self):
        """Moves on: the status line clears and the question number changes."""
        number = self.snapshot(LABEL6)
        self.click("Command4")
        self.wait(lambda: not self.answer_accepted_shown() and self.snapshot(LABEL6) != number, "the next question")
        check(not self.boxes(), "a message box came up on moving on")
        check(not self.selected_rows(), "an option is still selected on the next question")
