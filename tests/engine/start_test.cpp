/*
 * Checks what a press of Command1 does: reset the window, seed the generator, shuffle the
 * questions, roll a layout and present the first question. Scripted draws make each run
 * repeatable: the candidate ids come first and the layout roll last, so a start without repeats
 * takes 23 draws. State, control properties and the call log are compared separately, because the
 * right end state can be reached in the wrong order. The last two tests use the real ClockRandom,
 * where only ranges, the permutation and differing sequences can be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "clock_random.h"
#include "recording_moves.h"

namespace {

// The largest value a draw from the half-open range [0, 1) can take, where a rounding error would
// yield an id of 23 or a roll of 200.
const double LargestBelowOne = std::nextafter(1.0, 0.0);

// Skips index 0, since positions start at 1, and widens the stored values to int so that they
// compare with the id lists and print as numbers in a failure.
std::vector<int> QuestionOrderOf(const TestState& state) {
  std::vector<int> order;
  for (int p = 1; p <= QuestionCount; ++p) order.push_back(state.QuestionOrder[p]);
  return order;
}

TEST(Start, LeavesTheTestRunningAtQuestionOne) {
  RecordingForm form;
  const TestState& state = form.State();
  // Reverse order puts question 22 first, so a start that ignored the shuffle and showed question
  // 1 would fail.
  Start(form, InReverseOrder(), 175);

  EXPECT_EQ(state.QuestionNumber, 1);
  EXPECT_EQ(state.CheckedCount, 0);
  EXPECT_EQ(state.EmptyCheckCount, 0);
  EXPECT_EQ(state.ErrorCount, 0);
  EXPECT_EQ(state.ExitPressCount, 0);
  EXPECT_EQ(state.StartCount, 1);
  EXPECT_EQ(state.LayoutRoll, 175);
  EXPECT_EQ(state.ElapsedSeconds, 0);
  EXPECT_EQ(QuestionOrderOf(state), InReverseOrder());

  EXPECT_FALSE(form[Control::Command1].visible);
  EXPECT_TRUE(form[Control::Command4].visible);
  EXPECT_EQ(form[Control::Picture1].left, expected::OutOfSight.left);
  EXPECT_EQ(form[Control::Picture1].top, expected::OutOfSight.top);
  EXPECT_EQ(form[Control::Label8].caption, expected::OutOfQuestions);
  EXPECT_EQ(form[Control::Label6].caption, "1");
  EXPECT_EQ(form[Control::Label7].caption, "");
  EXPECT_EQ(form[Control::Frame1].caption, expected::FrameCaption);
  // Index 21 holds id 22, the first in reverse order.
  const expected::Question& shown = expected::Bank()[21];
  EXPECT_EQ(form[Control::Label1].caption, shown.questionText);
  for (int slot = 1; slot <= 4; ++slot) {
    const ControlProperties& option = form[expected::OptionAt(slot)];
    EXPECT_TRUE(option.visible) << slot;
    EXPECT_FALSE(option.value) << slot;
    EXPECT_EQ(option.caption, shown.optionText[static_cast<std::size_t>(slot - 1)]) << slot;
    EXPECT_EQ(option.backColor, RgbOf(*expected::Look(expected::OptionAt(slot)).background))
        << slot;
  }
  EXPECT_TRUE(form.MessageBoxes().empty());
  EXPECT_FALSE(form.Ended());
  // 22 draws for the order and one for the layout roll.
  EXPECT_EQ(form.DrawsTaken(), 23);
}

// The nested pass of Command4 runs between its Value being set and the seeding, shows no message
// and puts no question on display; the question comes only at the very end.
TEST(Start, MakesItsCallsInOrder) {
  RecordingForm form;
  Start(form, InIdOrder(), 120);

  // The full log is compared, so an added, missing or moved call fails. Repeated calls are
  // intended: Label7 and the option values are cleared and Label6 is set to 1 once before
  // RandomizeCall and once after. Roll 120 moves Option2, Option4 and Option1 and leaves Option3
  // where it is.
  std::vector<WindowCall> expected = {
      MoveCall(Control::Picture1, expected::OutOfSight),
      BackColorCall(Control::Option1, expected::LightGreen),
      BackColorCall(Control::Option2, expected::LightGreen),
      BackColorCall(Control::Option3, expected::LightGreen),
      CaptionCall(Control::Label8, expected::OutOfQuestions),
      VisibleCall(Control::Command1, false),
      VisibleCall(Control::Command4, true),
      CaptionCall(Control::Label7, ""),
      SelectedCall(Control::Option1, false),
      SelectedCall(Control::Option2, false),
      SelectedCall(Control::Option3, false),
      SelectedCall(Control::Option4, false),
      CaptionCall(Control::Label6, "1"),
      RandomizeCall(),
      CaptionCall(Control::Label7, ""),
      MoveCall(Control::Option2, expected::MovedOptionLeft, expected::MovedOptionTops[0]),
      MoveCall(Control::Option4, expected::MovedOptionLeft, expected::MovedOptionTops[1]),
      MoveCall(Control::Option1, expected::MovedOptionLeft, expected::MovedOptionTops[2]),
      CaptionCall(Control::Frame1, expected::FrameCaption),
      VisibleCall(Control::Option1, true),
      VisibleCall(Control::Option2, true),
      VisibleCall(Control::Option3, true),
      VisibleCall(Control::Option4, true),
      SelectedCall(Control::Option1, false),
      SelectedCall(Control::Option2, false),
      SelectedCall(Control::Option3, false),
      SelectedCall(Control::Option4, false),
      CaptionCall(Control::Label6, "1"),
  };
  // With the ids in order, the question at position 1 has id 1.
  for (const WindowCall& call : PresentCalls(1)) expected.push_back(call);
  EXPECT_EQ(form.Log(), expected);
}

// Every draw comes after the seeding and after the nested pass has done its work.
TEST(Start, DrawsOnlyAfterSeedingAndTheNestedPass) {
  RecordingForm form;
  const TestState& state = form.State();
  std::vector<double> script = DrawsFor(InIdOrder(), 60);
  std::size_t next = 0;
  // Runs at every draw, so the conditions are checked in the middle of the start and not just
  // afterwards. Label1 is still empty then because the question is presented after the last draw.
  form.DrawFrom([&] {
    const std::vector<WindowCall>& log = form.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), RandomizeCall()), log.end());
    EXPECT_EQ(state.QuestionNumber, 1);
    EXPECT_FALSE(form[Control::Command1].visible);
    EXPECT_TRUE(form[Control::Command4].visible);
    EXPECT_EQ(form[Control::Label1].caption, "");
    EXPECT_TRUE(form.MessageBoxes().empty());
    // at() throws on a draw beyond the script instead of reading past its end.
    return script.at(next++);
  });
  form.Click(Control::Command1);
  // Shows that the whole script was used, and so that the callback and its checks did run.
  EXPECT_EQ(next, script.size());
  EXPECT_EQ(state.LayoutRoll, 60);
}

// The ids as drawn, repeats included, and the order that should remain once the repeats are
// dropped.
struct ShuffleCase {
  const char* name;
  std::vector<int> candidates;
  std::vector<int> order;
};
void PrintTo(const ShuffleCase& c, std::ostream* os) { *os << c.name; }

class ShuffleRejection : public ::testing::TestWithParam<ShuffleCase> {};

TEST_P(ShuffleRejection, PlacesOnlyNewCandidates) {
  const ShuffleCase& c = GetParam();
  RecordingForm form;
  const TestState& state = form.State();
  Start(form, c.candidates, 77);
  EXPECT_EQ(QuestionOrderOf(state), c.order);
  // A rejected candidate still costs a draw. FiveFiveThree has 23 candidates for 22 places, so
  // with the roll it takes 24 draws.
  EXPECT_EQ(form.DrawsTaken(), static_cast<int>(c.candidates.size()) + 1);
  EXPECT_EQ(state.LayoutRoll, 77);
}

// Takes head by value and returns the extended copy, so calls can be nested in the case list.
std::vector<int> Then(std::vector<int> head, const std::vector<int>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The remaining ids in ascending order, used to fill up a script after its interesting start:
// without 5 and 3 there are 20 left.
std::vector<int> Except(const std::vector<int>& taken) {
  std::vector<int> rest;
  for (int id : InIdOrder()) {
    if (std::find(taken.begin(), taken.end(), id) == taken.end()) rest.push_back(id);
  }
  return rest;
}

// The longest rejection run for the last place: ids 1 to 21 are placed, each of them is then drawn
// again and refused, and only then does 22 come. That makes 43 candidates.
std::vector<int> AllButLastThenRepeats() {
  std::vector<int> candidates = InIdOrder();
  candidates.pop_back();
  for (int id = 1; id < QuestionCount; ++id) candidates.push_back(id);
  candidates.push_back(QuestionCount);
  return candidates;
}

// LastPlacedRejectedAtOnce draws 7, 9, 9, 7, 9, 1 and keeps 7, 9, 1: a candidate is compared with
// every id already placed, not just with the one before it.
INSTANTIATE_TEST_SUITE_P(
    Start, ShuffleRejection,
    ::testing::Values(
        ShuffleCase{"FiveFiveThree", Then({5, 5, 3}, Except({5, 3})), Then({5, 3}, Except({5, 3}))},
        ShuffleCase{"LastPlacedRejectedAtOnce", Then({7, 9, 9, 7, 9, 1}, Except({7, 9, 1})),
                    Then({7, 9, 1}, Except({7, 9, 1}))},
        ShuffleCase{"LastPositionAfterEveryOtherId", AllButLastThenRepeats(), InIdOrder()}),
    [](const auto& info) { return std::string(info.param.name); });

// The two ends of the random range: 0 and the largest double below 1.
TEST(Start, DrawsAtTheEndsOfTheRange) {
  struct Case {
    double firstDraw;
    double rollDraw;
    int firstId;
    int layoutRoll;
  };
  // A draw of 0 gives id 1 and roll 50, the largest draw gives id 22 and roll 199, so both ends of
  // each range can be reached and neither is passed.
  for (const Case& c : {Case{0.0, 0.0, 1, 50}, Case{LargestBelowOne, LargestBelowOne, 22, 199}}) {
    SCOPED_TRACE(c.firstId);
    RecordingForm form;
    const TestState& state = form.State();
    std::vector<double> draws = {c.firstDraw};
    const std::vector<double> rest = DrawsFor(Except({c.firstId}), 0);
    // DrawsFor adds a roll draw at the end. It is dropped here and replaced by the case's own,
    // leaving 1 + 21 + 1 = 23 draws.
    draws.insert(draws.end(), rest.begin(), rest.end() - 1);
    draws.push_back(c.rollDraw);
    form.ScriptDraws(draws);
    form.Click(Control::Command1);
    EXPECT_EQ(state.QuestionOrder[1], c.firstId);
    EXPECT_EQ(state.LayoutRoll, c.layoutRoll);
    EXPECT_EQ(form.DrawsTaken(), 23);
  }
}

// One roll together with the arrangement it should produce; rows lists the options from top to
// bottom.
struct LayoutCase {
  int roll;
  expected::Arrangement arrangement;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "roll " << c.roll; }

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

// The top row keeps the place all four open at; the three below it are moved there, in the order
// of their rows.
TEST_P(Layouts, MoveThreeButtonsAndLeaveTheFourth) {
  const LayoutCase& c = GetParam();
  RecordingForm form;
  Start(form, InIdOrder(), c.roll);

  // Row 0 is compared with the position from the form's design, since no move is expected for it.
  const Control unmoved = c.arrangement.rows[0];
  EXPECT_EQ(form[unmoved].left, expected::Look(unmoved).twips.left);
  EXPECT_EQ(form[unmoved].top, expected::Look(unmoved).twips.top);
  std::vector<WindowCall> moves;
  for (std::size_t row = 1; row < 4; ++row) {
    const Control moved = c.arrangement.rows[row];
    // The table holds just the three moved rows, so row 1 uses entry 0.
    const int top = expected::MovedOptionTops[row - 1];
    EXPECT_EQ(form[moved].left, expected::MovedOptionLeft) << NameOf(moved);
    EXPECT_EQ(form[moved].top, top) << NameOf(moved);
    moves.push_back(MoveCall(moved, expected::MovedOptionLeft, top));
  }
  std::vector<WindowCall> optionMoves;
  for (const WindowCall& call : form.Log()) {
    // Picture1 is placed during the start too and is left out, so that only the option buttons are
    // compared.
    if (call.op == WindowCall::Op::Place && call.control != Control::Picture1) {
      optionMoves.push_back(call);
    }
  }
  // Final positions alone would not reveal a needless move of the top button or a different order
  // of the moves.
  EXPECT_EQ(optionMoves, moves);
}

// Both ends of each arrangement's range of rolls.
std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> cases;
  // Testing the first and last roll of each range catches a boundary shifted by one in either
  // direction.
  for (const expected::Arrangement& arrangement : expected::Arrangements) {
    cases.push_back({arrangement.firstRoll, arrangement});
    cases.push_back({arrangement.lastRoll, arrangement});
  }
  return cases;
}

// The roll serves as the test name, so the ranges must not share a roll and none may consist of a
// single one; GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Start, Layouts, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return "Roll" + std::to_string(info.param.roll); });

TEST(Start, IsTheSameAfterACheckBeforeIt) {
  RecordingForm freshForm;
  const TestState& fresh = freshForm.State();
  Start(freshForm);

  RecordingForm form;
  const TestState& state = form.State();
  form.Select(Control::Option2);
  form.Click(Control::Command2);
  // Command2 before the start leaves even the counter of empty checks untouched, so nothing
  // carries over into the test.
  EXPECT_EQ(state, TestState{});
  EXPECT_TRUE(form.Log().empty());
  Start(form);
  EXPECT_EQ(state, fresh);
  // Equal logs show that the early check also changes none of the calls the later start makes.
  EXPECT_EQ(form.Log(), freshForm.Log());
}

// Ids left from an earlier order would count as placed, and every candidate would then be refused.
// Emptying the order first is what lets the shuffle finish.
TEST(ShuffleQuestions, OnAFilledOrderStartsAgainFromAnEmptyOne) {
  TestState state;
  for (int p = 1; p <= QuestionCount; ++p) state.QuestionOrder[p] = static_cast<std::uint8_t>(p);
  RecordingForm form;
  form.ScriptDraws(DrawsFor(InReverseOrder(), 60));
  ShuffleQuestions(state, form.Runtime());
  EXPECT_EQ(QuestionOrderOf(state), InReverseOrder());
  // ShuffleQuestions takes only the 22 order draws; the roll draw at the end of the script stays
  // unused.
  EXPECT_EQ(form.DrawsTaken(), QuestionCount);
}

TEST(ClockRandom, DrawsWithinZeroAndOneAndShufflesAPermutation) {
  ClockRandom random;
  random.Randomize();
  // ASSERT stops at the first value out of range instead of reporting up to 10000 failures.
  for (int i = 0; i < 10000; ++i) {
    const double u = random.Next();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  RecordingForm form;
  const TestState& state = form.State();
  form.DrawFrom([&] { return random.Next(); });
  form.Click(Control::Command1);
  std::vector<int> order = QuestionOrderOf(state);
  // The order is random here, so it is sorted before comparing: each id must occur exactly once.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, InIdOrder());
  EXPECT_GE(state.LayoutRoll, 50);
  EXPECT_LE(state.LayoutRoll, 199);
}

// Seeded in whole seconds, two windows opened in the same second would draw the same test.
TEST(ClockRandom, SeededTwiceInARowDrawsTwoSequences) {
  ClockRandom first;
  ClockRandom second;
  // Both are seeded before either draws, which keeps the two seedings as close together in time as
  // possible.
  first.Randomize();
  second.Randomize();
  std::vector<double> a;
  std::vector<double> b;
  // Whole sequences are compared, so a single value that happens to agree does not fail the test.
  for (int i = 0; i < 4; ++i) {
    a.push_back(first.Next());
    b.push_back(second.Next());
  }
  EXPECT_NE(a, b);
}

}  // namespace
