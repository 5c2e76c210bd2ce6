// The model's side of the random plays on the page, for node: the runs of the model's play, the
// model moved through them turn by turn, and the page as the play's probe read it after each
// turn, held against the model with the checks every play makes. play.test.js drives the page.

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "play.h"
#include "reference_model.h"
#include "texts.h"
#include "window.h"

namespace {

// One watched control as the page shows it. The defaults describe a hidden, unselected control,
// which is what a control not reported after probe_begin counts as.
struct Seen {
  std::string caption;
  bool shown = false;
  bool selected = false;
  int left = 0;  // pixels within the container
  int top = 0;
};

struct BoxSeen {
  std::string title;
  std::string text;
  bool information = false;
  bool okOnly = false;
};

// What the probe read of the page after a turn.
struct Probe {
  // Entry i belongs to Watched[i], and clickable[i] below to MouseTargets[i]; the page fetches
  // both lists through the exported functions to report by the same indices.
  std::array<Seen, Watched.size()> controls;
  std::array<bool, MouseTargets.size()> clickable{};
  bool command4Key = false;
  bool timerRunning = false;
  bool windowShown = false;
  // A list, not a single box, so that a second box open at the same time is noticed by its count.
  std::vector<BoxSeen> boxes;
  // The fields, QuestionOrder[1] to [22], the draws taken, the seedings, the draws before the
  // first seeding.
  std::array<std::int32_t, 8 + QuestionCount + 3> fields{};
};

// Unpacks the fields in the order in which play_state in play_page.cpp packs them; the two must
// change together. QuestionOrder counts from 1 and follows eight single fields, so entry p is at 7
// + p: the first at 8 and, with 22 questions, the last at 29.
TestState StateOf(const Probe& seen) {
  const auto& f = seen.fields;
  TestState s;
  s.QuestionNumber = f[0];
  s.ErrorCount = f[1];
  s.CheckedCount = f[2];
  s.EmptyCheckCount = f[3];
  s.ExitPressCount = f[4];
  s.LayoutRoll = f[5];
  s.StartCount = f[6];
  s.ElapsedSeconds = f[7];
  for (int p = 1; p <= QuestionCount; ++p) {
    s.QuestionOrder[p] = static_cast<std::uint8_t>(f[7 + static_cast<std::size_t>(p)]);
  }
  return s;
}

// Empty until play_generate fills it. The turn functions, play_ended and play_check dereference it
// unchecked, so play_generate has to come first.
std::optional<Model> model;
std::vector<Event> events;
// Carried over from run to run, unlike the events, the model and the trace, which play_generate
// renews.
Coverage coverage;
Probe probe;
// Keeps the characters alive behind the pointers that several exported functions return. Each of
// them overwrites it, so the caller must copy the text before calling another.
std::string result;
std::string trace;

// The controls whose position is compared with the model; for the other watched ones only caption,
// visibility and selection are.
bool Places(Control control) {
  return control == Control::Option1 || control == Control::Option2 ||
         control == Control::Option3 || control == Control::Option4 ||
         control == Control::Command4 || control == Control::Picture1;
}

// The order is read only once the test has started, hence the early return. A started test gives,
// for example, "question 3 (id 7, right Option2), errors 1, selected none, clock 12".
std::string Describe(const Model& m) {
  if (!Started(m)) return "waiting, clock " + Text(m.elapsed) + (m.ended ? ", ended" : "");
  const int id = m.order[static_cast<std::size_t>(m.question)];
  std::string text = "question " + Text(m.question) + " (id " + Text(id) + ", right Option" +
                     Text(AnswerSlotOf(id)) + "), errors " + Text(m.errors) + ", selected " +
                     (m.selected == 0 ? std::string("none") : "Option" + Text(m.selected)) +
                     ", clock " + Text(m.elapsed);
  if (m.phase == Phase::GradeShown) text += ", grade " + Text(m.grade);
  if (m.ended) text += ", ended";
  return text;
}

void Boxes(const Model& m, Verdict& v) {
  v.Same("message boxes shown", static_cast<int>(probe.boxes.size()), m.box ? 1 : 0);
  // The contents are compared only when both sides have exactly one box. Otherwise the count above
  // has already been held against the model, and front() on an empty list would be undefined.
  if (probe.boxes.size() != 1 || !m.box) return;
  const BoxSeen& box = probe.boxes.front();
  v.Same("message box title", box.title, std::string(expected::AttentionTitle));
  v.Same("message box text", box.text, std::string(m.box->prompt));
  v.Same("message box information icon", box.information, m.box->style == MsgBoxStyle::Information);
  v.Same("message box with OK only", box.okOnly, true);
}

// Compares everything visible or reachable on the page with what the model derives from its own
// state.
void Window(const Model& m, Verdict& v) {
  for (std::size_t i = 0; i < Watched.size(); ++i) {
    const Control control = Watched[i];
    const Seen& page = probe.controls[i];
    const Shown wanted = Expected(m, control);
    v.Require(wanted.caption.Matches(page.caption), [&] {
      return NameOf(control) + " caption: window " + Text(page.caption) + ", model " +
             Text(wanted.caption.Text());
    });
    v.Same(control, "shown", page.shown, wanted.visible);
    v.Same(control, "selected", page.selected, wanted.selected);
    if (Places(control)) {
      // The model keeps places in twips and the probe reads pixels, so the model's value is
      // converted before the comparison.
      v.Same(control, "left", page.left, expected::Pixels(wanted.left));
      v.Same(control, "top", page.top, expected::Pixels(wanted.top));
    }
  }
  // The model answers reachability for events, not controls, so each target supplies the event
  // that a click on it stands for.
  for (std::size_t i = 0; i < MouseTargets.size(); ++i) {
    const MouseTarget& target = MouseTargets[i];
    v.Same(target.control, "within the mouse's reach", probe.clickable[i],
           Reachable(m, target.event));
  }
  v.Same("Command4 within the keyboard's reach", probe.command4Key,
         Reachable(m, Event::Command4Key));
  // The end of the program must stop the timer too, even where TimerRunning alone would still say
  // yes.
  v.Same("Timer1 running", probe.timerRunning, TimerRunning(m) && !m.ended);
  v.Same("window shown", probe.windowShown, !m.ended);
}

}  // namespace

extern "C" {

// A run of the model's play for this seed: its events, and the model at its start.
EMSCRIPTEN_KEEPALIVE int play_generate(int seed, int maxEvents) {
  // Generating the events does not move the model used for checking: that one is built afresh from
  // the same seed and advances only through play_apply_turn.
  events = Generate(static_cast<std::uint64_t>(seed), maxEvents, coverage);
  model.emplace(static_cast<std::uint64_t>(seed));
  trace.clear();
  return static_cast<int>(events.size());
}

EMSCRIPTEN_KEEPALIVE int play_event(int i) { return static_cast<int>(events.at(i)); }
EMSCRIPTEN_KEEPALIVE const char* play_event_name(int event) {
  result = NameOf(static_cast<Event>(event));
  return result.c_str();
}
// Judged by the model's present state, so ask about an event only after the turns before it have
// been applied.
EMSCRIPTEN_KEEPALIVE int play_starts_turn(int i) { return StartsTurn(*model, events.at(i)); }
EMSCRIPTEN_KEEPALIVE int play_turn_end(int i) { return static_cast<int>(TurnEnd(events, i)); }
EMSCRIPTEN_KEEPALIVE void play_apply_turn(int first, int last) {
  ApplyTurn(*model, events, first, last, [](std::size_t at, Event taken, Step step) {
    // Positions count from zero in the list but from 1 in the trace: the event at 0 is printed as
    // "1.".
    trace += "  " + Text(static_cast<int>(at) + 1) + ". " + std::string(NameOf(taken)) + ": " +
             std::string(NameOf(step)) + "; " + Describe(*model) + "\n";
  });
}
EMSCRIPTEN_KEEPALIVE int play_ended() { return model->ended; }
// A double reaches JavaScript as an ordinary number and is exact up to 2^53, beyond the range of a
// 32-bit int.
EMSCRIPTEN_KEEPALIVE double play_events_generated() { return static_cast<double>(coverage.events); }

// The watched controls and the mouse's targets, by their Control numbers.
EMSCRIPTEN_KEEPALIVE int play_watched_count() { return static_cast<int>(Watched.size()); }
EMSCRIPTEN_KEEPALIVE int play_watched(int i) { return static_cast<int>(Watched.at(i)); }
EMSCRIPTEN_KEEPALIVE int play_target_count() { return static_cast<int>(MouseTargets.size()); }
EMSCRIPTEN_KEEPALIVE int play_target_control(int i) {
  return static_cast<int>(MouseTargets.at(i).control);
}
EMSCRIPTEN_KEEPALIVE int play_target_event(int i) {
  return static_cast<int>(MouseTargets.at(i).event);
}
EMSCRIPTEN_KEEPALIVE const char* play_control_name(int control) {
  result = NameOf(static_cast<Control>(control));
  return result.c_str();
}
// Takes the first event of the parsed text; a text that yields none makes at() throw.
EMSCRIPTEN_KEEPALIVE int play_event_code(const char* name) {
  return static_cast<int>(Parse(name).at(0));
}

// Call this before each reading of the page: boxes are appended, and other values would linger
// from the previous turn. The probe_ calls follow, then play_check.
EMSCRIPTEN_KEEPALIVE void probe_begin() { probe = Probe{}; }
EMSCRIPTEN_KEEPALIVE void probe_control(int i, const char* caption, int shown, int selected,
                                        int left, int top) {
  // The caption is copied into a std::string, so the caller may free its buffer after the call.
  probe.controls.at(i) = {caption, shown != 0, selected != 0, left, top};
}
EMSCRIPTEN_KEEPALIVE void probe_clickable(int i, int clickable) {
  probe.clickable.at(i) = clickable != 0;
}
EMSCRIPTEN_KEEPALIVE void probe_window(int command4Key, int timerRunning, int windowShown) {
  probe.command4Key = command4Key != 0;
  probe.timerRunning = timerRunning != 0;
  probe.windowShown = windowShown != 0;
}
EMSCRIPTEN_KEEPALIVE void probe_box(const char* title, const char* text, int information,
                                    int okOnly) {
  probe.boxes.push_back({title, text, information != 0, okOnly != 0});
}
// The page's test run, field by field as play_page.cpp writes them.
EMSCRIPTEN_KEEPALIVE void probe_state(int index, int value) { probe.fields.at(index) = value; }

// The first check that the page broke, empty when it agrees with the model.
EMSCRIPTEN_KEEPALIVE const char* play_check() {
  const Model& m = *model;
  const TestState state = StateOf(probe);
  Verdict v("window");
  Invariants(state, Started(m), m.ended, v);
  Boxes(m, v);
  SameState(state, m, v);
  Window(m, v);
  v.Same("draws taken", int{probe.fields[8 + QuestionCount]}, m.draws.Taken());
  // Starting the test is what seeds the random source: no seeding is expected before it and
  // exactly one after, with no draw ahead of it.
  v.Same("random source seeded", int{probe.fields[9 + QuestionCount]}, Started(m) ? 1 : 0);
  v.Same("draws before the seeding", int{probe.fields[10 + QuestionCount]}, 0);
  result = v.Failed().value_or("");
  return result.c_str();
}

// Points into the trace itself, not into `result`, so a message from play_check stays valid while
// this is read. The pointer holds until the next turn or run changes the trace.
EMSCRIPTEN_KEEPALIVE const char* play_trace() { return trace.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* play_events_text() {
  result = Format(events);
  return result.c_str();
}
}
