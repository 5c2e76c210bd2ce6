/*
 * Tests the engine against the model in two ways and tests the shrinker that makes failures
 * readable. The first test has PlaySeeds generate random event lists from consecutive seeds and
 * play them until enough events have passed or one run fails. The second replays fixed lists, each
 * with its own seed, through Parse and Play. The third gives Shrink an artificial failure, so its
 * result can be checked without a window.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "play.h"

namespace {

// Generate looks at this limit before it adds an event, and a box may bring up to three ticks
// more, so a list can reach 399 + 1 + 3 = 403 events.
constexpr int MaxRunEvents = 400;

// MODEL_SEED=s replays the one run of seed s; otherwise runs start at MODEL_FIRST_SEED (1) and
// go on until MODEL_EVENTS (a million) events have been played.
TEST(ModelBasedPlay, TheEngineFollowsTheModelOnRandomRuns) {
  const SeedRun run =
      PlaySeeds(OpenRecordingWindow, PlanFromEnvironment("MODEL", 1'000'000), MaxRunEvents);
  // The text is a finished report with the shortened list. FAIL leaves the test, so the coverage
  // of a broken-off play is not judged.
  if (run.failure) FAIL() << *run.failure;
  std::cout << Summary(run);
  const Coverage& coverage = run.coverage;
  // A long play that missed a step of the model, or a grade, did not test it.
  if (coverage.events >= 100'000) {
    // A replay of one seed stays far below the bound and skips these checks, as it cannot be
    // expected to meet every step.
    for (std::size_t s = 0; s < coverage.steps.size(); ++s) {
      EXPECT_GT(coverage.steps[s], 0) << NameOf(static_cast<Step>(s));
    }
    for (int grade = 2; grade <= 5; ++grade) {
      EXPECT_GT(coverage.grades[static_cast<std::size_t>(grade)], 0) << "grade " << grade;
    }
  }
}

// Shortest lists that the play once found failing, against engines broken on purpose while the
// play was written: each pins the behaviour that it caught. The draws come from the seed.
struct KeptCase {
  const char* caught;
  // Play gives it to both the window and the model, so the question order and the right answers
  // depend on it. The same list under another seed may no longer show the fault.
  std::uint64_t seed;
  std::string events;
};

// The two grade cases sit exactly on a bound. Ten questions with 9 right give 10 * 9 >= 9 * 10, so
// 5; twenty with 15 right give 4 * 15 >= 3 * 20, so 4.
const KeptCase KeptCases[] = {
    {"an error counted twice", 1, "Command1 Option1 Command2"},
    {"moving on before the check", 1, "Command1 Command4"},
    {"moving on after an empty check", 6, "Command1 Command2 Command4-key"},
    {"the empty-check count kept after the answer", 1, "Command1 Command2 Option1 Command2"},
    {"the checked count raised by every empty check", 1, "Command1 Command2 Command2"},
    {"the selection kept on moving on", 1, "Command1 Option1 Command2 Command4"},
    {"a wrong layout row, an option caption left unset", 1, "Command1"},
    {"a handler going on after the end", 1, "Command3"},
    {"the checked count kept after a check before the start", 3, "Command2"},
    {"the exit refusal with the question-mark icon", 6, "Command1 Command3"},
    {"the minutes carried at 59 seconds", 4,
     "Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick "
     "Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick "
     "Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick Tick "
     "Tick Tick Tick Tick Tick Tick"},
    {"a grade after four questions", 1,
     "Command1 Option1 Command2 Command4 Option3 Command2 Command4 Option1 Command2 Command4 "
     "Option4 Command2 Command3"},
    {"the clock running on after the grade, the press after it ignored", 4,
     "Command1 Option2 Command2 Command4 Option3 Command2 Command4 Option3 Command2 Command4 "
     "Option2 Command2 Command4 Option3 Command2 Command3 Command3"},
    {"the clock stopped only after the grade's box", 7,
     "Command1 Option4 Command2 Command4 Option3 Command2 Command4 Option2 Command2 Command4 "
     "Option2 Command2 Command4 Option1 Command2 Command3 Tick-in-box"},
    {"exactly 90 percent not graded 5", 158,
     "Command1 Option2 Command2 Command4 Option1 Command2 Command4 Option4 Command2 Command4 "
     "Option4 Command2 Command4-key Option3 Command2 Command4 Option2 Command2 Command4 Option2 "
     "Command2 Command4 Option1 Command2 Command4 Option2 Command2 Command4 Option2 Command2 "
     "Command3"},
    {"exactly 75 percent not graded 4", 138,
     "Command1 Option3 Command2 Command4-key Option4 Command2 Command4 Option1 Command2 Command4 "
     "Option3 Command2 Command4-key Option4 Command2 Command4-key Option2 Command2 Command4 "
     "Option3 Command2 Command4 Option3 Command2 Command4-key Option3 Command2 Command4 Option4 "
     "Command2 Command4 Option3 Command2 Command4 Option3 Command2 Command4 Option3 Command2 "
     "Command4 Option1 Command2 Command4 Option3 Command2 Command4 Option2 Command2 Command4 "
     "Option2 Command2 Command4-key Option4 Command2 Command4 Option3 Command2 Command4 Option1 "
     "Command2 Command3"},
    {"Command4 moved away at question 21", 4,
     "Command1 Option2 Command2 Command4 Option3 Command2 Command4 Option2 Command2 Command4 "
     "Option2 Command2 Command4 Option4 Command2 Command4 Option4 Command2 Command4 Option4 "
     "Command2 Command4 Option3 Command2 Command4 Option3 Command2 Command4 Option4 Command2 "
     "Command4 Option2 Command2 Command4 Option4 Command2 Command4 Option1 Command2 Command4 "
     "Option3 Command2 Command4 Option4 Command2 Command4 Option4 Command2 Command4 Option3 "
     "Command2 Command4 Option2 Command2 Command4 Option3 Command2 Command4 Option3 Command2 "
     "Command4"},
    {"the keyboard moving on past question 22", 35,
     Seed35ToQuestion22 + "Option3 Command2 Command4-key"},
};

TEST(ModelBasedPlay, KeptCasesStillPass) {
  for (const KeptCase& kept : KeptCases) {
    const std::vector<Event> events = Parse(kept.events);
    std::string trace;
    const auto failure = Play(OpenRecordingWindow, kept.seed, events, &trace);
    // GoogleTest evaluates the streamed part after a failed check alone, so failure holds a value
    // when it is dereferenced.
    EXPECT_FALSE(failure) << kept.caught << " (seed " << kept.seed << "): " << failure->what << "\n"
                          << trace;
  }
}

TEST(ModelBasedPlay, ShrinkKeepsOnlyWhatTheFailureNeeds) {
  // Fails while two presses of Command3 follow a press of Command1.
  const auto fails = [](const std::vector<Event>& events) {
    // 0 until Command1 is seen, then 1 plus the presses of Command3 since; 3 therefore means two
    // presses. A Command3 before Command1 does not count.
    int stage = 0;
    for (Event event : events) {
      if (stage == 0 && event == Event::Command1)
        stage = 1;
      else if (stage >= 1 && event == Event::Command3)
        ++stage;
    }
    return stage >= 3;
  };
  // Chunks of 5 remove nothing. Chunks of 2 drop "Tick Command3" and "Tick Option1", leaving 6
  // events; single removals then drop Option2, Command2 and the last Tick, leaving 3.
  const std::vector<Event> shortest = Shrink(
      Parse("Tick Command3 Command1 Option2 Command2 Command3 Tick Option1 Command3 Tick"), fails);
  EXPECT_EQ(Format(shortest), "Command1 Command3 Command3");
}

}  // namespace
