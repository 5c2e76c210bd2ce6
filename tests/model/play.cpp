/*
 * Drives a window and the model through the same events and reports the first difference. Generate
 * walks a model alone to produce a list of events from a seed; Play then opens a window with that
 * seed, applies the list turn by turn to both sides and compares them with CheckWindow after a
 * turn. PlaySeeds repeats this over consecutive seeds, and on a failure Report cuts the list,
 * shrinks it by replaying candidates and adds a trace. The model must start from the seed given to
 * the window, or the two would disagree on the draws.
 */
#include "play.h"

#include <bitset>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "test_state.h"
#include "texts.h"

// Beside the icon's type, so that the shared Verdict finds them.
static std::string Text(MsgBoxStyle style) {
  return style == MsgBoxStyle::Information ? "Information" : "Question";
}
// Empty stands for an icon that is neither of the two styles, so such a box still gets a readable
// message.
static std::string Text(const std::optional<MsgBoxStyle>& icon) {
  return icon ? Text(*icon) : "another icon";
}

namespace {

// The order is relied on twice: SensibleEvent finds Option1 to Option4 at indexes 1 to 4, and
// Parse pairs a name in EventNames with the event at the same index.
constexpr std::array<Event, 11> AllEvents = {
    Event::Command1,    Event::Option1,  Event::Option2,   Event::Option3,
    Event::Option4,     Event::Command2, Event::Command3,  Event::Command4,
    Event::Command4Key, Event::Tick,     Event::TickInBox,
};
// NameOf indexes this by the enumerator's value, so a new event must take the same position in the
// enum and in both arrays.
constexpr std::array<std::string_view, AllEvents.size()> EventNames = {
    "Command1", "Option1",  "Option2",      "Option3", "Option4",     "Command2",
    "Command3", "Command4", "Command4-key", "Tick",    "Tick-in-box",
};

// These are the controls whose position and size are compared; the others are checked for caption,
// visibility and selection.
bool Places(Control control) {
  return expected::IsOption(control) || control == Control::Command4 ||
         control == Control::Picture1;
}

// The sizes the window opened with: moving a control keeps its size.
using Sizes = std::array<PlaceRead, Watched.size()>;

Sizes SizesOf(const WindowProbe& window) {
  // Entries for controls that Places refuses stay zero. SameControls asks Places again before it
  // reads one.
  Sizes sizes{};
  for (std::size_t i = 0; i < Watched.size(); ++i) {
    if (Places(Watched[i])) sizes[i] = window.Place(Watched[i]);
  }
  return sizes;
}

void SameBoxes(const std::vector<BoxRead>& boxes, const Model& m, Verdict& v) {
  // A turn may show one box at most, so the count is compared first, and the details follow when
  // both sides have exactly one.
  v.Same("message boxes shown", static_cast<int>(boxes.size()), m.box ? 1 : 0);
  if (boxes.size() != 1 || !m.box) return;
  const BoxRead& box = boxes.front();
  v.Same("message box title", box.title, std::string(expected::AttentionTitle));
  v.Same("message box text", box.text, std::string(m.box->prompt));
  v.Same("message box icon", box.icon, std::optional<MsgBoxStyle>(m.box->style));
  v.Same("message box with OK only", box.okOnly, true);
}

void SameControls(const WindowProbe& w, const Model& m, const Sizes& sizes, Verdict& v) {
  for (std::size_t i = 0; i < Watched.size(); ++i) {
    const Control control = Watched[i];
    const Shown model = Expected(m, control);
    const std::string caption = w.Caption(control);
    v.Require(model.caption.Matches(caption), [&] {
      return NameOf(control) + " caption: " + w.Side() + " " + Text(caption) + ", model " +
             Text(model.caption.Text());
    });
    v.Same(control, "shown", w.Shown(control), model.visible);
    // Selected is asked of option buttons alone. For any other control the window's side counts as
    // false.
    v.Same(control, "selected", expected::IsOption(control) && w.Selected(control), model.selected);
    if (Places(control)) {
      const PlaceRead place = w.Place(control);
      // The model keeps places in twips, and the window converts them to the unit it reports in.
      v.Same(control, "left", place.left, w.FromTwips(model.left));
      v.Same(control, "top", place.top, w.FromTwips(model.top));
      v.Same(control, "width", place.width, sizes[i].width);
      v.Same(control, "height", place.height, sizes[i].height);
    }
  }
}

// The window against the model after a turn.
std::optional<std::string> CheckWindow(const WindowProbe& w, const Model& m, const Sizes& sizes,
                                       const std::vector<BoxRead>& boxes,
                                       const std::string& trouble) {
  // Collects the differences between window and model after one turn; an empty result means that
  // they agree. The model says whether the run has started, so an engine that starts too early or
  // too late breaks an invariant as well.
  Verdict v(w.Side());
  Invariants(w.State(), Started(m), m.ended, v);
  SameBoxes(boxes, m, v);
  SameState(w.State(), m, v);
  SameControls(w, m, sizes, v);
  for (const MouseTarget& target : MouseTargets) {
    v.Same(target.control, "within the mouse's reach", w.Clickable(target.control),
           Reachable(m, target.event));
  }
  v.Same(Control::Command4, "within the keyboard's reach", w.ReachableByKey(Control::Command4),
         Reachable(m, Event::Command4Key));
  v.Same(Control::Timer1, "running", w.TimerRunning(), TimerRunning(m) && !m.ended);
  v.Same("window shown", w.Shown(Control::Form1), !m.ended);
  v.Same("program ended", w.Ended(), m.ended);
  v.Same("draws taken", w.DrawsTaken(), m.draws.Taken());
  v.Same("random source seeded", w.Seedings(), Started(m) ? 1 : 0);
  v.Same("draws before the seeding", w.DrawsBeforeSeeding(), 0);
  v.Require(trouble.empty(), [&] { return trouble; });
  return v.Failed();
}

// Once the program has ended, nothing that still reaches the window runs a handler.
std::optional<std::string> NothingAfterTheEnd(WindowProbe& w) {
  // A copy, taken before the presses, so that it does not change along with the window's state.
  const TestState atTheEnd = w.State();
  const int drawn = w.DrawsTaken();
  const std::vector<BoxRead> boxes = w.PressAfterTheEnd();
  const std::string trouble = w.Trouble();
  if (w.State() == atTheEnd && boxes.empty() && w.DrawsTaken() == drawn && trouble.empty()) {
    return std::nullopt;
  }
  // The comparison above covers the whole state, while Fields leaves out QuestionOrder and
  // ElapsedSeconds. A change in one of those fails here with no visible difference in the numbers.
  return std::string("the ") + w.Side() + " ran a handler after the end: " + Fields(w.State()) +
         ", " + Text(static_cast<int>(boxes.size())) + " message box(es), " +
         Text(w.DrawsTaken() - drawn) + " draw(s)" + (trouble.empty() ? "" : ", " + trouble);
}

std::string Describe(const Model& m) {
  if (!Started(m)) return "waiting, clock " + Text(m.elapsed) + (m.ended ? ", ended" : "");
  const int id = m.order[static_cast<std::size_t>(m.question)];
  // Indexed by the value of Check, so the words must follow the order of its enumerators.
  static constexpr std::array<const char*, 3> Checks = {"open", "refused", "evaluated"};
  std::string text = "question " + Text(m.question) + " (id " + Text(id) + ", right Option" +
                     Text(AnswerSlotOf(id)) + ") " + Checks[static_cast<std::size_t>(m.check)];
  if (m.check == Check::Refused) text += " " + Text(m.refusals);
  text += ", errors " + Text(m.errors) + ", selected " +
          (m.selected == 0 ? std::string("none") : "Option" + Text(m.selected)) + ", clock " +
          Text(m.elapsed);
  if (m.phase == Phase::GradeShown) text += ", grade " + Text(m.grade);
  if (m.ended) text += ", ended";
  return text;
}

// The last lines of a text of whole lines, after "..." when some are left off.
std::string LastLines(const std::string& text, int count) {
  // With "a\nb\nc\n" and a count of 2, the search starts at the last newline, index 5, steps back
  // to 3 and then to 1, and the result is "b" and "c" after the dots. For an empty text the
  // subtraction wraps to npos, which the loop returns on.
  std::size_t from = text.size() - 1;  // its final newline
  for (int i = 0; i < count; ++i) {
    // At 0 there is nothing further back, and from - 1 would wrap round.
    if (from == 0 || from == std::string::npos) return text;
    from = text.rfind('\n', from - 1);
  }
  if (from == std::string::npos) return text;
  return "  ...\n" + text.substr(from + 1);
}

// The top 53 bits divided by 2^53 give a value from 0 up to but not including 1, so a chance of
// 0.0 never comes true and one of 1.0 always does. The standard distributions may differ between
// libraries; this arithmetic keeps the list of a seed the same.
double Unit(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }
bool Chance(std::mt19937_64& rng, double p) { return Unit(rng) < p; }
template <typename T, std::size_t N>
T Pick(std::mt19937_64& rng, const std::array<T, N>& from) {
  // An entry listed twice is twice as likely, which is how the tables below weight their values.
  return from[rng() % N];
}

// How one pupil behaves over a run: from orderly to button mashing.
struct Habits {
  double care;         // chance of the next sensible step rather than any reachable event
  double hurry;        // chance of pressing on before the step is ready for it
  double tickChance;   // chance that a second passes before the next action
  double wrongChance;  // chance of selecting a wrong answer on a sensible step
  int lastQuestion;    // where a sensible pupil asks for the result
};

Habits HabitsOf(std::mt19937_64& rng) {
  // The order of these draws is part of what a seed means. Moving, adding or removing one changes
  // the lists of existing seeds.
  Habits pupil{};
  pupil.care = Pick(rng, std::array{1.0, 0.95, 0.8, 0.5, 0.2});
  pupil.hurry = Pick(rng, std::array{0.0, 0.0, 0.2, 0.6});
  pupil.tickChance = Pick(rng, std::array{0.0, 0.02, 0.1, 0.5});
  pupil.wrongChance = Pick(rng, std::array{0.0, 0.1, 0.3, 0.6, 1.0});
  // Four pupils in ten go on to question 22; the rest stop anywhere from 1 to 22. Stops below
  // question 5 lead to an exit without a grade.
  pupil.lastQuestion =
      Chance(rng, 0.4) ? QuestionCount : static_cast<int>(rng() % QuestionCount) + 1;
  return pupil;
}

Event Hurried(std::mt19937_64& rng) {
  // Command2 fills two of the four places, so half of the hurried presses are checks, often with
  // nothing selected.
  return Pick(rng,
              std::array{Event::Command2, Event::Command2, Event::Command4Key, Event::Command3});
}

// Follows the course of a question: select an option, check it, move on, and ask for the result at
// lastQuestion. The choice depends on the model's present state, so the pupil finds the way back
// after a random or hurried event.
Event SensibleEvent(const Model& m, const Habits& pupil, std::mt19937_64& rng) {
  if (!Started(m)) return Event::Command1;
  if (m.phase == Phase::GradeShown) return Event::Command3;
  if (m.check != Check::Evaluated) {
    if (Chance(rng, pupil.hurry)) return Hurried(rng);
    if (m.selected != 0) return Event::Command2;
    const int right = AnswerSlotOf(m.order[static_cast<std::size_t>(m.question)]);
    int option = right;
    // Gives one of the three other options. With 2 right, the draws 0, 1 and 2 give 3, 4 and 1;
    // with 4 right they give 1, 2 and 3.
    if (Chance(rng, pupil.wrongChance)) option = (right + static_cast<int>(rng() % 3)) % 4 + 1;
    return AllEvents[static_cast<std::size_t>(option)];  // Option1 stands at index 1
  }
  // Not an equality, because random presses can carry the pupil past the question meant to be the
  // last.
  if (m.question >= pupil.lastQuestion) return Event::Command3;
  return Chance(rng, pupil.hurry) ? Event::Command4Key : Event::Command4;
}

// Command3 ends most runs it reaches: rarely among the random presses, so runs get long.
Event AnyReachableEvent(const Model& m, std::mt19937_64& rng) {
  if (Chance(rng, 0.03)) return Event::Command3;
  std::array<Event, AllEvents.size()> reachable{};
  std::size_t count = 0;
  for (Event event : AllEvents) {
    // Command3 has had its chance above and is left out here, so it keeps to about 3 in 100. The
    // choice below needs at least one other reachable event, since count is its divisor.
    if (event != Event::Command3 && Reachable(m, event)) reachable[count++] = event;
  }
  return reachable[rng() % count];
}

}  // namespace

std::string Fields(const TestState& s) {
  return "QuestionNumber " + Text(s.QuestionNumber) + ", ErrorCount " + Text(s.ErrorCount) +
         ", CheckedCount " + Text(s.CheckedCount) + ", EmptyCheckCount " + Text(s.EmptyCheckCount) +
         ", ExitPressCount " + Text(s.ExitPressCount) + ", LayoutRoll " + Text(s.LayoutRoll) +
         ", StartCount " + Text(s.StartCount);
}

namespace {

// All 0 before the start, each of 1 to 22 once after it.
bool OrderSound(const QuestionOrderTable& order, bool started) {
  // Bit 0 stays clear. The 22 places must set 22 different bits, so a duplicate or an id out of
  // range leaves the count short: two 3s give at most 21.
  std::bitset<QuestionCount + 1> seen;
  for (int p = 1; p <= QuestionCount; ++p) {
    const int id = order[p];
    if (!started && id != 0) return false;
    if (started && id >= 1 && id <= QuestionCount) seen.set(static_cast<std::size_t>(id));
  }
  return !started || seen.count() == QuestionCount;
}

}  // namespace

// Checks the engine's state on its own terms, with started and ended taken from the model.
// QuestionNumber, for example, must be 0 as long as the model has not started, and from 1 to 22
// afterwards.
void Invariants(const TestState& s, bool started, bool ended, Verdict& v) {
  const int n = s.QuestionNumber;
  const auto broken = [&](const char* which) {
    // `which` is captured by value because it is a parameter of broken and is gone by the time the
    // returned lambda runs; s belongs to the enclosing function and outlives it.
    return [&s, which] { return std::string("invariant ") + which + " broken: " + Fields(s); };
  };
  v.Require(started ? n >= 1 && n <= QuestionCount : n == 0, broken("1 (QuestionNumber)"));
  v.Require(started ? s.StartCount == 1 && s.LayoutRoll >= 50 && s.LayoutRoll <= 199
                    : s.StartCount == 0 && s.LayoutRoll == 0,
            broken("2 (StartCount, LayoutRoll)"));
  v.Require(OrderSound(s.QuestionOrder, started), [started] {
    return std::string("invariant 3 broken: QuestionOrder ") +
           (started ? "is not a permutation of 1 to 22" : "filled before the start");
  });
  v.Require(started || (s.CheckedCount == 0 && s.EmptyCheckCount == 0 && s.ErrorCount == 0 &&
                        s.ExitPressCount == 0),
            broken("4 (counters before the start)"));
  v.Require(!started || s.CheckedCount == n - 1 || s.CheckedCount == n, broken("5 (CheckedCount)"));
  v.Require(s.EmptyCheckCount >= 0 && (s.EmptyCheckCount == 0 || s.CheckedCount == n),
            broken("6 (EmptyCheckCount)"));
  v.Require(0 <= s.ErrorCount && s.ErrorCount <= s.CheckedCount && s.CheckedCount <= n &&
                n <= QuestionCount,
            broken("7 (ErrorCount <= CheckedCount <= QuestionNumber <= 22)"));
  // The press that ends a graded run takes the count to 2, so the limit holds only until the end.
  v.Require(ended || s.ExitPressCount == 0 || s.ExitPressCount == 1, broken("8 (ExitPressCount)"));
  v.Require(s.ElapsedSeconds >= 0, broken("9 (ElapsedSeconds)"));
}

// Returns nothing when window and model agree to the end of the list or of the program. Otherwise
// the Failure holds the zero-based index of the last event of the failing turn, or -1 when the
// window did not open or was already wrong before the first event. A trace, if asked for, gets one
// line for each step taken.
std::optional<Failure> Play(OpenWindow open, std::uint64_t seed, const std::vector<Event>& events,
                            std::string* trace) {
  std::unique_ptr<WindowProbe> window;
  try {
    window = open(seed);
  } catch (const std::exception& error) {
    return Failure{-1, std::string("the window did not open: ") + error.what()};
  }
  WindowProbe& w = *window;
  Model model(seed);
  // Read before the first event, as later sizes are compared with those of the opening.
  const Sizes sizes = SizesOf(w);
  const auto note = [&](std::size_t i, Event event, const std::string& what) {
    if (trace == nullptr) return;
    *trace += "  " + Text(static_cast<int>(i) + 1) + ". " + std::string(NameOf(event)) + ": " +
              what + "; " + Describe(model) + "\n";
  };

  if (auto failed = CheckWindow(w, model, sizes, {}, w.Trouble())) return Failure{-1, *failed};
  std::size_t i = 0;
  for (; i < events.size() && !model.ended; ++i) {
    const Event event = events[i];
    // An event that cannot start a turn in the present state is passed over. Shrink depends on
    // this: it may remove the press that opened a box and leave its Tick-in-box behind.
    if (!StartsTurn(model, event)) continue;
    const std::size_t last = TurnEnd(events, i);
    std::optional<std::string> failed;
    std::vector<BoxRead> boxes;
    try {
      // A turn is one event plus the ticks that arrive while its box is open; the second argument
      // is how many there are.
      boxes = w.Do(event, static_cast<int>(last - i));
    } catch (const std::exception& error) {
      failed = std::string("the ") + w.Side() + " threw: " + error.what();
    }
    // The model takes the turn even after the window threw, so the trace still shows the step that
    // was due.
    ApplyTurn(model, events, i, last, [&](std::size_t at, Event taken, Step step) {
      note(at, taken, std::string(NameOf(step)));
    });
    // Puts i on the last event of the turn, from which the loop steps to the next one. A failure
    // below then reports this index.
    i = last;
    // A window with a real timer may tick by itself during the turn. The model's clock has to
    // catch up before the comparison, or the time would look like a difference.
    if (const int late = w.OwnTicks(); late > 0) {
      model.elapsed += late;
      note(i, Event::Tick, Text(late) + " tick(s) of the window's own timer");
    }
    // After an exception the window is not compared, and the exception stays the reported cause.
    if (!failed) failed = CheckWindow(w, model, sizes, boxes, w.Trouble());
    if (failed) return Failure{static_cast<int>(i), *failed};
  }
  if (model.ended) {
    // The loop has already stepped past the last turn, so one is taken off.
    if (auto failed = NothingAfterTheEnd(w)) return Failure{static_cast<int>(i) - 1, *failed};
  }
  return std::nullopt;
}

// Plays a model without a window, since the next event is chosen from what is reachable and
// sensible in the state so far. Play repeats the list with the same seed and meets the same draws.
// Coverage is added to, not reset, so the counts run on over many seeds.
std::vector<Event> Generate(std::uint64_t seed, int maxEvents, Coverage& coverage) {
  // The pupil's choices come from a generator of their own, seeded differently from the model, so
  // they take nothing from its draws.
  std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15);
  const Habits pupil = HabitsOf(rng);
  Model model(seed);
  std::vector<Event> events;
  while (!model.ended && static_cast<int>(events.size()) < maxEvents) {
    Event event = Event::Tick;
    // When a tick is not reachable the chance is not drawn at all, and another event is chosen.
    if (!Reachable(model, Event::Tick) || !Chance(rng, pupil.tickChance)) {
      event = Chance(rng, pupil.care) ? SensibleEvent(model, pupil, rng)
                                      : AnyReachableEvent(model, rng);
    }
    const Step step = Apply(model, event);
    coverage.steps[static_cast<std::size_t>(step)] += 1;
    if (step == Step::Graded) coverage.grades[static_cast<std::size_t>(model.grade)] += 1;
    events.push_back(event);
    if (model.box && Chance(rng, 0.2)) {
      // Starting at 0, 1 or 2 and running up to 3 gives three, two or one ticks inside the box.
      for (std::uint64_t t = rng() % 3; t < 3; ++t) {
        coverage.steps[static_cast<std::size_t>(Apply(model, Event::TickInBox))] += 1;
        events.push_back(Event::TickInBox);
      }
    }
  }
  coverage.events += static_cast<long long>(events.size());
  return events;
}

// Removes ever smaller chunks as long as the rest still fails. The last round tries single events
// until none can go, so with a repeatable `fails` each event left is needed. The list passed in is
// taken to fail already and is not tried itself.
std::vector<Event> Shrink(std::vector<Event> events,
                          const std::function<bool(const std::vector<Event>&)>& fails) {
  // The maximum gives a list of one event a chunk of 1. After the round of 1 the division gives 0,
  // which ends the loop.
  for (std::size_t chunk = std::max<std::size_t>(events.size() / 2, 1); chunk >= 1; chunk /= 2) {
    bool removed = true;
    while (removed) {
      removed = false;
      for (std::size_t start = 0; start < events.size();) {
        std::vector<Event> candidate(events.begin(), events.begin() + static_cast<long>(start));
        const std::size_t end = std::min(events.size(), start + chunk);
        candidate.insert(candidate.end(), events.begin() + static_cast<long>(end), events.end());
        if (fails(candidate)) {
          // start stays where it is, because the events after the removed chunk have moved into
          // its place.
          events = std::move(candidate);
          removed = true;
        } else {
          start += chunk;
        }
      }
    }
  }
  return events;
}

std::string_view NameOf(Event event) { return EventNames[static_cast<std::size_t>(event)]; }

std::vector<Event> Parse(std::string_view text) {
  std::vector<Event> events;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    std::size_t i = 0;
    while (i < EventNames.size() && EventNames[i] != word) ++i;
    // A misspelt name stops the test here, where skipping it would quietly play a different list.
    if (i == EventNames.size()) throw std::invalid_argument("no event is called " + word);
    events.push_back(AllEvents[i]);
  }
  return events;
}

std::string Format(const std::vector<Event>& events) {
  std::string text;
  for (Event event : events) {
    if (!text.empty()) text += ' ';
    text += NameOf(event);
  }
  return text;
}

std::string Report(OpenWindow open, std::uint64_t seed, const std::vector<Event>& events,
                   const Failure& failure, std::string_view rerunWith) {
  std::string report = "seed " + std::to_string(seed) + " fails (rerun with " +
                       std::string(rerunWith) + "=" + std::to_string(seed) + ")\n  after event " +
                       Text(failure.event + 1) + " of " + Text(static_cast<int>(events.size())) +
                       ": " + failure.what + "\n";
  // Events after the failure cannot matter. For a failure at -1 the cut is empty, and Shrink
  // returns it unchanged.
  const std::vector<Event> cut(events.begin(), events.begin() + failure.event + 1);
  const std::vector<Event> shortest =
      Shrink(cut, [open, seed](const std::vector<Event>& candidate) {
        // Any failure counts, not just the same one, so the reason printed at the end may differ
        // from the one at the top.
        return Play(open, seed, candidate).has_value();
      });
  std::string trace;
  // Shrink keeps neither trace nor reason, so the shortest list is played once more for both.
  const std::optional<Failure> last = Play(open, seed, shortest, &trace);
  report += "shortest failing list (" + Text(static_cast<int>(shortest.size())) +
            " events, draws of seed " + std::to_string(seed) + "):\n  " + Format(shortest) + "\n" +
            LastLines(trace, 12);
  if (last) report += "  fails: " + last->what + "\n";
  return report;
}

namespace {

std::uint64_t FromEnvironment(const std::string& name, std::uint64_t fallback) {
  const char* value = std::getenv(name.c_str());
  // An unset or empty variable gives the fallback. Text that does not begin with a number makes
  // stoull throw, which ends the test rather than playing the wrong seeds.
  return value == nullptr || *value == '\0' ? fallback : std::stoull(value);
}

}  // namespace

SeedPlan PlanFromEnvironment(std::string prefix, long long events) {
  SeedPlan plan{std::move(prefix)};
  // Built from plan.prefix, as the parameter has been moved from.
  const std::string one = plan.prefix + "_SEED";
  if (std::getenv(one.c_str()) != nullptr) {
    plan.first = FromEnvironment(one, 0);
    // One event is enough to stop PlaySeeds after a single run, since that run brings at least
    // one. The prefix_SEED variable takes precedence over the other two; set but empty, it means
    // seed 0.
    plan.events = 1;
  } else {
    plan.first = FromEnvironment(plan.prefix + "_FIRST_SEED", 1);
    plan.events = static_cast<long long>(
        FromEnvironment(plan.prefix + "_EVENTS", static_cast<std::uint64_t>(events)));
  }
  return plan;
}

SeedRun PlaySeeds(OpenWindow open, const SeedPlan& plan, int maxRunEvents) {
  const auto started = std::chrono::steady_clock::now();
  SeedRun run;
  run.first = plan.first;
  std::uint64_t seed = plan.first;
  // The target is checked between runs, so the last run is played whole and the total may exceed
  // it.
  for (; run.coverage.events < plan.events; ++seed) {
    const std::vector<Event> events = Generate(seed, maxRunEvents, run.coverage);
    if (const auto failure = Play(open, seed, events)) {
      run.failure = Report(open, seed, events, *failure, plan.prefix + "_SEED");
      // Keeps seed one past the last run played, as after a normal end of the loop. A failure at
      // seed 7 leaves 8, and run.last becomes 7.
      ++seed;
      break;
    }
  }
  run.last = seed - 1;
  run.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
  return run;
}

std::string Summary(const SeedRun& run) {
  std::string text = "played " + std::to_string(run.coverage.events) +
                     " events in the runs of seeds " + std::to_string(run.first) + " to " +
                     std::to_string(run.last) + ", " + std::to_string(run.milliseconds) + " ms\n";
  // Steps that never occurred are listed too, with 0, so a gap in the coverage can be seen.
  for (std::size_t s = 0; s < run.coverage.steps.size(); ++s) {
    text += "  " + std::to_string(run.coverage.steps[s]) + " x " +
            std::string(NameOf(static_cast<Step>(s))) + "\n";
  }
  for (int grade = 2; grade <= 5; ++grade) {
    text += "  " + std::to_string(run.coverage.grades[static_cast<std::size_t>(grade)]) +
            " x grade " + Text(grade) + "\n";
  }
  return text;
}
