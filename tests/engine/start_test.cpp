#include <gtest/gtest.h>

#include "handlers.h"
#include "recording_form.h"

TEST(Start, LeavesTheTestRunningAtQuestionOne) {
  TestState state;
  RecordingForm form(state);
  std::vector<int> candidates;
  for (int c = 1; c <= QuestionCount; ++c) candidates.push_back(c);
  form.ScriptDraws(RecordingForm::DrawsFor(candidates, 120));
  form.Click(Control::Command1);
  EXPECT_EQ(state.QuestionNumber, 1);
  EXPECT_EQ(state.StartCount, 1);
  EXPECT_EQ(state.LayoutRoll, 120);
  EXPECT_EQ(form[Control::Label1].caption,
            "Наименьшей единицей измерения количества информации является... ");
}
