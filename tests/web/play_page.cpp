// The page of the random plays: the window as the program has it, drawing the numbers of the seed
// that the page's address names (#seed=N), so that the reference model knows which test it
// draws; and what the window's test run and timer are, for the play to hold against the model.

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "probe.h"
#include "scripted_random.h"
#include "web/form1.h"

EM_JS(double, play_seed, (),
      { return Number(new URLSearchParams(location.hash.slice(1)).get('seed')); });

// The page's own timer, as window.js keeps it.
EM_JS(void, play_expose_timer, (), {
  window.playTimerRunning = function() { return webTimer.handle != 0; };
});

namespace {

const webui::Form1* window = nullptr;
const ScriptedRandom* draws = nullptr;

}  // namespace

// The test run's fields, QuestionOrder[1] to [22], the draws taken, the seedings and the draws
// taken before the first seeding.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* play_state() {
  static std::array<std::int32_t, 8 + QuestionCount + 3> fields;
  const TestState& s = window->State();
  fields = {s.QuestionNumber, s.ErrorCount, s.CheckedCount, s.EmptyCheckCount,
            s.ExitPressCount, s.LayoutRoll, s.StartCount,   s.ElapsedSeconds};
  for (int p = 1; p <= QuestionCount; ++p)
    fields[7 + static_cast<std::size_t>(p)] = s.QuestionOrder[p];
  fields[8 + QuestionCount] = draws->Taken();
  fields[9 + QuestionCount] = draws->Seedings();
  fields[10 + QuestionCount] = draws->TakenBeforeSeeding();
  return fields.data();
}

int main() {
  static ScriptedRandom scripted({}, SeedDraws(static_cast<std::uint64_t>(play_seed())));
  static webui::Form1 page(scripted);
  window = &page;
  draws = &scripted;
  play_expose_timer();
}
