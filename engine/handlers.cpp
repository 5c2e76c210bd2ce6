/*
 * Runs the pupil's test from the first press to the grade: each event handler changes the one
 * TestState and shows the result through form. Command1_Click starts the run by shuffling the
 * question order, placing the options and showing question 1; after that Command2_Click evaluates
 * an answer and Command4_Click moves on. Moving on and finishing share one gate, Evaluated, which
 * compares CheckedCount with QuestionNumber, so these two counters must keep in step.
 * PresentQuestion reads the shuffled order and fills the captions, while Timer1_Timer advances the
 * clock independently of the rest.
 */
#include "handlers.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "question_bank.h"

namespace {

constexpr std::string_view AttentionTitle = "Внимание!";
constexpr Rgb OptionBackColor{192, 255, 192};
// Used for the title picture at the start and for Command4 at the last question. Such a control is
// only moved, not hidden, so it can still receive events.
constexpr int OffScreenLeft = 14000;
constexpr int OffScreenTop = 10000;
// Finishing on an earlier question closes the program without a grade.
constexpr int LowestGradedQuestionNumber = 5;

constexpr std::array<Control, 4> Options = {Control::Option1, Control::Option2, Control::Option3,
                                            Control::Option4};

// Slots count from 1, the array from 0; a slot outside 1 to 4 throws std::out_of_range.
Control OptionOf(int slot) { return Options.at(static_cast<std::size_t>(slot - 1)); }

void ClearOptions(FormsToolkit& form) {
  for (Control option : Options) form.SetValue(option, false);
}

// Both gates (moving on and finishing) wait for the question on display to be evaluated.
bool Evaluated(const TestState& state) {
  // The second condition is needed because a refused press has already raised CheckedCount to
  // QuestionNumber. At question 3 after an empty press both are 3, and only EmptyCheckCount keeps
  // the gate shut.
  return !(state.CheckedCount < state.QuestionNumber || state.EmptyCheckCount != 0);
}

// A whole number from lowest to lowest + count - 1, since Rnd stays below 1. With count 22 and
// lowest 1, a Rnd of 0.5 gives 11 + 1 = 12.
int Draw(FormsToolkit& form, int count, int lowest) {
  return static_cast<int>(std::floor(form.Rnd() * count)) + lowest;
}

// One arrangement of the options, chosen when the roll lies within both bounds inclusive. The
// option left out of movedToTops keeps its place.
struct Layout {
  int lowestRoll;
  int highestRoll;
  std::array<Control, 3> movedToTops;  // to Top 900, 1500, 2100, in this order
};

// The ranges must cover 50 to 199 without gap or overlap, which is what the roll in Command1_Click
// can give; a roll outside them would move nothing.
constexpr std::array<Layout, 3> Layouts = {{
    {50, 99, {Control::Option1, Control::Option2, Control::Option3}},
    {100, 149, {Control::Option2, Control::Option4, Control::Option1}},
    {150, 199, {Control::Option3, Control::Option1, Control::Option4}},
}};
constexpr std::array<int, 3> MovedTops = {900, 1500, 2100};
constexpr int MovedLeft = 350;

}  // namespace

void Command1_Click(TestState& state, FormsToolkit& form) {
  form.Move(Control::Picture1, OffScreenLeft, OffScreenTop);
  form.SetBackColor(Control::Option1, OptionBackColor);
  form.SetBackColor(Control::Option2, OptionBackColor);
  form.SetBackColor(Control::Option3, OptionBackColor);
  form.SetCaption(Control::Label8, "из 22");
  // Runs Command4_Click to its end before going on, which swaps the start button for the next
  // button. It must come before the shuffle: the order is still empty, so no question is shown
  // yet.
  form.SetValue(Control::Command4, true);
  form.Randomize();
  ShuffleQuestions(state, form);
  form.SetCaption(Control::Label7, "");
  // Must be raised before ArrangeOptions, which acts only while the count is 1.
  state.StartCount += 1;
  state.LayoutRoll = Draw(form, 150, 50);
  ArrangeOptions(state, form);
  form.SetCaption(Control::Frame1, "Выберите ответ (изменения вносите до ПРОВЕРКИ)");
  for (Control option : Options) form.SetVisible(option, true);
  ClearOptions(form);
  // The nested Command4_Click has already counted up once, so the number is set outright here.
  state.QuestionNumber = 1;
  form.SetCaption(Control::Label6, std::to_string(state.QuestionNumber));
  PresentQuestion(state, form);
}

// Fills positions 1 to 22 with a random order of the ids, drawing again whenever a candidate is
// already placed. The number of draws therefore varies, and a scripted random source must supply
// every id at some point.
void ShuffleQuestions(TestState& state, FormsToolkit& form) {
  // Only the one start shuffles, onto an empty order; on a filled one every candidate would be
  // rejected for ever.
  state.QuestionOrder = {};
  for (int p = 1; p <= QuestionCount; ++p) {
    for (;;) {
      const int c = Draw(form, QuestionCount, 1);
      bool placed = false;
      // Empty positions hold 0 and candidates start at 1, so looking through the whole table finds
      // placed ids only.
      for (int j = 1; j <= QuestionCount && !placed; ++j) placed = state.QuestionOrder[j] == c;
      if (!placed) {
        state.QuestionOrder[p] = static_cast<std::uint8_t>(c);
        break;
      }
    }
  }
}

void ArrangeOptions(TestState& state, FormsToolkit& form) {
  if (state.StartCount != 1) return;
  for (const Layout& layout : Layouts) {
    // A roll of 130 picks the second layout: Option2 goes to 900, Option4 to 1500 and Option1 to
    // 2100, while Option3 stays.
    if (state.LayoutRoll < layout.lowestRoll || state.LayoutRoll > layout.highestRoll) continue;
    for (std::size_t row = 0; row < MovedTops.size(); ++row) {
      form.Move(layout.movedToTops[row], MovedLeft, MovedTops[row]);
    }
  }
}

void PresentQuestion(const TestState& state, FormsToolkit& form) {
  // Before the shuffle the position holds 0: nothing to show, the captions stay.
  const int id = state.QuestionOrder[state.QuestionNumber];
  if (id == 0) return;
  const QuestionEntry& entry = FindQuestion(id);
  form.SetCaption(Control::Label1, entry.QuestionText);
  for (int slot = 1; slot <= 4; ++slot) {
    form.SetCaption(OptionOf(slot), entry.OptionText[static_cast<std::size_t>(slot - 1)]);
  }
}

void Command4_Click(TestState& state, FormsToolkit& form) {
  form.SetVisible(Control::Command1, false);
  form.SetVisible(Control::Command4, true);
  form.SetCaption(Control::Label7, "");
  // The button swap and the clearing of Label7 above happen even when the move is refused here.
  if (!Evaluated(state)) {
    form.MsgBox("Нажмите кнопку ПРОВЕРИТЬ", MsgBoxStyle::Question, AttentionTitle);
    return;
  }
  // The button sits off screen at the last question but keeps the keyboard focus order;
  // a press there has no next question to go to.
  if (state.QuestionNumber == QuestionCount) return;
  ClearOptions(form);
  // Puts CheckedCount one behind again, which shuts the gate until the new question is evaluated.
  state.QuestionNumber += 1;
  form.SetCaption(Control::Label6, std::to_string(state.QuestionNumber));
  if (state.QuestionNumber == QuestionCount) {
    form.Move(Control::Command4, OffScreenLeft, OffScreenTop);
  }
  PresentQuestion(state, form);
}

void Command2_Click(TestState& state, FormsToolkit& form) {
  // Counts a question once however many empty presses it takes: after the first refusal
  // EmptyCheckCount is above 0 and the step is skipped.
  if (state.EmptyCheckCount == 0) state.CheckedCount += 1;
  // A second check of an evaluated question, or a check before the start, overshoots and is taken
  // back without a message. At question 1 the count goes from 1 to 2 and back to 1.
  if (state.CheckedCount > state.QuestionNumber) {
    state.CheckedCount = state.QuestionNumber;
    return;
  }
  bool anySelected = false;
  for (Control option : Options) anySelected = form.GetValue(option) || anySelected;
  if (!anySelected) {
    form.MsgBox("Выберите ответ", MsgBoxStyle::Question, AttentionTitle);
    // Follows the modal message, so the count rises only after it is closed.
    state.EmptyCheckCount += 1;
    return;
  }
  const QuestionEntry& entry = FindQuestion(state.QuestionOrder[state.QuestionNumber]);
  if (!form.GetValue(OptionOf(entry.AnswerSlot))) state.ErrorCount += 1;
  form.SetCaption(Control::Label4, std::to_string(state.ErrorCount));
  form.SetCaption(Control::Label7, "Ответ принят");
  // Reopens the gate after earlier empty presses.
  state.EmptyCheckCount = 0;
}

void Command3_Click(TestState& state, FormsToolkit& form) {
  if (!Evaluated(state)) {
    form.MsgBox("Нажмите кнопку ПРОВЕРИТЬ    ", MsgBoxStyle::Information, AttentionTitle);
    return;
  }
  // Also true before the start, where the number is 0; past this point the division below has a
  // divisor of at least 5.
  if (state.QuestionNumber < LowestGradedQuestionNumber) {
    form.End();
    return;
  }
  // The first accepted press grades and leaves the window open, the second ends the program.
  state.ExitPressCount += 1;
  if (state.ExitPressCount > 1) {
    form.End();
    return;
  }
  form.SetVisible(Control::Command4, false);
  form.SetVisible(Control::Label7, false);
  form.SetEnabled(Control::Timer1, false);
  form.SetVisible(Control::Label14, true);
  // The quotient first, then the product: this keeps 90, 75 and 50 exact at their bounds.
  const double p =
      static_cast<double>(state.QuestionNumber - state.ErrorCount) / state.QuestionNumber * 100;
  // The four bands leave no gap. Question 8 with 2 errors gives 6 / 8 * 100 = 75, which earns a 4.
  if (p >= 90 && p <= 100) form.SetCaption(Control::Label14, "Ваша оценка: 5");
  if (p >= 75 && p < 90) form.SetCaption(Control::Label14, "Ваша оценка: 4");
  if (p >= 50 && p < 75) form.SetCaption(Control::Label14, "Ваша оценка: 3");
  if (p < 50) form.SetCaption(Control::Label14, "Ваша оценка: 2");
  form.MsgBox("Покажите результат учителю", MsgBoxStyle::Question, AttentionTitle);
}

void Timer1_Timer(TestState& state, FormsToolkit& form) {
  // After about 68 years of ticks the count would pass the largest 32-bit value: the tick is
  // refused and the clock stands at its last reading. That standing clock is the whole report;
  // a message every second would lock the pupil out of the window.
  if (state.ElapsedSeconds < std::numeric_limits<std::int32_t>::max()) state.ElapsedSeconds += 1;
  // 125 seconds show as 2 and 5; neither number is padded with a zero.
  const std::int32_t minutes = state.ElapsedSeconds / 60;
  const std::int32_t seconds = state.ElapsedSeconds - 60 * minutes;
  form.SetCaption(Control::Label11, std::to_string(minutes));
  form.SetCaption(Control::Label13, std::to_string(seconds));
}

// Controls without a binding, such as the options and Timer1, give nullptr, so a caller must test
// the result before calling it.
Handler ClickHandlerOf(Control control) {
  static constexpr std::array<std::pair<Control, Handler>, 4> Bindings = {{
      {Control::Command1, Command1_Click},
      {Control::Command2, Command2_Click},
      {Control::Command3, Command3_Click},
      {Control::Command4, Command4_Click},
  }};
  for (const auto& [bound, handler] : Bindings) {
    if (bound == control) return handler;
  }
  return nullptr;
}
