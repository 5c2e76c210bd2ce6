#!/usr/bin/env python3
"""Holds a floor of the start-up benchmark to the window it stands for: starts the program and then
the floor on a private headless desktop, reads each window's screen once it has settled, and fails
where the two differ outside the clock's digits, in place, size, title, icon or pixels. Leaves both
screenshots (and where they differ, a map of the differences) in OUT_DIR.

    floor_check.py qt OUT_DIR PROGRAM FLOOR
    floor_check.py wine OUT_DIR STATE PROGRAM FLOOR   (STATE: the Wine prefix tests/win32 made)
"""

import difflib
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "desktop"))
from desktop import Desktop, ends_with_parent  # noqa: E402
from screen import (Image, ScreenError, clock_in, geometry, managed_window, properties,  # noqa: E402
                    settled, wait_unmanaged)
from xsession import Framebuffer  # noqa: E402  (screen has put tests/e2e on the path)

WINE_RUN = os.path.join(here, "..", "tests", "win32", "wine-run")
# Generous: a loaded machine, a cold page cache, Wine starting its prefix's desktop.
TIMEOUT = 60
# What the window asks of the window manager and shows in its title bar and task list.
PROPERTIES = ("WM_NAME", "_NET_WM_NAME", "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS", "_NET_WM_ICON",
              "_NET_WM_WINDOW_TYPE", "WM_HINTS")


def shot(fb, command, env, end):
    """Starts command, and returns its window's place, properties and settled image; then ends
    it with end(process), and waits until its window has gone."""
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               preexec_fn=ends_with_parent)
    try:
        window = managed_window(env, TIMEOUT)
        rect = geometry(env, window)
        # The top-level window is the client area, in Qt and in Wine's managed windows alike.
        image = settled(fb, rect, clock_in((0, 0)), TIMEOUT,
                        alive=lambda: process.poll() is None)
        # Pixmaps and windows named by their ids, which differ from run to run.
        shown = re.sub(r"(id # [^:]*): 0x[0-9a-f]+", r"\1: (an id)", properties(env, window, PROPERTIES))
        return rect, shown, image
    finally:
        end(process)
        wait_unmanaged(env, TIMEOUT)


def kill(process):
    process.kill()
    process.wait()


def compare(name, program, floor, out_dir, labels=("program", "floor")):
    """Prints what differs between two shots, named by labels; True when nothing does."""
    (p_rect, p_props, p_image), (f_rect, f_props, f_image) = program, floor
    p_image.write_png(os.path.join(out_dir, f"{name}-{labels[0]}.png"))
    f_image.write_png(os.path.join(out_dir, f"{name}-{labels[1]}.png"))
    same = True
    if p_rect != f_rect:
        print(f"{name}: the {labels[0]} is at {p_rect}, the {labels[1]} at {f_rect} (x, y, width, height)")
        same = False
    if p_props != f_props:
        lines = difflib.unified_diff(p_props.splitlines(), f_props.splitlines(), *labels,
                                     lineterm="", n=0)
        print(f"{name}: the windows' properties differ:")
        for line in lines:
            print(line if len(line) < 200 else line[:200] + " ...")
        same = False
    mask = clock_in((0, 0))
    count, box = p_image.masked(mask).differences(f_image.masked(mask))
    if count:
        marked = bytearray(p_image.data)
        a, b = p_image.masked(mask).data, f_image.masked(mask).data
        for i in range(0, len(a), 4):
            if a[i:i + 3] != b[i:i + 3]:
                marked[i:i + 3] = b"\0\0\xff"
        Image(p_image.width, p_image.height, bytes(marked)).write_png(
            os.path.join(out_dir, f"{name}-differences.png"))
        print(f"{name}: {count} pixels differ outside the clock's digits, within {box} "
              f"(x, y, width, height in the window); {name}-differences.png marks them red")
        same = False
    print(f"{name}: {'the same' if same else 'DIFFERENT'}; screenshots in {out_dir}")
    return same


def main():
    if len(sys.argv) < 2 or (sys.argv[1], len(sys.argv)) not in (("qt", 5), ("wine", 6)):
        sys.exit(__doc__.split("\n\n")[1])
    kind, out_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    with Desktop(wm="openbox", bus=False, framebuffer=True) as desktop:
        fb = Framebuffer(desktop.framebuffer)
        env = dict(desktop.env, LANG="C.UTF-8", QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="disabled:", FIRST_FRAME_STAY="1")
        try:
            if kind == "qt":
                program, floor = sys.argv[3:5]
                shots = [shot(fb, [p], env, kill) for p in (program, floor)]
                return 0 if compare("qt", *shots, out_dir) else 1
            state, program, floor = sys.argv[3:6]
            with open(state) as f:
                prefix = f.read().strip()

            def end_prefix(process):
                # Every process of the prefix, its desktop too, which lives on this screen.
                subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(env, WINEPREFIX=prefix))
                kill(process)
            shots = [shot(fb, [WINE_RUN, state, exe], env, end_prefix) for exe in (program, floor)]
            return 0 if compare("win32", *shots, out_dir) else 1
        except ScreenError as error:
            desktop.keep()
            print(f"floor_check: {error}")
            return 1


if __name__ == "__main__":
    sys.exit(main())
