"""Scenarios of whole and partial tests, one run or two at once."""

from places import CLIENT_H, CLIENT_W, CLIENT_X, CLIENT_Y, LABEL11, LABEL13
from xsession import check, geometry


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
    return boxes


def scenario_two_copies(s, rng):
    """Two runs at once have independent windows and tests."""
    first = s.launch()
    second = s.launch()
    check(first.window != second.window, "both runs share one window")
    for app in (first, second):
        check(geometry(s, app.window) == (CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H), "a window opened elsewhere")
    second.move_below()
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
