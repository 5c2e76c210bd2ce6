#!/usr/bin/env python3
"""Takes the built program through a short test under valgrind's memcheck and fails on memory that the
program's own code loses.

The program runs on a desktop of its own (tests/desktop) with openbox, as a pupil starts it; xdotool clicks
through a start, a refused check and its message box, five answered questions, the grade and its message box,
and the end.
Then valgrind's report must hold no block definitely lost, and no other memcheck error, with a frame in
engine/, ui/ or app/. What Qt, fontconfig or D-Bus lose on their own for the life of the process is listed
and passed over.

    valgrind_leaks.py PROGRAM SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

# The places of the controls and the waiting, as the end-to-end driver has them; no bytecode cache is
# left in the source tree.
sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "e2e"), os.path.join(here, "..", "desktop")]
from desktop import Desktop  # noqa: E402
from places import BOX_TITLE, BUTTONS, TITLE, centre, option_row  # noqa: E402
from xsession import Failure, wait_until  # noqa: E402

ERRORS = 42  # valgrind's exit code when it found an error
SKIPPED = 77
OWN_DIRS = ("engine", "ui", "app")
QT_FOR_THE_PROCESS = ("QSpiAccessibleBridge::QSpiAccessibleBridge",)
# Seconds for the program under memcheck, many times slower than without, to answer a step on a busy machine.
REACTION = 120

COMMAND1, COMMAND2, COMMAND3, COMMAND4 = (centre(BUTTONS[f"Command{n}"]) for n in range(1, 5))
# The mark of the option button on the top row, whichever option stands there.
TOP_OPTION = (option_row(0)[0] + 6, centre(option_row(0))[1])


class Display:
    """The X tools on a desktop."""

    def __init__(self, desktop):
        self.env = dict(desktop.env, LANG="C.UTF-8")

    def x(self, *args, check=True):
        done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=REACTION)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def windows(self, pid, title):
        found = self.x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                       "^" + title + "$", check=False)
        return [int(w) for w in found.split()]


class Program:
    """The program under memcheck, and the pupil's hands on its window."""

    def __init__(self, display, program, tmp):
        self.display = display
        # One report a process: a child that libdbus forks to look for a session bus writes its own.
        self.proc = subprocess.Popen(
            ["valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite",
             f"--error-exitcode={ERRORS}", "--num-callers=40", "--xml=yes",
             f"--xml-file={os.path.join(tmp, 'memcheck.%p.xml')}", program],
            env=display.env, cwd=display.env["HOME"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        # valgrind runs the program in its own process: the window's pid is the one started here.
        window = wait_until(lambda: self.display.windows(self.proc.pid, TITLE) or self.ended(), REACTION,
                            "the program's window")
        if self.ended():
            raise Failure(f"the program ended before its window opened (exit {self.proc.returncode})")
        info = display.x("xwininfo", "-id", str(window[0]))
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        self.origin = (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]))
        self.report = os.path.join(tmp, f"memcheck.{self.proc.pid}.xml")
        self.settle()

    def cpu_time(self):
        try:
            with open(f"/proc/{self.proc.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:  # ended and reaped
            return None
        return int(fields[11]) + int(fields[12])  # utime and stime, in clock ticks

    def settle(self, quiet=0.4, timeout=REACTION):
        """Waits until the program has used no CPU for a while: under valgrind it takes long over every
        event, and a click sent before it has handled the last one may reach a window that is not yet in
        the state the click is meant for (a message box not yet shown, or not yet gone)."""
        deadline = time.monotonic() + timeout
        last, since = self.cpu_time(), time.monotonic()
        while time.monotonic() - since < quiet:
            if self.ended() or time.monotonic() > deadline:
                return
            time.sleep(0.05)
            now = self.cpu_time()
            if now != last:
                last, since = now, time.monotonic()

    def ended(self):
        return self.proc.poll() is not None

    def click(self, at):
        x, y = self.origin[0] + at[0], self.origin[1] + at[1]
        self.display.x("xdotool", "mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1")
        self.settle()

    def close_box(self):
        """Waits for a message box and closes it with Return, as a pupil would."""
        box = wait_until(lambda: self.display.windows(self.proc.pid, BOX_TITLE) or self.ended(), REACTION,
                         "a message box")
        if self.ended():
            raise Failure(f"the program ended instead of showing a message box (exit {self.proc.returncode})")
        self.display.x("xdotool", "windowactivate", "--sync", str(box[0]), "key", "Return")
        wait_until(lambda: not self.display.windows(self.proc.pid, BOX_TITLE), REACTION, "the message box to close")
        self.settle()

    def wait_end(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure(f"the program did not end within {timeout} s")


def short_test(program):
    program.click(COMMAND1)
    program.click(COMMAND2)  # nothing selected
    program.close_box()
    for question in range(5):
        if question > 0:
            program.click(COMMAND4)
        program.click(TOP_OPTION)
        program.click(COMMAND2)
    program.click(COMMAND3)  # the grade
    program.close_box()
    program.click(COMMAND3)


def frames(error):
    return [(frame.findtext("fn", "?"), frame.findtext("dir", ""), frame.findtext("file", ""),
             frame.findtext("line", ""), frame.findtext("obj", "")) for frame in error.iter("frame")]


def in_own_code(frame, source_dir):
    return any(frame[1] == os.path.join(source_dir, d) or frame[1].startswith(os.path.join(source_dir, d) + os.sep)
               for d in OWN_DIRS)


def own(error, source_dir):
    """Whether the program's own code is to blame: it called the allocator (or the failing call) itself, or
    the stack runs through a function of its own. main alone does not count: it hands control to Qt, whose
    start-up and event loop are below every frame of every stack."""
    stack = [f for f in frames(error) if "vgpreload_memcheck" not in f[4]]  # the allocator's own frames
    if stack and in_own_code(stack[0], source_dir):
        return True
    # Qt starts its screen-reader bridge, with a D-Bus thread, at the window's first accessibility call and
    # keeps it for the life of the process; whether valgrind finds it lost depends on how far that thread got.
    if any(f[0].startswith(QT_FOR_THE_PROCESS) for f in stack):
        return False
    return any(in_own_code(f, source_dir) and f[0] != "main" for f in stack)


def counted(error):
    """Blocks definitely lost, and every memcheck error that is not about leaks."""
    kind = error.findtext("kind")
    return kind == "Leak_DefinitelyLost" or not kind.startswith("Leak_")


def describe(error, source_dir, depth):
    kind = error.findtext("kind")
    what = error.findtext("xwhat/text") or error.findtext("what") or kind
    lines = [f"{what}"]
    for fn, directory, file, line, obj in frames(error)[:depth]:
        where = f"{os.path.relpath(os.path.join(directory, file), source_dir)}:{line}" if file else obj
        lines.append(f"      {fn}  ({where})")
    return "\n".join(lines)


def main():
    usage = "usage: valgrind_leaks.py PROGRAM SOURCE_DIR"
    if sys.argv[1:] in (["--help"], ["-h"]):
        print(usage)
        return 0
    if len(sys.argv) != 3:
        print(usage, file=sys.stderr)
        return 2
    program, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if ".debug_info" not in subprocess.run(["readelf", "-S", program], capture_output=True, text=True).stdout:
        print("SKIPPED: the program was built without debug information, so its frames cannot be told apart")
        return SKIPPED
    tmp = tempfile.mkdtemp(prefix="valgrind-leaks-")
    started = time.monotonic()
    run = None
    with Desktop(screen="1600x1200x24", wm="openbox") as desktop:
        try:
            run = Program(Display(desktop), program, tmp)
            print(f"window open under valgrind after {time.monotonic() - started:.1f} s")
            short_test(run)
            code = run.wait_end(REACTION)
        except Failure as failure:
            desktop.keep()
            print(f"FAILED: {failure} (files in {tmp})")
            return 1
        finally:
            if run is not None and not run.ended():
                run.proc.kill()
                run.proc.wait()
    print(f"a short test to its end, exit code {code}, in {time.monotonic() - started:.1f} s")
    if code not in (0, ERRORS):
        print(f"FAILED: exit code {code} (files in {tmp})")
        return 1

    errors = [e for e in ElementTree.parse(run.report).getroot().findall("error") if counted(e)]
    ours = [e for e in errors if own(e, source_dir)]
    print(f"memcheck: {len(errors)} error(s) or block(s) definitely lost, {len(ours)} of them the program's")
    for error in errors:
        if error in ours:
            print("  THE PROGRAM'S: " + describe(error, source_dir, 16))
        else:
            print("  not the program's: " + describe(error, source_dir, 6))
    if ours:
        print(f"FAILED: the program's own code loses memory or misuses it (files in {tmp})")
        return 1
    shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
