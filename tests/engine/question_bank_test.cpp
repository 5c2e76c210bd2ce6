/*
 * Holds the engine's question table to independently written texts and answer slots, first row by
 * row and then by rules on spacing and id range. FindQuestion must hand out the table's own rows
 * and throw for ids without one. The last test goes through PresentQuestion, so the path from a
 * position in QuestionOrder to the calls on the window is checked too.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "question_bank.h"
#include "recording_moves.h"

namespace {

TEST(QuestionBank, HoldsEveryTextExactly) {
  for (int id = 1; id <= QuestionCount; ++id) {
    SCOPED_TRACE(testing::Message() << "QuestionId " << id);
    // Ids start at 1 and both tables at 0, so id 22 is read at index 21.
    const expected::Question& expected = expected::Bank()[static_cast<std::size_t>(id - 1)];
    const QuestionEntry& entry = QuestionBank[static_cast<std::size_t>(id - 1)];
    EXPECT_EQ(entry.QuestionText, expected.questionText);
    for (std::size_t slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(entry.OptionText[slot], expected.optionText[slot]) << "slot " << slot + 1;
    }
    EXPECT_EQ(entry.AnswerSlot, expected.answerSlot);
    // Addresses are compared, so an equal row elsewhere or a copy would fail.
    EXPECT_EQ(&FindQuestion(id), &entry);
  }
}

TEST(QuestionBank, AnswerSlotsRunInTheirFixedSequence) {
  // A third record, so the same slip in both tables still shows.
  const std::array<int, 22> sequence = {4, 2, 3, 3, 3, 3, 3, 4, 2, 3, 4,
                                        2, 1, 2, 3, 1, 4, 2, 4, 2, 4, 3};
  std::map<int, int> perSlot;
  for (int id = 1; id <= QuestionCount; ++id) {
    const std::size_t i = static_cast<std::size_t>(id - 1);
    EXPECT_EQ(QuestionBank[i].AnswerSlot, sequence[i]) << "QuestionId " << id;
    EXPECT_EQ(expected::Bank()[i].answerSlot, sequence[i]) << "QuestionId " << id;
    ++perSlot[sequence[i]];
  }
  // The tally is taken from the list above and so guards its typing: 2 + 6 + 8 + 6 = 22.
  EXPECT_EQ(perSlot, (std::map<int, int>{{1, 2}, {2, 6}, {3, 8}, {4, 6}}));
}

// Counted in the engine's own texts, so an editor that trims or collapses spaces is caught.
TEST(QuestionBank, KeepsTheRunsOfSpacesInTheMessageQuestions) {
  struct Case {
    int id;
    std::string_view message;
    int messageCharacters;
  };
  for (const Case& c : {Case{10, "ЗНАЮ, ЧТО ЭТО НУЖНО... ", 22}, Case{18, "Я ВИДЕЛ ЭТО!", 12}}) {
    SCOPED_TRACE(c.id);
    const std::string_view text = FindQuestion(c.id).QuestionText;
    const std::string_view words = "Кодировка ASCII. Чему равен информационный объём сообщения:";
    ASSERT_TRUE(text.starts_with(words));
    const std::string_view rest = text.substr(words.size());
    // The index of the first non-space is also the number of spaces before it.
    const std::size_t spaces = rest.find_first_not_of(' ');
    EXPECT_EQ(spaces, 28u);
    EXPECT_EQ(rest.substr(spaces), c.message);
    // Measures the case's own message without its trailing space, in characters, since a Cyrillic
    // letter takes two bytes in UTF-8.
    EXPECT_EQ(
        expected::Characters(std::string(c.message).erase(c.message.find_last_not_of(' ') + 1)),
        c.messageCharacters);
  }
}

TEST(QuestionBank, EndsWithASpaceOnlyWhereTheTextDoes) {
  for (int id = 1; id <= QuestionCount; ++id) {
    const std::string_view text = FindQuestion(id).QuestionText;
    const bool endsWithSpace = id == 1 || id == 10;
    EXPECT_EQ(text.ends_with(' '), endsWithSpace) << "QuestionId " << id;
    if (endsWithSpace) {
      // The dot before the space limits the ending to a single space.
      EXPECT_TRUE(text.ends_with("... ")) << "QuestionId " << id;
    }
    EXPECT_FALSE(text.starts_with(' ')) << "QuestionId " << id;
    for (const std::string_view option : FindQuestion(id).OptionText) {
      EXPECT_FALSE(option.empty() || option.starts_with(' ') || option.ends_with(' '))
          << "QuestionId " << id << ": \"" << option << "\"";
    }
  }
}

TEST(QuestionBank, RefusesIdsOutsideItsTable) {
  // 0 and 23 lie just outside the valid range of 1 to 22.
  for (int id : {-1, 0, 23, 255}) EXPECT_THROW(FindQuestion(id), std::out_of_range) << id;
}

// Every question puts exactly its texts on the window, in the order Label1, Option1 to Option4.
TEST(QuestionBank, EveryQuestionIsPresentedAsWritten) {
  for (int id = 1; id <= QuestionCount; ++id) {
    SCOPED_TRACE(testing::Message() << "QuestionId " << id);
    TestState state;
    // The position stays at 7 while the id varies, so code that took QuestionNumber for the id
    // would fail for every id but 7.
    state.QuestionNumber = 7;
    state.QuestionOrder[7] = static_cast<std::uint8_t>(id);
    RecordingForm form;
    PresentQuestion(state, form.Runtime());
    EXPECT_EQ(form.Log(), PresentCalls(id));
  }
}

}  // namespace
