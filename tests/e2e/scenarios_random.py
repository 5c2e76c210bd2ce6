"""Random clicks anywhere in the client area."""

import time

from places import CLIENT_H, CLIENT_W, CLIENT_X, CLIENT_Y, COMMAND1, COMMAND2, COMMAND3, COMMAND4, OPTION_H, \
    inside, option_row
from xsession import check, geometry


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
        open_boxes = [] if app.closing() else app.boxes()
        if open_boxes:
            check(recent & set(MAY_BOX), f"{where} brought a message box")
            app.close_box(open_boxes[0], rng.choice(("Return", "space")))
            boxes += 1
        picture, command1, grade, rows = (app.title_picture_shown(), app.command1_shown(), app.grade_shown(),
                                          app.selected_rows())
        # Read after the reading: a window that is going shows the screen behind it, which is no change of its.
        if app.closing():
            check("Command3" in recent, f"{where} ended the program, after clicks on {recent}")
            app.expect_exit()
            app = s.launch()
            runs += 1
            last, started, graded = [], False, False
            continue
        # A window carries out one test: it starts on Command1, grades on Command3, and neither goes back.
        if not started and not picture:
            started, starts = True, starts + 1
            check("Command1" in recent, f"{where}: the test started after clicks on {recent}")
        elif started:
            check(not picture and not command1, f"{where}: the opening state is back")
        if not graded and grade:
            graded, grades = True, grades + 1
            check("Command3" in recent, f"{where}: a grade came up after clicks on {recent}")
        elif graded:
            check(grade, f"{where}: the grade went")
        check(len(rows) <= 1, f"{where}: options selected on rows {rows}")
        if i % 50 == 49:
            check(geometry(s, app.window) == (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), f"{where}: window moved")
    print(f"  {clicks} clicks in {runs} run(s) ({runs - 1} ended by Exit): {starts} start(s), {grades} grade(s), "
          f"{boxes} message box(es) closed")
    app.close()
