/*
 * Runs the elapsed-time clock tick by tick and compares the caption writes it logs, the count it
 * keeps and its stop at grading. Three tests work through a RecordingForm, whose State() is a live
 * view that shows each later change; the overflow test hands Timer1_Timer a TestState of its own.
 * The log is cleared after the setup, so only the ticks under test are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "recording_moves.h"

namespace {

std::vector<WindowCall> ClockCalls(std::string_view minutes, std::string_view seconds) {
  return {CaptionCall(Control::Label11, minutes), CaptionCall(Control::Label13, seconds)};
}

TEST(Clock, ShowsMinutesAndSecondsWithoutLeadingZeros) {
  struct Case {
    int ticks;
    const char* minutes;
    const char* seconds;
  };
  for (const Case& c :
       {Case{1, "0", "1"}, Case{59, "0", "59"}, Case{60, "1", "0"}, Case{61, "1", "1"},
        Case{65, "1", "5"}, Case{3600, "60", "0"}, Case{3661, "61", "1"}}) {
    SCOPED_TRACE(c.ticks);
    RecordingForm form;
    const TestState& state = form.State();
    // Every tick but the last runs before the log is cleared, so one tick is compared: the 65th
    // gives minutes 1 and seconds 5. Both captions are expected even when the minute has not
    // changed.
    for (int i = 1; i < c.ticks; ++i) form.Tick();
    form.ClearLog();
    form.Tick();
    EXPECT_EQ(form.Log(), ClockCalls(c.minutes, c.seconds));
    EXPECT_EQ(state.ElapsedSeconds, c.ticks);
  }
}

TEST(Clock, KeepsCountingThroughTheStart) {
  RecordingForm form;
  const TestState& state = form.State();
  for (int i = 0; i < 5; ++i) form.Tick();
  Start(form);
  EXPECT_EQ(state.ElapsedSeconds, 5);
  form.ClearLog();
  form.Tick();
  EXPECT_EQ(form.Log(), ClockCalls("0", "6"));
}

TEST(Clock, StandsStillFromTheGradeOn) {
  RecordingForm form;
  const TestState& state = form.State();
  Start(form);
  // Seventy seconds leave both captions nonzero, 1 and 10, so a reset would be noticed as well as
  // further counting.
  for (int i = 0; i < 70; ++i) form.Tick();
  AnswerQuestions(form, state, 5, 0);
  form.Click(Control::Command3);
  EXPECT_FALSE(form[Control::Timer1].enabled);
  form.ClearLog();
  for (int i = 0; i < 10; ++i) form.Tick();
  EXPECT_TRUE(form.Log().empty());
  EXPECT_EQ(state.ElapsedSeconds, 70);
  EXPECT_EQ(form[Control::Label11].caption, "1");
  EXPECT_EQ(form[Control::Label13].caption, "10");
}

// Past the largest count the tick is refused and the reading stays; the pupil is not disturbed.
TEST(Clock, RefusesToCountPastTheLargestValue) {
  constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
  TestState state;
  // One below the limit makes the first call the last one accepted: 2147483647 is 35791394 * 60 +
  // 7.
  state.ElapsedSeconds = Largest - 1;
  RecordingForm form;
  Timer1_Timer(state, form.Runtime());
  EXPECT_EQ(state.ElapsedSeconds, Largest);
  EXPECT_EQ(form.Log(), ClockCalls("35791394", "7"));
  form.ClearLog();
  Timer1_Timer(state, form.Runtime());
  Timer1_Timer(state, form.Runtime());
  EXPECT_EQ(state.ElapsedSeconds, Largest);
  const std::vector<WindowCall> once = ClockCalls("35791394", "7");
  std::vector<WindowCall> twice = once;
  // A refused tick still writes both captions, so two of them log the same pair twice.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(form.Log(), twice);
  EXPECT_TRUE(form.MessageBoxes().empty());
  EXPECT_FALSE(form.Ended());
}

}  // namespace
