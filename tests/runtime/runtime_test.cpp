/*
 * Checks the rules of Form1Runtime on a RecordingForm, which logs the calls that draw on the
 * window. A call that must be refused or ignored is proved so by two things together: the log
 * gains nothing and the TestState stays equal to a copy or to a fresh one. Setting up a form
 * writes to the log as well, so tests clear it, or note its size, just before the step they judge.
 * What is expected comes from the tables in the expected namespace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "form1_rules.h"
#include "recording_moves.h"

namespace {

using C = Control;

// Casts each index to a Control, so the enum's values must run from 0 without gaps, in step with
// ControlNames.
std::vector<Control> AllControls() {
  std::vector<Control> all;
  for (std::size_t i = 0; i < ControlNames.size(); ++i) all.push_back(static_cast<Control>(i));
  return all;
}

std::vector<Control> Of(std::initializer_list<expected::Kind> kinds) {
  std::vector<Control> controls;
  for (const expected::ControlLook& look : expected::Controls) {
    if (std::find(kinds.begin(), kinds.end(), look.kind) != kinds.end())
      controls.push_back(look.control);
  }
  return controls;
}

std::vector<Control> Plus(std::vector<Control> controls, Control more) {
  controls.push_back(more);
  return controls;
}

// `takes` is the full list for the operation: any control left out of it is expected to be
// refused.
struct Operation {
  const char* name;
  std::function<void(form1::Form1Runtime&, Control)> call;
  std::vector<Control> takes;
};

// SetValue stands here twice because its controls depend on the value: True is also taken by a
// command button, where it runs the click, while False is for option buttons alone.
std::vector<Operation> Operations() {
  using K = expected::Kind;
  using R = form1::Form1Runtime;
  const std::vector<Control> captioned =
      Of({K::Label, K::Frame, K::OptionButton, K::CommandButton});
  return {
      {"SetCaption", [](R& r, Control c) { r.SetCaption(c, "x"); }, captioned},
      {"GetCaption", [](R& r, Control c) { r.GetCaption(c); }, captioned},
      {"GetValue", [](R& r, Control c) { r.GetValue(c); }, Of({K::OptionButton})},
      {"SetValue True", [](R& r, Control c) { r.SetValue(c, true); },
       Of({K::OptionButton, K::CommandButton})},
      {"SetValue False", [](R& r, Control c) { r.SetValue(c, false); }, Of({K::OptionButton})},
      {"SetVisible", [](R& r, Control c) { r.SetVisible(c, true); },
       Of({K::Label, K::OptionButton, K::CommandButton})},
      {"SetBackColor",
       [](R& r, Control c) {
         r.SetBackColor(c, {1, 2, 3});
       },
       Of({K::OptionButton})},
      {"Move", [](R& r, Control c) { r.Move(c, 10, 20); },
       Of({K::OptionButton, K::CommandButton, K::PictureBox})},
      {"SetEnabled", [](R& r, Control c) { r.SetEnabled(c, true); },
       Plus(Of({K::CommandButton}), C::Timer1)},
      {"Click", [](R& r, Control c) { r.Click(c); }, Of({K::CommandButton})},
  };
}

// Every operation refuses, the same way and before anything is drawn, each control it does not
// take, and takes the others.
TEST(Runtime, RefusesEveryControlAnOperationDoesNotTake) {
  for (const Operation& operation : Operations()) {
    for (Control control : AllControls()) {
      SCOPED_TRACE(std::string(operation.name) + " " + NameOf(control));
      RecordingForm form;
      // Some of the calls taken, such as Click on Command1, start the test and need numbers to
      // draw.
      form.DrawFrom(SeededDraws(1));
      const bool taken = std::find(operation.takes.begin(), operation.takes.end(), control) !=
                         operation.takes.end();
      if (taken) {
        EXPECT_NO_THROW(operation.call(form.Runtime(), control));
      } else {
        EXPECT_THROW(operation.call(form.Runtime(), control), std::invalid_argument);
        EXPECT_TRUE(form.Log().empty());
        // A default TestState is the right measure because the form is new for each pair of
        // operation and control, and nothing has been started on it.
        EXPECT_EQ(form.State(), TestState{});
      }
    }
  }
}

struct Unclickable {
  const char* how;
  std::function<void(form1::Form1Runtime&, Control)> make;
};

// A hidden or disabled button takes no click, whether the engine or the layout made it so; shown
// and enabled again, it does (on a started test each of them draws something).
TEST(Runtime, AHiddenOrDisabledButtonTakesNoClick) {
  const std::vector<Unclickable> ways = {
      {"hidden", [](form1::Form1Runtime& r, Control c) { r.SetVisible(c, false); }},
      {"disabled", [](form1::Form1Runtime& r, Control c) { r.SetEnabled(c, false); }},
  };
  for (const Unclickable& way : ways) {
    for (Control button : {C::Command1, C::Command2, C::Command3, C::Command4}) {
      SCOPED_TRACE(std::string(way.how) + " " + NameOf(button));
      RecordingForm form;
      Start(form);
      form.DrawFrom(SeededDraws(2));
      // Copied before the button is hidden or disabled, so the comparison also shows that doing
      // this leaves the test's state alone.
      const TestState started = form.State();
      way.make(form.Runtime(), button);
      // SetVisible is itself logged, and would otherwise look like an effect of the click.
      form.ClearLog();
      form.Click(button);
      EXPECT_TRUE(form.Log().empty());
      EXPECT_EQ(form.State(), started);
      EXPECT_TRUE(form.MessageBoxes().empty());
      EXPECT_FALSE(form.Ended());
      // Both are set, whichever was taken away, because the run may have hidden the button itself,
      // as the click of Command4 hides Command1.
      form.Runtime().SetVisible(button, true);
      form.Runtime().SetEnabled(button, true);
      form.ClearLog();
      form.Click(button);
      EXPECT_FALSE(form.Log().empty());
    }
  }
  RecordingForm form;  // Command4 opens hidden
  form.Click(C::Command4);
  EXPECT_TRUE(form.Log().empty());
  EXPECT_EQ(form.State(), TestState{});
}

// Value = True runs the button's Click nested, hidden or not; the start relies on it with
// Command4 still hidden.
TEST(Runtime, ValueTrueRunsTheClickOfAHiddenButton) {
  RecordingForm form;
  ASSERT_FALSE(form[C::Command4].visible);
  form.Runtime().SetValue(C::Command4, true);
  // Hiding Command1 is the first call of Command4's click, so finding it at the front shows that
  // SetValue drew nothing of its own before it.
  EXPECT_EQ(form.Log().front(), VisibleCall(C::Command1, false));
  EXPECT_EQ(form.State().QuestionNumber, 1);
  EXPECT_TRUE(form[C::Command4].visible);
}

// closesWindow tells the two endings apart: at End the runtime must close the window, while at
// Closed the window is already closing and no close call may be logged.
struct Ending {
  const char* how;
  std::function<void(RecordingForm&)> end;
  bool closesWindow;
};

// After the end nothing is handled: no click, no tick, no nested run, no draw.
TEST(Runtime, NothingIsHandledAfterTheEnd) {
  const std::vector<Ending> endings = {
      {"End",
       [](RecordingForm& form) {
         // A right answer opens no message box, which the last check of the test counts on.
         Check(form, RightOption(form.State()));
         form.Click(C::Command3);
       },
       true},
      {"Closed", [](RecordingForm& form) { form.Closed(); }, false},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    RecordingForm form;
    Start(form);
    ending.end(form);
    ASSERT_TRUE(form.Ended());
    EXPECT_EQ(form.WindowClosed(), ending.closesWindow);
    // Closed draws nothing, so there the log still ends with the last call that presented question
    // 1.
    EXPECT_EQ(form.Log().back(), ending.closesWindow ? CloseCall() : PresentCalls(1).back());
    EXPECT_FALSE(form[C::Timer1].enabled);
    const TestState atTheEnd = form.State();
    const std::size_t calls = form.Log().size();
    // Click alone would prove little for a button that is hidden at this point, as it is ignored
    // anyway; SetValue runs hidden buttons too, so only the end can stop it.
    for (Control button : {C::Command1, C::Command2, C::Command3, C::Command4}) {
      form.Click(button);
      form.Runtime().SetValue(button, true);
    }
    form.Tick();
    form.Runtime().End();
    EXPECT_EQ(form.State(), atTheEnd);
    EXPECT_EQ(form.Log().size(), calls);
    EXPECT_EQ(form.CallsAfterEnd(), 0);
    EXPECT_TRUE(form.MessageBoxes().empty());
  }
}

TEST(Runtime, TicksOnlyWhileTheTimerIsEnabled) {
  RecordingForm form;
  // The timer is enabled from the opening, so a tick counts even before the start. The second
  // tick, after disabling, must leave the count at 1.
  form.Tick();
  EXPECT_EQ(form.State().ElapsedSeconds, 1);
  EXPECT_EQ(form[C::Label13].caption, "1");
  form.Runtime().SetEnabled(C::Timer1, false);
  form.ClearLog();
  form.Tick();
  EXPECT_EQ(form.State().ElapsedSeconds, 1);
  EXPECT_TRUE(form.Log().empty());
}

// The question, the error count after its heading and the grade are read out as they are set;
// the other captions are not.
TEST(Runtime, AnnouncesTheQuestionTheErrorsAndTheGrade) {
  RecordingForm form;
  const TestState& state = form.State();
  form.WhileMessageBoxOpen([](const MessageBoxShown&) {});
  Start(form);
  std::vector<std::string> expected = {std::string(expected::Bank()[0].questionText)};
  EXPECT_EQ(form.Announcements(), expected);
  const std::string errors = std::string(expected::Look(C::Label3).caption) + " ";
  // Questions 1 and 2 are answered wrong and 3 to 5 right, so the counts read out are 1, 2, 2, 2,
  // 2: the count is announced after each check, changed or not. Question q is entry q - 1 of the
  // bank, which holds only while the start keeps the bank's order. The grade is then that of 5
  // questions with 2 errors.
  for (int q = 1; q <= 5; ++q) {
    if (q > 1) {
      form.Click(C::Command4);
      expected.emplace_back(expected::Bank()[static_cast<std::size_t>(q - 1)].questionText);
    }
    Check(form, q <= 2 ? WrongOption(state) : RightOption(state));
    expected.push_back(errors + std::to_string(std::min(q, 2)));
  }
  form.Click(C::Command3);
  expected.emplace_back(expected::GradeText(expected::ExactGrade(5, 2)));
  EXPECT_EQ(form.Announcements(), expected);
}

// The arrow keys go through the options as they stand: from the top as each start arranges them,
// of two at one height the left one first, and where all four open in one place, in their order.
TEST(OptionsInPlaceOrder, FromTheTopAsTheyStand) {
  RecordingForm opened;
  EXPECT_EQ(form1::OptionsInPlaceOrder(opened.Runtime()), expected::Options);
  for (const expected::Arrangement& arrangement : expected::Arrangements) {
    // The first and last roll of each arrangement are tried, so a limit off by one would show up
    // as another arrangement's rows.
    for (int roll : {arrangement.firstRoll, arrangement.lastRoll}) {
      SCOPED_TRACE(roll);
      RecordingForm form;
      Start(form, InIdOrder(), roll);
      EXPECT_EQ(form1::OptionsInPlaceOrder(form.Runtime()), arrangement.rows);
    }
  }
  // Option4, Option1 and Option3 share one top, with Option1's own left lying between 100 and
  // 2000, so they come in that order. Option2 has Option1's left but stands lower, at 2000, and
  // comes last: height decides before left.
  RecordingForm side;
  side.Runtime().Move(C::Option2, side[C::Option1].left, 2000);
  side.Runtime().Move(C::Option3, 2000, side[C::Option1].top);
  side.Runtime().Move(C::Option4, 100, side[C::Option1].top);
  EXPECT_EQ(form1::OptionsInPlaceOrder(side.Runtime()),
            (std::array<Control, 4>{C::Option4, C::Option1, C::Option3, C::Option2}));
}

}  // namespace
