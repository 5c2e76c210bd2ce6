/*
 * Checks what Command3 does at the end of a test: show a grade, refuse while a question is open,
 * or end the program. The grade tests either build the counters directly and call Command3_Click,
 * or play a test through the form's buttons. From five evaluated questions on, the first press
 * grades and the second ends; below five, or before the start, the first press ends with no grade.
 * An open question is refused in both ranges and does not count as a press.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "recording_moves.h"

namespace {

// The order is part of the expectation: the clock is stopped and the grade caption is in place
// before the message box, which comes last because it holds up the handler while it is open.
std::vector<WindowCall> GradingCalls(int grade) {
  return {VisibleCall(Control::Command4, false),
          VisibleCall(Control::Label7, false),
          EnabledCall(Control::Timer1, false),
          VisibleCall(Control::Label14, true),
          CaptionCall(Control::Label14, GradeCaption(grade)),
          MsgBoxCall(expected::ShowTheTeacher)};
}

// A test with `questions` reached and evaluated, `errors` of them wrong, as the counters stand.
TestState Evaluated(int questions, int errors) {
  // Builds the state without playing, so any pair of counts is cheap to reach. CheckedCount equals
  // QuestionNumber, which means no question is open and Command3 is not refused. Positions in
  // QuestionOrder start at 1.
  TestState state;
  for (int p = 1; p <= QuestionCount; ++p) state.QuestionOrder[p] = static_cast<std::uint8_t>(p);
  state.StartCount = 1;
  state.LayoutRoll = 60;
  state.QuestionNumber = questions;
  state.CheckedCount = questions;
  state.ErrorCount = errors;
  return state;
}

// Every pair of counts that can occur, against exact arithmetic on fractions.
TEST(Grade, AgreesWithExactFractionsForEveryReachableCount) {
  // Five is the smallest count that earns a grade; EndsAtOnce covers the smaller ones.
  for (int n = 5; n <= QuestionCount; ++n) {
    for (int e = 0; e <= n; ++e) {
      SCOPED_TRACE(std::to_string(n) + " questions, " + std::to_string(e) + " errors");
      TestState state = Evaluated(n, e);
      RecordingForm form;
      Command3_Click(state, form.Runtime());
      EXPECT_EQ(form.Log(), GradingCalls(expected::ExactGrade(n, e)));
      EXPECT_EQ(state.ExitPressCount, 1);
    }
  }
}

// The known points of the table, including each lower bound hit exactly.
TEST(Grade, GivesTheKnownGrades) {
  struct Case {
    int questions;
    int errors;
    int grade;
  };
  // The rows sit on both sides of each step in the share of right answers. 10 questions with 1
  // error is exactly 0.9 and still a 5, 8 with 2 is 0.75 and a 4, and 14 with 7 is 0.5 and a 3.
  // One more error at 14 leaves 6/14, which is a 2.
  const std::vector<Case> cases = {
      {22, 0, 5},  {22, 2, 5},  {22, 3, 4}, {22, 5, 4}, {22, 6, 3}, {22, 11, 3},
      {22, 12, 2}, {22, 22, 2}, {5, 0, 5},  {5, 1, 4},  {5, 2, 3},  {5, 3, 2},
      {5, 5, 2},   {10, 1, 5},  {20, 2, 5}, {20, 3, 4}, {20, 5, 4}, {8, 2, 4},
      {12, 3, 4},  {16, 4, 4},  {16, 5, 3}, {6, 3, 3},  {14, 7, 3}, {14, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.errors));
    // The expected grade is itself held against the table, so the helper that the exhaustive test
    // relies on cannot drift together with the engine.
    EXPECT_EQ(expected::ExactGrade(c.questions, c.errors), c.grade);
    TestState state = Evaluated(c.questions, c.errors);
    RecordingForm form;
    Command3_Click(state, form.Runtime());
    EXPECT_EQ(form[Control::Label14].caption, GradeCaption(c.grade));
  }
}

TEST(Grade, APlayedTestIsGradedAndShown) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form, InReverseOrder(), 160);
  AnswerQuestions(form, state, 22, 2);
  form.ClearLog();
  int boxes = 0;
  // The callback looks at the form while the box is still open, which shows that the press count
  // and the caption were set beforehand. With 22 questions and 2 errors, 20/22 is about 0.91,
  // hence grade 5.
  form.WhileMessageBoxOpen([&](const MessageBoxShown&) {
    ++boxes;
    EXPECT_EQ(state.ExitPressCount, 1);
    EXPECT_EQ(form[Control::Label14].caption, GradeCaption(5));
  });
  form.Click(Control::Command3);
  // Without this count the checks inside the callback could be skipped unnoticed if no box opened.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(form.Log(), GradingCalls(5));
  EXPECT_FALSE(form[Control::Command4].visible);
  EXPECT_FALSE(form[Control::Label7].visible);
  EXPECT_FALSE(form[Control::Timer1].enabled);
  EXPECT_TRUE(form[Control::Label14].visible);
  EXPECT_EQ(form[Control::Label14].caption, GradeCaption(5));
  EXPECT_FALSE(form.Ended());
}

// Once the grade is shown, checking changes nothing and the next press of Command3 ends.
TEST(Grade, AfterTheGradeOnlyTheEndIsLeft) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form);
  AnswerQuestions(form, state, 7, 4);
  form.Click(Control::Command3);
  EXPECT_EQ(form[Control::Label14].caption, GradeCaption(2));
  // A copy is needed here: state is a reference to the form's live state, and comparing it with
  // itself would prove nothing.
  const TestState graded = state;
  form.ClearLog();
  form.Click(Control::Command2);
  for (Control option : expected::Options) Check(form, option);
  EXPECT_TRUE(form.Log().empty());
  EXPECT_EQ(state, graded);

  form.Click(Control::Command3);
  EXPECT_EQ(form.Log(), EndCalls());
  EXPECT_TRUE(form.Ended());
  EXPECT_EQ(form.CallsAfterEnd(), 0);
  EXPECT_EQ(state.ExitPressCount, 2);
  EXPECT_EQ(form[Control::Label14].caption, GradeCaption(2));
}

// --- The ends of the program ---

struct EndCase {
  const char* name;
  int questions;  // reached and evaluated; 0: not started
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndsAtOnce : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndsAtOnce, WithNoGradeAndNoMessage) {
  RecordingForm form;
  const TestState& state = form.State();
  // The zero case skips Start altogether, so Command3 is pressed on an untouched form.
  if (GetParam().questions > 0) {
    Start(form);
    AnswerQuestions(form, state, GetParam().questions, 1);
  }
  const TestState before = state;
  // The count is compared with its earlier value, so boxes shown while the questions were being
  // answered do not matter.
  const std::size_t boxes = form.MessageBoxes().size();
  form.ClearLog();
  form.Click(Control::Command3);
  EXPECT_EQ(form.Log(), EndCalls());
  EXPECT_TRUE(form.Ended());
  EXPECT_EQ(form.CallsAfterEnd(), 0);
  EXPECT_EQ(form.MessageBoxes().size(), boxes);
  // Ending without a grade leaves even ExitPressCount as it was, unlike ending after a grade,
  // where it goes up to 2.
  EXPECT_EQ(state, before);
  EXPECT_FALSE(form[Control::Label14].visible);
  EXPECT_EQ(form[Control::Label14].caption, "");
}

// The values run up to four, the last count below the grading limit. The generated names become
// part of the test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Finish, EndsAtOnce,
                         ::testing::Values(EndCase{"BeforeTheStart", 0}, EndCase{"AtQuestion1", 1},
                                           EndCase{"AtQuestion2", 2}, EndCase{"AtQuestion3", 3},
                                           EndCase{"AtQuestion4", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Below five questions the refusal still comes first: an open question is never ended on.
TEST(Finish, BelowFiveQuestionsAnOpenQuestionIsRefusedFirst) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form);
  AnswerQuestions(form, state, 2, 0);
  // Opens a third question without answering it, which is what makes the next press of Command3 a
  // refusal.
  form.Click(Control::Command4);
  form.ClearLog();
  form.Click(Control::Command3);
  EXPECT_EQ(form.Log(), (std::vector<WindowCall>{MsgBoxCall(expected::PressCheckBeforeExit)}));
  EXPECT_FALSE(form.Ended());
  // Evaluating the open question lifts the refusal; with three questions evaluated there is still
  // no grade, so the next press ends the program.
  Check(form, RightOption(state));
  form.ClearLog();
  form.Click(Control::Command3);
  EXPECT_EQ(form.Log(), EndCalls());
  EXPECT_EQ(form.CallsAfterEnd(), 0);
}

TEST(Finish, ARefusalLeavesTheExitCountAlone) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form);
  AnswerQuestions(form, state, 6, 0);
  form.Click(Control::Command4);
  for (int press = 0; press < 3; ++press) form.Click(Control::Command3);
  form.Click(Control::Command2);  // nothing selected: still refused
  // The fourth refusal: three presses in the loop and this one. The log is not cleared in this
  // test, so the count below covers all of them.
  form.Click(Control::Command3);
  EXPECT_EQ(state.ExitPressCount, 0);
  EXPECT_EQ(
      std::count(form.Log().begin(), form.Log().end(), MsgBoxCall(expected::PressCheckBeforeExit)),
      4);
  Check(form, WrongOption(state));
  form.Click(Control::Command3);
  EXPECT_EQ(state.ExitPressCount, 1);
  // The wrong answer to the open question makes it seven questions with one error, and 6/7 is
  // about 0.86, a 4.
  EXPECT_EQ(form[Control::Label14].caption, GradeCaption(expected::ExactGrade(7, 1)));
}

}  // namespace
