/*
 * Drives the click handlers and PresentQuestion against a recording form, and compares the exact
 * order of window calls with the run's counters. Most tests start a run, bring it to a chosen
 * point by answering questions, clear the log and then make the one press under test, so the log
 * holds that press alone. The PresentQuestion tests skip the handlers and pass a TestState of
 * their own, which lets them choose any position and id. The gate tests run the same two presses,
 * moving on and finishing, from each of eight ways a question can stand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording_moves.h"

namespace {

// A started test with question 1 of the id order on display.
class Running : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is cleared after the start, so the tests compare only the calls their own presses
    // make.
    Start(form);
    form.ClearLog();
  }

  RecordingForm form;
  // A live view of the form's own state, not a copy: tests read it after a click to see what the
  // handler changed, and take a TestState copy where they need the values from before. It is bound
  // from form, so it must stay declared after it.
  const TestState& state = form.State();
};

// What a refused press of Command4 leaves in the log. The first three calls are made before the
// gate decides: an accepted check at question 22 yields the same three without the message box.
std::vector<WindowCall> RefusedMoveCalls() {
  return {VisibleCall(Control::Command1, false), VisibleCall(Control::Command4, true),
          CaptionCall(Control::Label7, ""), MsgBoxCall(expected::PressCheck)};
}

// --- Presenting ---

TEST(PresentQuestion, ChangesNothingForAnEmptyPosition) {
  // QuestionOrder starts with zeros, so position 1 holds id 0. That marks an unfilled position and
  // is passed over silently, unlike ids above 22, which throw.
  TestState state;
  state.QuestionNumber = 1;
  RecordingForm form;
  const TestState before = state;
  PresentQuestion(state, form.Runtime());
  EXPECT_TRUE(form.Log().empty());
  EXPECT_EQ(state, before);
  EXPECT_EQ(form[Control::Label1].caption, "");
  for (Control option : expected::Options) EXPECT_EQ(form[option].caption, "") << NameOf(option);
}

TEST(PresentQuestion, ShowsQuestionSixAndTouchesNothingElse) {
  TestState state;
  state.QuestionNumber = 3;
  // Position 3 and id 6 differ on purpose: code that used the position as the id would show
  // question 3 and fail.
  state.QuestionOrder[3] = 6;
  RecordingForm form;
  // Selecting leaves no entry in the log, so the five captions are still the whole log below. The
  // selection must survive, because clearing it belongs to moving on and not to presenting.
  form.Select(Control::Option2);
  const TestState before = state;
  PresentQuestion(state, form.Runtime());
  EXPECT_EQ(form.Log(),
            (std::vector<WindowCall>{
                CaptionCall(Control::Label1,
                            "Сколько символов содержит кодовое пространство занимаемое ASCII?"),
                CaptionCall(Control::Option1, "8"), CaptionCall(Control::Option2, "215"),
                CaptionCall(Control::Option3, "256"), CaptionCall(Control::Option4, "1024")}));
  EXPECT_EQ(state, before);
  EXPECT_TRUE(form[Control::Option2].value);
}

TEST(PresentQuestion, ShowsQuestionTenWholeAndTheSameTwice) {
  TestState state;
  state.QuestionNumber = 22;
  state.QuestionOrder[22] = 10;
  RecordingForm form;
  PresentQuestion(state, form.Runtime());
  const std::string text = form[Control::Label1].caption;
  // The run of 28 spaces and the trailing one are part of the text; trimming or collapsing them
  // anywhere on the way to the label fails here.
  EXPECT_EQ(text, "Кодировка ASCII. Чему равен информационный объём сообщения:" +
                      std::string(28, ' ') + "ЗНАЮ, ЧТО ЭТО НУЖНО... ");
  PresentQuestion(state, form.Runtime());
  EXPECT_EQ(form[Control::Label1].caption, text);
  EXPECT_EQ(form[Control::Option3].caption, "176 бит");
  // Two presentations of five captions each: the second writes them all again even though nothing
  // has changed.
  EXPECT_EQ(form.Log().size(), 10u);
}

// A position outside the table is a defect of the caller: it must never read past the table.
TEST(PresentQuestion, RefusesAPositionOutsideTheTable) {
  // Position 23 becomes index 22, one past the last entry, while 0 and -1 wrap to huge indexes;
  // at() rejects all three.
  for (int position : {0, 23, -1}) {
    TestState state;
    state.QuestionNumber = position;
    RecordingForm form;
    EXPECT_THROW(PresentQuestion(state, form.Runtime()), std::out_of_range) << position;
    // PresentQuestion reads through the const operator and this line writes through the other one,
    // so both are held to the range.
    EXPECT_THROW(state.QuestionOrder[position] = 1, std::out_of_range) << position;
    EXPECT_TRUE(form.Log().empty());
  }
}

// An id outside the bank in the order is a defect too: refused, nothing shown.
TEST(PresentQuestion, RefusesAnIdOutsideTheBank) {
  // 23 is the first id past the bank and 255 the largest a table entry can hold.
  for (int id : {23, 255}) {
    TestState state;
    state.QuestionNumber = 4;
    state.QuestionOrder[4] = static_cast<std::uint8_t>(id);
    RecordingForm form;
    EXPECT_THROW(PresentQuestion(state, form.Runtime()), std::out_of_range) << id;
    EXPECT_TRUE(form.Log().empty());
  }
}

// --- Moving on ---

TEST_F(Running, MovingOnClearsTheAnswerAndPresentsTheNextQuestion) {
  // The question must be evaluated first, or the gate refuses the press and question 1 stays.
  Check(form, RightOption(state));
  form.ClearLog();
  form.Click(Control::Command4);
  std::vector<WindowCall> expected = MoveOnCalls(2);
  for (const WindowCall& call : PresentCalls(2)) expected.push_back(call);
  EXPECT_EQ(form.Log(), expected);
  EXPECT_EQ(state.QuestionNumber, 2);
  for (Control option : expected::Options) EXPECT_FALSE(form[option].value) << NameOf(option);
  EXPECT_TRUE(form.MessageBoxes().empty());
}

TEST_F(Running, TheLastQuestionTakesTheButtonAwayBeforeItIsShown) {
  // Leaves question 21 checked and still on display, so the next press is the one that reaches 22.
  AnswerQuestions(form, state, 21, 0);
  form.ClearLog();
  form.Click(Control::Command4);
  std::vector<WindowCall> expected = MoveOnCalls(22);
  // The order matters to this comparison: the button is moved after the move-on calls and before
  // the captions of question 22.
  expected.push_back(MoveCall(Control::Command4, expected::OutOfSight));
  for (const WindowCall& call : PresentCalls(22)) expected.push_back(call);
  EXPECT_EQ(form.Log(), expected);
  EXPECT_EQ(state.QuestionNumber, 22);
  // The button is moved away, not hidden, so its visible flag stays true.
  EXPECT_TRUE(form[Control::Command4].visible);
}

// At question 22 the button is out of the mouse's reach but still takes the keyboard.
TEST_F(Running, AKeyPressAtTheLastQuestionGoesNowhere) {
  AnswerQuestions(form, state, 22, 3);
  const TestState before = state;
  const std::string label1 = form[Control::Label1].caption;
  form.ClearLog();
  form.Click(Control::Command4);
  EXPECT_EQ(form.Log(), (std::vector<WindowCall>{VisibleCall(Control::Command1, false),
                                                 VisibleCall(Control::Command4, true),
                                                 CaptionCall(Control::Label7, "")}));
  // QuestionNumber in particular stays 22; at 23 the order table would throw.
  EXPECT_EQ(state, before);
  EXPECT_EQ(form[Control::Label6].caption, "22");
  EXPECT_EQ(form[Control::Label1].caption, label1);
  // The last answer also stays selected, whereas a real move clears all four options.
  EXPECT_TRUE(form[RightOption(state)].value);
  EXPECT_TRUE(form.MessageBoxes().empty());
}

TEST_F(Running, AKeyPressAtTheLastQuestionBeforeTheCheckIsRefused) {
  // Question 22 is reached but not checked, so the gate speaks first and the press gets the
  // message instead of passing silently.
  AnswerQuestions(form, state, 21, 0);
  form.Click(Control::Command4);
  form.ClearLog();
  form.Click(Control::Command4);
  EXPECT_EQ(form.Log(), RefusedMoveCalls());
  EXPECT_EQ(state.QuestionNumber, 22);
}

// --- The gate of moving on and finishing ---

struct GateCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
  // digits or underscores.
  const char* name;
  // Brings the question on display into the state under test, starting from nothing selected and
  // nothing checked.
  std::function<void(RecordingForm&, const TestState&)> reach;
  // Whether the question counts as evaluated afterwards, which alone decides both presses.
  bool evaluated;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of GateCase; without
// it a failure would print the struct's raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class Gate : public ::testing::TestWithParam<GateCase> {
 protected:
  // Question 5 on display, so that finishing grades rather than ends.
  void SetUp() override {
    Start(form);
    AnswerQuestions(form, state, 4, 1);
    form.Click(Control::Command4);
    // Runs before the log is cleared, since several of these steps make window calls and open
    // message boxes themselves.
    GetParam().reach(form, state);
    form.ClearLog();
  }

  RecordingForm form;
  const TestState& state = form.State();
};

TEST_P(Gate, DecidesMovingOn) {
  const TestState before = state;
  const std::vector<bool> selection = {form[Control::Option1].value, form[Control::Option2].value,
                                       form[Control::Option3].value, form[Control::Option4].value};
  // EmptyThenWrongCheck opens a box on its way here, so the count is compared with the one before
  // the press and not with zero.
  const std::size_t boxes = form.MessageBoxes().size();
  form.Click(Control::Command4);
  if (GetParam().evaluated) {
    EXPECT_EQ(state.QuestionNumber, 6);
    EXPECT_EQ(form.MessageBoxes().size(), boxes);
  } else {
    EXPECT_EQ(form.Log(), RefusedMoveCalls());
    EXPECT_EQ(state, before);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(form[expected::Options[i]].value, selection[i]);
  }
  EXPECT_EQ(form[Control::Label7].caption, "");
}

TEST_P(Gate, DecidesFinishing) {
  const TestState before = state;
  form.Click(Control::Command3);
  if (GetParam().evaluated) {
    EXPECT_EQ(state.ExitPressCount, 1);
    EXPECT_TRUE(form[Control::Label14].visible);
  } else {
    // Unlike a refused move, a refused finish touches no control: the message is its only call,
    // and the press is not counted in ExitPressCount.
    EXPECT_EQ(form.Log(), (std::vector<WindowCall>{MsgBoxCall(expected::PressCheckBeforeExit)}));
    EXPECT_EQ(state, before);
    EXPECT_FALSE(form[Control::Label14].visible);
  }
  EXPECT_FALSE(form.Ended());
}

void Nothing(RecordingForm&, const TestState&) {}
// An option chosen but never checked: selecting alone must not open the gate.
void SelectOnly(RecordingForm& form, const TestState& state) { form.Select(WrongOption(state)); }
void EmptyCheck(RecordingForm& form, const TestState&) { form.Click(Control::Command2); }
void TwoEmptyChecks(RecordingForm& form, const TestState&) {
  form.Click(Control::Command2);
  form.Click(Control::Command2);
}
void RightCheck(RecordingForm& form, const TestState& state) { Check(form, RightOption(state)); }
void WrongCheck(RecordingForm& form, const TestState& state) { Check(form, WrongOption(state)); }
// The real check has to undo the earlier refusal, or the gate would stay shut.
void EmptyThenWrongCheck(RecordingForm& form, const TestState& state) {
  form.Click(Control::Command2);
  Check(form, WrongOption(state));
}
// The second check is ignored, so the question stays evaluated although a wrong option is now
// selected.
void CheckThenChange(RecordingForm& form, const TestState& state) {
  Check(form, RightOption(state));
  Check(form, WrongOption(state));
}

// Eight cases through two tests give sixteen runs.
INSTANTIATE_TEST_SUITE_P(States, Gate,
                         ::testing::Values(GateCase{"OpenNothingSelected", Nothing, false},
                                           GateCase{"OpenOptionSelected", SelectOnly, false},
                                           GateCase{"RefusedOnce", EmptyCheck, false},
                                           GateCase{"RefusedTwice", TwoEmptyChecks, false},
                                           GateCase{"EvaluatedRight", RightCheck, true},
                                           GateCase{"EvaluatedWrong", WrongCheck, true},
                                           GateCase{"EvaluatedAfterARefusal", EmptyThenWrongCheck,
                                                    true},
                                           GateCase{"EvaluatedThenChanged", CheckThenChange, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Checking ---

TEST(Check, BeforeTheStartDoesNothing) {
  RecordingForm form;
  const TestState& state = form.State();
  form.Click(Control::Command2);
  form.Select(Control::Option1);
  form.Click(Control::Command2);
  // Not even the empty press is counted, and no message asks for an answer.
  EXPECT_EQ(state, TestState{});
  EXPECT_TRUE(form.Log().empty());
}

TEST_F(Running, ARightAnswerIsAcceptedWithoutAnError) {
  Check(form, Control::Option4);
  // The error count is written on a right answer too, even though it still reads 0.
  EXPECT_EQ(form.Log(),
            (std::vector<WindowCall>{CaptionCall(Control::Label4, "0"),
                                     CaptionCall(Control::Label7, expected::AnswerAccepted)}));
  EXPECT_EQ(state.ErrorCount, 0);
  EXPECT_EQ(state.CheckedCount, 1);
  EXPECT_EQ(state.EmptyCheckCount, 0);
}

TEST_F(Running, AWrongAnswerCountsOneError) {
  Check(form, Control::Option1);
  EXPECT_EQ(form.Log(),
            (std::vector<WindowCall>{CaptionCall(Control::Label4, "1"),
                                     CaptionCall(Control::Label7, expected::AnswerAccepted)}));
  EXPECT_EQ(state.ErrorCount, 1);
  form.Click(Control::Command4);
  Check(form, WrongOption(state));
  // Errors add up over the run: one from question 1 and one from question 2.
  EXPECT_EQ(form[Control::Label4].caption, "2");
  EXPECT_EQ(state.ErrorCount, 2);
}

TEST_F(Running, AQuestionIsEvaluatedOnlyOnce) {
  Check(form, Control::Option4);
  const TestState before = state;
  form.ClearLog();
  // Wrong and right options are both tried again; the empty log shows that the labels are not even
  // rewritten.
  for (Control option : {Control::Option1, Control::Option2, Control::Option4}) {
    Check(form, option);
  }
  EXPECT_TRUE(form.Log().empty());
  EXPECT_EQ(state, before);
  EXPECT_EQ(form[Control::Label4].caption, "0");
  EXPECT_EQ(form[Control::Label7].caption, expected::AnswerAccepted);
}

TEST_F(Running, APressWithNothingSelectedIsRefusedUntilAnAnswerIsChosen) {
  form.Click(Control::Command2);
  EXPECT_EQ(form.Log(), (std::vector<WindowCall>{MsgBoxCall(expected::ChooseAnAnswer)}));
  // A refused press already raises CheckedCount to 1, the same value as after a real check.
  // EmptyCheckCount above 0 is what tells the two apart.
  EXPECT_EQ(state.CheckedCount, 1);
  EXPECT_EQ(state.EmptyCheckCount, 1);
  form.Click(Control::Command2);
  EXPECT_EQ(form.MessageBoxes().size(), 2u);
  EXPECT_EQ(state.CheckedCount, 1);
  EXPECT_EQ(state.EmptyCheckCount, 2);
  EXPECT_EQ(state.ErrorCount, 0);

  Check(form, Control::Option2);
  // The real check sets EmptyCheckCount back to 0 and leaves CheckedCount at 1, so one question is
  // never counted twice.
  EXPECT_EQ(state.CheckedCount, 1);
  EXPECT_EQ(state.EmptyCheckCount, 0);
  EXPECT_EQ(state.ErrorCount, 1);
  EXPECT_EQ(form.MessageBoxes().size(), 2u);
  form.Click(Control::Command4);
  EXPECT_EQ(state.QuestionNumber, 2);
}

// The refused press is counted only once the pupil has closed the message.
TEST_F(Running, AnEmptyPressIsCountedAfterItsMessageIsClosed) {
  std::vector<int> whileOpen;
  form.WhileMessageBoxOpen([&](const MessageBoxShown&) {
    whileOpen.push_back(state.EmptyCheckCount);
    // CheckedCount is raised before the message opens, EmptyCheckCount only after it closes: the
    // first box sees 1 and 0.
    EXPECT_EQ(state.CheckedCount, 1);
  });
  form.Click(Control::Command2);
  form.Click(Control::Command2);
  EXPECT_EQ(whileOpen, (std::vector<int>{0, 1}));
  EXPECT_EQ(state.EmptyCheckCount, 2);
}

// AnswerSlot names a control: question 1 is right at Option4 wherever the layout puts it.
TEST(Check, QuestionOneIsRightAtOptionFourInEveryLayout) {
  for (int roll : {50, 99, 100, 149, 150, 199}) {
    for (Control option : expected::Options) {
      SCOPED_TRACE("roll " + std::to_string(roll) + ", " + NameOf(option));
      // A fresh form for each pair, because a question is evaluated only once per run.
      RecordingForm form;
      const TestState& state = form.State();
      Start(form, InIdOrder(), roll);
      // Stops the test if another question is on display, since the expectation below holds for
      // question 1 alone.
      ASSERT_EQ(IdOnDisplay(state), 1);
      Check(form, option);
      EXPECT_EQ(state.ErrorCount, option == Control::Option4 ? 0 : 1);
    }
  }
}

// Each question in turn at the first position, answered with each of the four buttons.
TEST(Check, EveryQuestionIsRightAtItsOwnSlotOnly) {
  for (int id = 1; id <= QuestionCount; ++id) {
    // Puts the wanted id first and the rest after it in order: id 3 gives 3, 1, 2, 4 and so on to
    // 22, with no id twice.
    std::vector<int> candidates = {id};
    for (int other : InIdOrder()) {
      if (other != id) candidates.push_back(other);
    }
    for (int slot = 1; slot <= 4; ++slot) {
      SCOPED_TRACE(testing::Message() << "QuestionId " << id << ", slot " << slot);
      RecordingForm form;
      const TestState& state = form.State();
      Start(form, candidates, 130);
      Check(form, expected::OptionAt(slot));
      // Slots count from 1 while the bank is indexed from 0, so id 22 is read at index 21.
      const bool right = slot == expected::Bank()[static_cast<std::size_t>(id - 1)].answerSlot;
      EXPECT_EQ(state.ErrorCount, right ? 0 : 1);
    }
  }
}

// --- The message boxes ---

TEST(Messages, AreShownWithTheirExactTextsIconsAndTitle) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form);
  form.Click(Control::Command2);  // nothing selected
  form.Click(Control::Command4);  // refused
  form.Click(Control::Command3);  // refused
  AnswerQuestions(form, state, 5, 0);
  form.Click(Control::Command3);  // grade
  std::vector<MessageBoxShown> boxes;
  // Listed in the order of the presses above. The five answers add no box of their own, so the
  // total is four.
  for (const expected::Message& message :
       {expected::ChooseAnAnswer, expected::PressCheck, expected::PressCheckBeforeExit,
        expected::ShowTheTeacher}) {
    boxes.push_back({std::string(message.prompt), StyleOf(message.icon),
                     std::string(expected::AttentionTitle)});
  }
  EXPECT_EQ(form.MessageBoxes(), boxes);
  // Stops here on a wrong count, because the lines below index into the list.
  ASSERT_EQ(form.MessageBoxes().size(), 4u);
  EXPECT_EQ(expected::Characters(form.MessageBoxes()[1].prompt), 24);
  EXPECT_EQ(expected::Characters(form.MessageBoxes()[2].prompt), 28);
  EXPECT_EQ(static_cast<int>(MsgBoxStyle::Question), 32);
  EXPECT_EQ(static_cast<int>(MsgBoxStyle::Information), 64);
}

}  // namespace
