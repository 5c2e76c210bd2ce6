#include "play.h"

#include <bitset>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "recording_form.h"
#include "test_state.h"

namespace {

constexpr std::array<Event, 11> AllEvents = {
    Event::Command1,    Event::Option1,  Event::Option2,   Event::Option3,
    Event::Option4,     Event::Command2, Event::Command3,  Event::Command4,
    Event::Command4Key, Event::Tick,     Event::TickInBox,
};
constexpr std::array<std::string_view, AllEvents.size()> EventNames = {
    "Command1", "Option1",  "Option2",      "Option3", "Option4",     "Command2",
    "Command3", "Command4", "Command4-key", "Tick",    "Tick-in-box",
};

bool IsOption(Control control) {
  return control >= Control::Option1 && control <= Control::Option4;
}

bool Places(Control control) {
  return control == Control::Option1 || control == Control::Option2 ||
         control == Control::Option3 || control == Control::Option4 ||
         control == Control::Command4 || control == Control::Picture1;
}

// Checks the engine's record and window after every event: the invariants of the record, and
// the record, the window and the message boxes against the model.
class Checker {
 public:
  explicit Checker(const RecordingForm& form) : state_(form.State()), form_(form) {
    for (std::size_t i = 0; i < Watched.size(); ++i) watched_[i] = &form.Runtime()[Watched[i]];
  }

  std::optional<std::string> Check(const Model& model, std::size_t boxesBefore) {
    Verdict v("engine");
    Invariants(state_, Started(model), model.ended, v);
    SameState(state_, model, v);
    Window(model, boxesBefore, v);
    return v.Failed();
  }

 private:
  void Window(const Model& m, std::size_t boxesBefore, Verdict& v) {
    for (std::size_t i = 0; i < Watched.size(); ++i) {
      const Control control = Watched[i];
      const form1::ControlState& engine = *watched_[i];
      const Shown model = Expected(m, control);
      v.Require(model.caption.Matches(engine.caption), [&] {
        return NameOf(control) + " caption: engine " + Text(engine.caption) + ", model " +
               Text(model.caption.Text());
      });
      v.Same(control, "visible", engine.visible, model.visible);
      v.Same(control, "value", IsOption(control) && form_.IsSelected(control), model.selected);
      if (Places(control)) {
        v.Same(control, "left", engine.left, model.left);
        v.Same(control, "top", engine.top, model.top);
      }
    }
    v.Same(Control::Timer1, "enabled", timer_.enabled, TimerRunning(m) && !m.ended);
    const auto& boxes = form_.MessageBoxes();
    const std::size_t shown = boxes.size() - boxesBefore;
    v.Same("message boxes shown", static_cast<int>(shown), m.box ? 1 : 0);
    if (shown == 1 && m.box) {
      const MessageBoxShown& box = boxes.back();
      v.Same("message box prompt", box.prompt, std::string(m.box->prompt));
      v.Same("message box style", static_cast<int>(box.style), static_cast<int>(m.box->style));
      v.Same("message box title", box.title, std::string(expected::AttentionTitle));
    }
    v.Same("ended", form_.Ended(), m.ended);
    v.Same("calls after the end", form_.CallsAfterEnd(), 0);
    v.Same("draws taken", form_.DrawsTaken(), m.draws.Taken());
  }

  const TestState& state_;
  const RecordingForm& form_;
  // Looked up once: the window keeps each control's properties in one place for its life.
  std::array<const form1::ControlState*, Watched.size()> watched_{};
  const form1::ControlState& timer_ = form_.Runtime()[Control::Timer1];
};

void Do(RecordingForm& form, Event event) {
  switch (event) {
    case Event::Command1:
      return form.Click(Control::Command1);
    case Event::Option1:
      return form.Select(Control::Option1);
    case Event::Option2:
      return form.Select(Control::Option2);
    case Event::Option3:
      return form.Select(Control::Option3);
    case Event::Option4:
      return form.Select(Control::Option4);
    case Event::Command2:
      return form.Click(Control::Command2);
    case Event::Command3:
      return form.Click(Control::Command3);
    case Event::Command4:
    case Event::Command4Key:
      return form.Click(Control::Command4);
    case Event::Tick:
    case Event::TickInBox:  // from inside the box that is open
      return form.Tick();
  }
}

std::string Describe(const Model& m) {
  static constexpr std::array<std::string_view, 3> Checks = {"Open", "Refused", "Evaluated"};
  if (!Started(m)) return "waiting, clock " + Text(m.elapsed);
  std::string text = "question " + Text(m.question) + " (id " +
                     Text(m.order[static_cast<std::size_t>(m.question)]) + ", right Option" +
                     Text(AnswerSlotOf(m.order[static_cast<std::size_t>(m.question)])) + ") " +
                     std::string(Checks[static_cast<std::size_t>(m.check)]);
  if (m.check == Check::Refused) text += " " + Text(m.refusals);
  text += ", errors " + Text(m.errors) + ", selected " +
          (m.selected == 0 ? std::string("none") : "Option" + Text(m.selected));
  if (m.phase == Phase::GradeShown) text += ", grade " + Text(m.grade);
  return text;
}

// The last lines of a text of whole lines, after "..." when some are left off.
std::string LastLines(const std::string& text, int count) {
  std::size_t from = text.size() - 1;  // its final newline
  for (int i = 0; i < count; ++i) {
    if (from == 0 || from == std::string::npos) return text;
    from = text.rfind('\n', from - 1);
  }
  if (from == std::string::npos) return text;
  return "  ...\n" + text.substr(from + 1);
}

double Unit(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }
bool Chance(std::mt19937_64& rng, double p) { return Unit(rng) < p; }
template <typename T, std::size_t N>
T Pick(std::mt19937_64& rng, const std::array<T, N>& from) {
  return from[rng() % N];
}

// How one pupil behaves over a run: from orderly to button mashing.
struct Pupil {
  double care;         // chance of the next sensible step rather than any reachable event
  double hurry;        // chance of pressing on before the step is ready for it
  double tickChance;   // chance that a second passes before the next action
  double wrongChance;  // chance of selecting a wrong answer on a sensible step
  int lastQuestion;    // where a sensible pupil asks for the result
};

Pupil PupilFor(std::mt19937_64& rng) {
  Pupil pupil{};
  pupil.care = Pick(rng, std::array{1.0, 0.95, 0.8, 0.5, 0.2});
  pupil.hurry = Pick(rng, std::array{0.0, 0.0, 0.2, 0.6});
  pupil.tickChance = Pick(rng, std::array{0.0, 0.02, 0.1, 0.5});
  pupil.wrongChance = Pick(rng, std::array{0.0, 0.1, 0.3, 0.6, 1.0});
  pupil.lastQuestion =
      Chance(rng, 0.4) ? QuestionCount : static_cast<int>(rng() % QuestionCount) + 1;
  return pupil;
}

Event Hurried(std::mt19937_64& rng) {
  return Pick(rng,
              std::array{Event::Command2, Event::Command2, Event::Command4Key, Event::Command3});
}

Event SensibleEvent(const Model& m, const Pupil& pupil, std::mt19937_64& rng) {
  if (!Started(m)) return Event::Command1;
  if (m.phase == Phase::GradeShown) return Event::Command3;
  if (m.check != Check::Evaluated) {
    if (Chance(rng, pupil.hurry)) return Hurried(rng);
    if (m.selected != 0) return Event::Command2;
    const int right = AnswerSlotOf(m.order[static_cast<std::size_t>(m.question)]);
    int option = right;
    if (Chance(rng, pupil.wrongChance)) option = (right + static_cast<int>(rng() % 3)) % 4 + 1;
    return AllEvents[static_cast<std::size_t>(option)];  // Option1 stands at index 1
  }
  if (m.question >= pupil.lastQuestion) return Event::Command3;
  return Chance(rng, pupil.hurry) ? Event::Command4Key : Event::Command4;
}

// Command3 ends most runs it reaches: rarely among the random presses, so runs get long.
Event AnyReachableEvent(const Model& m, std::mt19937_64& rng) {
  if (Chance(rng, 0.03)) return Event::Command3;
  std::array<Event, AllEvents.size()> reachable{};
  std::size_t count = 0;
  for (Event event : AllEvents) {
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
  std::bitset<QuestionCount + 1> seen;
  for (int p = 1; p <= QuestionCount; ++p) {
    const int id = order[p];
    if (!started && id != 0) return false;
    if (started && id >= 1 && id <= QuestionCount) seen.set(static_cast<std::size_t>(id));
  }
  return !started || seen.count() == QuestionCount;
}

}  // namespace

void Invariants(const TestState& s, bool started, bool ended, Verdict& v) {
  const int n = s.QuestionNumber;
  const auto broken = [&](const char* which) {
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
  v.Require(ended || s.ExitPressCount == 0 || s.ExitPressCount == 1, broken("8 (ExitPressCount)"));
  v.Require(s.ElapsedSeconds >= 0, broken("9 (ElapsedSeconds)"));
}

std::optional<Failure> Play(std::uint64_t drawSeed, const std::vector<Event>& events,
                            std::string* trace) {
  RecordingForm form;
  form.SetLogging(false);
  DrawStream draws(drawSeed);
  form.DrawFrom([&draws] { return draws.Next(); });
  Model model(drawSeed);
  Checker checker(form);

  // The ticks that fall while a box is open follow its event in the list.
  std::size_t ticksInBox = 0;
  form.WhileMessageBoxOpen([&](const MessageBoxShown&) {
    for (std::size_t t = 0; t < ticksInBox; ++t) Do(form, Event::TickInBox);
  });
  const auto note = [&](std::size_t i, Event event, Step step) {
    if (trace == nullptr) return;
    *trace += "  " + Text(static_cast<int>(i) + 1) + ". " + std::string(NameOf(event)) + ": " +
              std::string(NameOf(step)) + "; " + Describe(model) + "\n";
  };

  if (auto failed = checker.Check(model, 0)) return Failure{-1, *failed};
  for (std::size_t i = 0; i < events.size() && !model.ended; ++i) {
    const Event event = events[i];
    if (!StartsTurn(model, event)) continue;
    const std::size_t last = TurnEnd(events, i);
    ticksInBox = last - i;
    const std::size_t boxesBefore = form.MessageBoxes().size();
    std::optional<std::string> failed;
    try {
      Do(form, event);
    } catch (const std::exception& error) {
      failed = std::string("the engine threw: ") + error.what();
    }
    ApplyTurn(model, events, i, last, note);
    i = last;
    if (!failed) failed = checker.Check(model, boxesBefore);
    if (failed) return Failure{static_cast<int>(i), *failed};
  }
  return std::nullopt;
}

std::vector<Event> Generate(std::uint64_t seed, int maxEvents, Coverage& coverage) {
  std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15);
  const Pupil pupil = PupilFor(rng);
  Model model(seed);
  std::vector<Event> events;
  while (!model.ended && static_cast<int>(events.size()) < maxEvents) {
    Event event = Event::Tick;
    if (!Reachable(model, Event::Tick) || !Chance(rng, pupil.tickChance)) {
      event = Chance(rng, pupil.care) ? SensibleEvent(model, pupil, rng)
                                      : AnyReachableEvent(model, rng);
    }
    const Step step = Apply(model, event);
    coverage.steps[static_cast<std::size_t>(step)] += 1;
    if (step == Step::Graded) coverage.grades[static_cast<std::size_t>(model.grade)] += 1;
    events.push_back(event);
    if (model.box && Chance(rng, 0.2)) {
      for (std::uint64_t t = rng() % 3; t < 3; ++t) {
        coverage.steps[static_cast<std::size_t>(Apply(model, Event::TickInBox))] += 1;
        events.push_back(Event::TickInBox);
      }
    }
  }
  coverage.events += static_cast<long long>(events.size());
  return events;
}

std::vector<Event> Shrink(std::vector<Event> events,
                          const std::function<bool(const std::vector<Event>&)>& fails) {
  for (std::size_t chunk = std::max<std::size_t>(events.size() / 2, 1); chunk >= 1; chunk /= 2) {
    bool removed = true;
    while (removed) {
      removed = false;
      for (std::size_t start = 0; start < events.size();) {
        std::vector<Event> candidate(events.begin(), events.begin() + static_cast<long>(start));
        const std::size_t end = std::min(events.size(), start + chunk);
        candidate.insert(candidate.end(), events.begin() + static_cast<long>(end), events.end());
        if (fails(candidate)) {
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

std::string Report(std::uint64_t seed, const std::vector<Event>& events, const Failure& failure,
                   Player play, std::string_view rerunWith) {
  std::string report = "seed " + std::to_string(seed) + " fails (rerun with " +
                       std::string(rerunWith) + "=" + std::to_string(seed) + ")\n  after event " +
                       Text(failure.event + 1) + " of " + Text(static_cast<int>(events.size())) +
                       ": " + failure.what + "\n";
  const std::vector<Event> cut(events.begin(), events.begin() + failure.event + 1);
  const std::vector<Event> shortest =
      Shrink(cut, [seed, play](const std::vector<Event>& candidate) {
        return play(seed, candidate, nullptr).has_value();
      });
  std::string trace;
  const std::optional<Failure> last = play(seed, shortest, &trace);
  report += "shortest failing list (" + Text(static_cast<int>(shortest.size())) +
            " events, draws of seed " + std::to_string(seed) + "):\n  " + Format(shortest) + "\n" +
            LastLines(trace, 12);
  if (last) report += "  fails: " + last->what + "\n";
  return report;
}
