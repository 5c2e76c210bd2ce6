#pragma once

#include <array>
#include <string_view>

#include "test_state.h"

struct QuestionEntry {
  std::string_view QuestionText;
  // Slot s (1 to 4) is shown by the option button with that number; index s - 1 here.
  std::array<std::string_view, 4> OptionText;
  // The option button whose selection is right: a control, not a place on the screen.
  int AnswerSlot;
};

// The entry of QuestionId k (1 to QuestionCount) stands at index k - 1.
extern const std::array<QuestionEntry, QuestionCount> QuestionBank;

// The entry of a QuestionId; anything outside 1 to QuestionCount throws std::out_of_range.
const QuestionEntry& FindQuestion(int questionId);
