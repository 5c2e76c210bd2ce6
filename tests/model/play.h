#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "probe.h"
#include "reference_model.h"
#include "test_state.h"

// Plays lists of pupil events on a window (the recording one on the engine, or a toolkit's) and on
// the model side by side, checking after every event.

// The controls whose look is compared after every event.
inline constexpr std::array<Control, 18> Watched = {
    Control::Label1,   Control::Label4,   Control::Label6,   Control::Label7,   Control::Label8,
    Control::Label11,  Control::Label13,  Control::Label14,  Control::Frame1,   Control::Option1,
    Control::Option2,  Control::Option3,  Control::Option4,  Control::Command1, Control::Command2,
    Control::Command3, Control::Command4, Control::Picture1,
};

// What a mouse click on each control a pupil clicks is to the model, for the plays on a window.
struct MouseTarget {
  Control control;
  Event event;
};
inline constexpr std::array<MouseTarget, 8> MouseTargets = {{
    {Control::Command1, Event::Command1},
    {Control::Command2, Event::Command2},
    {Control::Command3, Event::Command3},
    {Control::Command4, Event::Command4},
    {Control::Option1, Event::Option1},
    {Control::Option2, Event::Option2},
    {Control::Option3, Event::Option3},
    {Control::Option4, Event::Option4},
}};

// What the plays' failure messages show of a value.
inline std::string Text(int n) { return std::to_string(n); }
inline std::string Text(bool b) { return b ? "True" : "False"; }
inline std::string Text(const std::string& s) { return "\"" + s + "\""; }

// Keeps the first broken check of a step; describes it only then, so passing checks build no text.
// Other kinds of value are shown by a Text overload of the caller's, found where the value's type
// is.
class Verdict {
 public:
  // What is held against the model: "engine" or "window".
  explicit Verdict(const char* side) : side_(side) {}

  template <typename Describe>
  void Require(bool holds, Describe describe) {
    if (!holds && !failure_) failure_ = describe();
  }
  template <typename T>
  void Same(std::string_view subject, std::string_view property, const T& actual, const T& model) {
    Require(actual == model, [&] {
      return std::string(subject) + (property.empty() ? "" : " ") + std::string(property) + ": " +
             side_ + " " + Text(actual) + ", model " + Text(model);
    });
  }
  template <typename T>
  void Same(std::string_view what, const T& actual, const T& model) {
    Same(what, {}, actual, model);
  }
  template <typename T>
  void Same(Control control, std::string_view property, const T& actual, const T& model) {
    Require(actual == model, [&] {
      return NameOf(control) + " " + std::string(property) + ": " + side_ + " " + Text(actual) +
             ", model " + Text(model);
    });
  }
  const std::optional<std::string>& Failed() const { return failure_; }

 private:
  const char* side_;
  std::optional<std::string> failure_;
};

// A play takes its events in turns: an event the model can take now, then the ticks that follow
// it in the list, which fall while the box it opened is still open. A tick in a box counts only
// right after the event that opened it.
inline bool StartsTurn(const Model& model, Event event) {
  return event != Event::TickInBox && Reachable(model, event);
}

// The index of the last event of the turn that events[first] starts.
inline std::size_t TurnEnd(const std::vector<Event>& events, std::size_t first) {
  std::size_t last = first;
  while (last + 1 < events.size() && events[last + 1] == Event::TickInBox) ++last;
  return last;
}

// Moves the model through a turn: its event, then each tick in the box that the model can still
// take. note(index, event, step) hears every step taken.
template <typename Note>
void ApplyTurn(Model& model, const std::vector<Event>& events, std::size_t first, std::size_t last,
               Note note) {
  note(first, events[first], Apply(model, events[first]));
  for (std::size_t i = first + 1; i <= last; ++i) {
    if (Reachable(model, Event::TickInBox))
      note(i, Event::TickInBox, Apply(model, Event::TickInBox));
  }
}

// The test run the engine keeps against the model's: the same for the engine and for each window.
inline void SameState(const TestState& s, const Model& m, Verdict& v) {
  const bool started = Started(m);
  v.Same("QuestionNumber", s.QuestionNumber, m.question);
  v.Same("ErrorCount", s.ErrorCount, m.errors);
  v.Same("CheckedCount", s.CheckedCount,
         !started || m.check != Check::Open ? m.question : m.question - 1);
  v.Same("EmptyCheckCount", s.EmptyCheckCount, m.check == Check::Refused ? m.refusals : 0);
  v.Same("ExitPressCount", s.ExitPressCount, m.exitPresses);
  v.Same("LayoutRoll", s.LayoutRoll, m.layoutRoll);
  v.Same("StartCount", s.StartCount, started ? 1 : 0);
  v.Same("ElapsedSeconds", s.ElapsedSeconds, m.elapsed);
  // The first position that differs, or the last.
  int p = 1;
  while (p < QuestionCount && s.QuestionOrder[p] == m.order[static_cast<std::size_t>(p)]) ++p;
  v.Same("QuestionOrder[" + Text(p) + "]", int{s.QuestionOrder[p]},
         m.order[static_cast<std::size_t>(p)]);
}

// The record's counters, for failure messages.
std::string Fields(const TestState& s);

// The invariants of the test's record between events, numbered as the record's rules number them:
// the same for the engine and for every window.
void Invariants(const TestState& s, bool started, bool ended, Verdict& v);

struct Failure {
  int event;  // index of the event after which a check failed; -1 for the window as it opened
  std::string what;
};

// Plays the events on a fresh window and on the model side by side, checking the window after
// every turn: the record's invariants and counters, the message boxes, the watched controls,
// what the mouse and the keyboard reach, the timer, the end and the draws; once the model has
// ended, that nothing which still reaches the window runs a handler. Events the model finds
// unreachable are passed over, so any sublist of a run can be replayed. With a trace, every
// played event adds a line: what the model saw it do.
std::optional<Failure> Play(OpenWindow open, std::uint64_t seed, const std::vector<Event>& events,
                            std::string* trace = nullptr);

// The recording window on the one runtime, as a play's window.
std::unique_ptr<WindowProbe> OpenRecordingWindow(std::uint64_t seed);

// How often the random plays took each step of the model, and reached each grade.
struct Coverage {
  std::array<long long, static_cast<std::size_t>(Step::Count)> steps{};
  std::array<long long, 6> grades{};
  long long events = 0;
};

// One random run of a pupil for this seed: its draws come from the same seed. Ends at the end of
// the program or after maxEvents.
std::vector<Event> Generate(std::uint64_t seed, int maxEvents, Coverage& coverage);

// A shortest list found by removing chunks, then single events, while it still fails.
std::vector<Event> Shrink(std::vector<Event> events,
                          const std::function<bool(const std::vector<Event>&)>& fails);

std::string_view NameOf(Event event);
// Names separated by spaces, as Format writes them; throws on an unknown name.
std::vector<Event> Parse(std::string_view text);
std::string Format(const std::vector<Event>& events);

// Seed 35's pupil as far as question 22 on display, moving on by key now and then: where the kept
// cases of the last question start.
inline const std::string Seed35ToQuestion22 =
    "Command1 Option2 Command2 Command4 Option3 Command2 Command4 Option2 Command2 Command4-key "
    "Option3 Command2 Command4 Option4 Command2 Command4 Option4 Command2 Command4 Option1 "
    "Command2 Command4 Option3 Command2 Command4 Option3 Command2 Command4 Option1 Command2 "
    "Command4 Option1 Command2 Command4-key Option3 Command2 Command4 Option1 Command2 "
    "Command4-key Option2 Command2 Command4 Option4 Command2 Command4 Option4 Command2 "
    "Command4-key Option2 Command2 Command4 Option1 Command2 Command4 Option3 Command2 Command4 "
    "Option3 Command2 Command4-key Option2 Command2 Command4 ";

// The failure of a seed's run, its shortest failing list and the trace of that list, as played on
// the window; rerunWith names the variable that replays the seed.
std::string Report(OpenWindow open, std::uint64_t seed, const std::vector<Event>& events,
                   const Failure& failure, std::string_view rerunWith);

// Which random runs a play plays: PREFIX_SEED=s replays the one run of seed s; otherwise the runs
// of seeds from PREFIX_FIRST_SEED (1) on, until PREFIX_EVENTS (or the given number of) events
// have been played.
struct SeedPlan {
  std::string prefix;
  std::uint64_t first = 1;
  long long events = 0;
};
SeedPlan PlanFromEnvironment(std::string prefix, long long events);

struct SeedRun {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  Coverage coverage;
  long long milliseconds = 0;
  std::optional<std::string> failure;  // the Report of the first seed that failed
};
// The runs of the plan, each on a fresh window, up to maxRunEvents events each; stops at the
// first that fails.
SeedRun PlaySeeds(OpenWindow open, const SeedPlan& plan, int maxRunEvents);
// What was played, how often each step of the model was taken and each grade reached.
std::string Summary(const SeedRun& run);
