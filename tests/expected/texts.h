#pragma once

// The texts the handlers show, written out from the program's description on its own.

#include <array>
#include <cstddef>
#include <string_view>

#include "test_state.h"  // QuestionCount only
#include "window.h"

namespace expected {

inline constexpr std::string_view AttentionTitle = "Внимание!";

enum class Icon { Question, Information };

struct Message {
  std::string_view prompt;
  Icon icon;  // with an OK button only, titled AttentionTitle
};

inline constexpr Message ChooseAnAnswer{"Выберите ответ", Icon::Question};
inline constexpr Message PressCheck{"Нажмите кнопку ПРОВЕРИТЬ", Icon::Question};
// On Command3: the same words with four trailing spaces, and another icon.
inline constexpr Message PressCheckBeforeExit{"Нажмите кнопку ПРОВЕРИТЬ    ", Icon::Information};
inline constexpr Message ShowTheTeacher{"Покажите результат учителю", Icon::Question};

static_assert(Characters(PressCheckBeforeExit.prompt) == 28);

inline constexpr std::string_view AnswerAccepted = "Ответ принят";
inline constexpr std::string_view FrameCaption = "Выберите ответ (изменения вносите до ПРОВЕРКИ)";

// Label8 at the start: "из " and the number of questions.
struct OutOfText {
  std::array<char, 16> chars{};
  std::size_t size = 0;
};
constexpr OutOfText MakeOutOf(int count) {
  OutOfText text;
  for (char c : std::string_view("из ")) text.chars[text.size++] = c;
  char digits[10] = {};
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count > 0);
  while (n > 0) text.chars[text.size++] = digits[--n];
  return text;
}
inline constexpr OutOfText OutOfStorage = MakeOutOf(QuestionCount);
inline constexpr std::string_view OutOfQuestions{OutOfStorage.chars.data(), OutOfStorage.size};

// Label14's caption for each grade, at index grade - 2; the lower bound of each share belongs to
// its grade.
inline constexpr std::array<std::string_view, 4> GradeTexts = {"Ваша оценка: 2", "Ваша оценка: 3",
                                                               "Ваша оценка: 4", "Ваша оценка: 5"};
constexpr std::string_view GradeText(int grade) { return GradeTexts.at(grade - 2); }

// A grade needs this many questions reached; fewer end the program at once.
inline constexpr int QuestionsForAGrade = 5;

}  // namespace expected
