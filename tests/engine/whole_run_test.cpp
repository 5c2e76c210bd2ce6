/*
 * Drives complete test runs through the recording form, from clicks before the start to the press
 * that ends the program. Player forwards each event to the form and then checks the form's live
 * TestState against InvariantsHold. Draws are scripted before Command1, which makes the question
 * order and layout repeatable. Only the closing click bypasses Player, because the state it leaves
 * is outside the invariants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "recording_moves.h"

namespace {

// What must hold between any two events while the program runs.
::testing::AssertionResult InvariantsHold(const TestState& s) {
  const auto fail = [](const std::string& what) { return ::testing::AssertionFailure() << what; };
  const bool started = s.QuestionNumber != 0;
  if (s.QuestionNumber < 0 || s.QuestionNumber > QuestionCount) return fail("QuestionNumber range");
  if (s.StartCount != (started ? 1 : 0)) return fail("StartCount against QuestionNumber");
  if (started ? s.LayoutRoll < 50 || s.LayoutRoll > 199 : s.LayoutRoll != 0) {
    return fail("LayoutRoll " + std::to_string(s.LayoutRoll));
  }
  // Multisets ignore order but keep duplicates: an id drawn twice pushes another out and breaks
  // equality. Before the start, 22 zeros are expected.
  std::multiset<int> ids;
  for (int p = 1; p <= QuestionCount; ++p) ids.insert(s.QuestionOrder[p]);
  std::multiset<int> expected;
  for (int id = 1; id <= QuestionCount; ++id) expected.insert(started ? id : 0);
  if (ids != expected) return fail("QuestionOrder is neither empty nor a permutation");
  if (!started && (s.CheckedCount != 0 || s.EmptyCheckCount != 0 || s.ErrorCount != 0 ||
                   s.ExitPressCount != 0)) {
    return fail("counters moved before the start");
  }
  // At question 5 the count is 4 while the question is open and 5 once Command2 has been pressed.
  if (started && s.CheckedCount != s.QuestionNumber - 1 && s.CheckedCount != s.QuestionNumber) {
    return fail("CheckedCount " + std::to_string(s.CheckedCount));
  }
  // A check with nothing selected already brings CheckedCount up to the question number, so empty
  // checks cannot coexist with the lower count.
  if (s.EmptyCheckCount < 0 || (s.EmptyCheckCount > 0 && s.CheckedCount != s.QuestionNumber)) {
    return fail("EmptyCheckCount " + std::to_string(s.EmptyCheckCount));
  }
  if (s.ErrorCount < 0 || s.ErrorCount > s.CheckedCount) return fail("ErrorCount above checks");
  // A second exit press ends the program, so 2 is never a state between events.
  if (s.ExitPressCount != 0 && s.ExitPressCount != 1) return fail("ExitPressCount");
  if (s.ElapsedSeconds < 0) return fail("ElapsedSeconds");
  return ::testing::AssertionSuccess();
}

// Plays a run event by event and checks the invariants after each one.
class Player {
 public:
  // Both references must outlive the player; state has to be the one that form changes, or the
  // checks would watch the wrong record.
  Player(RecordingForm& form, const TestState& state) : form_(form), state_(state) {}

  void Click(Control button) {
    form_.Click(button);
    After(NameOf(button));
  }
  void Tick() {
    form_.Tick();
    After("tick");
  }
  void Select(Control option) {
    form_.Select(option);
    After("select " + NameOf(option));
  }

 private:
  void After(const std::string& event) {
    ++events_;
    // A failed expectation lets the run continue; the event number shows where the first break
    // occurred.
    EXPECT_TRUE(InvariantsHold(state_)) << "after event " << events_ << ": " << event;
  }

  RecordingForm& form_;
  const TestState& state_;
  int events_ = 0;
};

struct RunCase {
  const char* name;
  std::vector<int> candidates;
  int layoutRoll;
  std::set<int> wrongAt;  // positions answered wrongly
};
// GoogleTest finds this by overload and prints the case's name in failure messages.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class WholeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeRun, KeepsTheInvariantsAfterEveryEvent) {
  const RunCase& c = GetParam();
  RecordingForm form;
  const TestState& state = form.State();
  Player play(form, state);
  ASSERT_TRUE(InvariantsHold(state));

  // Before the start, these events must leave every counter the invariants cover at zero.
  play.Tick();
  play.Click(Control::Command2);
  play.Select(Control::Option3);
  play.Click(Control::Command2);
  play.Tick();
  form.ScriptDraws(DrawsFor(c.candidates, c.layoutRoll));
  play.Click(Control::Command1);

  int errors = 0;
  for (int q = 1; q <= QuestionCount; ++q) {
    SCOPED_TRACE("question " + std::to_string(q));
    // Stops here if the form did not advance, since the later steps assume question q.
    ASSERT_EQ(state.QuestionNumber, q);
    // Moving on here would leave CheckedCount two behind QuestionNumber, which the invariants
    // reject.
    if (q % 3 == 0) play.Click(Control::Command4);  // refused: not checked yet
    if (q % 4 == 0) play.Click(Control::Command3);  // refused as well
    if (q % 5 == 0) {
      play.Click(Control::Command2);  // nothing selected
      play.Click(Control::Command2);
      play.Click(Control::Command4);  // refused after the empty checks
      play.Click(Control::Command3);
    }
    play.Tick();
    // wrongAt holds positions in the run, not question ids, so the error count does not depend on
    // the drawn order.
    const bool wrong = c.wrongAt.contains(q);
    play.Select(wrong ? WrongOption(state) : RightOption(state));
    play.Click(Control::Command2);
    errors += wrong ? 1 : 0;
    if (q % 2 == 0) {  // a change after the check counts for nothing
      play.Select(wrong ? RightOption(state) : WrongOption(state));
      play.Click(Control::Command2);
    }
    EXPECT_EQ(state.ErrorCount, errors);
    EXPECT_EQ(form[Control::Label4].caption, std::to_string(errors));
    play.Tick();
    play.Click(Control::Command4);
  }
  // The loop's last pass also clicked Command4, with no question left to move to.
  EXPECT_EQ(state.QuestionNumber, 22);
  EXPECT_EQ(form[Control::Label6].caption, "22");

  play.Click(Control::Command3);
  EXPECT_EQ(form[Control::Label14].caption, GradeCaption(expected::ExactGrade(22, errors)));
  // Copies, to compare with the captions after further ticks: the shown time must stand still once
  // the grade is out.
  const std::string minutes = form[Control::Label11].caption;
  const std::string seconds = form[Control::Label13].caption;
  play.Tick();
  play.Click(Control::Command2);
  play.Select(Control::Option1);
  play.Click(Control::Command2);
  play.Tick();
  EXPECT_EQ(form[Control::Label11].caption, minutes);
  EXPECT_EQ(form[Control::Label13].caption, seconds);
  EXPECT_FALSE(form.Ended());

  // Goes straight to the form because ExitPressCount becomes 2, which InvariantsHold refuses.
  form.Click(Control::Command3);
  EXPECT_TRUE(form.Ended());
  // The press that showed the grade and this one; the refused Command3 clicks in the loop must not
  // have counted.
  EXPECT_EQ(state.ExitPressCount, 2);
  EXPECT_EQ(form.CallsAfterEnd(), 0);
  EXPECT_EQ(form.Log().back(), CloseCall());
}

// The rolls 64, 111 and 188 fall in the three layout ranges. With 0, 5 and 11 errors the grades
// are 5, 4 and 3: 17 right gives 4 * 17 = 68 against 66, and 11 right gives 22 against 22, exactly
// on the bound. The third list repeats 9 and 3, so repeated candidates must be passed over to give
// a permutation.
INSTANTIATE_TEST_SUITE_P(
    Runs, WholeRun,
    ::testing::Values(RunCase{"AllRightFirstLayout", InIdOrder(), 64, {}},
                      RunCase{"SomeWrongSecondLayout", InReverseOrder(), 111, {1, 4, 9, 16, 22}},
                      RunCase{"HalfWrongThirdLayout",
                              {9,  9,  14, 3, 3, 3,  20, 1,  22, 5,  7,  2,  9,
                               11, 18, 4,  6, 8, 10, 12, 13, 15, 16, 17, 19, 21},
                              188,
                              {2, 3, 5, 7, 11, 12, 13, 17, 19, 20, 21}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
