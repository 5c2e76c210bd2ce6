"""The program's entry as a desktop starts it: it reads no command line, and every run draws its own test."""

import os
import time

from places import CLIENT_H, CLIENT_W, CLIENT_X, CLIENT_Y, COMMAND1, COMMAND1_YELLOW, LABEL11, LABEL13
from xsession import check, frame_extents, geometry

# Arguments that Qt itself takes, each set enough to change the window if they reached it.
QT_ARGUMENTS = [
    ["-reverse", "-style", "windows", "-geometry", "10x10+0+0"],
    ["-qwindowgeometry", "300x200+5+5", "-qwindowtitle", "Другое окно", "-name", "other-class",
     "-style", "fusion"],
    ["-platform", "offscreen"],
    ["-display", ":999"],
    ["-stylesheet", "missing.qss", "-widgetcount", "-nograb", "-session", "other"],
]


def focus_frame_shown(app):
    """Command1 shows the dotted frame of the keyboard's focus across its face: the window manager has given the
    window the keyboard, a moment after it opened (on a busy machine, after the first look at it)."""
    x, y, w, _ = COMMAND1
    return app.count((x + 4, y + 4, w - 8, 1), COMMAND1_YELLOW) < (w - 8) * 3 // 4


def opening(s, app):
    """Everything a pupil and the desktop see of a window that has just opened and has the keyboard: its title,
    class, icon, place, frame, and the pixels of its client area but the clock's, which moves on."""
    app.wait(lambda: focus_frame_shown(app), "the keyboard's focus frame on Command1")
    x, y, w, h = geometry(s, app.window)
    pixels = bytearray(s.fb.snapshot((x, y, w, h)))
    for left, top, width, height in (LABEL11, LABEL13):
        for row in range(top, top + height):
            pixels[4 * (row * w + left):4 * (row * w + left + width)] = bytes(4 * width)
    props = s.x(["xprop", "-id", str(app.window), "WM_NAME", "_NET_WM_NAME", "WM_CLASS", "_NET_WM_ICON",
                 "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS"])
    return (x, y, w, h), frame_extents(s, app.window), props, bytes(pixels)


def scenario_command_line(s, rng):
    """Started with arguments that Qt would take, the program opens exactly the window it opens without."""
    app = s.launch()
    expected = opening(s, app)
    check(expected[0] == (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), f"the window opened at {expected[0]}")
    app.close()
    for args in QT_ARGUMENTS:
        app = s.launch(args=args)
        seen = opening(s, app)
        for what, a, b in zip(("place", "frame", "properties", "client area"), expected, seen):
            check(a == b, f"started with {' '.join(args)}, the window differs in its {what}"
                  + (f": {b}, not {a}" if what != "client area" else ""))
        app.close()
        print(f"  {' '.join(args)}: the same window")


# What a KDE session tells Qt, in its variables and in kdeglobals: another font, icon theme and colours, and
# icons on dialog buttons.
KDE_VARIABLES = {"XDG_CURRENT_DESKTOP": "KDE", "XDG_SESSION_DESKTOP": "KDE", "DESKTOP_SESSION": "plasma",
                 "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5"}
KDE_GLOBALS = """[General]
font=DejaVu Serif,14,-1,5,50,0,0,0,0,0
[Icons]
Theme=Adwaita
[KDE]
ShowIconsOnPushButtons=true
[Colors:Window]
BackgroundNormal=40,40,90
ForegroundNormal=250,250,0
[Colors:Button]
BackgroundNormal=90,40,40
ForegroundNormal=0,250,250
"""


def scenario_kde_theme(s, rng):
    """In a KDE session the window and its message box are the very ones of a bare X session."""
    def seen(app):
        shown = opening(s, app)
        app.start()
        box = app.expect_box(lambda: app.click("Command4"))
        app.answer(rng.randrange(4))
        app.click("Command3")
        app.expect_exit()
        return shown, box

    bare = seen(s.launch())
    os.makedirs(s.env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "kdeglobals"), "w") as f:
        f.write(KDE_GLOBALS)
    s.env.update(KDE_VARIABLES)
    kde = seen(s.launch())
    for what, a, b in zip(("place", "frame", "properties", "client area", "message box"), (*bare[0], bare[1]),
                          (*kde[0], kde[1])):
        check(a == b, f"in a KDE session the window differs in its {what}"
              + (f": {b[:2]} against {a[:2]}" if what == "message box" else ""))


QUESTIONS_READ = 6  # orders of 22 questions begin in 22!/16! = 5.4e7 ways: four runs collide with p < 1.2e-7


def question_order(app):
    """The first questions of a run's order, as the question label shows them (answered to move on)."""
    shown = [app.question_shown()]
    for _ in range(QUESTIONS_READ - 1):
        app.answer(0)
        app.next_question()
        shown.append(app.question_shown())
    check(len(set(shown)) == QUESTIONS_READ, "a question came twice in one run, or its label did not change")
    return tuple(shown)


def start_two_in_one_second(s):
    """Two runs whose tests start (and so draw their order) within the same second of the clock: both are
    clicked just after a second begins, and each has drawn its order by the time its title picture goes, which
    a busy machine may show only after that second."""
    took = []
    for _ in range(10):
        first, second = s.launch(), s.launch()
        second.move_below()
        time.sleep(1.02 - time.time() % 1)
        began = time.time()
        first.click("Command1")
        second.click("Command1")
        for app in (first, second):
            app.wait(lambda: not app.title_picture_shown(), "the title picture to go")
        took.append(time.time() - began)
        for app in (first, second):
            app.start_seen()
        if int(began + took[-1]) == int(began):
            return first, second
        for app in (first, second):
            app.close()
    check(False, "two tests could not be seen started within one second in ten tries: they took "
          + ", ".join(f"{t:.2f} s" for t in took))


def scenario_runs_differ(s, rng):
    """Two runs started in the same second and two started seconds apart draw four different orders."""
    runs = list(start_two_in_one_second(s))
    orders = [question_order(app) for app in runs]
    for app in runs:
        app.close()
    for _ in range(2):
        time.sleep(2)
        app = s.launch()
        app.start()
        orders.append(question_order(app))
        app.close()
    names = {}
    labels = [" ".join(str(names.setdefault(q, len(names) + 1)) for q in order) for order in orders]
    print("  orders (questions numbered as first seen): " + "; ".join(labels))
    for i in range(len(orders)):
        for j in range(i + 1, len(orders)):
            check(orders[i] != orders[j], f"runs {i + 1} and {j + 1} ({'same second' if j == 1 else 'apart'}) "
                  f"drew the same order")

