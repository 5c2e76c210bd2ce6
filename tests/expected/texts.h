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

// The grade by exact arithmetic on fractions: (n - e) / n against 9/10, 3/4 and 1/2.
constexpr int ExactGrade(int questions, int errors) {
  const int right = questions - errors;
  if (10 * right >= 9 * questions) return 5;
  if (4 * right >= 3 * questions) return 4;
  if (2 * right >= questions) return 3;
  return 2;
}

// The longest caption each control is given after the window has opened, where it is longer than
// the one it opens with: what a test of whole captions checks besides the opening ones and the
// bank's texts. `when` names the row.
struct LaterCaption {
  Control control;
  std::string_view when;
  std::string_view caption;
};
static_assert(QuestionCount == 22);
inline constexpr std::array<LaterCaption, 11> LongestCaptions = {{
    {Control::Frame1, "after the start", FrameCaption},
    {Control::Label8, "after the start", OutOfQuestions},
    {Control::Label6, "at the last question", "22"},
    {Control::Label4, "with every answer wrong", "22"},
    {Control::Label7, "after a check", AnswerAccepted},
    {Control::Label11, "after an hour", "60"},
    {Control::Label13, "at most", "59"},
    {Control::Label14, "grade 2", GradeTexts[0]},
    {Control::Label14, "grade 3", GradeTexts[1]},
    {Control::Label14, "grade 4", GradeTexts[2]},
    {Control::Label14, "grade 5", GradeTexts[3]},
}};

// A grade needs this many questions reached; fewer end the program at once.
inline constexpr int QuestionsForAGrade = 5;

}  // namespace expected
