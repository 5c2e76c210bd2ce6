#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "bank.h"
#include "handlers.h"
#include "recording_form.h"
#include "texts.h"
#include "toolkit_terms.h"

// Moves of a pupil on the recording window, shared by the engine's and the runtime's tests.

// Shuffle candidates that place the questions in the order of their ids.
inline std::vector<int> InIdOrder() {
  std::vector<int> ids;
  for (int id = 1; id <= QuestionCount; ++id) ids.push_back(id);
  return ids;
}

inline std::vector<int> InReverseOrder() {
  std::vector<int> ids;
  for (int id = QuestionCount; id >= 1; --id) ids.push_back(id);
  return ids;
}

// Presses Command1 with draws that give exactly these shuffle candidates and this layout roll.
inline void Start(RecordingForm& form, const std::vector<int>& candidates = InIdOrder(),
                  int layoutRoll = 60) {
  form.ScriptDraws(DrawsFor(candidates, layoutRoll));
  form.Click(Control::Command1);
}

inline int IdOnDisplay(const TestState& state) { return state.QuestionOrder[state.QuestionNumber]; }

inline Control RightOption(const TestState& state) {
  return expected::OptionAt(
      expected::Bank().at(static_cast<std::size_t>(IdOnDisplay(state) - 1)).answerSlot);
}

inline Control WrongOption(const TestState& state) {
  const int right =
      expected::Bank().at(static_cast<std::size_t>(IdOnDisplay(state) - 1)).answerSlot;
  return expected::OptionAt(right % 4 + 1);
}

inline void Check(RecordingForm& form, Control option) {
  form.Select(option);
  form.Click(Control::Command2);
}

// From a fresh start: evaluates questions 1 to count, the first `wrong` of them answered wrongly,
// moving on between them, and leaves question `count` on display, evaluated.
inline void AnswerQuestions(RecordingForm& form, const TestState& state, int count, int wrong) {
  for (int q = 1; q <= count; ++q) {
    if (q > 1) form.Click(Control::Command4);
    Check(form, q <= wrong ? WrongOption(state) : RightOption(state));
  }
}

inline WindowCall MoveCall(Control control, expected::Place place) {
  return MoveCall(control, place.left, place.top);
}

inline WindowCall BackColorCall(Control control, expected::Colour colour) {
  return BackColorCall(control, RgbOf(colour));
}

inline WindowCall MsgBoxCall(const expected::Message& message) {
  return MsgBoxCall(message.prompt, StyleOf(message.icon), expected::AttentionTitle);
}

// What End reaches the window as: the clock stops and the window goes.
inline std::vector<WindowCall> EndCalls() {
  return {EnabledCall(Control::Timer1, false), CloseCall()};
}

// What Command4 draws as it moves on to question `number`, before the question itself: the
// buttons swapped, Label7 emptied, no option selected, the number shown.
inline std::vector<WindowCall> MoveOnCalls(int number) {
  return {
      VisibleCall(Control::Command1, false), VisibleCall(Control::Command4, true),
      CaptionCall(Control::Label7, ""),      SelectedCall(Control::Option1, false),
      SelectedCall(Control::Option2, false), SelectedCall(Control::Option3, false),
      SelectedCall(Control::Option4, false), CaptionCall(Control::Label6, std::to_string(number))};
}

// The five captions that putting question `id` on display sets, in their order.
inline std::vector<WindowCall> PresentCalls(int id) {
  const expected::Question& question = expected::Bank().at(static_cast<std::size_t>(id - 1));
  std::vector<WindowCall> calls = {CaptionCall(Control::Label1, question.questionText)};
  for (int slot = 1; slot <= 4; ++slot) {
    calls.push_back(CaptionCall(expected::OptionAt(slot),
                                question.optionText.at(static_cast<std::size_t>(slot - 1))));
  }
  return calls;
}

inline std::string GradeCaption(int grade) { return std::string(expected::GradeText(grade)); }
