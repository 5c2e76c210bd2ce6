"""Scenarios through the window manager: closing, and the fixed size under openbox and under mutter."""

import re
import time

from places import CLIENT_H, CLIENT_W, CLIENT_X, CLIENT_Y
from xsession import (REACTION, check, drag_window, frame_extents, geometry, net_atoms, wait_until,
                      window_state)
from scenarios_test import answer_questions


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
        app = s.launch_again(app)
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
        wait_until(lambda: state(app)[:2] == (expected, True), REACTION, "the window back in place",
                   lambda: f"the window at {state(app)}")
        # Mapped again, it is repainted a moment later (under Wine later still): wait for the paint.
        app.wait(lambda: not app.running() or app.title_picture_shown(), "the window repainted")
        check(app.running() and app.title_picture_shown(), "the window did not come back as it was")
    app.start()
    app.answer(rng.randrange(4))
    app.close()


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

    def keyboard_resize_plain(window):
        # mutter lets the keyboard go on Alt+F8 a moment before it takes it for the resize, and keys sent
        # meanwhile reach the window (seen under load: the resize waited with the arrows gone). It stays in
        # the resize until Return: Right is pressed until the window has grown, as a person would.
        keys("alt+F8")(window)
        before = geometry(s, window)
        wait_until(lambda: not s.x(["xdotool", "key", "Right"]) and geometry(s, window) != before, REACTION,
                   "the plain window to grow from the keyboard after Alt+F8")
        s.x(["xdotool", "key", "Return"])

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
        ("keyboard resize Alt+F8", keys("alt+F8", "Right", "Right", "Down", "Return"), keyboard_resize_plain),
        ("drag of the frame's corner", drag("1")),
        ("Super + middle drag", drag("2", "super")),
    ]
    for what, attempt, *on_plain in attempts:  # each on a fresh run, so that one that takes effect spoils no other
        app = s.launch_again(app)
        plain, window = s.plain_window()
        before = window_state(s, window)
        # The window manager takes requests in turn: once the plain window has changed, it has dealt with the
        # program's.
        attempt(app.window)
        (on_plain[0] if on_plain else attempt)(window)
        wait_until(lambda: window_state(s, window) != before, REACTION, f"{what} to change the plain window",
                   lambda: f"the plain window as before, {before}")
        time.sleep(0.1)
        plain.terminate()
        plain.wait()
        where = window_state(s, app.window)
        check(where == opening, f"{what} took effect: {where}")
        check(app.running() and not app.boxes(), f"the program ended or asked something on {what}")
        app.wait(lambda: app.title_picture_shown() and app.command1_shown(), f"the opening state after {what}")
        print(f"  {what}: refused")
    app.close()
